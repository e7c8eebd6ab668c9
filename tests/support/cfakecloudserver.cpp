/*
 * Answers the HTTP requests of a cloud storage client on the loopback address, with OAuth 1.0
 * checks and faults on demand. Bytes gather per socket in pending until a request is complete;
 * onReadyRead() parses it, handle() applies the first matching fault or calls route(), and send()
 * writes the answer and closes the connection. route() asks authorise() first, except for the page
 * that approves a request token. Remote paths map to numbered files in the store directory, and
 * chunked uploads are kept apart from them until they are committed. Listening has to succeed
 * before install(), which passes on the port in use.
 */
#include "cfakecloudserver.h"

#include "ccloudendpoints.h"
#include "qdropbox.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUuid>

namespace {

QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    case 507:
        return "Insufficient Storage";
    // A status without an entry, such as the 409 that route() gives for an existing file, still
    // gets a phrase.
    default:
        return "Status";
    }
}

QString randomToken()
{
    // Id128 gives 32 hexadecimal digits without braces or dashes, of which 16 are kept, so a token
    // needs no escaping in a form body or in JSON.
    return QUuid::createUuid().toString(QUuid::Id128).left(16);
}

QByteArray jsonText(const QString &text)
{
    QString escaped = text;
    // Backslashes have to go first: after the quotes, the backslash just put before each quote
    // would be doubled as well.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return '"' + escaped.toUtf8() + '"';
}

QByteArray serviceDate(const QDateTime &time)
{
    // The C locale keeps day and month names English on any machine, and the conversion to UTC is
    // what makes the fixed +0000 correct.
    return QLocale::c().toString(time.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss")).toLatin1()
           + " +0000";
}

QByteArray error(const QByteArray &text)
{
    // The text goes in unescaped, so it must not contain quotes or backslashes.
    return "{\"error\": \"" + text + "\"}";
}

// Hands out plain sockets, or TLS sockets whose handshake has started.
class FakeTcpServer : public QTcpServer
{
public:
    using QTcpServer::QTcpServer;
    // Both fields are read for each new connection, so they have to be set before the server
    // starts to listen.
    bool tls = false;
    QSslConfiguration configuration;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        if (!tls) {
            QTcpServer::incomingConnection(descriptor);
            return;
        }
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        // The certificate and key have to be in place before the handshake starts below.
        socket->setSslConfiguration(configuration);
        // A client that refuses the certificate drops the connection; nothing else to do.
        connect(socket, QOverload<const QList<QSslError> &>::of(&QSslSocket::sslErrors), socket,
                [socket] { socket->abort(); });
        socket->startServerEncryption();
        // The handshake goes on in the event loop while the socket already waits here; without
        // this call nextPendingConnection() would not return it.
        addPendingConnection(socket);
    }
};

} // namespace

CFakeCloudServer::CFakeCloudServer(QObject *parent)
    : QObject(parent)
    , server(new FakeTcpServer(this))
{
    connect(server, &QTcpServer::newConnection, this, &CFakeCloudServer::onNewConnection);
}

CFakeCloudServer::~CFakeCloudServer() = default;

bool CFakeCloudServer::listen()
{
    // Port 0 lets the system choose a free port, so several servers can run side by side; port()
    // tells which one it was.
    return store.isValid() && server->listen(QHostAddress(QHostAddress::LocalHost), 0);
}

bool CFakeCloudServer::listenTls(const QByteArray &certificatePem, const QByteArray &keyPem)
{
    // The cast holds because the constructor always creates a FakeTcpServer.
    auto *tlsServer = static_cast<FakeTcpServer *>(server);
    const QList<QSslCertificate> chain = QSslCertificate::fromData(certificatePem, QSsl::Pem);
    const QSslKey key(keyPem, QSsl::Rsa, QSsl::Pem);
    // Checked before the server is touched, so unreadable PEM data or a key that is not RSA leaves
    // it plain and not listening.
    if (chain.isEmpty() || key.isNull())
        return false;
    tlsServer->configuration = QSslConfiguration::defaultConfiguration();
    tlsServer->configuration.setLocalCertificateChain(chain);
    tlsServer->configuration.setPrivateKey(key);
    tlsServer->configuration.setPeerVerifyMode(QSslSocket::VerifyNone); // clients show no certificate
    tlsServer->tls = true;
    return listen();
}

