#pragma once

#include "qdropboxaccount.h"
#include "qdropboxfileinfo.h"
#include "qdropboxjson.h"

#include <QList>
#include <QMap>
#include <QNetworkRequest>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

class QEventLoop;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// The client of the cloud-storage service's REST interface (version 1, OAuth 1.0). It keeps
// the application key and secret and the user's token pair, signs and sends the handshake,
// account and metadata requests, and numbers them so each reply finds its request.
//
// Blocking forms run a nested event loop until the reply was handled, the request failed, the
// wait limit passed (error 1, a time-out) or abort() was called. Nothing here logs or shows an
// address, a token or a secret.
//
// Signing: every request carries a fresh nonce and timestamp. With HMAC-SHA1 the OAuth
// parameters travel as query items (the secrets only inside the signature); with PLAINTEXT,
// whose signature is the secrets themselves, they travel in the Authorization header and never
// in an address.
class QDropbox : public QObject
{
    Q_OBJECT
public:
    enum Error {
        ErrorNone = 0,
        ErrorTransport = 1,
        ErrorVersion = 2,
        ErrorSigningMethod = 3,
        ErrorUnknownRequest = 4,
        ErrorBadReply = 5,
        ErrorRequestMethod = 6,
        ErrorHttp400 = 7,
        ErrorHttp403 = 8,
        ErrorHttp405 = 9,
        ErrorHttp503 = 10,
        ErrorHttp507 = 11,
        ErrorTokenExpired = 12,
    };
    Q_ENUM(Error)

    enum SigningMethod { Plaintext = 0, HmacSha1 = 1 };

    enum RequestKind {
        RequestTokenKind = 2,
        RedirectKind = 4,
        AccessTokenKind = 5,
        AccountInfoKind = 6,
        RequestTokenWaitKind = 7,
        AccessTokenWaitKind = 8,
        MetadataKind = 9,
        AccountInfoWaitKind = 10,
        MetadataWaitKind = 11,
        SharedLinkKind = 12,
        SharedLinkWaitKind = 13,
        RevisionsKind = 14,
        RevisionsWaitKind = 15,
    };

    // An OAuth or request parameter: name and unencoded value.
    using Parameter = QPair<QString, QString>;

    explicit QDropbox(QObject *parent = nullptr);
    QDropbox(const QString &key,
             const QString &secret,
             int signingMethod,
             const QString &apiHost,
             QObject *parent = nullptr);
    ~QDropbox() override;

    // Configuration.
    void setApiHost(const QString &host);
    QString apiBaseUrl() const;
    void setSigningMethod(int method);
    int signingMethod() const { return m_signingMethod; }
    void setVersion(const QString &version);
    QString version() const { return m_version; }
    void setAppKey(const QString &key) { m_appKey = key; }
    QString appKey() const { return m_appKey; }
    void setAppSecret(const QString &secret) { m_appSecret = secret; }
    QString appSecret() const { return m_appSecret; }
    void setToken(const QString &token) { m_token = token; }
    QString token() const { return m_token; }
    void setTokenSecret(const QString &secret) { m_tokenSecret = secret; }
    QString tokenSecret() const { return m_tokenSecret; }
    // Forgets the token pair at once (log-out) and the last reply document.
    void clearToken();

    // How long a blocking request may wait for its reply, in milliseconds (30,000 by default).
    // The limit restarts whenever data arrives.
    void setWaitLimit(int milliseconds) { m_waitLimit = milliseconds; }
    int waitLimit() const { return m_waitLimit; }

    Error lastError() const { return m_lastError; }
    QString lastErrorText() const { return m_lastErrorText; }
    void clearLastError();
    bool isAborted() const { return m_aborted; }

