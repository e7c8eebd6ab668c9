#pragma once

#include <QRect>
#include <QStringList>

class QImage;
class QWidget;

// Checks of what a user sees in a shown window, for the tests that render windows: each
// returns one line per fault found (empty when the window looks right).
namespace SkLook {

// Labels, buttons, check boxes, combo boxes, tabs and header sections whose text is wider or
// taller than the room the widget gives it, or reaches out of a parent that cuts it off.
QStringList clippedTexts(QWidget *window);

// Check boxes whose unticked box draws nothing: each one is cleared for the moment, the window
// rendered and the indicator's square compared with the background around it.
QStringList blankCheckBoxes(QWidget *window);

// Combo boxes whose open list shows the current entry unreadably (text in nearly the colour
// of its row): each list is opened, photographed and closed again.
QStringList unreadableComboLists(QWidget *window);

// Texts drawn over one another: labels, buttons and check boxes of the window whose text
// rectangles overlap.
QStringList overlappingTexts(QWidget *window);

// Rows of lists, trees and tables (the shown ones) whose text is wider than the row gives it,
// so the view draws it shortened; captions under icons, whose lines do not hold them and whose
// tip does not show them whole.
QStringList elidedItems(QWidget *window);

// A shown window that is not wholly on its screen, or (having a parent window) not centred
// over it where the screen leaves room for that. Nothing on the offscreen platform, whose
// screen is a stand-in.
QStringList placement(QWidget *window);
// The same for a window over `parent`: the window it was opened from, for a window that names
// no parent of its own.
QStringList placement(QWidget *window, QWidget *parent);

// Qt's file choosers (the window or one inside it) whose detail view must be scrolled
// sideways to read its columns, or whose side bar cuts its place names.
QStringList fileChoosers(QWidget *window);

// Line edits whose text is longer than their room and shown from somewhere past its start:
// a window that opens with a text filled in shows the text's beginning (of a path, its end).
// Once the user types, the edit rightly follows the cursor, so this is for windows as they
// open.
QStringList scrolledLineEdits(QWidget *window);

// Presses Escape in the window; true when that closed it.
bool closesWithEscape(QWidget *window);

// Everything a reader of the window meets: all of the above but Escape.
QStringList faults(QWidget *window);

// Pixels of `area` in `image` whose grey differs from `reference` by more than `threshold`.
int contrastingPixels(const QImage &image, const QRect &area, int reference, int threshold);

// The most common colour of `area` in `image`, as grey.
int commonGrey(const QImage &image, const QRect &area);

} // namespace SkLook
