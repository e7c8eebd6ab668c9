/*
 * Talks to the Dropbox REST service: signs requests with OAuth 1.0, sends them and sorts the
 * answers by the kind stored for their number. A request goes through apiUrl, signedRequest and
 * issueRequest; its answer returns through networkReplyFinished to requestFinished, which deals
 * with errors and redirects before a handler stores the result and emits a signal. The blocking
 * calls use the same path but run a nested event loop in waitForReply and then read m_reply and
 * m_lastError. That state is shared by all requests, so a blocking result must be taken before the
 * next request starts.
 */
#include "qdropbox.h"

#include "ccloudendpoints.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QEventLoop>
#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>

namespace {

const QString badTokenReply = QStringLiteral("The Dropbox API did not respond as expected.");
const QString badAccountReply
    = QStringLiteral("Dropbox API did not send correct answer for account information.");
const QString badLinkReply
    = QStringLiteral("Dropbox API did not send correct answer for file/directory shared link.");
const QString badMetadataReply
    = QStringLiteral("Dropbox API did not send correct answer for file/directory metadata.");

// Plus signs are replaced before the percent decoding, so that an encoded plus survives: "a%2Bb+c"
// gives "a+b c".
QString formDecode(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    bytes.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(bytes));
}

} // namespace

QDropbox::QDropbox(QObject *parent)
    : QObject(parent)
{
    init(QString(), QString(), Plaintext, CCloudEndpoints::apiHost());
}

QDropbox::QDropbox(const QString &key,
                   const QString &secret,
                   int signingMethod,
                   const QString &apiHost,
                   QObject *parent)
    : QObject(parent)
{
    init(key, secret, signingMethod, apiHost);
}

QDropbox::~QDropbox() = default;

void QDropbox::init(const QString &key, const QString &secret, int method, const QString &apiHost)
{
    qRegisterMetaType<QDropbox::Error>();
    m_manager = new QNetworkAccessManager(this);
    // The replies of all requests arrive through this one connection and are told apart by
    // m_replies.
    connect(m_manager, &QNetworkAccessManager::finished, this, &QDropbox::networkReplyFinished);
    m_waitTimer = new QTimer(this);
    // Single shot, because the limit counts silence: waitForReply starts the timer, and arriving
    // data or a redirect starts it again.
    m_waitTimer->setSingleShot(true);
    connect(m_waitTimer, &QTimer::timeout, this, &QDropbox::onWaitLimit);
    m_appKey = key;
    m_appSecret = secret;
    m_signingMethod = method;
    m_version = QStringLiteral("1.0");
    setApiHost(apiHost);
}

void QDropbox::setApiHost(const QString &host)
{
    m_apiBase = CCloudEndpoints::baseUrl(host);
}

QString QDropbox::apiBaseUrl() const
{
    return m_apiBase.toString();
}

void QDropbox::setSigningMethod(int method)
{
    m_signingMethod = method;
}

void QDropbox::setVersion(const QString &version)
{
    // A refused version leaves the old one in place. apiUrl puts its first character into the
    // paths, so "1.0" gives "/1/".
    if (version != QLatin1String("1.0")) {
        raise(ErrorVersion, QStringLiteral("Only version 1.0 is supported."));
        return;
    }
    m_version = version;
}

void QDropbox::clearToken()
{
    m_token.clear();
    m_tokenSecret.clear();
    m_reply.clear();
}

void QDropbox::clearLastError()
{
    m_lastError = ErrorNone;
    m_lastErrorText.clear();
}

void QDropbox::raise(Error error, const QString &text)
{
    // The error is stored before the signal goes out, so that a connected slot can already read
    // it.
    m_lastError = error;
    m_lastErrorText = text;
    emit errorOccured(error);
}

// ---- signing ---------------------------------------------------------------------------------

QString QDropbox::signingMethodName()
{
    switch (m_signingMethod) {
    case Plaintext:
        return QStringLiteral("PLAINTEXT");
    case HmacSha1:
        return QStringLiteral("HMAC-SHA1");
    default:
        raise(ErrorSigningMethod, QStringLiteral("Authentication method %1 is unknown").arg(m_signingMethod));
        return QString();
    }
}