quint16 CFakeCloudServer::port() const
{
    return server->serverPort();
}

QString CFakeCloudServer::host() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

void CFakeCloudServer::install()
{
    // All three hosts lead to this one server, so route() tells API, content and web requests
    // apart by their path alone.
    CCloudEndpoints::setScheme(QStringLiteral("http"));
    CCloudEndpoints::setApiHost(host());
    CCloudEndpoints::setContentHost(host());
    CCloudEndpoints::setWebHost(host());
    CCloudEndpoints::setAppKey(QString::fromLatin1(consumerKey));
    CCloudEndpoints::setAppSecret(QString::fromLatin1(consumerSecret));
}

QPair<QString, QString> CFakeCloudServer::issueAccessToken()
{
    const QString token = randomToken();
    const QString secret = randomToken();
    // Used by route() at the end of the token exchange, but a caller can also get a valid pair
    // here without going through the exchange.
    accessTokens.insert(token, secret);
    return {token, secret};
}

void CFakeCloudServer::revokeTokens()
{
    // Used nonces are kept, so a request sent again after this is still refused for its nonce.
    accessTokens.clear();
    requestTokens.clear();
    approved.clear();
}

QString CFakeCloudServer::newStoreFile()
{
    // The counter only goes up, so a name is not given out twice, even after clearStore().
    return store.filePath(QStringLiteral("f%1").arg(++storeCounter));
}

void CFakeCloudServer::putFile(const QString &path, const QByteArray &content)
{
    const QString file = newStoreFile();
    QFile out(file);
    if (out.open(QIODevice::WriteOnly))
        out.write(content);
    // An existing path is pointed at the new file and the old file's bytes are left alone, so an
    // answer that is still streaming them is not disturbed.
    files.insert(path, file);
}

void CFakeCloudServer::putFileFrom(const QString &path, const QString &localFile)
{
    const QString file = newStoreFile();
    // QFile::copy() does not overwrite, which is why the target has to be a fresh name.
    QFile::copy(localFile, file);
    files.insert(path, file);
}

void CFakeCloudServer::clearStore()
{
    // The maps hold the names of the files on disk, so the files go first and the entries after
    // them.
    for (const QString &file : files)
        QFile::remove(file);
    for (const Upload &upload : uploads)
        QFile::remove(upload.file);
    files.clear();
    uploads.clear();
    folders.clear();
}

QByteArray CFakeCloudServer::fileContent(const QString &path) const
{
    QFile in(files.value(path));
    // An unknown path gives an empty array, just like an empty file; fileOnDisk() tells the two
    // apart.
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

QString CFakeCloudServer::fileOnDisk(const QString &path) const
{
    return files.value(path);
}

QString CFakeCloudServer::decode(const QByteArray &text)
{
    // Only percent sequences are decoded: "a%20b" becomes "a b", while "a+b" keeps its plus sign.
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text));
}

void CFakeCloudServer::onNewConnection()
{
    // One signal can stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket *socket = server->nextPendingConnection()) {
        pending.insert(socket, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // The entry goes even if the request never became complete. The socket is still emitting
        // this signal, so it may only be deleted later.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            pending.remove(socket);
            socket->deleteLater();
        });
    }
}

