#include "ccameramodule.h"

#include "ccameracapture.h"
#include "ccameradevices.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QStringList>

namespace {

using OpenDevice = void (*)(int index, std::shared_ptr<CCameraCapture> *camera);

// The module's entry point, looked for beside the program (the build) and in the program's
// library folder (an installation). The module stays loaded: the cameras it opens run its code.
OpenDevice loadModule()
{
    const QString folder = QCoreApplication::applicationDirPath();
    for (const QString &path : {folder + QStringLiteral("/shelfkeep-camera"),
                                folder + QStringLiteral("/../lib/shelfkeep/shelfkeep-camera")}) {
        QLibrary module(path);
        if (auto open = reinterpret_cast<OpenDevice>(module.resolve("skOpenCameraDevice")))
            return open;
    }
    return nullptr;
}

} // namespace

void CCameraModule::install()
{
    CCameraDevices::setOpener([](int index) -> std::shared_ptr<CCameraCapture> {
        static const OpenDevice open = loadModule();
        std::shared_ptr<CCameraCapture> camera;
        if (open)
            open(index, &camera);
        return camera;
    });
}
