// The cloud client against a fake of the storage service on 127.0.0.1: the handshake, account
// and metadata calls, and how every kind of failed reply ends a blocking call.

#include "cfakecloudserver.h"
#include "ccloudendpoints.h"
#include "qdropbox.h"

#include <QProcess>
#include <QTcpServer>
#include <QtTest>

#include <cstdio>

Q_DECLARE_METATYPE(CFakeCloudServer::Fault)

namespace {

// Everything the program writes to the log while a test runs.
QStringList logged;
QtMessageHandler previousHandler = nullptr;

void recordMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    logged << message;
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

class TestCloudClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void handshakeAndCalls_data();
    void handshakeAndCalls();
    void failedReplies_data();
    void failedReplies();
    void failureNeverReturnsTheEarlierReply();
    void compressedReply();
    void redirects_data();
    void redirects();
    void refusedConnectionEndsTheWait();
    void abortIgnoresTheLateReply();
    void tokenPairReplies_data();
    void tokenPairReplies();
    void logOutForgetsTheTokenAtOnce();
    void applicationKeyFollowsTheEnvironment();

private:
    QDropbox *makeClient(int method = QDropbox::HmacSha1);
    CFakeCloudServer fake;
    QScopedPointer<QDropbox> client;
};

void TestCloudClient::initTestCase()
{
    if (qEnvironmentVariableIsSet("SK_PRINT_CLOUD_KEYS")) {
        std::printf("key=%s secret=%s\n", qPrintable(CCloudEndpoints::appKey()),
                    qPrintable(CCloudEndpoints::appSecret()));
        std::fflush(stdout);
    }
    previousHandler = qInstallMessageHandler(recordMessage);
    QVERIFY(fake.listen());
    fake.install();
}

void TestCloudClient::init()
{
    fake.clearFaults();
    fake.clearRequests();
    client.reset();
}

QDropbox *TestCloudClient::makeClient(int method)
{
    client.reset(new QDropbox(CCloudEndpoints::appKey(), CCloudEndpoints::appSecret(), method,
                              CCloudEndpoints::apiHost()));
    client->setWaitLimit(3000);
    const auto pair = fake.issueAccessToken();
    client->setToken(pair.first);
    client->setTokenSecret(pair.second);
    return client.data();
}

void TestCloudClient::handshakeAndCalls_data()
{
    QTest::addColumn<int>("method");
    QTest::newRow("HMAC-SHA1") << int(QDropbox::HmacSha1);
    QTest::newRow("PLAINTEXT") << int(QDropbox::Plaintext);
}

void TestCloudClient::handshakeAndCalls()
{
    QFETCH(int, method);
    QDropbox *dropbox = makeClient(method);
    dropbox->clearToken();
    dropbox->setTokenSecret(QStringLiteral("left from an expired token")); // not used for a new one
    QSignalSpy changed(dropbox, &QDropbox::tokenChanged);

    QVERIFY(dropbox->requestTokenBlocking());
    const QString requestToken = dropbox->token();
    QVERIFY(!requestToken.isEmpty());
    QCOMPARE(changed.count(), 1);

    // The user opens the authorisation page; the fake approves the request token there.
    QNetworkAccessManager browser;
    QScopedPointer<QNetworkReply> page(browser.get(QNetworkRequest(dropbox->authorisationLink())));
    QSignalSpy pageDone(page.data(), &QNetworkReply::finished);
    QVERIFY(pageDone.wait(5000));
    QCOMPARE(page->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);

    QVERIFY(dropbox->requestAccessTokenBlocking());
    QVERIFY(dropbox->token() != requestToken);
    QCOMPARE(changed.count(), 2);

    const QDropboxAccount account = dropbox->accountInfoBlocking();
    QCOMPARE(dropbox->lastError(), QDropbox::ErrorNone);
    QCOMPARE(account.displayName(), QStringLiteral("Test User"));
    QCOMPARE(account.quota(), fake.quota);

    const QDropboxFileInfo root = dropbox->metadataBlocking(QStringLiteral("dropbox"));
    QVERIFY(root.isValid());
    QVERIFY(root.isDir());

    // Nothing of the exchange reached the log.
    for (const QString &message : qAsConst(logged)) {
        QVERIFY2(!message.contains(dropbox->token()) && !message.contains(dropbox->tokenSecret())
                     && !message.contains(QLatin1String("oauth")) && !message.contains(fake.host()),
                 qPrintable(message));
    }

    // Every request was signed well, and no secret or token travelled in an address.
    QVERIFY(fake.requests().size() >= 4);
    for (const CFakeCloudServer::Request &request : fake.requests()) {
        if (request.path == QLatin1String("/1/oauth/authorize"))
            continue;
        QVERIFY2(request.accepted, request.target.constData());
        QVERIFY(!request.target.contains(CFakeCloudServer::consumerSecret));
        QVERIFY(!request.target.contains(dropbox->tokenSecret().toUtf8()));
        if (method == QDropbox::Plaintext)
            QVERIFY2(!request.target.contains("oauth_"), request.target.constData());
    }
}