void CFakeCloudServer::onReadyRead(QTcpSocket *socket)
{
    // An entry lives until its request is complete. Bytes that arrive after that are read and
    // dropped, since a connection serves one request.
    auto it = pending.find(socket);
    if (it == pending.end()) {
        socket->readAll();
        return;
    }
    it->append(socket->readAll());
    const int headerEnd = it->indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    Request request;
    // Splitting at the line feed leaves a carriage return at the end of each line, which trimmed()
    // takes off. Header names are stored in lower case, so look-ups must use lower case too.
    const QList<QByteArray> lines = it->left(headerEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.target = first.value(1);
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines.at(i).indexOf(':');
        if (colon > 0)
            request.headers.insert(lines.at(i).left(colon).trimmed().toLower(),
                                   lines.at(i).mid(colon + 1).trimmed());
    }
    // A missing length reads as 0, so a plain GET is complete at the blank line. With the headers
    // ending at 100 and a length of 20, 124 bytes are needed: 100, 4 for the blank line and 20.
    // Until then each call parses the headers afresh.
    const qint64 length = request.headers.value("content-length").toLongLong();
    if (it->size() < headerEnd + 4 + length)
        return;
    const QByteArray body = it->mid(headerEnd + 4, int(length));
    // This makes the iterator invalid, so the body has to be copied out before it.
    pending.erase(it);

    // The query is split before it is decoded, so an encoded & or = inside a value does not cut it
    // in two. The target itself stays encoded, because authorise() needs it as it was sent.
    const int question = request.target.indexOf('?');
    request.path = decode(question < 0 ? request.target : request.target.left(question));
    if (question >= 0) {
        for (const QByteArray &part : request.target.mid(question + 1).split('&')) {
            const int equals = part.indexOf('=');
            request.query << qMakePair(decode(equals < 0 ? part : part.left(equals)),
                                       decode(equals < 0 ? QByteArray() : part.mid(equals + 1)));
        }
    }
    request.bodySize = body.size();
    // The log keeps the first 64 KiB of a body, and bodySize its full size; route() gets the whole
    // body separately.
    request.body = body.left(65536);
    handle(socket, request, body);
}

void CFakeCloudServer::handle(QTcpSocket *socket, Request &request, const QByteArray &body)
{
    Fault fault;
    bool faulted = false;
    // The first fault in the list that matches the path wins, so order matters. A positive times
    // counts down to 0, where the fault is spent; a negative one never runs out. With times 2, the
    // first two matching requests are hit and the third passes.
    for (Fault &candidate : faults) {
        if (candidate.times != 0 && request.path.startsWith(candidate.pathPrefix)) {
            fault = candidate;
            if (candidate.times > 0)
                --candidate.times;
            faulted = true;
            break;
        }
    }
    if (faulted && fault.reset) {
        log.append(request);
        socket->abort();
        return;
    }
    // The socket stays open without an answer, so the client waits until it gives up itself.
    if (faulted && fault.stall) {
        log.append(request);
        return;
    }
    Answer answer;
    // A redirect goes before a status. A fault with neither lets route() do its work, changes to
    // the store included, and then only delays the answer or cuts it short.
    if (faulted && !fault.redirectTo.isEmpty()) {
        answer.status = 302;
        answer.headers << qMakePair(QByteArray("Location"), fault.redirectTo.toUtf8());
        answer.body = "moved";
    } else if (faulted && fault.status) {
        answer.status = fault.status;
        answer.body = fault.body;
        answer.headers = fault.headers;
    } else {
        answer = route(request, body);
    }
    // The log takes a copy, so this has to come after route(), where authorise() fills in the
    // OAuth values and the accepted mark.
    log.append(request);
    const qint64 cut = faulted ? fault.cutOffAfter : -1;
    if (faulted && fault.delayMs > 0) {
        // The client may hang up during the delay and the socket be deleted; the guard is then
        // null and nothing is sent.
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(fault.delayMs, this, [this, guard, answer, cut] {
            if (guard)
                send(guard, answer, cut);
        });
        return;
    }
    send(socket, answer, cut);
}

