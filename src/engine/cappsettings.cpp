#include "cappsettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace {
CAppSettings::ThemeInstaller &themeInstallerRef()
{
    static CAppSettings::ThemeInstaller installer;
    return installer;
}
} // namespace

// Minimal construction; folders, the settings file and languages are filled in by the engine
// services work.
CAppSettings::CAppSettings(QObject *parent)
    : QObject(parent)
    , translationTable(new CTranslationTable)
{
    translations = translationTable.get();
    appFolder = QCoreApplication::applicationDirPath() + QStringLiteral("/fsdata/");
    templatesFolder = appFolder + QStringLiteral("templates/");
    imagesFolder = appFolder + QStringLiteral("images/");
    dataRoot = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    backupFolder = getDocsPath() + QStringLiteral("Backup/");
    lastUpdateCheck = QDateTime::currentDateTimeUtc().addYears(-1);
    if (themeInstallerRef())
        themeInstallerRef()(this);
}

CAppSettings::~CAppSettings() = default;

void CAppSettings::setThemeInstaller(ThemeInstaller installer)
{
    themeInstallerRef() = std::move(installer);
}

void CAppSettings::attachTheme(CThemeBase *base, CThemeResources *resources)
{
    themeHolder.reset(base);
    theme = resources;
    if (base)
        base->setCurrentTheme(themeIndex);
}

int CAppSettings::currentTheme() const
{
    return themeHolder ? themeHolder->currentTheme() : themeIndex;
}

void CAppSettings::setCurrentTheme(int index)
{
    themeIndex = index;
    if (themeHolder)
        themeHolder->setCurrentTheme(index);
}

void CAppSettings::load() { }

void CAppSettings::save() { }

QString CAppSettings::getDocsPath() const
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
           + QStringLiteral("/Tavrin Folio Shelfkeep Docs/");
}

void CAppSettings::addRecentFile(const QString &path, bool save)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (recentFiles.contains(p))
        return;
    recentFiles.append(p);
    if (save)
        this->save();
}

void CAppSettings::removeRecentFile(const QString &path)
{
    recentFiles.removeOne(path);
    save();
}

void CAppSettings::addCollectionsFromFolder(const QString &) { }

void CAppSettings::loadLanguages() { }

void CAppSettings::loadTranslation(const QString &) { }

bool CAppSettings::scramble(QString *, const QString &)
{
    return true;
}

bool CAppSettings::unscramble(QString *, const QString &)
{
    return false;
}

void CAppSettings::rc4(unsigned char *, int, const unsigned char *, int) { }

QString getTempPath()
{
    static const QString path = [] {
        QString base = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
        if (!base.endsWith(QLatin1Char('/')))
            base += QLatin1Char('/');
        return base + QStringLiteral("fstemp-files");
    }();
    return path;
}

void initTempFolder() { }