void TestCloudClient::failedReplies_data()
{
    QTest::addColumn<CFakeCloudServer::Fault>("fault");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("expired");
    QTest::addColumn<bool>("notFound");

    const auto status = [](int code, const QByteArray &body = "{}") {
        CFakeCloudServer::Fault fault;
        fault.pathPrefix = QStringLiteral("/1/metadata/");
        fault.status = code;
        fault.body = body;
        return fault;
    };
    CFakeCloudServer::Fault reset = status(0);
    reset.reset = true;
    reset.times = -1; // the network layer tries an idempotent request once more by itself
    CFakeCloudServer::Fault cut = status(0);
    cut.cutOffAfter = 10;
    CFakeCloudServer::Fault stall = status(0);
    stall.stall = true;

    QTest::newRow("400") << status(400) << int(QDropbox::ErrorHttp400) << false << false;
    QTest::newRow("401") << status(401) << int(QDropbox::ErrorTokenExpired) << true << false;
    QTest::newRow("403") << status(403) << int(QDropbox::ErrorHttp403) << false << false;
    QTest::newRow("404") << status(404) << int(QDropbox::ErrorNone) << false << true;
    QTest::newRow("405") << status(405) << int(QDropbox::ErrorHttp405) << false << false;
    QTest::newRow("409") << status(409) << int(QDropbox::ErrorTransport) << false << false;
    QTest::newRow("500") << status(500) << int(QDropbox::ErrorTransport) << false << false;
    QTest::newRow("503") << status(503) << int(QDropbox::ErrorHttp503) << false << false;
    QTest::newRow("507") << status(507) << int(QDropbox::ErrorHttp507) << false << false;
    QTest::newRow("200 saying the token is gone")
        << status(200, "{\"error\": \"Access token not found.\"}") << int(QDropbox::ErrorTokenExpired) << true
        << false;
    QTest::newRow("200 that is no JSON") << status(200, "<html>") << int(QDropbox::ErrorBadReply) << false
                                         << false;
    QTest::newRow("connection reset") << reset << int(QDropbox::ErrorTransport) << false << false;
    QTest::newRow("body cut off") << cut << int(QDropbox::ErrorTransport) << false << false;
    QTest::newRow("no answer") << stall << int(QDropbox::ErrorTransport) << false << false;
}

void TestCloudClient::failedReplies()
{
    QFETCH(CFakeCloudServer::Fault, fault);
    QFETCH(int, error);
    QFETCH(bool, expired);
    QFETCH(bool, notFound);

    QDropbox *dropbox = makeClient();
    dropbox->setWaitLimit(500);
    fake.addFault(fault);
    QSignalSpy expiredSpy(dropbox, &QDropbox::tokenExpired);
    QSignalSpy notFoundSpy(dropbox, &QDropbox::fileNotFound);
    QSignalSpy finished(dropbox, &QDropbox::operationFinished);
    QSignalSpy errors(dropbox, &QDropbox::errorOccured);

    QElapsedTimer clock;
    clock.start();
    const QDropboxFileInfo info = dropbox->metadataBlocking(QStringLiteral("dropbox"));
    QVERIFY(clock.elapsed() < 5000);
    QCOMPARE(int(dropbox->lastError()), error);
    QVERIFY(!info.isValid());
    QCOMPARE(expiredSpy.count(), expired ? 1 : 0);
    QCOMPARE(notFoundSpy.count(), notFound ? 1 : 0);
    QCOMPARE(errors.count(), (expired || notFound) ? 0 : 1);
    QCOMPARE(finished.count(), error == QDropbox::ErrorBadReply ? 1 : 0);
    // A token is never dropped by the client itself.
    QVERIFY(!dropbox->token().isEmpty());
}

