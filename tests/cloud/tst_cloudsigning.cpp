// Request signing of the cloud client, checked against an independent OAuth 1.0 library.

#include "ccloudendpoints.h"
#include "qdropbox.h"

#include <QtTest>

namespace {

// Checks that requests signed by QDropbox carry the signature python3-oauthlib computes for the
// same method, path, parameters and secrets. For HMAC-SHA1 a row of test data becomes an address,
// the client signs it, and the OAuth items are read back from the query or the form body and
// passed to a Python process. For PLAINTEXT they are read from the Authorization header instead.
// The remaining tests cover the nonce and timestamp, a known HMAC value, the error codes and the
// rules for hosts and schemes.
const QString base = QStringLiteral("https://127.0.0.1:9");

// The signature python3-oauthlib computes for the same request. The remote path is encoded by
// Python's own quoting, so the client's path encoding is checked as well.
QString oauthlibSignature(const QString &method,
                          const QString &path,
                          const QList<QDropbox::Parameter> &params,
                          const QString &consumerSecret,
                          const QString &tokenSecret,
                          bool plaintext = false)
{
    // An array of pairs keeps the order and repeated names, which a JSON object would lose.
    // Sorting is left to normalize_parameters.
    QJsonArray list;
    for (const auto &item : params)
        list.append(QJsonArray{item.first, item.second});
    // Everything reaches the script as JSON on its standard input, so characters such as & or ü
    // need no quoting for a command line.
    const QJsonObject input{{"method", method},
                            {"base", base},
                            {"path", path},
                            {"params", list},
                            {"consumer", consumerSecret},
                            {"token", tokenSecret},
                            {"plaintext", plaintext}};
    // With safe="/" the slashes of the path stay, while # becomes %23 and ü becomes %C3%BC. The
    // plaintext branch reads nothing but the two secrets, so its caller may leave method and path
    // empty.
    const char *script = R"PY(
import json, sys
from urllib.parse import quote
from oauthlib.oauth1.rfc5849 import signature
data = json.loads(sys.stdin.read())
if data["plaintext"]:
    print(signature.sign_plaintext(data["consumer"], data["token"]))
else:
    uri = signature.base_string_uri(data["base"] + quote(data["path"], safe="/"))
    norm = signature.normalize_parameters([tuple(p) for p in data["params"]])
    base = signature.signature_base_string(data["method"], uri, norm)
    print(signature.sign_hmac_sha1(base, data["consumer"], data["token"]))
)PY";
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(script)});
    // A failure is returned as text in place of the signature, so the caller's QCOMPARE fails and
    // prints the reason.
    if (!python.waitForStarted())
        return QStringLiteral("python3 did not start");
    python.write(QJsonDocument(input).toJson(QJsonDocument::Compact));
    // sys.stdin.read() comes back only at end of input. Without closing the channel the script
    // would wait until the 30 seconds below run out.
    python.closeWriteChannel();
    python.waitForFinished(30000);
    if (python.exitCode() != 0)
        return QString::fromUtf8(python.readAllStandardError());
    // print() ends the signature with a newline, which would break the comparison.
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
}

// For looking items up by name only: of two items with the same name the later one wins, and the
// order is lost.
QMap<QString, QString> toMap(const QList<QDropbox::Parameter> &items)
{
    QMap<QString, QString> map;
    for (const auto &item : items)
        map.insert(item.first, item.second);
    return map;
}

// Turns a header such as OAuth oauth_token="token1" into name and value pairs. Without the OAuth
// scheme the list is empty, and the lookups in the tests then find nothing.
QList<QDropbox::Parameter> headerParameters(const QNetworkRequest &request)
{
    QList<QDropbox::Parameter> items;
    const QByteArray header = request.rawHeader("Authorization");
    if (!header.startsWith("OAuth "))
        return items;
    // Six characters skip the scheme and its space. OAuth percent-encodes names and values, so a
    // comma or equals sign met here is a separator. Decoding therefore has to come after the
    // splitting.
    for (const QByteArray &field : header.mid(6).split(',')) {
        const QByteArray item = field.trimmed();
        const int equals = item.indexOf('=');
        QByteArray value = item.mid(equals + 1);
        // Drops the quotes around the value: "token1" has 8 characters with them, and 6 are taken
        // from position 1.
        value = value.mid(1, value.size() - 2);
        items << qMakePair(QString::fromUtf8(QByteArray::fromPercentEncoding(item.left(equals))),
                           QString::fromUtf8(QByteArray::fromPercentEncoding(value)));
    }
    return items;
}

} // namespace

