#include "cfakehandoverreceiver.h"
#include "chandovermessage.h"
#include "clocalhandoverreceiver.h"
#include "clocalhandoversender.h"
#include "crecordinghandoversender.h"
#include "cruntimefolder.h"
#include "sktestenv.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
QByteArray be32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// One string as the stream writes it: byte length, then UTF-16 big-endian.
QByteArray streamString(const QString &text)
{
    QByteArray bytes = be32(quint32(text.size() * 2));
    for (QChar c : text)
        bytes += char(c.unicode() >> 8), bytes += char(c.unicode() & 0xff);
    return bytes;
}
} // namespace

class TestHandOver : public QObject
{
    Q_OBJECT
private slots:
    void encodeLayout();
    void decodeDamaged_data();
    void decodeDamaged();
    void resolveArguments_data();
    void resolveArguments();
    void requestedCollection_data();
    void requestedCollection();
    void openableCollection_data();
    void openableCollection();
    void roundTripOverLocalSocket();
    void oversizedMessageDropped();
    void waitingMessagesDropped();
    void noInstanceListening_data();
    void noInstanceListening();
    void leftSocketFileReplaced();
    void runtimeFolder_data();
    void runtimeFolder();

private:
    // Writes raw bytes as one message, as a foreign or broken sender would.
    static void sendRaw(const QString &path, const QByteArray &bytes);
};

namespace {
int modeOf(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}
} // namespace

void TestHandOver::encodeLayout()
{
    const QStringList list {QStringLiteral("/usr/bin/shelfkeep"),
                            QStringLiteral("Bücher.zfk"),
                            QString(),
                            QStringLiteral("")};
    const QByteArray expected = be32(4) + streamString(list.at(0)) + streamString(list.at(1))
                                + be32(0xFFFFFFFFu) + be32(0);
    const QByteArray payload = CHandOverMessage::encode(list);
    QCOMPARE(payload.toHex(), expected.toHex());

    const QStringList back = CHandOverMessage::decode(payload);
    QCOMPARE(back, list);
    QVERIFY(back.at(2).isNull());
    QVERIFY(!back.at(3).isNull());
}

void TestHandOver::decodeDamaged_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QStringList>("expected");

    const QByteArray first = streamString(QStringLiteral("/opt/sk/shelfkeep"));
    const QByteArray second = streamString(QStringLiteral("/home/u/books.zfk"));
    const QByteArray whole = be32(2) + first + second;
    const QStringList one {QStringLiteral("/opt/sk/shelfkeep")};
    const QStringList both = one + QStringList {QStringLiteral("/home/u/books.zfk")};

    QTest::newRow("empty") << QByteArray() << QStringList();
    QTest::newRow("count only") << be32(0) << QStringList();
    QTest::newRow("whole") << whole << both;
    QTest::newRow("cut in the count") << whole.left(2) << QStringList();
    QTest::newRow("cut in the first length") << whole.left(6) << QStringList();
    QTest::newRow("cut in the first text") << whole.left(8 + 5) << QStringList();
    QTest::newRow("cut after the first string") << whole.left(4 + first.size()) << one;
    QTest::newRow("cut in the second text") << whole.left(whole.size() - 1) << one;
    QTest::newRow("count 0x7fffffff") << be32(0x7FFFFFFF) + first << one;
    QTest::newRow("count 0xffffffff") << be32(0xFFFFFFFFu) + first + second << both;
    QTest::newRow("count smaller than the strings") << be32(1) + first + second << one;
    QTest::newRow("length beyond the payload") << be32(2) + first + be32(1000) + "ab" << one;
    QTest::newRow("length 0xfffffffe") << be32(1) + be32(0xFFFFFFFEu) + "abcd" << QStringList();
    QTest::newRow("odd length") << be32(2) + first + be32(3) + "abc" << one;
    QTest::newRow("null strings") << be32(3) + be32(0xFFFFFFFFu) + be32(0xFFFFFFFFu) + first
                                  << QStringList {QString(), QString(), one.at(0)};
    QStringList nulls;
    for (int i = 0; i < 24; ++i)
        nulls.append(QString());
    QTest::newRow("all bits set") << QByteArray(100, '\xff') << nulls;
}

void TestHandOver::decodeDamaged()
{
    QFETCH(QByteArray, payload);
    QFETCH(QStringList, expected);
    const QStringList list = CHandOverMessage::decode(payload);
    QCOMPARE(list, expected);
    for (int i = 0; i < list.size(); ++i)
        QCOMPARE(list.at(i).isNull(), expected.at(i).isNull());
}

