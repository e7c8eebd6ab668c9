/*
 * Lists, uploads and deletes stored copies and handles the login, using a client and a device that
 * init creates as a pair for the current data file. When the client reports a refused token,
 * requestToken drops the stored pair and asks for a request token; tokenExpired then emits the
 * login link, and requestAccessToken fetches and stores the new pair. The state flag lets a
 * command start that sequence once. Timeouts and device errors other than a refusal end in
 * connectError, which aborts the pair and reports.
 */
#include "cdropboxmanager.h"

#include "cappsettings.h"
#include "ccloudendpoints.h"
#include "cdatafile.h"
#include "crestorewriter.h"
#include "csyncstream.h"
#include "csyncupload.h"
#include "qdropbox.h"
#include "qdropboxfile.h"
#include "qdropboxfileinfo.h"

#include <QDesktopServices>
#include <QEventLoop>
#include <QUrl>

CDropBoxManager::CDropBoxManager(QObject *parent)
    : QObject(parent)
{
    // The timer repeats, so whoever starts it must also stop it; getDataList runs it around its
    // blocking call.
    m_watchdog.setInterval(30000);
    connect(&m_watchdog, &QTimer::timeout, this, &CDropBoxManager::connectError);
}

CDropBoxManager::~CDropBoxManager() = default;

QString CDropBoxManager::tx(const char *text) const
{
    return tx(QString::fromUtf8(text));
}

QString CDropBoxManager::tx(const QString &text) const
{
    const CAppSettings *s = settings();
    return translate(s ? s->translations : nullptr, text);
}

// Looked up through the data file at each call, so it follows the latest init and is null until a
// data file is set.
CAppSettings *CDropBoxManager::settings() const
{
    return m_dataFile ? m_dataFile->settings : nullptr;
}