QString QDropbox::makeNonce(int pieces)
{
    // Drawn from the system's secure generator for every request, so that no two requests,
    // and no two clients started in the same millisecond, share a nonce.
    QString nonce;
    // A piece is a number from 0 to 16 in hexadecimal, and 16 is written "10", so a piece takes
    // one or two characters. For 128 pieces the nonce has 128 to 256 characters.
    nonce.reserve(pieces * 2);
    for (int i = 0; i < pieces; ++i)
        nonce += QString::number(QRandomGenerator::system()->bounded(17), 16).toUpper();
    return nonce;
}

QString QDropbox::percentEncode(const QString &text)
{
    // Works on the UTF-8 bytes and leaves letters, digits, "-", ".", "_" and "~" as they are,
    // which is the encoding OAuth signatures require. A blank becomes "%20", not "+", and "é"
    // becomes "%C3%A9".
    return QString::fromLatin1(text.toUtf8().toPercentEncoding(QByteArray(), QByteArray(), '%'));
}

QString QDropbox::encodePath(const QString &path)
{
    // Encoded level by level so that the slashes stay separators: "a b/c" gives "a%20b/c", where
    // encoding the whole text would turn the slash into "%2F".
    QStringList segments = path.split(QLatin1Char('/'));
    for (QString &segment : segments)
        segment = percentEncode(segment);
    return segments.join(QLatin1Char('/'));
}

QString QDropbox::encodeQuery(const QList<Parameter> &items)
{
    QStringList parts;
    for (const Parameter &item : items)
        parts << percentEncode(item.first) + QLatin1Char('=') + percentEncode(item.second);
    return parts.join(QLatin1Char('&'));
}

QList<QDropbox::Parameter> QDropbox::queryItems(const QUrl &url)
{
    QList<Parameter> items;
    // The query is split while still encoded, so that an encoded "&" or "=" inside a value does
    // not cut it. "a=1%262&b" gives a with "1&2" and b with an empty value.
    const QString query = url.query(QUrl::FullyEncoded);
    if (query.isEmpty())
        return items;
    for (const QString &part : query.split(QLatin1Char('&'))) {
        const int equals = part.indexOf(QLatin1Char('='));
        const QString name = equals < 0 ? part : part.left(equals);
        const QString value = equals < 0 ? QString() : part.mid(equals + 1);
        items << Parameter(formDecode(name), formDecode(value));
    }
    return items;
}

QUrl QDropbox::buildUrl(const QUrl &base, const QString &encodedPath, const QList<Parameter> &items)
{
    // The path must already be encoded, since it is appended as it stands. The trailing slash of
    // the base is dropped because the paths passed in begin with one.
    QString text = base.toString(QUrl::FullyEncoded | QUrl::StripTrailingSlash) + encodedPath;
    if (!items.isEmpty())
        text += QLatin1Char('?') + encodeQuery(items);
    return QUrl(text, QUrl::StrictMode);
}

QString QDropbox::signatureBaseString(const QString &method,
                                      const QUrl &url,
                                      const QList<Parameter> &extra)
{
    // RFC 5849, 3.4.1: the method, the address without query (scheme and host in lower case,
    // default ports left out) and the sorted, encoded parameters.
    const QString scheme = url.scheme().toLower();
    QString address = scheme + QStringLiteral("://") + url.host(QUrl::FullyEncoded).toLower();
    // The port is -1 when the address names none. Port 443 with https is left out of the address,
    // while 8443 is kept as ":8443".
    const int port = url.port();
    if (port >= 0 && !((scheme == QLatin1String("https") && port == 443)
                       || (scheme == QLatin1String("http") && port == 80)))
        address += QLatin1Char(':') + QString::number(port);
    address += url.path(QUrl::FullyEncoded);

    QList<QPair<QString, QString>> encoded;
    const auto add = [&encoded](const Parameter &item) {
        // The signature cannot be part of the text it signs, and OAuth excludes the realm as well.
        if (item.first == QLatin1String("oauth_signature") || item.first == QLatin1String("realm"))
            return;
        encoded << qMakePair(percentEncode(item.first), percentEncode(item.second));
    };
    for (const Parameter &item : queryItems(url))
        add(item);
    for (const Parameter &item : extra)
        add(item);
    // Sorted after encoding, because the order must follow the encoded text. The pair comparison
    // looks at the name first and at the value when names are equal, so repeated parameters get a
    // fixed order too.
    std::sort(encoded.begin(), encoded.end());
    QStringList pairs;
    for (const auto &item : encoded)
        pairs << item.first + QLatin1Char('=') + item.second;

    // The joined parameters are encoded a second time as one unit: "a=1&b=2" enters the base
    // string as "a%3D1%26b%3D2".
    return method.toUpper() + QLatin1Char('&') + percentEncode(address) + QLatin1Char('&')
           + percentEncode(pairs.join(QLatin1Char('&')));
}