void TestHandOver::resolveArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("expected");

    const QString program = QStringLiteral("/usr/bin/shelfkeep");
    QTest::newRow("relative collection")
            << QStringList {program, QStringLiteral("books/My Books.zfk")}
            << QStringList {program, QStringLiteral("/home/reader/books/My Books.zfk")};
    QTest::newRow("parent folder") << QStringList {program, QStringLiteral("../shared/a.zfk")}
                                   << QStringList {program, QStringLiteral("/home/shared/a.zfk")};
    QTest::newRow("absolute collection") << QStringList {program, QStringLiteral("/data/a.zfk")}
                                         << QStringList {program, QStringLiteral("/data/a.zfk")};
    QTest::newRow("other file") << QStringList {program, QStringLiteral("notes.txt")}
                                << QStringList {program, QStringLiteral("notes.txt")};
    QTest::newRow("upper-case extension") << QStringList {program, QStringLiteral("a.ZFK")}
                                          << QStringList {program, QStringLiteral("a.ZFK")};
    QTest::newRow("no argument") << QStringList {program} << QStringList {program};
    QTest::newRow("third argument untouched")
            << QStringList {program, QStringLiteral("a.txt"), QStringLiteral("b.zfk")}
            << QStringList {program, QStringLiteral("a.txt"), QStringLiteral("b.zfk")};
}

void TestHandOver::resolveArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, expected);
    QCOMPARE(CHandOverMessage::resolveArguments(arguments, QStringLiteral("/home/reader")),
             expected);
}

void TestHandOver::requestedCollection_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");

    const QString program = QStringLiteral("/usr/bin/shelfkeep");
    QTest::newRow("collection") << QStringList {program, QStringLiteral("/d/a.zfk")}
                                << QStringLiteral("/d/a.zfk");
    QTest::newRow("no argument") << QStringList {program} << QString();
    QTest::newRow("empty list") << QStringList() << QString();
    QTest::newRow("upper-case extension")
            << QStringList {program, QStringLiteral("/d/a.ZFK")} << QString();
    QTest::newRow("extension inside the name")
            << QStringList {program, QStringLiteral("/d/a.zfk.bak")} << QString();
    QTest::newRow("relative path") << QStringList {program, QStringLiteral("a.zfk")} << QString();
    QTest::newRow("null second entry") << QStringList {program, QString()} << QString();
    QTest::newRow("collection as first entry")
            << QStringList {QStringLiteral("/d/a.zfk"), QStringLiteral("x")} << QString();
}

void TestHandOver::requestedCollection()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);

    CFakeHandOverReceiver receiver;
    QSignalSpy lists(&receiver, &CHandOverReceiver::listReceived);
    QSignalSpy requests(&receiver, &CHandOverReceiver::collectionRequested);
    receiver.inject(arguments);
    QCOMPARE(lists.count(), 1);
    QCOMPARE(requests.count(), expected.isEmpty() ? 0 : 1);
    if (!expected.isEmpty())
        QCOMPARE(requests.at(0).at(0).toString(), expected);
}

void TestHandOver::openableCollection_data()
{
    QTest::addColumn<QString>("name"); // below a temporary folder
    QTest::addColumn<QString>("kind"); // file, folder, fifo, link (to a file), none
    QTest::addColumn<bool>("openable");
    QTest::newRow("collection file") << "books.zfk"
                                     << "file" << true;
    QTest::newRow("link to a collection file") << "linked.zfk"
                                               << "link" << true;
    QTest::newRow("missing") << "gone.zfk"
                             << "none" << false;
    QTest::newRow("folder") << "folder.zfk"
                            << "folder" << false;
    QTest::newRow("named pipe") << "pipe.zfk"
                                << "fifo" << false;
    QTest::newRow("other suffix") << "books.txt"
                                  << "file" << false;
    QTest::newRow("upper-case suffix") << "books.ZFK"
                                       << "file" << false;
    // Longer than any path the system can open; nothing is looked up for it.
    QTest::newRow("path of 60 KB") << QString(60 * 1024, QLatin1Char('d')) + ".zfk"
                                   << "none" << false;
}

