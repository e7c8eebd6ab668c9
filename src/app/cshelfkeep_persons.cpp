// The central widget's authors manager commands.
#include "cshelfkeep.h"

#include "cpersonsdlgwin.h"

#include <QPointer>
#include <QScopeGuard>

void CShelfkeep::OnAuthorsMgr()
{
    if (!dataFile || dataFile->isNull())
        return;
    // A photo added in the window sits in the image store, named by no person until Apply or
    // Add; an autosave meanwhile would sweep it away as an unused picture.
    suspendAutoSave();
    const auto resume = qScopeGuard([this] { resumeAutoSave(); });
    QPointer<CPersonsDlgWin> window = new CPersonsDlgWin(this, storage, settings, dataFile);
    window->exec();
    delete window;
}