QString QDropbox::computeHmacSha1(const QString &message, const QString &key)
{
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(message.toUtf8(), key.toUtf8(), QCryptographicHash::Sha1)
            .toBase64());
}

QString QDropbox::signRequest(const QUrl &url, const QString &method, const QList<Parameter> &extra)
{
    return sign(url, method, extra, m_tokenSecret);
}

QString QDropbox::sign(const QUrl &url, const QString &method, const QList<Parameter> &extra,
                       const QString &tokenSecret)
{
    // The "&" stays even when there is no token secret, so an app secret "abc" alone gives the key
    // "abc&".
    const QString key = percentEncode(m_appSecret) + QLatin1Char('&') + percentEncode(tokenSecret);
    switch (m_signingMethod) {
    case Plaintext:
        return key;
    case HmacSha1:
        return computeHmacSha1(signatureBaseString(method, url, extra), key);
    default:
        raise(ErrorSigningMethod, QStringLiteral("Authentication method %1 is unknown").arg(m_signingMethod));
        return QString();
    }
}

// Adds the OAuth parameters in one of three places: the Authorization header for PLAINTEXT, the
// form body for a POST when formBody is given, and the query otherwise. The caller must send the
// body it gets back, because in the second form the request itself carries no signature.
QNetworkRequest QDropbox::signedRequest(const QUrl &url,
                                        const QString &method,
                                        bool withToken,
                                        QByteArray *formBody)
{
    QList<Parameter> oauth;
    oauth << Parameter(QStringLiteral("oauth_consumer_key"), m_appKey)
          << Parameter(QStringLiteral("oauth_nonce"), makeNonce(128))
          << Parameter(QStringLiteral("oauth_signature_method"), signingMethodName())
          << Parameter(QStringLiteral("oauth_timestamp"),
                       QString::number(QDateTime::currentMSecsSinceEpoch() / 1000));
    if (withToken)
        oauth << Parameter(QStringLiteral("oauth_token"), m_token);
    oauth << Parameter(QStringLiteral("oauth_version"), m_version);
    // A request without a token is signed without a token secret.
    const QString tokenSecret = withToken ? m_tokenSecret : QString();

    QNetworkRequest request;
    // Redirects are not followed by Qt, so that a 302 reaches requestFinished and its target is
    // checked before anything is sent there.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (m_signingMethod == Plaintext) {
        // The PLAINTEXT signature is the secrets themselves: it goes in the header only.
        oauth << Parameter(QStringLiteral("oauth_signature"), sign(url, method, oauth, tokenSecret));
        QStringList fields;
        for (const Parameter &item : oauth)
            fields << percentEncode(item.first) + QStringLiteral("=\"") + percentEncode(item.second)
                          + QLatin1Char('"');
        request.setRawHeader("Authorization", "OAuth " + fields.join(QStringLiteral(", ")).toLatin1());
        request.setUrl(url);
        // Nothing belongs in the body here; clearing it keeps the caller from sending old content
        // along.
        if (formBody)
            formBody->clear();
        return request;
    }
    if (formBody && method == QLatin1String("POST")) {
        oauth << Parameter(QStringLiteral("oauth_signature"), sign(url, method, oauth, tokenSecret));
        *formBody = encodeQuery(oauth).toLatin1();
        request.setUrl(url);
        return request;
    }
    QList<Parameter> items = queryItems(url);
    items << oauth;
    // The address is built twice. The first one carries all parameters except the signature and is
    // what gets signed, with no extra list, because signatureBaseString reads them back from the
    // query. The second adds the signature.
    QUrl signedUrl = buildUrl(url.adjusted(QUrl::RemoveQuery | QUrl::RemovePath),
                              url.path(QUrl::FullyEncoded), items);
    items << Parameter(QStringLiteral("oauth_signature"), sign(signedUrl, method, {}, tokenSecret));
    request.setUrl(buildUrl(url.adjusted(QUrl::RemoveQuery | QUrl::RemovePath),
                            url.path(QUrl::FullyEncoded), items));
    return request;
}