// Checks a request and returns true if it may go on; otherwise it fills in the refusal. A
// tokenKind of 0 expects no token, 1 an approved request token and 2 an access token.
bool CFakeCloudServer::authorise(Request &request, const QByteArray &body, int tokenKind, Answer *refusal)
{
    // Gather the OAuth parameters from the header, the query and a form body.
    QList<QDropbox::Parameter> extra;
    const QByteArray authorization = request.headers.value("authorization");
    if (authorization.startsWith("OAuth ")) {
        for (const QByteArray &field : authorization.mid(6).split(',')) {
            const QByteArray item = field.trimmed();
            const int equals = item.indexOf('=');
            if (equals < 0)
                continue;
            QByteArray value = item.mid(equals + 1);
            if (value.startsWith('"') && value.endsWith('"') && value.size() >= 2)
                value = value.mid(1, value.size() - 2);
            const QString name = decode(item.left(equals));
            request.oauth.insert(name, decode(value));
            extra << qMakePair(name, decode(value));
        }
    }
    // Query parameters are not added to extra, because the URL handed to signatureBaseString()
    // below already carries them.
    for (const auto &item : request.query)
        if (item.first.startsWith(QLatin1String("oauth_")))
            request.oauth.insert(item.first, item.second);
    if (request.headers.value("content-type").startsWith("application/x-www-form-urlencoded")) {
        for (const QByteArray &part : body.split('&')) {
            const int equals = part.indexOf('=');
            if (equals < 0)
                continue;
            const QString name = decode(part.left(equals));
            const QString value = decode(part.mid(equals + 1));
            extra << qMakePair(name, value);
            if (name.startsWith(QLatin1String("oauth_")))
                request.oauth.insert(name, value);
        }
    }
    // The parameters are gathered before this point, so they reach the log even when nothing is
    // checked.
    if (!checkSignatures) {
        request.accepted = true;
        return true;
    }
    const auto refuse = [refusal](int status, const QByteArray &text) {
        refusal->status = status;
        refusal->body = error(text);
        return false;
    };
    if (request.oauth.value(QStringLiteral("oauth_consumer_key")) != QLatin1String(consumerKey))
        return refuse(400, "Unknown consumer key.");
    const QString nonce = request.oauth.value(QStringLiteral("oauth_nonce"));
    if (nonce.isEmpty() || nonces.contains(nonce))
        return refuse(400, "Nonce missing or used before.");
    // The nonce counts as used from here on, even if a later check refuses the request, so a
    // second try needs a new one.
    nonces.insert(nonce);
    const qint64 stamp = request.oauth.value(QStringLiteral("oauth_timestamp")).toLongLong();
    // The clocks may differ by 300 seconds either way. A missing timestamp reads as 0 and is
    // refused.
    if (qAbs(stamp - QDateTime::currentSecsSinceEpoch()) > 300)
        return refuse(400, "Timestamp out of range.");
    if (request.oauth.value(QStringLiteral("oauth_version"), QStringLiteral("1.0")) != QLatin1String("1.0"))
        return refuse(400, "Unsupported version.");

    // Stays empty for tokenKind 0, so that the key below ends in its ampersand.
    QString tokenSecret;
    const QString token = request.oauth.value(QStringLiteral("oauth_token"));
    if (tokenKind == 1) {
        if (!requestTokens.contains(token))
            return refuse(401, "Request token not found.");
        if (!approved.contains(token))
            return refuse(403, "Request token not approved.");
        tokenSecret = requestTokens.value(token);
    } else if (tokenKind == 2) {
        if (!accessTokens.contains(token))
            return refuse(401, "Access token not found.");
        tokenSecret = accessTokens.value(token);
    }
    const QString method = request.oauth.value(QStringLiteral("oauth_signature_method"));
    const QString signature = request.oauth.value(QStringLiteral("oauth_signature"));
    const QString key = QDropbox::percentEncode(QString::fromLatin1(consumerSecret)) + QLatin1Char('&')
                        + QDropbox::percentEncode(tokenSecret);
    QString expected;
    // In this method the signature is the key itself: the two encoded secrets joined by an
    // ampersand.
    if (method == QLatin1String("PLAINTEXT")) {
        expected = key;
    } else if (method == QLatin1String("HMAC-SHA1")) {
        // The client signed the address it called, so the URL is put together from its Host header
        // and the target in its encoded form.
        const QUrl url(QStringLiteral("http://") + QString::fromLatin1(request.headers.value("host"))
                           + QString::fromLatin1(request.target),
                       QUrl::StrictMode);
        expected = QDropbox::computeHmacSha1(
            QDropbox::signatureBaseString(QString::fromLatin1(request.method), url, extra), key);
    } else {
        return refuse(400, "Unknown signature method.");
    }
    if (signature != expected)
        return refuse(400, "Invalid signature.");
    request.accepted = true;
    return true;
}

