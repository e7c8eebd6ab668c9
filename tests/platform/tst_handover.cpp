#include "cfakehandoverreceiver.h"
#include "chandovermessage.h"
#include "crecordinghandoversender.h"
#include "cudphandoverreceiver.h"
#include "cudphandoversender.h"
#include "sktestenv.h"

#include <QHostAddress>
#include <QUdpSocket>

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
    void roundTripOverLoopback();
    void portIsNotShared();
};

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

void TestHandOver::roundTripOverLoopback()
{
    CUdpHandOverReceiver receiver(0);
    QVERIFY2(receiver.listen(), qPrintable(receiver.errorString()));
    QSignalSpy lists(&receiver, &CHandOverReceiver::listReceived);
    QSignalSpy requests(&receiver, &CHandOverReceiver::collectionRequested);

    // Junk first: the receiver must stay usable.
    QUdpSocket raw;
    QCOMPARE(raw.writeDatagram(be32(0x7FFFFFFF) + be32(0xFFFFFFF0u),
                               QHostAddress(QHostAddress::LocalHost),
                               receiver.localPort()),
             qint64(8));
    QCOMPARE(raw.writeDatagram(QByteArray(),
                               QHostAddress(QHostAddress::LocalHost),
                               receiver.localPort()),
             qint64(0));

    const QStringList arguments {QStringLiteral("/usr/bin/shelfkeep"),
                                 QStringLiteral("rel dir/Meine Bücher.zfk")};
    QVERIFY(CUdpHandOverSender(receiver.localPort()).send(arguments));

    QTRY_COMPARE(requests.count(), 1);
    const QString expected = QDir::currentPath() + QStringLiteral("/rel dir/Meine Bücher.zfk");
    QCOMPARE(requests.at(0).at(0).toString(), expected);
    QCOMPARE(lists.count(), 3);
    QCOMPARE(lists.at(0).at(0).toStringList(), QStringList());
    QCOMPARE(lists.at(1).at(0).toStringList(), QStringList());
    QCOMPARE(lists.at(2).at(0).toStringList(), (QStringList {arguments.at(0), expected}));
}

void TestHandOver::portIsNotShared()
{
    CUdpHandOverReceiver first(0);
    QVERIFY(first.listen());
    CUdpHandOverReceiver second(first.localPort());
    QVERIFY(!second.listen());
}

SK_TEST_MAIN_CORE(TestHandOver)
#include "tst_handover.moc"