// ---- requests --------------------------------------------------------------------------------

QUrl QDropbox::apiUrl(const QString &pathTemplate, const QString &path) const
{
    QString encoded = pathTemplate;
    // The version goes in before the path, because an encoded path can itself contain "%1", as in
    // "%1F". With version "1.0" and the path "dropbox/My File", "/%1/metadata/%2" becomes
    // "/1/metadata/dropbox/My%20File".
    encoded.replace(QStringLiteral("%1"), m_version.left(1));
    encoded.replace(QStringLiteral("%2"), encodePath(path));
    return buildUrl(m_apiBase, encoded);
}

// Sends the request and files it under a new number, or returns -1 for a method other than GET and
// POST. The caller must then set the kind in m_requests, since requestFinished chooses the handler
// by it.
int QDropbox::issueRequest(const QNetworkRequest &source,
                           const QString &method,
                           const QByteArray &body,
                           const QString &host)
{
    QNetworkRequest request = source;
    // An abort lasts until the next request. If the flag stayed set, networkReplyFinished would
    // drop the new answer unread.
    m_aborted = false;
    const QString target = host.trimmed().isEmpty() ? m_apiBase.authority() : host.trimmed();
    QNetworkReply *reply = nullptr;
    if (method == QLatin1String("GET")) {
        reply = m_manager->get(request);
    } else if (method == QLatin1String("POST")) {
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QStringLiteral("application/x-www-form-urlencoded"));
        reply = m_manager->post(request, body);
    } else {
        raise(ErrorRequestMethod, QStringLiteral("The provided query method is unknown."));
        return -1;
    }
    m_lastReply = reply;
    const int number = ++m_requestCounter;
    m_replies.insert(reply, number);
    PendingRequest record;
    record.method = method;
    record.host = target;
    m_requests.insert(number, record);
    // Data arriving keeps a blocking wait alive.
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply] {
        if (m_lastReply == reply && m_waitTimer->isActive())
            m_waitTimer->start(m_waitLimit);
    });
    return number;
}

// The shared path of the GET calls. With wait set, the request gets the waiting kind, which makes
// requestFinished end the event loop, and the method returns after the answer, a failure, an abort
// or the time limit.
void QDropbox::sendGet(const QUrl &url, int kind, int waitKind, bool wait, bool withToken)
{
    clearLastError();
    if (wait)
        m_reply.parse(QString()); // a failure must not hand back an earlier reply
    const int number = issueRequest(signedRequest(url, QStringLiteral("GET"), withToken),
                                    QStringLiteral("GET"));
    if (number < 0)
        return;
    m_requests[number].kind = wait ? waitKind : kind;
    if (wait)
        waitForReply(number);
}

int QDropbox::requestToken(bool wait)
{
    clearLastError();
    if (wait)
        m_reply.parse(QString()); // a failure must not hand back an earlier reply
    const QUrl url = apiUrl(QStringLiteral("/%1/oauth/request_token"));
    // Signed without a token, because this request is the one that obtains the first token; an
    // older token still held must not enter the signature.
    const int number = issueRequest(signedRequest(url, QStringLiteral("GET"), false),
                                    QStringLiteral("GET"));
    if (number < 0)
        return number;
    m_requests[number].kind = wait ? RequestTokenWaitKind : RequestTokenKind;
    if (wait)
        waitForReply(number);
    return number;
}

int QDropbox::requestAccessToken(bool wait)
{
    clearLastError();
    if (wait)
        m_reply.parse(QString()); // a failure must not hand back an earlier reply
    const QUrl url = apiUrl(QStringLiteral("/%1/oauth/access_token"));
    QByteArray body;
    // Signed with the request token from the earlier step, which the answer then replaces. The
    // body is filled for HMAC-SHA1 and stays empty for PLAINTEXT, where the header carries
    // everything.
    const QNetworkRequest request = signedRequest(url, QStringLiteral("POST"), true, &body);
    const int number = issueRequest(request, QStringLiteral("POST"), body);
    if (number < 0)
        return number;
    m_requests[number].kind = wait ? AccessTokenWaitKind : AccessTokenKind;
    if (wait)
        waitForReply(number);
    return number;
}