QByteArray CFakeCloudServer::metadataJson(const QString &path, bool withContents) const
{
    const bool isDir = path == QLatin1String("dropbox") || folders.contains(path);
    // Paths are kept with their root and shown without it: "dropbox/a.txt" becomes "/a.txt", and
    // "dropbox" alone becomes "/".
    const QString shown = path.mid(int(qstrlen("dropbox")));
    QByteArray json = "{\"size\": ";
    qint64 bytes = 0;
    if (!isDir)
        bytes = QFileInfo(files.value(path)).size();
    // A folder has no file on disk to take a time from, so it gets a fixed one.
    const QDateTime modified = isDir ? QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30), Qt::UTC)
                                     : QFileInfo(files.value(path)).lastModified();
    json += jsonText(QString::number(bytes) + QStringLiteral(" bytes"));
    json += ", \"rev\": \"" + QByteArray::number(qHash(path), 16) + "\", \"thumb_exists\": false, \"bytes\": "
            + QByteArray::number(bytes) + ", \"modified\": \"" + serviceDate(modified)
            + "\", \"path\": " + jsonText(shown.isEmpty() ? QStringLiteral("/") : shown)
            + ", \"is_dir\": " + (isDir ? "true" : "false") + ", \"icon\": \""
            + (isDir ? "folder" : "page_white") + "\", \"root\": \"dropbox\", \"revision\": 1";
    if (!isDir)
        json += ", \"mime_type\": \"application/octet-stream\"";
    if (isDir && withContents) {
        QList<QByteArray> entries;
        // Only direct children are listed. For "dropbox/a" that takes in "dropbox/a/b" but not
        // "dropbox/a/b/c", whose remainder still has a slash; the slash in the prefix keeps out
        // "dropbox/ab". The entries are built without contents, which ends the recursion after one
        // level.
        const QString prefix = path + QLatin1Char('/');
        for (const QString &folder : folders)
            if (folder.startsWith(prefix) && !folder.mid(prefix.size()).contains(QLatin1Char('/')))
                entries << metadataJson(folder, false);
        for (auto it = files.constBegin(); it != files.constEnd(); ++it)
            if (it.key().startsWith(prefix) && !it.key().mid(prefix.size()).contains(QLatin1Char('/')))
                entries << metadataJson(it.key(), false);
        json += ", \"contents\": [" + entries.join(", ") + "]";
    }
    return json + "}";
}

