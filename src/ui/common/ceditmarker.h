#pragma once

#include <QString>

class QWidget;

// The batch-edit marker that every field editor of the item editor carries in its dynamic
// property "isMassEdit":
//   unset or "false"   one item is edited; nothing is recorded,
//   "true"             a batch is edited and the field was not touched (its value is dropped),
//   "true|edited"      a batch is edited and the field was touched (its value is applied).
// The item editor owns one bool that is true while Control is held (the reset flag); a
// Control-click on a marked field puts it back to "true". Editors built without a reset flag
// (samples, the authors manager) are plain widgets and never change their marker.
class CEditMarker
{
public:
    static constexpr const char *property = "isMassEdit";
    static QString untouched() { return QStringLiteral("true"); }
    static QString edited() { return QStringLiteral("true|edited"); }

    // The marker as text ("" when unset).
    static QString value(const QWidget *owner);
    // True when the marker is exactly "true" or exactly "true|edited".
    static bool isMarked(const QWidget *owner);
    // True when the marker is exactly "true" (a batch field nobody touched).
    static bool isUntouched(const QWidget *owner);
    // A null flag pointer reads as false.
    static bool flag(const bool *resetFlag) { return resetFlag && *resetFlag; }

    // Sets the marker and re-evaluates the style rules that select on it.
    static void set(QWidget *owner, const QString &value);
    // Re-applies the owner's own style sheet so that property selectors are evaluated anew.
    static void restyle(QWidget *owner);

    // If marked: "true|edited".
    static void mark(QWidget *owner);
    // If marked: "true" while the reset flag is set, "true|edited" otherwise.
    static void markOrReset(QWidget *owner, const bool *resetFlag);
    // If marked: "true".
    static void reset(QWidget *owner);
    // Copies the marker of `from` onto `to` when they differ (children that follow their
    // editor's look); true when something changed.
    static bool follow(const QWidget *from, QWidget *to);
};