void QDropbox::requestAccountInfo(bool wait)
{
    sendGet(apiUrl(QStringLiteral("/%1/account/info")), AccountInfoKind, AccountInfoWaitKind, wait);
}

void QDropbox::requestMetadata(const QString &path, bool wait)
{
    sendGet(apiUrl(QStringLiteral("/%1/metadata/%2"), path), MetadataKind, MetadataWaitKind, wait);
}

void QDropbox::requestSharedLink(const QString &path, bool wait)
{
    sendGet(apiUrl(QStringLiteral("/%1/shares/%2"), path), SharedLinkKind, SharedLinkWaitKind, wait);
}

void QDropbox::requestRevisions(const QString &path, int max, bool wait)
{
    QUrl url = apiUrl(QStringLiteral("/%1/revisions/%2"), path);
    // The path is taken back in encoded form because buildUrl does not encode it again; a decoded
    // path would lose the "%20" of a blank.
    url = buildUrl(m_apiBase, url.path(QUrl::FullyEncoded),
                   {Parameter(QStringLiteral("rev_limit"), QString::number(max))});
    sendGet(url, RevisionsKind, RevisionsWaitKind, wait);
}

bool QDropbox::requestTokenBlocking()
{
    requestToken(true);
    return m_lastError == ErrorNone;
}

bool QDropbox::requestAccessTokenBlocking()
{
    requestAccessToken(true);
    return m_lastError == ErrorNone;
}

QDropboxAccount QDropbox::accountInfoBlocking()
{
    requestAccountInfo(true);
    // After a failure m_reply is empty, so the account is built from an empty text. Callers have
    // to look at the last error or the abort flag before using the numbers.
    QDropboxAccount account(m_reply.toText());
    m_account = account;
    return account;
}

QDropboxFileInfo QDropbox::metadataBlocking(const QString &path)
{
    requestMetadata(path, true);
    // An abort sets no error and therefore needs its own test. A 404 passes both tests and is
    // turned into an info from the emptied reply, which is how a missing path differs from a
    // failed request.
    if (m_aborted || m_lastError != ErrorNone)
        return QDropboxFileInfo();
    return QDropboxFileInfo(m_reply.toText());
}

QUrl QDropbox::sharedLinkBlocking(const QString &path)
{
    requestSharedLink(path, true);
    const QDropboxJson json(m_reply.toText());
    return QUrl(json.getString(QStringLiteral("url")));
}

QList<QDropboxFileInfo> QDropbox::revisionsBlocking(const QString &path, int max)
{
    clearLastError();
    requestRevisions(path, max, true);
    QList<QDropboxFileInfo> list;
    // A missing file sets no error either, so the validity of the reply is tested as well; both
    // cases return an empty list.
    if (m_lastError != ErrorNone || !m_reply.isValid())
        return list;
    for (const QString &element : m_reply.getArray())
        list << QDropboxFileInfo(element);
    return list;
}

QUrl QDropbox::authorisationLink() const
{
    // Points to the web host instead of the API host, since the user opens this page. m_token must
    // hold the request token by then, so requestToken has to succeed first.
    return buildUrl(CCloudEndpoints::baseUrl(CCloudEndpoints::webHost()),
                    QStringLiteral("/%1/oauth/authorize").arg(m_version.left(1)),
                    {Parameter(QStringLiteral("oauth_token"), m_token)});
}

// ---- replies ---------------------------------------------------------------------------------

void QDropbox::networkReplyFinished(QNetworkReply *reply)
{
    const auto it = m_replies.find(reply);
    // onWaitLimit takes a reply out of the map before aborting it, so its finished signal ends up
    // here and the reply is just deleted.
    if (it == m_replies.end()) {
        reply->deleteLater();
        return;
    }
    const int number = it.value();
    m_replies.erase(it);
    // After an abort the answer is not evaluated, so no handler runs and no error is recorded.
    if (!m_aborted && reply->isOpen())
        requestFinished(number, reply);
    if (m_lastReply == reply)
        m_lastReply = nullptr;
    reply->deleteLater();
}

