#pragma once

#include <QString>

#include <functional>

class CAppSettings;
class QObject;

// What the engine needs of a progress window. The windows themselves belong to the UI
// layer, which registers a factory so that engine code can show one without linking widgets.
class CProgress
{
public:
    virtual ~CProgress();
    virtual void setProgressValue(int value) = 0;
    virtual void setProgressText(const QString &text) = 0;
    virtual bool progressCanceled() const = 0;
    // Lets pending events run (repaints, the cancel button).
    virtual void processEvents() = 0;

    using Factory = std::function<CProgress *(CAppSettings *settings, QObject *parent)>;
    static void setFactory(Factory factory);
    // A new progress window, owned by the caller; null when no UI is present.
    static CProgress *create(CAppSettings *settings, QObject *parent);
};