    // Signing, shared with the remote file device.
    QString signingMethodName();
    static QString makeNonce(int pieces = 128);
    // The oauth_signature value for a request to `url` with `method`: every query item of the
    // URL except oauth_signature, plus `extra` (form-body or header parameters), takes part.
    QString signRequest(const QUrl &url, const QString &method, const QList<Parameter> &extra = {});
    static QString computeHmacSha1(const QString &message, const QString &key);
    // The OAuth 1.0 signature base string (RFC 5849, 3.4.1).
    static QString signatureBaseString(const QString &method,
                                       const QUrl &url,
                                       const QList<Parameter> &extra = {});
    // RFC 3986 percent-encoding of the UTF-8 bytes (unreserved characters stay).
    static QString percentEncode(const QString &text);
    // A remote path ("dropbox/folder/name") with each segment percent-encoded, "/" kept.
    static QString encodePath(const QString &path);
    // "name=value&..." with names and values percent-encoded.
    static QString encodeQuery(const QList<Parameter> &items);
    // The query items of a URL, decoded, in their order.
    static QList<Parameter> queryItems(const QUrl &url);
    // base ("https://host") + an already encoded path + the items as the query.
    static QUrl buildUrl(const QUrl &base, const QString &encodedPath, const QList<Parameter> &items = {});
    // Signs a request for `url` (its own query items already added) and returns it: a fresh
    // nonce and timestamp, the token unless withToken is false. For POST with a non-null
    // `formBody` the OAuth parameters become the form body; otherwise they go into the URL
    // (HMAC-SHA1) or the Authorization header (PLAINTEXT).
    QNetworkRequest signedRequest(const QUrl &url,
                                  const QString &method,
                                  bool withToken = true,
                                  QByteArray *formBody = nullptr);

    // Requests.
    int requestToken(bool wait = false);
    int requestAccessToken(bool wait = false);
    void requestAccountInfo(bool wait = false);
    void requestMetadata(const QString &path, bool wait = false);
    void requestSharedLink(const QString &path, bool wait = false);
    void requestRevisions(const QString &path, int max, bool wait = false);

    bool requestTokenBlocking();
    bool requestAccessTokenBlocking();
    QDropboxAccount accountInfoBlocking();
    QDropboxFileInfo metadataBlocking(const QString &path);
    QUrl sharedLinkBlocking(const QString &path);
    QList<QDropboxFileInfo> revisionsBlocking(const QString &path, int max);

    // The page where the user allows access for the current request token.
    QUrl authorisationLink() const;

    // Sends one request and returns its number, or -1 for a method other than GET and POST.
    int issueRequest(const QNetworkRequest &request,
                     const QString &method,
                     const QByteArray &body = QByteArray(),
                     const QString &host = QString());

    // The account record of the last blocking account request.
    QDropboxAccount account() const { return m_account; }

public slots:
    // Drops the request in flight: its reply is ignored and a blocking wait returns.
    void abort();

signals:
    void errorOccured(QDropbox::Error error);
    void tokenExpired();
    void fileNotFound();
    void operationFinished(int requestNumber);
    void requestTokenFinished(const QString &token, const QString &secret);
    void accessTokenFinished(const QString &token, const QString &secret);
    void tokenChanged(const QString &token, const QString &secret);
    void accountInfoReceived(const QString &body);
    void metadataReceived(const QString &body);
    void sharedLinkReceived(const QString &body);
    void revisionsReceived(const QString &body);

private slots:
    void requestFinished(int number, QNetworkReply *reply);
    void networkReplyFinished(QNetworkReply *reply);

private:
    struct PendingRequest
    {
        int kind = 0;
        QString method;
        QString host;
        int redirectedRequest = 0;
    };

    void init(const QString &key, const QString &secret, int method, const QString &apiHost);
    void raise(Error error, const QString &text = QString());
    QString sign(const QUrl &url, const QString &method, const QList<Parameter> &extra,
                 const QString &tokenSecret);
    QUrl apiUrl(const QString &pathTemplate, const QString &path = QString()) const;
    void sendGet(const QUrl &url, int kind, int waitKind, bool wait, bool withToken = true);
    void readTokenPair(const QString &body);
    void handleRequestToken(const QString &body);
    void handleAccessToken(const QString &body);
    void handleAccountInfo(const QString &body);
    void handleMetadata(const QString &body);
    void handleSharedLink(const QString &body);
    void handleRevisions(const QString &body);
    void waitForReply(int number);
    void endWait();
    void endWaitAfterFailure(int number);
    bool isWaitingKind(int kind) const;
    void onWaitLimit();

    QNetworkAccessManager *m_manager = nullptr;
    QNetworkReply *m_lastReply = nullptr;
    bool m_aborted = false;
    Error m_lastError = ErrorNone;
    QString m_lastErrorText;
    QString m_appKey;
    QString m_appSecret;
    QUrl m_apiBase;
    int m_signingMethod = Plaintext;
    QString m_version;
    QString m_token;
    QString m_tokenSecret;
    QMap<QNetworkReply *, int> m_replies;
    int m_requestCounter = 0;
    QMap<int, PendingRequest> m_requests;
    QEventLoop *m_waitLoop = nullptr;
    QTimer *m_waitTimer = nullptr;
    int m_waitingFor = 0;
    int m_waitLimit = 30000;
    QDropboxJson m_reply;
    QDropboxAccount m_account;
};
