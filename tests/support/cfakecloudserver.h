#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class QFile;
class QTcpServer;
class QTcpSocket;

// A stand-in for the cloud-storage service's version-1 REST interface on 127.0.0.1: the OAuth
// handshake (its authorize page approves the request token when it is opened), account
// information, metadata, folder operations, whole-file and chunked uploads and downloads. It
// checks every request's signature, consumer key, token, timestamp and nonce (a nonce seen
// before is refused). Stored files live in a temporary folder and downloads are streamed from
// there, so large transfers do not fill the memory of the process.
//
// Faults are armed per path prefix: a status, a delay, a stall, a redirect, a cut-off or reset
// answer. One port serves the API, content and web hosts; `host()` is "127.0.0.1:<port>".
class CFakeCloudServer : public QObject
{
    Q_OBJECT
public:
    struct Fault
    {
        QString pathPrefix; // matched against the decoded path, e.g. "/1/metadata/"
        int status = 0; // answer with this status, `body` and `headers` instead of the real answer
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        int delayMs = 0; // answer this much later
        bool stall = false; // read the request, never answer
        bool reset = false; // close the connection at once, no answer
        qint64 cutOffAfter = -1; // announce the whole body, send this many bytes, close
        QString redirectTo; // 302 to this address
        int times = 1; // requests it applies to; -1 for all
    };

    struct Request
    {
        QByteArray method;
        QByteArray target; // as sent
        QString path; // decoded
        QList<QPair<QString, QString>> query; // decoded, in order
        QMap<QByteArray, QByteArray> headers; // names in lower case
        qint64 bodySize = 0;
        QByteArray body; // kept up to 64 KiB
        QMap<QString, QString> oauth; // the OAuth parameters, wherever they came from
        bool accepted = false; // the signature and token were good
    };

    static constexpr const char *consumerKey = "fakekey00000001";
    static constexpr const char *consumerSecret = "fakesecret00001";

    explicit CFakeCloudServer(QObject *parent = nullptr);
    ~CFakeCloudServer() override;

    bool listen();
    // Listens for TLS connections only, with this certificate chain and key (PEM).
    bool listenTls(const QByteArray &certificatePem, const QByteArray &keyPem);
    quint16 port() const;
    QString host() const; // "127.0.0.1:<port>"
    // Points the client's endpoints, scheme, key and secret at this server.
    void install();

    void addFault(const Fault &fault) { faults.append(fault); }
    void clearFaults() { faults.clear(); }

    // Account figures (bytes).
    quint64 quota = 10000000000ULL;
    quint64 quotaNormal = 0;
    quint64 quotaShared = 0;
    // Chunked uploads report offsets counted from here (a value above 2 GiB plays an upload
    // that has already passed that mark).
    qint64 offsetBase = 0;
    // Requests need a valid signature (false lets unsigned requests through).
    bool checkSignatures = true;

    // An access token the server accepts, for tests that skip the handshake.
    QPair<QString, QString> issueAccessToken();
    void revokeTokens();
    // Files and folders of the store, paths as "dropbox/folder/name".
    void putFile(const QString &path, const QByteArray &content);
    void putFileFrom(const QString &path, const QString &localFile);
    QByteArray fileContent(const QString &path) const;
    QString fileOnDisk(const QString &path) const;
    bool hasFile(const QString &path) const { return files.contains(path); }
    bool hasFolder(const QString &path) const { return folders.contains(path); }
    QStringList filePaths() const { return files.keys(); }
    void makeFolder(const QString &path) { folders.insert(path); }
    // Forgets every stored file, folder and unfinished upload.
    void clearStore();

    const QList<Request> &requests() const { return log; }
    void clearRequests() { log.clear(); }
    int uploadsInProgress() const { return uploads.size(); }

private:
    struct Connection;
    struct Answer
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        QList<QPair<QByteArray, QByteArray>> headers;
        QString file; // stream this file as the body
    };
    struct Upload
    {
        QString file;
        qint64 size = 0;
    };

    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void handle(QTcpSocket *socket, Request &request, const QByteArray &body);
    Answer route(Request &request, const QByteArray &body);
    bool authorise(Request &request, const QByteArray &body, int tokenKind, Answer *refusal);
    void send(QTcpSocket *socket, const Answer &answer, qint64 cutOffAfter);
    QByteArray metadataJson(const QString &path, bool withContents) const;
    QString newStoreFile();
    static QString decode(const QByteArray &text);

    QTcpServer *server;
    QTemporaryDir store;
    int storeCounter = 0;
    QHash<QTcpSocket *, QByteArray> pending;
    QList<Fault> faults;
    QList<Request> log;
    QSet<QString> nonces;
    QMap<QString, QString> requestTokens; // token -> secret
    QSet<QString> approved;
    QMap<QString, QString> accessTokens; // token -> secret
    QMap<QString, QString> files; // remote path -> file in the store
    QSet<QString> folders;
    QMap<QString, Upload> uploads;
};
