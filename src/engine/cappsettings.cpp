#include "cappsettings.h"
#include "cstringcipher.h"

#include "ckeychainstore.h"
#include "cstreamformat.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextCodec>
#include <QTextStream>

#include <cmath>

#include <unistd.h>

namespace {
CAppSettings::ThemeInstaller &themeInstallerRef()
{
    static CAppSettings::ThemeInstaller installer;
    return installer;
}

CCredentialStore *&credentialStoreOverride()
{
    static CCredentialStore *store = nullptr;
    return store;
}

CCredentialStore *credentialStore()
{
    if (credentialStoreOverride())
        return credentialStoreOverride();
    static CKeychainStore keychain(QStringLiteral("Shelfkeep"));
    return &keychain;
}

const QString tokenName = QStringLiteral("cloud-token");
const QString tokenSecretName = QStringLiteral("cloud-token-secret");
const QString settingsTag = QStringLiteral("FSSET");
const QString appDataName = QStringLiteral("BooksFolioShelfkeepPRO");

// Reads one item into `target` only when the stream delivered it whole, so a file cut short
// keeps the defaults for everything after the cut.
template<class T>
void readItem(QDataStream &in, T &target)
{
    T value {};
    in >> value;
    if (CStreamFormat::ok(in))
        target = value;
}

// Lists and maps are read element by element with their counts checked against what is left
// of the file: Qt's own readers reserve the stored count up front, which a damaged file turns
// into an allocation of many gigabytes. `readOne` reads one element into the container.
template<class Container, class ReadOne>
bool readCounted(QDataStream &in, Container &target, int minBytesEach, ReadOne readOne)
{
    quint32 count = 0;
    in >> count;
    if (!CStreamFormat::ok(in) || !CStreamFormat::countFits(in, count, minBytesEach)) {
        in.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    Container container;
    for (quint32 i = 0; i < count; ++i) {
        readOne(container);
        if (!CStreamFormat::ok(in))
            return false;
    }
    target = container;
    return true;
}

template<class T>
bool readList(QDataStream &in, QList<T> &target)
{
    return readCounted(in, target, 4, [&in](QList<T> &list) {
        T element;
        in >> element;
        list.append(element);
    });
}

bool readTextMap(QDataStream &in, QMap<QString, QString> &target)
{
    return readCounted(in, target, 8, [&in](QMap<QString, QString> &map) {
        QString key;
        QString value;
        in >> key >> value;
        map.insert(key, value);
    });
}

// What a damaged settings file may not bring in. Window geometry stays within the 16-bit
// coordinates of the display server; the margins are millimetres of a printed page.
constexpr int themeCount = 7;
constexpr int maxCoordinate = 32767;
constexpr int maximisedWidth = -5; // `windowWidth` of a window closed maximised
constexpr int maxAutoSaveMinutes = 120;
constexpr int maxBackupCount = 10;
constexpr int layoutCount = 4;
constexpr int maxSplashCounter = 2;
constexpr int updateNever = 0;
constexpr int updateMonthly = 3;
constexpr quint8 copyFilesModes = 3;
constexpr double minUiScale = 1.0;
constexpr double maxUiScale = 2.0;
constexpr double maxMargin = 100.0;

// A number outside [low, high] becomes the nearer bound; a NaN becomes `otherwise`.
double bounded(double value, double low, double high, double otherwise)
{
    if (std::isnan(value))
        return otherwise;
    return qBound(low, value, high);
}

QString withFinalSlash(QString path)
{
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}
} // namespace

// Folders and defaults only: the settings file is read by load.
CAppSettings::CAppSettings(QObject *parent)
    : QObject(parent)
    , translationTable(new CTranslationTable)
{
    translations = translationTable.get();
    appFolder = QCoreApplication::applicationDirPath() + QStringLiteral("/fsdata/");
    templatesFolder = appFolder + QStringLiteral("templates/");
    imagesFolder = appFolder + QStringLiteral("images/");
    dataRoot = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dataRoot.endsWith(appDataName)) {
        dataRoot.chop(appDataName.size());
        if (dataRoot.endsWith(QLatin1Char('/')) || dataRoot.endsWith(QLatin1Char('\\')))
            dataRoot.chop(1);
    }
    backupFolder = getDocsPath() + QStringLiteral("Backup/");
    lastUpdateCheck = QDateTime::currentDateTimeUtc().addYears(-1);
    loadLanguages();
    if (themeInstallerRef())
        themeInstallerRef()(this);
    addCollectionsFromFolder(getDocsPath());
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

QString CAppSettings::settingsFilePath() const
{
    return dataRoot + QStringLiteral("/zfkset.cfg");
}

void CAppSettings::load()
{
    QStringList readRecent;
    QFile file(settingsFilePath());
    if (file.open(QIODevice::ReadOnly)) {
        firstRun = false;
        QDataStream in(&file);
        CStreamFormat::apply(in);
        readFrom(in);
        readRecent = recentFiles;
    } else {
        recentFiles.clear();
    }

    backupFolder = withFinalSlash(backupFolder);

    translations->clear();
    for (int i = 0; i < languageNames.size() && i < languageFiles.size(); ++i) {
        if (languageNames.at(i) == language)
            loadTranslation(languageFiles.at(i));
    }

    recentFiles.clear();
    for (QString path : qAsConst(readRecent)) {
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (!recentFiles.contains(path))
            recentFiles.append(path);
    }
}

void CAppSettings::readFrom(QDataStream &in)
{
    QString tag;
    in >> tag;
    if (!CStreamFormat::ok(in) || tag != settingsTag) {
        recentFiles.clear();
        return;
    }
    recentFiles.clear();
    reservedTexts.clear();

    QString skipped;
    in >> skipped;
    readItem(in, backupFolder);
    readItem(in, language);
    int theme = currentTheme();
    readItem(in, theme);
    setCurrentTheme(theme);
    readItem(in, saveGeometry);
    readItem(in, windowX);
    readItem(in, windowY);
    readItem(in, windowWidth);
    readItem(in, windowHeight);
    readItem(in, autoSaveMinutes);
    readItem(in, backupCount);
    readItem(in, layoutIndex);
    for (int &size : splitterSizes)
        readItem(in, size);
    readItem(in, splashCounter);
    QStringList recent;
    if (readList<QString>(in, recent))
        recentFiles = recent;
    readItem(in, lastUpdateCheck);

    // The later items came with later releases: each is read only while data is left.
    auto more = [&in] { return CStreamFormat::ok(in) && !in.atEnd(); };
    if (more())
        readItem(in, updateCheckInterval);
    if (more())
        readList<QString>(in, reservedTexts);
    if (more())
        readList<QByteArray>(in, reservedByteArrays);
    if (more())
        readItem(in, reservedBytes);
    if (more())
        readTextMap(in, folderMemory);
    if (more())
        readItem(in, hideDatabasePath);
    QString oldToken;
    QString oldTokenSecret;
    if (more())
        readItem(in, oldToken);
    if (more())
        readItem(in, oldTokenSecret);
    if (more())
        readItem(in, uiScale);
    if (more())
        readItem(in, copyFilesMode);
    for (double *margin : {&marginLeft, &marginRight, &marginTop, &marginBottom}) {
        if (more())
            readItem(in, *margin);
    }
    if (more())
        readItem(in, reservedText);
    keepInRange();

    // Files of older releases kept the token pair in the clear: move it to the credential
    // store; the next save writes the items empty.
    if (!oldToken.isEmpty() || !oldTokenSecret.isEmpty()) {
        cloudToken = oldToken;
        cloudTokenSecret = oldTokenSecret;
        tokenFetched = true;
        syncCloudToken();
    }
}

// Every number of the settings file is brought into the range its item allows, so that a
// damaged file can neither stall the program (a backup rotation over billions of folders), nor
// break it (an autosave interval whose milliseconds overflow, a NaN scale), nor be written
// back. A count, size or interval outside its range takes the nearer bound; a choice outside
// its list takes the one the rest of the program would show for it.
void CAppSettings::keepInRange()
{
    if (currentTheme() < 0 || currentTheme() >= themeCount)
        setCurrentTheme(0);
    windowX = qBound(-maxCoordinate, windowX, maxCoordinate);
    windowY = qBound(-maxCoordinate, windowY, maxCoordinate);
    if (windowWidth != maximisedWidth)
        windowWidth = qBound(0, windowWidth, maxCoordinate);
    windowHeight = qBound(0, windowHeight, maxCoordinate);
    autoSaveMinutes = qBound(0, autoSaveMinutes, maxAutoSaveMinutes);
    backupCount = qBound(0, backupCount, maxBackupCount);
    layoutIndex = qBound(0, layoutIndex, layoutCount - 1);
    for (int &size : splitterSizes)
        size = qBound(0, size, maxCoordinate);
    splashCounter = qBound(0, splashCounter, maxSplashCounter);
    updateCheckInterval = qBound(updateNever, updateCheckInterval, updateMonthly);
    if (copyFilesMode >= copyFilesModes)
        copyFilesMode = 0; // ask each time
    uiScale = bounded(uiScale, minUiScale, maxUiScale, 1.0);
    for (double *margin : {&marginLeft, &marginRight, &marginTop, &marginBottom})
        *margin = bounded(*margin, 0.0, maxMargin, 5.0);
}

void CAppSettings::save()
{
    QDir root(dataRoot);
    if (!root.exists()) {
        root.mkpath(QStringLiteral("."));
        firstRun = true;
    }
    if (!QFile::exists(settingsFilePath()))
        firstRun = true;

    syncCloudToken();

    // Written beside and swapped in, so a crash or a full disk never leaves half a file.
    QSaveFile file(settingsFilePath());
    if (!file.open(QIODevice::WriteOnly))
        return;
    QDataStream out(&file);
    CStreamFormat::apply(out);
    writeTo(out);
    if (out.status() == QDataStream::Ok)
        file.commit();
    else
        file.cancelWriting();
}

void CAppSettings::writeTo(QDataStream &out) const
{
    out << settingsTag << QString() << backupFolder << language << qint32(currentTheme())
        << saveGeometry << qint32(windowX) << qint32(windowY) << qint32(windowWidth)
        << qint32(windowHeight) << qint32(autoSaveMinutes) << qint32(backupCount)
        << qint32(layoutIndex);
    for (int size : splitterSizes)
        out << qint32(size);
    out << qint32(splashCounter) << recentFiles << lastUpdateCheck << qint32(updateCheckInterval)
        << reservedTexts << reservedByteArrays << reservedBytes << folderMemory
        << hideDatabasePath
        // The token pair never goes into this file (see the credential store).
        << QString() << QString() << uiScale << copyFilesMode << marginLeft << marginRight
        << marginTop << marginBottom << reservedText;
}

void CAppSettings::setCredentialStore(CCredentialStore *store)
{
    credentialStoreOverride() = store;
}

void CAppSettings::fetchCloudToken()
{
    if (tokenFetched)
        return;
    tokenFetched = true;
    CCredentialStore *store = credentialStore();
    QString token;
    QString secret;
    const auto r1 = store->read(tokenName, &token);
    const auto r2 = r1 == CCredentialStore::Unavailable ? r1
                                                        : store->read(tokenSecretName, &secret);
    if (r1 == CCredentialStore::Unavailable || r2 == CCredentialStore::Unavailable) {
        noteTokenStoreFailure();
        return;
    }
    storedToken = token;
    storedTokenSecret = secret;
    if (cloudToken.isEmpty() && cloudTokenSecret.isEmpty()) {
        cloudToken = token;
        cloudTokenSecret = secret;
    }
}

void CAppSettings::storeCloudToken(const QString &token, const QString &secret)
{
    cloudToken = token;
    cloudTokenSecret = secret;
    tokenFetched = true;
    syncCloudToken();
}

// Brings the credential store in line with the pair held in memory, asking the store only
// when the pair changed since it was last read or written.
void CAppSettings::syncCloudToken()
{
    if (tokenSessionOnly)
        return;
    if (!tokenFetched) {
        // Nothing was read from the store this run: only a pair set directly needs storing.
        if (cloudToken.isEmpty() && cloudTokenSecret.isEmpty())
            return;
        tokenFetched = true;
    }
    if (cloudToken == storedToken && cloudTokenSecret == storedTokenSecret)
        return;
    CCredentialStore *store = credentialStore();
    bool done;
    if (cloudToken.isEmpty() && cloudTokenSecret.isEmpty()) {
        done = store->remove(tokenName) == CCredentialStore::Ok
               && store->remove(tokenSecretName) == CCredentialStore::Ok;
    } else {
        done = store->write(tokenName, cloudToken) == CCredentialStore::Ok
               && store->write(tokenSecretName, cloudTokenSecret) == CCredentialStore::Ok;
    }
    if (!done) {
        noteTokenStoreFailure();
        return;
    }
    storedToken = cloudToken;
    storedTokenSecret = cloudTokenSecret;
}

void CAppSettings::noteTokenStoreFailure()
{
    if (tokenSessionOnly)
        return;
    tokenSessionOnly = true;
    emit credentialStoreUnavailable();
}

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

void CAppSettings::addCollectionsFromFolder(const QString &folder)
{
    QString base = folder;
    if (!base.endsWith(QLatin1Char('/')) && !base.endsWith(QLatin1Char('\\')))
        base += QLatin1Char('/');
    const QStringList entries = QDir(base).entryList({QStringLiteral("*.zfk")},
                                                     QDir::Files | QDir::Dirs | QDir::NoSymLinks
                                                             | QDir::NoDotAndDotDot,
                                                     QDir::Unsorted);
    // A collection may sit in a folder of its own name (as a restore leaves it).
    for (const QString &entry : entries)
        addRecentFile(base + entry + QLatin1Char('/') + entry, false);
    for (const QString &entry : entries)
        addRecentFile(base + entry, false);
}

void CAppSettings::loadLanguages()
{
    QFile file(appFolder + QStringLiteral("languages/lang.cfg"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    languageNames.clear();
    languageFiles.clear();
    parseLanguageList(&file,
                      appFolder + QStringLiteral("languages/"),
                      &languageNames,
                      &languageFiles);
}

void CAppSettings::parseLanguageList(QIODevice *device,
                                     const QString &languagesFolder,
                                     QStringList *names,
                                     QStringList *files)
{
    QTextStream in(device);
    in.setCodec(QTextCodec::codecForLocale());
    QString line;
    while (in.readLineInto(&line)) {
        const QStringList parts = line.split(QLatin1Char(','));
        if (parts.size() != 2)
            continue;
        names->append(parts.at(0));
        files->append(languagesFolder + parts.at(1));
    }
}

void CAppSettings::loadTranslation(const QString &file)
{
    translations->clear();
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    parseTranslation(&in, translations);
}

void CAppSettings::parseTranslation(QIODevice *device, CTranslationTable *table)
{
    static const int pieceLength = 4096;
    QTextStream in(device);
    in.setCodec("UTF-16");
    in.setAutoDetectUnicode(true);
    QString line;
    const QString separator = QStringLiteral("##");
    while (in.readLineInto(&line)) {
        // Lines are taken in pieces of at most 4096 characters; the rest of a longer line
        // counts as a line of its own.
        for (int from = 0; from < line.size() || from == 0; from += pieceLength) {
            const QString piece = line.mid(from, pieceLength);
            const QStringList parts = piece.split(separator);
            if (parts.size() == 2 && !parts.at(0).isEmpty() && !parts.at(1).isEmpty())
                table->append(qMakePair(parts.at(0), parts.at(1)));
        }
    }
}

bool CAppSettings::scramble(QString *text, const QString &key)
{
    return CStringCipher::scramble(text, key);
}

bool CAppSettings::unscramble(QString *text, const QString &key)
{
    return CStringCipher::unscramble(text, key);
}

void CAppSettings::rc4(unsigned char *buffer, int length, const unsigned char *key, int keyLength)
{
    CStringCipher::rc4(buffer, length, key, keyLength);
}

QString tempPathFor(const QString &tempLocation, const QString &user)
{
    QString base = tempLocation;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    // The temporary location is shared by every user of the machine: the folder carries the
    // user's id so that nobody else's folder (or a planted link) is ever used.
    return base + QStringLiteral("fstemp-files-") + user;
}

namespace {
// True when `path` is a real folder (not a link) that belongs to us and that nobody else may
// read or write; creates it so when it is missing.
bool ensurePrivateFolder(const QString &path)
{
    QFileInfo info(path);
    if (!QFileInfo::exists(path) && !info.isSymLink()) {
        if (!QDir().mkpath(path))
            return false;
        info = QFileInfo(path);
    }
    if (info.isSymLink() || !info.isDir() || info.ownerId() != uint(::getuid()))
        return false;
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
} // namespace

QString getTempPath()
{
    static const QString path = [] {
        const QString location = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
        QString candidate = tempPathFor(location, QString::number(::getuid()));
        // Someone else holds that name: take a fresh private folder beside it instead.
        for (int n = 1; !ensurePrivateFolder(candidate) && n < 100; ++n)
            candidate = tempPathFor(location, QString::number(::getuid())) + QLatin1Char('-')
                        + QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-')
                        + QString::number(n);
        return candidate;
    }();
    return path;
}

void initTempFolder()
{
    const QString path = getTempPath();
    QDir dir(path);
    if (!dir.exists()) {
        ensurePrivateFolder(path);
        return;
    }
    const QStringList files = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : files)
        dir.remove(name);
}