CFakeCloudServer::Answer CFakeCloudServer::route(Request &request, const QByteArray &body)
{
    Answer answer;
    const QString path = request.path;
    // If a name occurs more than once in the query, the last value counts.
    QMap<QString, QString> query;
    for (const auto &item : request.query)
        query.insert(item.first, item.second);
    const auto notFound = [&answer] {
        answer.status = 404;
        answer.body = error("Path not found");
        return answer;
    };

    // This page is opened without a signature, so it has to be handled before authorise(). Loading
    // it approves the token at once, with no further step by a user.
    if (path == QLatin1String("/1/oauth/authorize")) {
        const QString token = query.value(QStringLiteral("oauth_token"));
        answer.contentType = "text/html; charset=utf-8";
        if (!requestTokens.contains(token)) {
            answer.status = 400;
            answer.body = "<html><body>Unknown request.</body></html>";
            return answer;
        }
        approved.insert(token);
        answer.body = "<html><body>Access allowed.</body></html>";
        return answer;
    }

    int tokenKind = 2;
    if (path == QLatin1String("/1/oauth/request_token"))
        tokenKind = 0;
    else if (path == QLatin1String("/1/oauth/access_token"))
        tokenKind = 1;
    if (!authorise(request, body, tokenKind, &answer))
        return answer;

    if (tokenKind == 0) {
        const QString token = randomToken();
        const QString secret = randomToken();
        requestTokens.insert(token, secret);
        answer.contentType = "text/plain";
        answer.body = "oauth_token_secret=" + secret.toUtf8() + "&oauth_token=" + token.toUtf8();
        return answer;
    }
    if (tokenKind == 1) {
        const QString requestToken = request.oauth.value(QStringLiteral("oauth_token"));
        // A request token is good for one exchange; with checks on, a second try is refused as not
        // found.
        requestTokens.remove(requestToken);
        approved.remove(requestToken);
        const auto pair = issueAccessToken();
        answer.contentType = "text/plain";
        answer.body = "oauth_token_secret=" + pair.second.toUtf8() + "&oauth_token=" + pair.first.toUtf8()
                      + "&uid=12345";
        return answer;
    }
    if (path == QLatin1String("/1/account/info")) {
        answer.body = "{\"referral_link\": \"https://example.org/referral\", \"display_name\": \"Test "
                      "User\", \"uid\": 12345, \"country\": \"DE\", \"quota_info\": {\"shared\": "
                      + QByteArray::number(quotaShared) + ", \"quota\": " + QByteArray::number(quota)
                      + ", \"normal\": " + QByteArray::number(quotaNormal)
                      + "}, \"email\": \"user@example.org\"}";
        return answer;
    }
    if (path.startsWith(QLatin1String("/1/metadata/"))) {
        // 12 is the length of the prefix, so "/1/metadata/dropbox/a" leaves "dropbox/a", the form
        // of the keys in files and folders. The root exists without an entry of its own.
        const QString remote = path.mid(12);
        if (remote != QLatin1String("dropbox") && !folders.contains(remote) && !files.contains(remote))
            return notFound();
        answer.body = metadataJson(remote, true);
        return answer;
    }
    if (path == QLatin1String("/1/fileops/create_folder")) {
        const QString remote = query.value(QStringLiteral("root")) + QLatin1Char('/')
                               + query.value(QStringLiteral("path"));
        if (folders.contains(remote) || files.contains(remote)) {
            answer.status = 403;
            answer.body = error("A file or folder already exists at that path.");
            return answer;
        }
        folders.insert(remote);
        answer.body = metadataJson(remote, false);
        return answer;
    }
    if (path == QLatin1String("/1/fileops/delete")) {
        const QString remote = query.value(QStringLiteral("root")) + QLatin1Char('/')
                               + query.value(QStringLiteral("path"));
        if (files.contains(remote)) {
            // The metadata reads the size and time from the file on disk, so it has to be built
            // before the file is removed.
            answer.body = metadataJson(remote, false);
            QFile::remove(files.take(remote));
            return answer;
        }
        if (folders.remove(remote)) {
            answer.body = "{\"is_deleted\": true}";
            return answer;
        }
        return notFound();
    }
    if (path.startsWith(QLatin1String("/1/files/")) && request.method == "GET") {
        const QString remote = path.mid(9);
        if (!files.contains(remote))
            return notFound();
        answer.contentType = "application/octet-stream";
        // Only the name is passed on; send() streams the content, so a large file is not loaded
        // whole.
        answer.file = files.value(remote);
        return answer;
    }
    if (path.startsWith(QLatin1String("/1/files_put/")) && request.method == "PUT") {
        const QString remote = path.mid(13);
        // An upload replaces an existing file unless overwrite is exactly "false".
        if (files.contains(remote) && query.value(QStringLiteral("overwrite")) == QLatin1String("false")) {
            answer.status = 409;
            answer.body = error("File exists.");
            return answer;
        }
        putFile(remote, body);
        answer.body = metadataJson(remote, false);
        return answer;
    }
    if (path == QLatin1String("/1/chunked_upload") && request.method == "PUT") {
        // A chunk without an id starts an upload, and the answer names the id for the chunks that
        // follow. Each of those has to state the offset reached so far: with offsetBase 0 and 100
        // bytes stored, that is 100.
        QString id = query.value(QStringLiteral("upload_id"));
        if (id.isEmpty()) {
            id = randomToken();
            uploads.insert(id, Upload{newStoreFile(), 0});
        } else if (!uploads.contains(id)) {
            return notFound();
        } else if (query.value(QStringLiteral("offset")).toLongLong() != offsetBase + uploads.value(id).size) {
            answer.status = 400;
            // The refusal carries the expected offset, so the client can resume from there.
            answer.body = "{\"upload_id\": \"" + id.toUtf8() + "\", \"offset\": "
                          + QByteArray::number(offsetBase + uploads.value(id).size) + "}";
            return answer;
        }
        Upload &upload = uploads[id];
        QFile out(upload.file);
        // Appending puts each chunk behind the earlier ones, which is why the offset was checked
        // first.
        if (!out.open(QIODevice::WriteOnly | QIODevice::Append)) {
            answer.status = 500;
            return answer;
        }
        out.write(body);
        upload.size += body.size();
        answer.body = "{\"upload_id\": \"" + id.toUtf8() + "\", \"offset\": "
                      + QByteArray::number(offsetBase + upload.size)
                      + ", \"expires\": \"Tue, 19 Jul 2011 21:55:38 +0000\"}";
        return answer;
    }
    if (path.startsWith(QLatin1String("/1/commit_chunked_upload/")) && request.method == "POST") {
        const QString remote = path.mid(25);
        const QString id = query.value(QStringLiteral("upload_id"));
        if (!uploads.contains(id)) {
            answer.status = 400;
            answer.body = error("Unknown upload.");
            return answer;
        }
        // The offset has to be the end of the upload: after three chunks of 4 bytes and with
        // offsetBase 0, that is 12.
        if (query.value(QStringLiteral("offset")).toLongLong() != offsetBase + uploads.value(id).size) {
            answer.status = 400;
            answer.body = error("Offset does not match the upload.");
            return answer;
        }
        // Taking the entry out means an id can be committed once. The collected file is not
        // copied; it simply becomes the file of the remote path.
        const Upload upload = uploads.take(id);
        if (files.contains(remote))
            QFile::remove(files.value(remote));
        files.insert(remote, upload.file);
        answer.body = metadataJson(remote, false);
        return answer;
    }
    // Known paths called with another method, such as a GET on files_put, end up here too.
    return notFound();
}