void TestCloudClient::failureNeverReturnsTheEarlierReply()
{
    QDropbox *dropbox = makeClient();
    QVERIFY(dropbox->metadataBlocking(QStringLiteral("dropbox")).isValid());
    QVERIFY(dropbox->accountInfoBlocking().quota() > 0);

    CFakeCloudServer::Fault fault;
    fault.pathPrefix = QStringLiteral("/1/");
    fault.status = 500;
    fault.times = -1;
    fake.addFault(fault);
    QVERIFY(!dropbox->metadataBlocking(QStringLiteral("dropbox")).isValid());
    QCOMPARE(dropbox->accountInfoBlocking().quota(), quint64(0));
    QCOMPARE(dropbox->lastError(), QDropbox::ErrorTransport);
}

void TestCloudClient::compressedReply()
{
    // A compressed answer is read unpacked and is not taken for a cut-off one.
    QDropbox *dropbox = makeClient();
    CFakeCloudServer::Fault fault;
    fault.pathPrefix = QStringLiteral("/1/metadata/");
    fault.status = 200;
    fault.body = qCompress(QByteArray("{\"path\": \"/\", \"is_dir\": true, \"contents\": []}")).mid(4);
    fault.headers << qMakePair(QByteArray("Content-Encoding"), QByteArray("deflate"));
    fake.addFault(fault);
    const QDropboxFileInfo info = dropbox->metadataBlocking(QStringLiteral("dropbox"));
    QCOMPARE(dropbox->lastError(), QDropbox::ErrorNone);
    QVERIFY(info.isValid());
    QVERIFY(info.isDir());
}

void TestCloudClient::redirects_data()
{
    QTest::addColumn<QStringList>("targets"); // one redirect per entry; "" = own address
    QTest::addColumn<bool>("followed");

    QTest::newRow("one redirect to the service") << QStringList{QString()} << true;
    QTest::newRow("a second redirect") << QStringList{QString(), QString()} << false;
    QTest::newRow("another host") << QStringList{QStringLiteral("http://localhost:%1/1/metadata/dropbox")}
                                  << false;
    QTest::newRow("another scheme") << QStringList{QStringLiteral("ftp://127.0.0.1:%1/1/metadata/dropbox")}
                                    << false;
}

void TestCloudClient::redirects()
{
    QFETCH(QStringList, targets);
    QFETCH(bool, followed);

    QDropbox *dropbox = makeClient();
    fake.checkSignatures = false; // the follow-up of a redirect carries the service's own address
    for (const QString &target : targets) {
        CFakeCloudServer::Fault fault;
        fault.pathPrefix = QStringLiteral("/1/metadata/");
        fault.redirectTo = target.isEmpty()
                               ? QStringLiteral("http://%1/1/metadata/dropbox").arg(fake.host())
                               : target.arg(fake.port());
        fake.addFault(fault);
    }
    QSignalSpy finished(dropbox, &QDropbox::operationFinished);
    const QDropboxFileInfo info = dropbox->metadataBlocking(QStringLiteral("dropbox"));
    fake.checkSignatures = true;

    QCOMPARE(info.isValid(), followed);
    QCOMPARE(dropbox->lastError() == QDropbox::ErrorNone, followed);
    if (followed) {
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toInt(), 1); // the redirected request's number
    }
    // Never more than one follow-up.
    QVERIFY(fake.requests().size() <= 2);
}

void TestCloudClient::refusedConnectionEndsTheWait()
{
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    QDropbox dropbox(CCloudEndpoints::appKey(), CCloudEndpoints::appSecret(), QDropbox::HmacSha1,
                     QStringLiteral("127.0.0.1:%1").arg(port));
    QSignalSpy errors(&dropbox, &QDropbox::errorOccured);
    const QDropboxAccount account = dropbox.accountInfoBlocking();
    QCOMPARE(dropbox.lastError(), QDropbox::ErrorTransport);
    QVERIFY(dropbox.lastErrorText().contains(QStringLiteral(" - ")));
    QCOMPARE(errors.count(), 1);
    QCOMPARE(account.quota(), quint64(0));
}

