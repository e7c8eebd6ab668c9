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

class QDataStream;
class QIODevice;
class CCredentialStore;
class CThemeResources;
class CCameraCapture;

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

    // The cloud access token pair lives in the platform's credential store, never in the
    // settings file. `cloudToken` and `cloudTokenSecret` hold it for this run: call
    // fetchCloudToken before reading them (it asks the store once) and storeCloudToken to
    // change them (empty texts forget the pair). When no store is reachable the pair lives
    // for this run only, cloudTokenSessionOnly() turns true and credentialStoreUnavailable is
    // emitted once, so the shell can tell the user.
    void fetchCloudToken();
    void storeCloudToken(const QString &token, const QString &secret);
    bool cloudTokenSessionOnly() const { return tokenSessionOnly; }
    // The store used by every settings object; null restores the desktop's secret service.
    // Not owned. Tests install a double here.
    static void setCredentialStore(CCredentialStore *store);

    // The settings file's path: dataRoot + "/zfkset.cfg".
    QString settingsFilePath() const;
    // Reads settings from a stream positioned at the start of a settings file (the body of
    // load, kept apart so damaged files can be fed in directly).
    void readFrom(QDataStream &stream);
    void writeTo(QDataStream &stream) const;
    // Reads a list of language lines ("name,file") into the two lists.
    static void parseLanguageList(QIODevice *device,
                                  const QString &languagesFolder,
                                  QStringList *names,
                                  QStringList *files);
    // Reads source##translation lines of a UTF-16 text into a table (appending).
    static void parseTranslation(QIODevice *device, CTranslationTable *table);

signals:
    void credentialStoreUnavailable();

public:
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
    // The application's one open camera, parked here while no webcam panel holds it, so that
    // the next panel built goes on with it; never saved.
    std::shared_ptr<CCameraCapture> camCapture;

private:
    void resetAfterDamage();
    void keepInRange();
    void noteTokenStoreFailure();
    void syncCloudToken();

    std::unique_ptr<CThemeBase> themeHolder;
    std::unique_ptr<CTranslationTable> translationTable;
    // What the credential store is known to hold; the store is asked only when needed.
    bool tokenFetched = false;
    QString storedToken;
    QString storedTokenSecret;
    bool tokenSessionOnly = false;
};

// The run's temporary folder, computed once: a folder of this user only, below the
// platform's temporary location.
QString getTempPath();
// The temporary folder's path for a given temporary location and user.
QString tempPathFor(const QString &tempLocation, const QString &user);
// Empties (files only) or creates the temporary folder; called once at start-up.
void initTempFolder();
