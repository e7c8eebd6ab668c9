#include "cappsettings.h"
#include "ccameramodule.h"
#include "cdatafile.h"
#include "cdialogplacer.h"
#include "ceuladlg.h"
#include "clinuxcrashreporter.h"
#include "clocalhandoversender.h"
#include "clockfileinstance.h"
#include "cprogressdialog.h"
#include "cshelfkeep.h"
#include "cthemeresources.h"
#include "fs.h"
#include "startup.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>

#include <cstdio>
#include <memory>

int main(int argc, char *argv[])
{
    // The windows paint with the processor alone and the program has no OpenGL view: a window
    // able to take one would load the system's OpenGL driver at its first show, with its
    // compiler libraries, which costs a quarter of a second and some 50 MB before anything shows.
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Shelfkeep"));
    CThemeResources::applyBaseFont();
    const QStringList args = QCoreApplication::arguments();

    // Hand the arguments to this user's running instance first; nobody receives them when none
    // runs.
    CLocalHandOverSender().send(args);

    CLockFileInstance instance;
    if (instance.tryAcquire() == CSingleInstance::AnotherInstance)
        return 0;

    QApplication::setWindowIcon(QIcon(QCoreApplication::applicationDirPath()
                                      + QStringLiteral("/fsdata/images/zfkicon.png")));

    if (!Startup::agreementAccepted(Startup::dataFolder()))
        return 0;

    CThemeResources::install();
    CCameraModule::install();
    CProgressDialog::install();
    CDialogPlacer::install();
    auto window = std::make_unique<FS>();
    window->quitOnSessionEnd();
    window->show();

    if (args.size() >= 2 && args.at(1).endsWith(QStringLiteral(".zfk"))) {
        CShelfkeep *central = window->mainWidget;
        const QFileInfo info(args.at(1));
        // Listed by its absolute path: a relative one would later be looked for in whatever
        // folder the program was started from.
        central->settings->addRecentFile(info.absoluteFilePath(), true);
        central->dataFile->fileName = info.fileName();
        central->dataFile->folder = info.absolutePath();
    }

    CLinuxCrashReporter crashReporter;
    if (!crashReporter.install(CCrashReporter::defaultSettings()))
        std::printf("%s\n", crashReporter.lastError().toLocal8Bit().constData());

    const int code = app.exec();
    crashReporter.uninstall();
    window.reset();
    return code;
}
