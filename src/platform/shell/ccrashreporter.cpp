#include "ccrashreporter.h"

#include <QStandardPaths>
#include <QStringList>

CCrashReporter::Settings CCrashReporter::defaultSettings()
{
    Settings settings;
    settings.applicationName = QStringLiteral("BooksFolioShelfkeepPRO");
    settings.version = versionText();
    settings.uploadAddress = defaultUploadAddress();
    settings.reportFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                            + QStringLiteral("/crash-reports");
    return settings;
}

QString CCrashReporter::versionText()
{
    const int major = 5;
    const int minor = 12;
    const int patch = 11;
    return QStringList {QString::number(major), QString::number(minor), QString::number(patch)}.join(
            QLatin1Char('.'));
}

QString CCrashReporter::defaultUploadAddress()
{
    return QStringLiteral("https://reports.shelfkeep.example/reports/fs/crashrpt.php");
}