class TestCloudSigning : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this slot to fill the rows for the test of the same name. It is not run as a
    // test itself.
    void hmacMatchesOauthlib_data();
    void hmacMatchesOauthlib();
    void plaintextTravelsInTheHeaderOnly();
    void nonceAndTimestampAreFreshForEveryRequest();
    void computeHmacSha1KnownAnswer();
    void configurationErrors();
    void authorisationLinkAndEndpoints();
};

// Each row stands for one kind of request. The items become query parameters of the address, and
// the two flags choose whether a token takes part and whether the OAuth items travel in the body.
void TestCloudSigning::hmacMatchesOauthlib_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("items"); // name, value, name, value, ...
    QTest::addColumn<bool>("withToken");
    QTest::addColumn<bool>("formBody");

    // No token exists at this stage, so the signing key ends right after the & that follows the
    // consumer secret.
    QTest::newRow("request token") << "GET" << "/1/oauth/request_token" << QStringList() << false << false;
    QTest::newRow("access token form body") << "POST" << "/1/oauth/access_token" << QStringList() << true << true;
    QTest::newRow("metadata") << "GET" << "/1/metadata/dropbox/FolioShelfkeep" << QStringList() << true << false;
    // Parameters are signed in sorted order, and rev_limit belongs behind the oauth_ names.
    QTest::newRow("revisions after oauth items")
        << "GET" << "/1/revisions/dropbox/a.zfksync" << QStringList{"rev_limit", "10"} << true << false;
    QTest::newRow("file operation items sort before and after")
        << "GET" << "/1/fileops/create_folder" << QStringList{"root", "dropbox", "path", "Folio Shelfkeep"}
        << true << false;
    // Left raw, # or ? would end the path early, and a bare % would read as the start of an
    // escape. The accented letters take two UTF-8 bytes each.
    QTest::newRow("reserved and non-ASCII characters in the path")
        << "PUT" << QString::fromUtf8("/1/files_put/dropbox/Bücher #1?&%=+ été.zfksync")
        << QStringList{"overwrite", "true"} << true << false;
    // These values are encoded twice on the way into the base string: & is %26 in the query and
    // %2526 in the signed text. The ~ must stay as it is.
    QTest::newRow("reserved characters in values")
        << "GET" << "/1/fileops/delete" << QStringList{"root", "dropbox", "path", QString::fromUtf8("a&b=c%d/ü~")}
        << true << false;
    // The offset 3221225472 is above 2147483647, the largest signed 32-bit value.
    QTest::newRow("chunk with a 64-bit offset")
        << "PUT" << "/1/chunked_upload" << QStringList{"upload_id", "AbC-12_x", "offset", "3221225472"} << true
        << false;
}

void TestCloudSigning::hmacMatchesOauthlib()
{
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QStringList, items);
    QFETCH(bool, withToken);
    QFETCH(bool, formBody);

    QDropbox client(QStringLiteral("k3y0000000000ab"), QStringLiteral("s3cr3t00000000z"), QDropbox::HmacSha1,
                    QStringLiteral("127.0.0.1:9"));
    // The token and its secret contain characters OAuth must encode. In the HMAC key the & of the
    // secret becomes %26, so it can't be taken for the separator between the two secrets.
    client.setToken(QStringLiteral("tok+en/1="));
    client.setTokenSecret(QStringLiteral("sec&ret 2"));

    QList<QDropbox::Parameter> own;
    // Takes the list two by two: {"rev_limit", "10"} gives one pair. An empty list gives none, as
    // 1 < 0 fails at once.
    for (int i = 0; i + 1 < items.size(); i += 2)
        own << qMakePair(items.at(i), items.at(i + 1));
    // The request's own parameters must be in the address before signing, because the signature
    // covers them too.
    const QUrl url = QDropbox::buildUrl(QUrl(base), QDropbox::encodePath(path), own);
    QByteArray body;
    // A body pointer sends the OAuth items into the body; with a null pointer they join the query.
    const QNetworkRequest request = client.signedRequest(url, method, withToken, formBody ? &body : nullptr);

    QList<QDropbox::Parameter> sent;
    if (formBody) {
        QCOMPARE(request.url(), url); // the address carries nothing of OAuth
        // The body has the form of a query, so a dummy address in front lets queryItems parse both
        // cases alike.
        sent = QDropbox::queryItems(QUrl(QStringLiteral("http://x/?") + QString::fromLatin1(body)));
    } else {
        sent = QDropbox::queryItems(request.url());
    }
    QMap<QString, QString> oauth = toMap(sent);
    QVERIFY(oauth.contains(QStringLiteral("oauth_signature")));
    QCOMPARE(oauth.value(QStringLiteral("oauth_signature_method")), QStringLiteral("HMAC-SHA1"));
    QCOMPARE(oauth.contains(QStringLiteral("oauth_token")), withToken);
    // Looks for the start of the consumer secret and for the token secret in its encoded form. The
    // secrets serve as key and have no place in the address.
    QVERIFY(!request.url().toString().contains(QStringLiteral("s3cr3t")));
    QVERIFY(!request.url().toString().contains(QStringLiteral("sec%26ret")));

    // A signature can't cover itself. All other items are kept as sent, nonce and timestamp
    // included, so the library signs the very same values.
    QList<QDropbox::Parameter> signedItems;
    for (const auto &item : sent)
        if (item.first != QLatin1String("oauth_signature"))
            signedItems << item;
    QCOMPARE(oauth.value(QStringLiteral("oauth_signature")),
             oauthlibSignature(method, path, signedItems, client.appSecret(),
                               withToken ? client.tokenSecret() : QString()));
}