bool QDropbox::isWaitingKind(int kind) const
{
    switch (kind) {
    case RequestTokenWaitKind:
    case AccessTokenWaitKind:
    case AccountInfoWaitKind:
    case MetadataWaitKind:
    case SharedLinkWaitKind:
    case RevisionsWaitKind:
        return true;
    default:
        return false;
    }
}

// Judges an answer in a fixed order: redirect bookkeeping, HTTP status, token text in the body,
// transport error, length, redirect, other statuses, and last the handler for the kind. The
// failure branches end the wait, if there is one, and drop the record, so operationFinished is
// emitted just for answers that reach the end.
void QDropbox::requestFinished(int number, QNetworkReply *reply)
{
    if (!reply->isOpen() || m_aborted)
        return;
    const QByteArray raw = reply->readAll();
    const QString body = QString::fromUtf8(raw);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();

    // A redirect's follow-up answers for the request that was redirected: resolve it first so
    // that a failure of the follow-up ends the right wait.
    bool followUp = false;
    if (m_requests.value(number).kind == RedirectKind) {
        const int original = m_requests.value(number).redirectedRequest;
        m_requests.remove(number);
        number = original;
        followUp = true;
    }
    const auto failed = [this, number] {
        // The wait is ended first because endWaitAfterFailure looks up the kind in the record
        // removed on the next line.
        endWaitAfterFailure(number);
        m_requests.remove(number);
    };

    switch (status) {
    case 400:
        raise(ErrorHttp400);
        failed();
        return;
    case 401:
        // Set directly instead of through raise, so that listeners get tokenExpired and not
        // errorOccured as well.
        m_lastError = ErrorTokenExpired;
        m_lastErrorText.clear();
        emit tokenExpired();
        failed();
        return;
    case 403:
        raise(ErrorHttp403);
        failed();
        return;
    case 404:
        // Leaves m_lastError untouched: a missing path counts as an answer, and blocking callers
        // recognise it by the empty reply.
        emit fileNotFound();
        failed();
        return;
    case 405:
        raise(ErrorHttp405);
        failed();
        return;
    case 503:
        raise(ErrorHttp503);
        failed();
        return;
    case 507:
        raise(ErrorHttp507);
        failed();
        return;
    default:
        break;
    }
    if (body.contains(QLatin1String("Access token not found."))) {
        m_lastError = ErrorTokenExpired;
        m_lastErrorText.clear();
        emit tokenExpired();
        failed();
        return;
    }
    // Qt also reports an error for HTTP statuses such as 404, so this test has to come after the
    // switch, or the specific codes would all turn into ErrorTransport.
    if (reply->error() != QNetworkReply::NoError) {
        raise(ErrorTransport, QStringLiteral("%1 - %2").arg(int(reply->error())).arg(reply->errorString()));
        failed();
        return;
    }
    // A body shorter than announced was cut off. (A compressed body is announced by its
    // compressed size and arrives unpacked, so its length says nothing.)
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    // An announced length of 500 with 320 bytes received fails here. Without the test, a cut-off
    // body would reach the handler as if it were whole.
    if (length.isValid() && (encoding.isEmpty() || encoding == "identity") && length.toLongLong() != raw.size()) {
        raise(ErrorTransport, QStringLiteral("%1 - %2")
                                  .arg(int(QNetworkReply::RemoteHostClosedError))
                                  .arg(tr("The connection broke off before the whole answer arrived")));
        failed();
        return;
    }
    if (status == 302) {
        // Location may be relative, so it is resolved against the address that answered.
        const QUrl target = reply->url().resolved(
            QUrl(QString::fromUtf8(reply->rawHeader("Location")), QUrl::StrictMode));
        // One redirect is followed at most; a second 302 fails even when its target is allowed,
        // which rules out loops.
        if (followUp || !CCloudEndpoints::isAllowedTarget(target)) {
            raise(ErrorTransport, QStringLiteral("%1 - %2")
                                      .arg(int(QNetworkReply::InsecureRedirectError))
                                      .arg(tr("The service redirected to an address that is not allowed")));
            failed();
            return;
        }
        const PendingRequest original = m_requests.value(number);
        // Built from scratch, so the Authorization header of the original request is not passed on
        // to the target. The method is kept, but the body is empty.
        QNetworkRequest request(target);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
        const int next = issueRequest(request, original.method, QByteArray(), original.host);
        if (next < 0) {
            failed();
            return;
        }
        m_requests[next].kind = RedirectKind;
        // The original record stays in m_requests until the follow-up is answered, because it
        // holds the kind that selects the handler and decides whether a wait is ended.
        m_requests[next].redirectedRequest = number;
        // The follow-up gets the full time limit of its own.
        if (m_waitingFor == number)
            m_waitTimer->start(m_waitLimit);
        return;
    }
    if (status < 200 || status > 299) {
        raise(ErrorTransport, QStringLiteral("%1 - %2")
                                  .arg(status)
                                  .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString()));
        failed();
        return;
    }

    const int kind = m_requests.value(number).kind;
    switch (kind) {
    case RequestTokenKind:
        handleRequestToken(body);
        break;
    case AccessTokenKind:
        handleAccessToken(body);
        break;
    case AccountInfoKind:
        handleAccountInfo(body);
        break;
    case MetadataKind:
        handleMetadata(body);
        break;
    case SharedLinkKind:
        handleSharedLink(body);
        break;
    case RevisionsKind:
        handleRevisions(body);
        break;
    case RequestTokenWaitKind:
        // Cleared before the handler and not after it: an error left by another request during the
        // wait goes away, while one raised by the handler stays for the blocking caller to see.
        clearLastError();
        handleRequestToken(body);
        endWait();
        break;
    case AccessTokenWaitKind:
        clearLastError();
        handleAccessToken(body);
        endWait();
        break;
    case AccountInfoWaitKind:
        clearLastError();
        handleAccountInfo(body);
        endWait();
        break;
    case MetadataWaitKind:
        clearLastError();
        handleMetadata(body);
        endWait();
        break;
    case SharedLinkWaitKind:
        clearLastError();
        handleSharedLink(body);
        endWait();
        break;
    case RevisionsWaitKind:
        clearLastError();
        handleRevisions(body);
        endWait();
        break;
    default:
        raise(ErrorUnknownRequest, QStringLiteral("Received a response to an unknown request"));
        break;
    }
    m_requests.remove(number);
    emit operationFinished(number);
}

