#pragma once

#include "cthemebase.h"
#include "ctranslate.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class CThemeResources;

// The one application object every window receives: folders, preferences, window geometry,
// the known collections, the language list and translation table, and the theme.
class CAppSettings : public QObject
{
    Q_OBJECT
public:
    explicit CAppSettings(QObject *parent = nullptr);
    ~CAppSettings() override;

    void load();
    void save();
    QString getDocsPath() const;
    void addRecentFile(const QString &path, bool save);
    void removeRecentFile(const QString &path);
    void addCollectionsFromFolder(const QString &folder);

    // Languages and translations.
    void loadLanguages();
    void loadTranslation(const QString &file);

    // The string cipher of collection passwords.
    static bool scramble(QString *text, const QString &key);
    static bool unscramble(QString *text, const QString &key);
    static void rc4(unsigned char *buffer, int length, const unsigned char *key, int keyLength);

    // The theme object lives in the widget layer, which registers an installer here (see
    // CThemeResources); the constructor runs it, and it hands the new theme over through
    // attachTheme. So the engine never links widgets. Without an installer (engine-only
    // programs and tests) `theme` stays null and the index lives in `themeIndex`.
    using ThemeInstaller = std::function<void(CAppSettings *settings)>;
    static void setThemeInstaller(ThemeInstaller installer);
    // Takes ownership; `base` and `resources` are the same object seen through two types.
    void attachTheme(CThemeBase *base, CThemeResources *resources);
    // Current theme index: the theme object's when there is one, else `themeIndex`.
    int currentTheme() const;
    void setCurrentTheme(int index);

    double marginLeft = 5.0;
    double marginRight = 5.0;
    double marginTop = 5.0;
    double marginBottom = 5.0;
    bool firstRun = true;
    int backupCount = 0;
    QString backupFolder;
    int windowX = 10;
    int windowY = 20;
    int windowWidth = 1024;
    int windowHeight = 650;
    int layoutIndex = 2;
    int splitterSizes[4] = {100, 600, 300, 300};
    bool saveGeometry = false;
    bool hideDatabasePath = false;
    int splashCounter = 2;
    int autoSaveMinutes = 3;
    int updateCheckInterval = 1;
    QString language;
    QStringList recentFiles;
    QDateTime lastUpdateCheck;
    // Items of the settings file carried unchanged.
    QStringList reservedTexts;
    QList<QByteArray> reservedByteArrays;
    QByteArray reservedBytes;
    QString reservedText;
    QMap<QString, QString> folderMemory;
    double uiScale = 1.0;
    quint8 copyFilesMode = 0;
    QString cloudToken;
    QString cloudTokenSecret;
    CThemeResources *theme = nullptr;
    CTranslationTable *translations = nullptr;
    QString appFolder;
    QString templatesFolder;
    QString imagesFolder;
    QString dataRoot;
    QStringList languageNames;
    QStringList languageFiles;
    int screenNumber = -1;
    int themeIndex = 0;

private:
    std::unique_ptr<CThemeBase> themeHolder;
    std::unique_ptr<CTranslationTable> translationTable;
};

// The run's temporary folder, computed once.
QString getTempPath();
// Empties (files only) or creates the temporary folder; called once at start-up.
void initTempFolder();