void CFakeCloudServer::send(QTcpSocket *socket, const Answer &answer, qint64 cutOffAfter)
{
    QFile *file = nullptr;
    qint64 length = answer.body.size();
    if (!answer.file.isEmpty()) {
        // The socket owns the file, so a client that hangs up halfway does not leave it open.
        file = new QFile(answer.file, socket);
        if (!file->open(QIODevice::ReadOnly)) {
            delete file;
            file = nullptr;
        } else {
            length = file->size();
        }
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reason(answer.status) + "\r\n";
    head += "Content-Type: " + answer.contentType + "\r\n";
    // States the full length even if the answer is cut off, so the client can tell that bytes are
    // missing. For 1000 bytes cut at 300, the header says 1000 and 300 follow.
    head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    head += "Connection: close\r\n";
    for (const auto &header : answer.headers)
        head += header.first + ": " + header.second + "\r\n";
    head += "\r\n";
    socket->write(head);
    const qint64 limit = cutOffAfter >= 0 ? qMin(cutOffAfter, length) : length;
    if (!file) {
        socket->write(answer.body.left(int(limit)));
        socket->disconnectFromHost();
        return;
    }
    // Stream the file, keeping a few MiB in the socket's buffer.
    auto *sent = new qint64(0);
    // Runs again whenever the socket has written something. Pieces of up to 1 MiB are added while
    // less than 4 MiB wait, so the buffer stays below 5 MiB. The counter lives on the heap because
    // the connection holds a copy of the lambda, and both copies have to share it.
    auto pump = [socket, file, sent, limit] {
        while (socket->bytesToWrite() < 4 * 1024 * 1024 && *sent < limit) {
            const QByteArray piece = file->read(qMin<qint64>(1024 * 1024, limit - *sent));
            if (piece.isEmpty())
                break;
            *sent += piece.size();
            socket->write(piece);
        }
        // For an empty file the limit is 0, so the first call skips the loop and closes the
        // connection here. The socket still sends what is in its buffer before it disconnects.
        if (*sent >= limit || file->atEnd()) {
            file->close();
            socket->disconnectFromHost();
        }
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, pump);
    connect(socket, &QObject::destroyed, [sent] { delete sent; });
    pump();
}