void QDropbox::readTokenPair(const QString &reply)
{
    clearLastError();
    const QStringList parts = reply.trimmed().split(QLatin1Char('&'));
    const QString secretName = QStringLiteral("oauth_token_secret=");
    const QString tokenName = QStringLiteral("oauth_token=");
    // The secret must come first and the token second; further parts are ignored.
    // "oauth_token_secret=s1&oauth_token=t1&uid=5" gives s1 and t1. In any other order the reply
    // is refused and the held tokens stay as they were.
    if (parts.size() < 2 || !parts.at(0).startsWith(secretName) || !parts.at(1).startsWith(tokenName)) {
        raise(ErrorBadReply, badTokenReply);
        return;
    }
    const auto valueOf = [](const QString &part) {
        const int equals = part.indexOf(QLatin1Char('='));
        const int end = part.indexOf(QLatin1Char('='), equals + 1);
        // The value runs from the first "=" to a second one or to the end, and is decoded after
        // the cut, so "oauth_token=ab%3D" gives "ab=".
        return formDecode(part.mid(equals + 1, end < 0 ? -1 : end - equals - 1));
    };
    m_tokenSecret = valueOf(parts.at(0));
    m_token = valueOf(parts.at(1));
    emit tokenChanged(m_token, m_tokenSecret);
}

void QDropbox::handleRequestToken(const QString &body)
{
    readTokenPair(body);
    emit requestTokenFinished(m_token, m_tokenSecret);
}

void QDropbox::handleAccessToken(const QString &body)
{
    readTokenPair(body);
    emit accessTokenFinished(m_token, m_tokenSecret);
}

void QDropbox::handleAccountInfo(const QString &body)
{
    const QDropboxJson json(body);
    // Stored before the validity test, because accountInfoBlocking builds its result from m_reply
    // once the wait is over.
    m_reply.parse(body);
    if (json.isValid())
        emit accountInfoReceived(body);
    else
        raise(ErrorBadReply, badAccountReply);
}