void TestHandOver::openableCollection()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(bool, openable);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    const QByteArray native = QFile::encodeName(path);
    if (kind == QLatin1String("file") || kind == QLatin1String("link")) {
        const QString target = kind == QLatin1String("link") ? dir.filePath("target.zfk") : path;
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.close();
        if (kind == QLatin1String("link"))
            QVERIFY(QFile::link(target, path));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(native.constData(), 0600), 0);
    }
    QCOMPARE(CHandOverMessage::isOpenableCollection(path), openable);
}

void TestHandOver::sendRaw(const QString &path, const QByteArray &bytes)
{
    QLocalSocket socket;
    socket.connectToServer(path, QIODevice::WriteOnly);
    QVERIFY(socket.waitForConnected(2000));
    socket.write(bytes);
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(2000)) { }
    socket.disconnectFromServer();
}

void TestHandOver::roundTripOverLocalSocket()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("handover"));
    CLocalHandOverReceiver receiver(path);
    QVERIFY2(receiver.listen(), qPrintable(receiver.errorString()));
    QSignalSpy lists(&receiver, &CHandOverReceiver::listReceived);
    QSignalSpy requests(&receiver, &CHandOverReceiver::collectionRequested);

    // Junk first: the receiver must stay usable.
    sendRaw(path, be32(0x7FFFFFFF) + be32(0xFFFFFFF0u));
    sendRaw(path, QByteArray());
    QTRY_COMPARE(lists.count(), 2);

    const QStringList arguments {QStringLiteral("/usr/bin/shelfkeep"),
                                 QStringLiteral("rel dir/Meine Bücher.zfk")};
    QVERIFY(CLocalHandOverSender(path).send(arguments));

    QTRY_COMPARE(requests.count(), 1);
    const QString expected = QDir::currentPath() + QStringLiteral("/rel dir/Meine Bücher.zfk");
    QCOMPARE(requests.at(0).at(0).toString(), expected);
    QCOMPARE(lists.count(), 3);
    QCOMPARE(lists.at(0).at(0).toStringList(), QStringList());
    QCOMPARE(lists.at(1).at(0).toStringList(), QStringList());
    QCOMPARE(lists.at(2).at(0).toStringList(), (QStringList {arguments.at(0), expected}));
}

// A message over the size cap is dropped whole, and the next one is read as usual.
void TestHandOver::oversizedMessageDropped()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("handover"));
    CLocalHandOverReceiver receiver(path);
    QVERIFY(receiver.listen());
    QSignalSpy lists(&receiver, &CHandOverReceiver::listReceived);

    const QStringList huge {QStringLiteral("prog"),
                            QString(CHandOverMessage::maxMessageSize, QLatin1Char('a'))};
    QVERIFY(!CLocalHandOverSender(path).send(huge));
    sendRaw(path, CHandOverMessage::encode(huge));
    const QStringList small {QStringLiteral("prog"), QStringLiteral("/d/a.zfk")};
    QVERIFY(CLocalHandOverSender(path).send(small));
    QTRY_COMPARE(lists.count(), 1);
    QTest::qWait(100);
    QCOMPARE(lists.count(), 1);
    QCOMPARE(lists.at(0).at(0).toStringList(), small);
}

// Messages that arrived while the owner was not taking any are dropped on request, taken or
// not; later ones arrive as usual.
void TestHandOver::waitingMessagesDropped()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("handover"));
    CLocalHandOverReceiver receiver(path);
    QVERIFY(receiver.listen());
    QSignalSpy lists(&receiver, &CHandOverReceiver::listReceived);
    const QStringList request {QStringLiteral("prog"), QStringLiteral("/d/a.zfk")};
    for (int i = 0; i < 5; ++i)
        QVERIFY(CLocalHandOverSender(path).send(request));
    // One of them already taken, not yet read to its end.
    QLocalServer *server = receiver.findChildren<QLocalServer *>().value(0);
    QVERIFY(server);
    server->waitForNewConnection(1000);
    QCOMPARE(server->findChildren<QLocalSocket *>().size(), 1);
    receiver.dropWaiting();
    QTest::qWait(200);
    QCOMPARE(lists.count(), 0);
    QVERIFY(CLocalHandOverSender(path).send(request));
    QTRY_COMPARE(lists.count(), 1);
}

// With no instance of this user running, the send fails at once and the start goes on.
void TestHandOver::noInstanceListening_data()
{
    QTest::addColumn<QString>("left"); // what lies at the socket's path
    QTest::newRow("nothing") << "nothing";
    QTest::newRow("socket file of a crashed instance") << "socket";
    QTest::newRow("plain file") << "file";
}