void TestCloudSigning::plaintextTravelsInTheHeaderOnly()
{
    QDropbox client(QStringLiteral("k3y0000000000ab"), QStringLiteral("s3cr3t00000000z"), QDropbox::Plaintext,
                    QStringLiteral("127.0.0.1:9"));
    client.setToken(QStringLiteral("token1"));
    client.setTokenSecret(QStringLiteral("tokensecret"));
    const QUrl url = QDropbox::buildUrl(QUrl(base), QStringLiteral("/1/account/info"));
    // Filled beforehand so that the isEmpty() check below shows signedRequest cleared it, and did
    // not merely leave an empty body alone.
    QByteArray body = "untouched";
    const QNetworkRequest request = client.signedRequest(url, QStringLiteral("POST"), true, &body);

    QCOMPARE(request.url(), url);
    QVERIFY(body.isEmpty());
    const QMap<QString, QString> oauth = toMap(headerParameters(request));
    QCOMPARE(oauth.value(QStringLiteral("oauth_signature_method")), QStringLiteral("PLAINTEXT"));
    QCOMPARE(oauth.value(QStringLiteral("oauth_signature")),
             oauthlibSignature(QString(), QString(), {}, client.appSecret(), client.tokenSecret(), true));
    QCOMPARE(oauth.value(QStringLiteral("oauth_token")), QStringLiteral("token1"));

    // An empty token secret still ends the signature with the separator.
    client.setTokenSecret(QString());
    // Signed without a token and without a body pointer: the OAuth items must still go to the
    // header and leave the address without a query.
    const QNetworkRequest fresh = client.signedRequest(url, QStringLiteral("GET"), false);
    QCOMPARE(toMap(headerParameters(fresh)).value(QStringLiteral("oauth_signature")),
             QStringLiteral("s3cr3t00000000z&"));
    QVERIFY(!fresh.url().hasQuery());
}

void TestCloudSigning::nonceAndTimestampAreFreshForEveryRequest()
{
    // A client just made must not sign with an empty nonce, and no two requests share one.
    QDropbox client(QStringLiteral("k"), QStringLiteral("s"), QDropbox::HmacSha1, QStringLiteral("127.0.0.1:9"));
    const QUrl url = QDropbox::buildUrl(QUrl(base), QStringLiteral("/1/account/info"));
    QSet<QString> seen;
    // Accepts 128 to 256 upper-case hexadecimal digits and nothing else.
    const QRegularExpression hex(QStringLiteral("^[0-9A-F]{128,256}$"));
    for (int i = 0; i < 20; ++i) {
        // The clock is read on both sides of the signing, so a second that ticks over in between
        // does not fail the test. Several rounds may share one timestamp; the nonce must differ
        // all the same.
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        const QMap<QString, QString> oauth
            = toMap(QDropbox::queryItems(client.signedRequest(url, QStringLiteral("GET")).url()));
        const qint64 after = QDateTime::currentSecsSinceEpoch();
        const QString nonce = oauth.value(QStringLiteral("oauth_nonce"));
        QVERIFY2(hex.match(nonce).hasMatch(), qPrintable(nonce));
        QVERIFY(!seen.contains(nonce));
        seen.insert(nonce);
        const qint64 stamp = oauth.value(QStringLiteral("oauth_timestamp")).toLongLong();
        QVERIFY(stamp >= before && stamp <= after);
    }
    QVERIFY(QDropbox::makeNonce(128) != QDropbox::makeNonce(128));
}