void QDropbox::handleMetadata(const QString &body)
{
    const QDropboxJson json(body);
    m_reply.parse(body);
    if (json.isValid()) {
        emit metadataReceived(body);
    } else {
        raise(ErrorBadReply, badMetadataReply);
        endWait();
    }
}

void QDropbox::handleSharedLink(const QString &body)
{
    m_reply.parse(body);
    if (m_reply.isValid()) {
        emit sharedLinkReceived(body);
    } else {
        raise(ErrorBadReply, badLinkReply);
        endWait();
    }
}

void QDropbox::handleRevisions(const QString &body)
{
    // Parsed into m_reply itself, since revisionsBlocking reads the array from there after the
    // wait.
    m_reply.parse(body);
    if (m_reply.isValid()) {
        emit revisionsReceived(body);
    } else {
        raise(ErrorBadReply, badMetadataReply);
        endWait();
    }
}

// ---- waits -----------------------------------------------------------------------------------

void QDropbox::waitForReply(int number)
{
    // The loop lives on the stack and m_waitLoop points to it, so the pointer has to be put back
    // before this method returns. Waits can nest, when a slot called from the loop starts another
    // blocking request; the outer loop and number are kept for that case.
    QEventLoop loop;
    QEventLoop *outer = m_waitLoop;
    const int outerNumber = m_waitingFor;
    m_waitLoop = &loop;
    m_waitingFor = number;
    m_waitTimer->start(m_waitLimit);
    // A request that is already settled has no record left. Entering the loop for it would wait
    // for an answer that has been handled, until the time limit.
    if (m_requests.contains(number))
        loop.exec();
    m_waitTimer->stop();
    m_waitLoop = outer;
    m_waitingFor = outerNumber;
    // The inner wait used the same timer, so the outer one starts again with its full limit;
    // without this it would have no limit at all.
    if (outer)
        m_waitTimer->start(m_waitLimit);
    m_lastReply = nullptr;
}

void QDropbox::endWait()
{
    // Leaves the innermost loop, the one m_waitLoop points to; outside a wait there is nothing to
    // exit.
    if (m_waitLoop)
        m_waitLoop->exit(0);
    m_lastReply = nullptr;
}

void QDropbox::endWaitAfterFailure(int number)
{
    // A background request can fail while another one is awaited. Testing the kind keeps that
    // failure from ending a wait it does not belong to.
    if (isWaitingKind(m_requests.value(number).kind))
        endWait();
}

void QDropbox::onWaitLimit()
{
    // The awaited request has been silent for too long: drop it and fail the wait.
    for (auto it = m_replies.begin(); it != m_replies.end(); ++it) {
        // After a redirect the open reply belongs to the follow-up's number, not to the awaited
        // one, so the redirect link is compared too.
        if (it.value() == m_waitingFor
            || m_requests.value(it.value()).redirectedRequest == m_waitingFor) {
            QNetworkReply *reply = it.key();
            const int replyNumber = it.value();
            // Taken out before the abort, because abort() emits finished and networkReplyFinished
            // would otherwise handle the reply as a normal answer. The erase ends the use of the
            // iterator, hence the break below.
            m_replies.erase(it);
            m_requests.remove(replyNumber);
            reply->abort();
            break;
        }
    }
    // With a redirect, the record removed in the loop was the follow-up's, and the original one
    // still has to go.
    m_requests.remove(m_waitingFor);
    raise(ErrorTransport, QStringLiteral("%1 - %2")
                              .arg(int(QNetworkReply::TimeoutError))
                              .arg(tr("The service did not answer in time")));
    endWait();
}

void QDropbox::abort()
{
    // Set before the reply is aborted, since networkReplyFinished tests it when the finished
    // signal arrives. m_lastError is not touched, so callers tell a cancelled request from a good
    // one by this flag.
    m_aborted = true;
    if (QNetworkReply *reply = m_lastReply) {
        m_lastReply = nullptr;
        reply->abort();
    }
    // Wakes a blocking call even when no reply is open any more.
    if (m_waitLoop)
        m_waitLoop->quit();
}
