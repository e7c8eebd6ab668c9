#include "sktestenv.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {
QTemporaryDir *tempHome()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/sktest-XXXXXX"));
    return &dir;
}
} // namespace

namespace SkTest {

void prepareEnvironment()
{
    const QString home = tempHome()->path();
    const struct
    {
        const char *name;
        const char *sub;
    } vars[] = {{"HOME", ""},
                {"XDG_CONFIG_HOME", "/.config"},
                {"XDG_DATA_HOME", "/.local/share"},
                {"XDG_CACHE_HOME", "/.cache"}};
    for (const auto &v : vars) {
        const QString path = home + QLatin1String(v.sub);
        QDir().mkpath(path);
        qputenv(v.name, path.toLocal8Bit());
    }
    // A private runtime folder of this run: the instance lock and the hand-over socket of the
    // windows made here never meet those of other tests or of a running program.
    const QString runtime = home + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    qputenv("QT_LOGGING_RULES", "qt.qpa.*=false");
    // The maker's services are reached at start-up (the update check, the add-on refresh): a
    // test that builds the main window talks to a closed port of this machine unless it points
    // them at a server of its own. Nothing leaves 127.0.0.1.
    for (const char *name : {"SHELFKEEP_MAKER_SITE",
                             "SHELFKEEP_UPDATE_SERVICE",
                             "SHELFKEEP_ADDON_SERVICE",
                             "SHELFKEEP_TEMPLATE_GALLERY"}) {
        if (qEnvironmentVariableIsEmpty(name))
            qputenv(name, "http://127.0.0.1:9/");
    }
    QStandardPaths::setTestModeEnabled(true);
}

QString homePath()
{
    return tempHome()->path();
}

QString outputPath(const QString &subFolder)
{
    QString path = QStringLiteral(SK_TEST_OUTPUT_DIR);
    if (!subFolder.isEmpty())
        path += QLatin1Char('/') + subFolder;
    QDir().mkpath(path);
    return path;
}

QString dataPath(const QString &name)
{
    return QStringLiteral(SK_TEST_DATA_DIR) + QLatin1Char('/') + name;
}

} // namespace SkTest