// Runs a nested event loop: timers, slots and user input are handled during the wait, so members
// may have changed when it returns.
void CDropBoxManager::waitMs(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Drops both ends of the range because the commands emit 0 and 100 themselves. A job reporting
// 99.5 gets through, but its 100.0 does not, so completion is shown when upload has seen the
// result.
void CDropBoxManager::emitProgress(double value)
{
    if (value > 0.0 && value < 100.0)
        emit progress(value);
}

// Null drops just the data file; the existing client and device stay.
void CDropBoxManager::init(CDataFile *dataFile)
{
    m_dataFile = dataFile;
    if (!dataFile)
        return;
    // An earlier pair may be the one whose signal led here (a new upload started from the
    // login prompt): it goes once control is back in the event loop, and says nothing more.
    for (QObject *old : {static_cast<QObject *>(m_device), static_cast<QObject *>(m_client)}) {
        if (old) {
            disconnect(old, nullptr, this, nullptr);
            old->deleteLater();
        }
    }
    m_device = nullptr;
    m_client = nullptr;

    m_client = new QDropbox(CCloudEndpoints::appKey(),
                            CCloudEndpoints::appSecret(),
                            QDropbox::Plaintext,
                            CCloudEndpoints::apiHost(),
                            this);
    m_device = new QDropboxFile(m_client, this);
    if (CAppSettings *s = settings()) {
        s->fetchCloudToken();
        m_client->setToken(s->cloudToken);
        m_client->setTokenSecret(s->cloudTokenSecret);
    }
    // The names cross over here: the client's tokenExpired leads to requestToken, and its
    // requestTokenFinished leads to this class's tokenExpired.
    connect(m_client, &QDropbox::tokenExpired, this, &CDropBoxManager::requestToken);
    connect(m_client, &QDropbox::requestTokenFinished, this, &CDropBoxManager::tokenExpired);
    connect(m_client, &QDropbox::metadataReceived, this, &CDropBoxManager::connectDropBox);
    connect(m_device, &QDropboxFile::getData, this, &CDropBoxManager::getData);
    connect(m_device, &QDropboxFile::error, this, &CDropBoxManager::deviceError);
}

void CDropBoxManager::getDataList()
{
    state = true;
    m_loginOffered = false;
    emit clear();
    if (!m_client || m_client->isAborted())
        return;

    m_client->clearLastError();
    // On a timeout connectError aborts the client and reports the failure itself, which is why the
    // abort test after the call returns without another message.
    m_watchdog.start();
    const QDropboxFileInfo folder = m_client->metadataBlocking(remoteFolderPath());
    m_watchdog.stop();
    if (m_client->isAborted())
        return;
    if (m_client->lastError() == QDropbox::ErrorTransport) {
        emit progress(100.0);
        emit error(tx("Connection ERROR"));
        return;
    }
    const QList<QDropboxFileInfo> entries = folder.contents();
    if (!entries.isEmpty())
        publishList(entries);
    else if (m_loginOffered)
        emit error(tx("List Empty"));
}

void CDropBoxManager::publishList(const QList<QDropboxFileInfo> &entries)
{
    // With the fallback format a row reads like "08/21/2010 22:31:20", in local time.
    const QString pattern = (m_dataFile ? m_dataFile->dateFormat : QStringLiteral("MM/dd/yyyy"))
                            + QStringLiteral(" hh:mm:ss");
    for (const QDropboxFileInfo &entry : entries) {
        if (entry.isDir() || !entry.path().endsWith(CSyncStream::extension()))
            continue;
        emit addData(CDataFile::decodeUnicodeEscapes(entry.path()),
                     entry.modified().toLocalTime().toString(pattern));
    }
}

QString CDropBoxManager::getLink() const
{
    return m_client ? m_client->authorisationLink().toString() : QString();
}

void CDropBoxManager::openBrowserLink()
{
    if (m_client)
        QDesktopServices::openUrl(m_client->authorisationLink());
}

void CDropBoxManager::requestToken()
{
    // Set before the state test, so upload learns of a refusal even when no new request is
    // started.
    m_refused = true;
    if (!state || !m_client)
        return;
    // The service refused the token: it is of no use any more.
    if (CAppSettings *s = settings())
        s->storeCloudToken(QString(), QString());
    m_client->setToken(QString());
    m_client->setTokenSecret(QString());
    // Cleared before the request goes out: a further refusal then stops at the test above instead
    // of asking for a second token.
    state = false;
    m_client->requestToken(false);
}

void CDropBoxManager::tokenExpired(const QString &, const QString &)
{
    m_loginOffered = true;
    state = false;
    // The receiver runs the login prompt modally: it must not run inside the client's reply
    // handling.
    const QString link = getLink();
    // The link is captured by value, so replacing the client before delivery does not change it.
    // With this object as context, the call is dropped if the manager is destroyed first.
    QMetaObject::invokeMethod(
            this, [this, link] { emit signalTokenExpired(link); }, Qt::QueuedConnection);
}

// Trades the request token the user has approved for an access token. True means that a non-empty
// token was received and, where settings exist, handed to them for storage.
bool CDropBoxManager::requestAccessToken()
{
    if (!m_dataFile || !m_client)
        return false;
    m_client->clearLastError();
    QTimer guard;
    guard.setInterval(m_watchdog.interval());
    connect(&guard, &QTimer::timeout, this, &CDropBoxManager::connectError);
    guard.start();
    const bool granted = m_client->requestAccessTokenBlocking();
    guard.stop();
    // No message for an abort: a timeout was already reported by connectError, and cancelConnect
    // is a deliberate stop.
    if (m_client->isAborted())
        return false;
    if (!granted || m_client->token().isEmpty()) {
        emit error(m_client->lastError() == QDropbox::ErrorTransport
                           ? tx("Connection ERROR")
                           : tx("Access to your Dropbox was not granted."));
        return false;
    }
    if (CAppSettings *s = settings())
        s->storeCloudToken(m_client->token(), m_client->tokenSecret());
    return true;
}

void CDropBoxManager::removePath(const QString &path)
{
    if (!m_device)
        return;
    // Listed paths start with "/"; below the root the path is relative.
    QString relative = path;
    // Strips all leading slashes, so "//a/b" becomes "a/b".
    while (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    if (!m_device->removeFile(relative, QStringLiteral("dropbox")) && !m_device->isAborted())
        emit error(tx("The stored copy could not be deleted."));
    // Runs after a failed delete too, so the list is requested again rather than edited locally.
    getDataList();
}

void CDropBoxManager::logOut()
{
    if (!m_client)
        return;
    m_client->clearToken();
    // Logging out forgets the pair for good, whether or not the service can be reached.
    if (CAppSettings *s = settings())
        s->storeCloudToken(QString(), QString());
    // If the service refuses this listing, requestToken starts a new login, since getDataList sets
    // state again.
    getDataList();
}

// Nothing in this class lifts the abort from an existing pair. While the client counts as aborted
// getDataList returns early; init supplies a fresh pair.
void CDropBoxManager::cancelConnect()
{
    m_watchdog.stop();
    if (m_client)
        m_client->abort();
    if (m_device)
        m_device->abort();
}

void CDropBoxManager::connectError()
{
    emit progress(100.0);
    cancelConnect();
    waitMs(100);
    emit error(m_dataFile ? tx("Connection ERROR") : QStringLiteral("Connection ERROR"));
    // Stopped again because the wait above and the receivers of error may have started it anew.
    m_watchdog.stop();
}

void CDropBoxManager::deviceError()
{
    // A refused token is no connection failure: the download's caller asks for a new login.
    if (m_device && m_device->lastErrorStatus() == 401)
        return;
    connectError();
}

void CDropBoxManager::connectDropBox(const QString &)
{
    emit enabled();
}

void CDropBoxManager::uploadProgress(double percent)
{
    emitProgress(percent);
}

void CDropBoxManager::uploadWarning(const QString &text)
{
    // The job's text arrives untranslated. Passing it on does not stop the job.
    emit error(tx(text));
}

void CDropBoxManager::upload()
{
    state = true;
    if (!m_dataFile || !m_client || !m_device)
        return;
    emit progress(0.0);
    // Gives pending events, such as repaints, a turn before the job starts.
    waitMs(100);

    CSyncSource source;
    source.collectionFolder = m_dataFile->folder;
    source.fileName = m_dataFile->fileName;
    // Cuts just the last suffix, so "a.b.zfk" gives "a.b"; a base name held by the data file takes
    // precedence.
    source.baseName = QFileInfo(m_dataFile->fileName).completeBaseName();
    if (!m_dataFile->baseName.isEmpty())
        source.baseName = m_dataFile->baseName;
    source.displayName = m_dataFile->name;
    source.idText = m_dataFile->idText;

    m_client->clearLastError();
    // Reset so that a refusal from an earlier command is not blamed on this run.
    m_refused = false;
    CSyncUpload job(m_client, m_device);
    connect(&job, &CSyncUpload::progress, this, &CDropBoxManager::uploadProgress);
    connect(&job, &CSyncUpload::warning, this, &CDropBoxManager::uploadWarning);
    CSyncUpload::Result result = job.run(source);
    // A refusal can surface as another result. Recasting it leads to the login instead of a
    // failure message, while a finished upload stays finished.
    if (m_refused && result != CSyncUpload::Done)
        result = CSyncUpload::NotAuthorised;
    switch (result) {
    case CSyncUpload::Done:
        emit progress(100.0);
        emit complite(tx("Synchronization successful"));
        state = false;
        break;
    case CSyncUpload::NotAuthorised:
        // The refusal started the authorisation already; the link follows when the service
        // hands out a request token.
        requestToken();
        break;
    case CSyncUpload::Cancelled:
        break;
    case CSyncUpload::Failed:
        // The message is translated; the argument follows unchanged on its own line.
        emit error(job.argument().isEmpty() ? tx(job.message())
                                            : tx(job.message()) + QStringLiteral(":\r\n") + job.argument());
        break;
    }
}