void TestHandOver::noInstanceListening()
{
    QFETCH(QString, left);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("handover"));
    if (left == QLatin1String("socket")) {
        // A socket file nobody listens on any more: bound, then closed without removing it.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        const QByteArray native = QFile::encodeName(path);
        QVERIFY(size_t(native.size()) < sizeof(address.sun_path));
        std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
        ::close(fd);
        QVERIFY(QFileInfo::exists(path));
    } else if (left == QLatin1String("file")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!CLocalHandOverSender(path).send({QStringLiteral("prog"), QStringLiteral("/a.zfk")}));
    QVERIFY(timer.elapsed() < 1000);
    QVERIFY(!CLocalHandOverSender(QString(dir.filePath("missing/handover")))
                     .send({QStringLiteral("prog")}));
}

// The running instance (the holder of the instance lock) takes over a socket file that a
// crashed instance left behind.
void TestHandOver::leftSocketFileReplaced()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("handover"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    CLocalHandOverReceiver receiver(path);
    QVERIFY2(receiver.listen(), qPrintable(receiver.errorString()));
    QSignalSpy requests(&receiver, &CHandOverReceiver::collectionRequested);
    QVERIFY(CLocalHandOverSender(path).send({QStringLiteral("prog"), QStringLiteral("/d/a.zfk")}));
    QTRY_COMPARE(requests.count(), 1);
}

void TestHandOver::runtimeFolder_data()
{
    QTest::addColumn<QString>("runtime"); // XDG_RUNTIME_DIR: private, open, missing, link, unset
    QTest::addColumn<QString>("own"); // the folder below TMPDIR beforehand: none, open, link
    QTest::addColumn<QString>("expected"); // runtime, own, none
    QTest::newRow("private runtime folder") << "private"
                                            << "none"
                                            << "runtime";
    QTest::newRow("runtime folder others may enter") << "open"
                                                     << "none"
                                                     << "own";
    QTest::newRow("runtime folder missing") << "missing"
                                            << "none"
                                            << "own";
    QTest::newRow("runtime folder is a link") << "link"
                                              << "none"
                                              << "own";
    QTest::newRow("no runtime folder") << "unset"
                                       << "none"
                                       << "own";
    QTest::newRow("own folder made too open") << "unset"
                                              << "open"
                                              << "own";
    QTest::newRow("own folder is a link") << "unset"
                                          << "link"
                                          << "none";
}

void TestHandOver::runtimeFolder()
{
    QFETCH(QString, runtime);
    QFETCH(QString, own);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray savedTemp = qgetenv("TMPDIR");
    const QString temp = dir.filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(temp));
    qputenv("TMPDIR", QFile::encodeName(temp));

    const QString xdg = dir.filePath(QStringLiteral("xdg"));
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(elsewhere));
    if (runtime == QLatin1String("private") || runtime == QLatin1String("open")) {
        QVERIFY(QDir().mkpath(xdg));
        ::chmod(QFile::encodeName(xdg).constData(),
                runtime == QLatin1String("private") ? 0700 : 0755);
    } else if (runtime == QLatin1String("link")) {
        ::chmod(QFile::encodeName(elsewhere).constData(), 0700);
        QVERIFY(QFile::link(elsewhere, xdg));
    }
    if (runtime == QLatin1String("unset"))
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(xdg));

    const QString ownFolder = temp + QStringLiteral("/shelfkeep-runtime-")
                              + QString::number(::geteuid());
    if (own == QLatin1String("open")) {
        QVERIFY(QDir().mkpath(ownFolder));
        ::chmod(QFile::encodeName(ownFolder).constData(), 0777);
    } else if (own == QLatin1String("link")) {
        QVERIFY(QFile::link(elsewhere, ownFolder));
    }

    const QString found = CRuntimeFolder::path();
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
    if (savedTemp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", savedTemp);

    if (expected == QLatin1String("runtime")) {
        QCOMPARE(found, xdg);
    } else if (expected == QLatin1String("own")) {
        QCOMPARE(found, ownFolder);
        QCOMPARE(modeOf(ownFolder), 0700);
    } else {
        QCOMPARE(found, QString());
    }
}

SK_TEST_MAIN_CORE(TestHandOver)
#include "tst_handover.moc"