// The text comes first and the key second. The published digest is hexadecimal, while the client
// returns Base64, so the expected value is converted.
void TestCloudSigning::computeHmacSha1KnownAnswer()
{
    // RFC 2202, test case 2.
    QCOMPARE(QDropbox::computeHmacSha1(QStringLiteral("what do ya want for nothing?"), QStringLiteral("Jefe")),
             QString::fromLatin1(QByteArray::fromHex("effcdf6ae5eb2fa2d27416d5f184df9c259a7c79").toBase64()));
}

void TestCloudSigning::configurationErrors()
{
    QDropbox client(QStringLiteral("k"), QStringLiteral("s"), 2, QStringLiteral("127.0.0.1:9"));
    // Connected after construction, so the final count of 3 covers one signal each from
    // signingMethodName(), setVersion() and issueRequest(). Reading lastError() or the version
    // must add none.
    QSignalSpy errors(&client, &QDropbox::errorOccured);

    QCOMPARE(client.signingMethodName(), QString());
    QCOMPARE(client.lastError(), QDropbox::ErrorSigningMethod);
    QCOMPARE(client.lastErrorText(), QStringLiteral("Authentication method 2 is unknown"));

    client.setVersion(QStringLiteral("2.0"));
    // A refused version leaves the previous one in force.
    QCOMPARE(client.version(), QStringLiteral("1.0"));
    QCOMPARE(client.lastError(), QDropbox::ErrorVersion);
    QCOMPARE(client.lastErrorText(), QStringLiteral("Only version 1.0 is supported."));

    QCOMPARE(client.issueRequest(QNetworkRequest(QUrl(base)), QStringLiteral("DELETE")), -1);
    QCOMPARE(client.lastError(), QDropbox::ErrorRequestMethod);
    QCOMPARE(errors.count(), 3);
}

void TestCloudSigning::authorisationLinkAndEndpoints()
{
    CCloudEndpoints::setWebHost(QStringLiteral("www.example.org"));
    CCloudEndpoints::setScheme(QStringLiteral("http"));
    QDropbox client(QStringLiteral("k"), QStringLiteral("s"), QDropbox::HmacSha1, QStringLiteral("api.example.org"));
    // The space and the & must arrive as %20 and %26. A raw & would cut the token short and start
    // a second parameter.
    client.setToken(QStringLiteral("a b&c"));
    // Plain http is refused for every host that is not the loopback address.
    QCOMPARE(client.authorisationLink().toString(QUrl::FullyEncoded),
             QStringLiteral("https://www.example.org/1/oauth/authorize?oauth_token=a%20b%26c"));
    QCOMPARE(client.apiBaseUrl(), QStringLiteral("https://api.example.org"));
    // The same http setting does take effect here, since the host is the loopback address. The
    // port is kept.
    QCOMPARE(CCloudEndpoints::baseUrl(QStringLiteral("127.0.0.1:8080")).toString(),
             QStringLiteral("http://127.0.0.1:8080"));

    CCloudEndpoints::setApiHost(QStringLiteral("api.example.org"));
    CCloudEndpoints::setContentHost(QStringLiteral("content.example.org"));
    // Only https to a configured host passes. The refused addresses differ by scheme, by port, by
    // host and by a user name in front of the host.
    QVERIFY(CCloudEndpoints::isAllowedTarget(QUrl(QStringLiteral("https://content.example.org/1/files/x"))));
    QVERIFY(!CCloudEndpoints::isAllowedTarget(QUrl(QStringLiteral("http://content.example.org/1/files/x"))));
    QVERIFY(!CCloudEndpoints::isAllowedTarget(QUrl(QStringLiteral("https://content.example.org:444/x"))));
    QVERIFY(!CCloudEndpoints::isAllowedTarget(QUrl(QStringLiteral("https://evil.example.net/1/files/x"))));
    QVERIFY(!CCloudEndpoints::isAllowedTarget(QUrl(QStringLiteral("https://user@api.example.org/x"))));
}

QTEST_GUILESS_MAIN(TestCloudSigning)
#include "tst_cloudsigning.moc"
