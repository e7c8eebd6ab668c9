#include "cloopbackhttpserver.h"
#include "sktestenv.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>

// The test server's own switches, seen through the network access manager the program uses.
class TestLoopbackHttpServer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void answers_data();
    void answers();
    void stall();
    void logsRequests();
    void chunkedBodyAndHandler();

private:
    CLoopbackHttpServer server;
    QNetworkAccessManager manager;
};

void TestLoopbackHttpServer::initTestCase()
{
    QVERIFY(server.listen());
    QCOMPARE(server.url(QStringLiteral("/a?b=1")).host(), QStringLiteral("127.0.0.1"));
    manager.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

void TestLoopbackHttpServer::answers_data()
{
    QTest::addColumn<QString>("switches");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<QStringList>("paths");

    QTest::newRow("plain") << "" << 200 << QByteArray("<p>book</p>") << false
                           << QStringList {"/page"};
    QTest::newRow("status 503") << "status" << 503 << QByteArray("<p>book</p>") << true
                                << QStringList {"/page"};
    QTest::newRow("delay") << "delay" << 200 << QByteArray("<p>book</p>") << false
                           << QStringList {"/page"};
    QTest::newRow("redirect") << "redirect" << 200 << QByteArray("target") << false
                              << QStringList {"/page", "/target"};
    QTest::newRow("cut-off body") << "cut" << 200 << QByteArray("<p>b") << true
                                  << QStringList {"/page"};
    QTest::newRow("unknown path") << "404" << 404 << QByteArray("not found") << true
                                  << QStringList {"/elsewhere"};
}

void TestLoopbackHttpServer::answers()
{
    QFETCH(QString, switches);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, failed);
    QFETCH(QStringList, paths);

    CLoopbackHttpServer::Response response;
    response.body = "<p>book</p>";
    if (switches == QLatin1String("status"))
        response.status = 503;
    if (switches == QLatin1String("delay"))
        response.delayMs = 150;
    if (switches == QLatin1String("redirect"))
        response.redirectTo = QStringLiteral("/target");
    if (switches == QLatin1String("cut"))
        response.cutOffAfter = 4;
    server.setResponse(QStringLiteral("/page"), response);
    server.setResponse(QStringLiteral("/target"), "target", 200, "text/plain");
    server.clearRequests();

    QElapsedTimer clock;
    clock.start();
    QNetworkReply *reply = manager.get(QNetworkRequest(server.url(paths.first())));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QVERIFY(finished.wait(10000));
    if (switches == QLatin1String("delay"))
        QVERIFY(clock.elapsed() >= 150);

    const bool cut = switches == QLatin1String("cut");
    if (!cut)
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
    QCOMPARE(reply->error() != QNetworkReply::NoError, failed);
    QCOMPARE(reply->readAll(), body);
    QCOMPARE(reply->url(), server.url(paths.last()));
    QCOMPARE(server.requestedPaths(), paths);
    reply->deleteLater();
}

void TestLoopbackHttpServer::stall()
{
    CLoopbackHttpServer::Response silent;
    silent.stall = true;
    server.setResponse(QStringLiteral("/silent"), silent);
    CLoopbackHttpServer::Response hangUp;
    hangUp.dropConnection = true;
    server.setResponse(QStringLiteral("/hangup"), hangUp);
    server.clearRequests();

    QNetworkReply *stalled = manager.get(QNetworkRequest(server.url(QStringLiteral("/silent"))));
    QNetworkReply *dropped = manager.get(QNetworkRequest(server.url(QStringLiteral("/hangup"))));
    QSignalSpy droppedFinished(dropped, &QNetworkReply::finished);
    QVERIFY(droppedFinished.wait(10000));
    QVERIFY(dropped->error() != QNetworkReply::NoError);
    QCOMPARE(dropped->readAll(), QByteArray());

    QTRY_VERIFY(server.requestedPaths().contains(QStringLiteral("/silent")));
    QTest::qWait(100);
    QVERIFY(!stalled->isFinished());
    stalled->abort();
    QCOMPARE(stalled->error(), QNetworkReply::OperationCanceledError);
    delete stalled;
    delete dropped;
}

void TestLoopbackHttpServer::logsRequests()
{
    server.setResponse(QStringLiteral("/upload"), "{}", 201, "application/json");
    server.clearRequests();
    QNetworkRequest request(server.url(QStringLiteral("/upload?name=Meine%20B%C3%BCcher")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/octet-stream");
    request.setRawHeader("Authorization", "OAuth token");
    const QByteArray payload(70000, 'x');
    QNetworkReply *reply = manager.post(request, payload);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QVERIFY(finished.wait(10000));
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 201);
    QCOMPARE(reply->readAll(), QByteArray("{}"));

    QCOMPARE(server.requests().size(), 1);
    const CLoopbackHttpServer::Request &logged = server.requests().first();
    QCOMPARE(logged.method, QByteArray("POST"));
    QCOMPARE(logged.path, QStringLiteral("/upload"));
    QCOMPARE(logged.target, QStringLiteral("/upload?name=Meine%20B%C3%BCcher"));
    QCOMPARE(logged.headers.value("authorization"), QByteArray("OAuth token"));
    QCOMPARE(logged.body, payload);
    reply->deleteLater();
}

// A chunked upload arriving in pieces, answered by a handler that looks at the request.
void TestLoopbackHttpServer::chunkedBodyAndHandler()
{
    server.setHandler(QStringLiteral("/echo"), [](const CLoopbackHttpServer::Request &request) {
        CLoopbackHttpServer::Response response;
        response.body = request.method + ' ' + request.body;
        return response;
    });
    server.clearRequests();

    QTcpSocket socket;
    socket.connectToHost(QHostAddress(QHostAddress::LocalHost), server.port());
    QVERIFY(socket.waitForConnected(10000));
    const QList<QByteArray> pieces {"PUT /echo HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Enc",
                                    "oding: chunked\r\n\r\n5\r\nShel",
                                    "f\r\n4;x=1\r\nkeep\r",
                                    "\n0\r\n",
                                    "\r\n"};
    for (const QByteArray &piece : pieces) {
        QVERIFY(server.requests().isEmpty());
        socket.write(piece);
        QVERIFY(socket.waitForBytesWritten(10000));
        QTest::qWait(20);
    }
    QTRY_COMPARE(server.requests().size(), 1);
    QCOMPARE(server.requests().first().body, QByteArray("Shelfkeep"));
    QTRY_COMPARE(socket.state(), QAbstractSocket::UnconnectedState);
    const QByteArray answer = socket.readAll();
    QVERIFY2(answer.startsWith("HTTP/1.1 200 OK\r\n"), answer.constData());
    QVERIFY(answer.endsWith("\r\n\r\nPUT Shelfkeep"));
}

SK_TEST_MAIN_CORE(TestLoopbackHttpServer)
#include "tst_loopbackhttpserver.moc"