void TestCloudClient::abortIgnoresTheLateReply()
{
    QDropbox *dropbox = makeClient();
    CFakeCloudServer::Fault fault;
    fault.pathPrefix = QStringLiteral("/1/metadata/");
    fault.delayMs = 300;
    fake.addFault(fault);
    QSignalSpy finished(dropbox, &QDropbox::operationFinished);
    QSignalSpy errors(dropbox, &QDropbox::errorOccured);
    QSignalSpy metadata(dropbox, &QDropbox::metadataReceived);
    QTimer::singleShot(50, dropbox, &QDropbox::abort);
    QVERIFY(!dropbox->metadataBlocking(QStringLiteral("dropbox")).isValid());
    QVERIFY(dropbox->isAborted());
    QTest::qWait(500);
    QCOMPARE(finished.count() + errors.count() + metadata.count(), 0);
}

void TestCloudClient::tokenPairReplies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("secret");

    QTest::newRow("secret, token and a user id") << QByteArray("oauth_token_secret=s1&oauth_token=t1&uid=7")
                                                 << true << "t1" << "s1";
    QTest::newRow("encoded values") << QByteArray("oauth_token_secret=a%2Bb%3D&oauth_token=c%20d") << true
                                    << "c d" << "a+b=";
    QTest::newRow("other order") << QByteArray("oauth_token=t1&oauth_token_secret=s1") << false << "old"
                                 << "oldsecret";
    QTest::newRow("names without values") << QByteArray("oauth_token_secret&oauth_token") << false << "old"
                                          << "oldsecret";
    QTest::newRow("one part") << QByteArray("oauth_token_secret=s1") << false << "old" << "oldsecret";
}

void TestCloudClient::tokenPairReplies()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, accepted);
    QFETCH(QString, token);
    QFETCH(QString, secret);

    QDropbox *dropbox = makeClient();
    dropbox->setToken(QStringLiteral("old"));
    dropbox->setTokenSecret(QStringLiteral("oldsecret"));
    CFakeCloudServer::Fault fault;
    fault.pathPrefix = QStringLiteral("/1/oauth/request_token");
    fault.status = 200;
    fault.body = body;
    fake.addFault(fault);
    QSignalSpy finished(dropbox, &QDropbox::requestTokenFinished);
    QCOMPARE(dropbox->requestTokenBlocking(), accepted);
    QCOMPARE(dropbox->lastError() == QDropbox::ErrorBadReply, !accepted);
    QCOMPARE(dropbox->token(), token);
    QCOMPARE(dropbox->tokenSecret(), secret);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().at(0).toString(), token);
}

void TestCloudClient::logOutForgetsTheTokenAtOnce()
{
    QDropbox *dropbox = makeClient();
    dropbox->clearToken();
    QVERIFY(dropbox->token().isEmpty());
    QVERIFY(dropbox->tokenSecret().isEmpty());
    QSignalSpy expired(dropbox, &QDropbox::tokenExpired);
    QVERIFY(!dropbox->metadataBlocking(QStringLiteral("dropbox")).isValid());
    QCOMPARE(expired.count(), 1);
}

void TestCloudClient::applicationKeyFollowsTheEnvironment()
{
    // The test runs again as a child, with and without the overrides (the values are read
    // once per run); the child prints its pair before the fake service replaces it.
    if (qEnvironmentVariableIsSet("SK_PRINT_CLOUD_KEYS"))
        return;
    // This run's pair is the fake service's; a fresh run without the variables has the
    // built-in pair.
    const auto keysOfChild = [](const QProcessEnvironment &environment) {
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("applicationKeyFollowsTheEnvironment")});
        child.waitForFinished(30000);
        const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
        const int at = out.indexOf(QLatin1String("key="));
        return at < 0 ? QString() : out.mid(at, out.indexOf(QLatin1Char('\n'), at) - at);
    };
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SK_PRINT_CLOUD_KEYS"), QStringLiteral("1"));
    QCOMPARE(keysOfChild(environment), QStringLiteral("key=f7k2q9w4m1x8c3v secret=p5n0r6t2y8u4j1h"));
    environment.insert(QStringLiteral("SHELFKEEP_CLOUD_APP_KEY"), QStringLiteral("abcdefghijklmno"));
    environment.insert(QStringLiteral("SHELFKEEP_CLOUD_APP_SECRET"), QStringLiteral("0123456789abcde"));
    QCOMPARE(keysOfChild(environment), QStringLiteral("key=abcdefghijklmno secret=0123456789abcde"));
}

QTEST_GUILESS_MAIN(TestCloudClient)
#include "tst_cloudclient.moc"
