#include "barcodeimage.h"
#include "cqrencoder.h"
#include "zbarreader.h"

#include "sktestenv.h"

#include <QRandomGenerator>
#include <QTextCodec>
#include <QtTest/QtTest>

#include <cstring>
#include <memory>

class TestQrEncoder : public QObject
{
    Q_OBJECT

private slots:
    void workedExamples_data();
    void workedExamples();
    void publishedCapacities_data();
    void publishedCapacities();
    void decodesAtEveryVersionAndLevel();
    void forcedMaskAndVersion();
    void unicodeText_data();
    void unicodeText();
    void picture();
    void failures_data();
    void failures();
};

namespace {

enum Kind { NUMERIC, ALPHANUMERIC, BYTES };

// The module matrix as a picture, scale pixels per module.
QImage matrixImage(const CQrEncoder &qr, int scale)
{
    QImage image(qr.size * scale, qr.size * scale, QImage::Format_Grayscale8);
    image.fill(255);
    for (int x = 0; x < qr.size; ++x) {
        for (int y = 0; y < qr.size; ++y) {
            if (qr.modules[x][y]) {
                for (int dy = 0; dy < scale; ++dy)
                    std::memset(image.scanLine(y * scale + dy) + x * scale, 0, size_t(scale));
            }
        }
    }
    return image;
}

// Most characters of one kind that fit the data codewords of a version and level.
int capacity(Kind kind, int version, int level)
{
    const int group = version <= 9 ? 0 : version <= 26 ? 1 : 2;
    static const int countBits[3][3] = {{10, 12, 14}, {9, 11, 13}, {8, 16, 16}};
    const int bits = 8 * CQrEncoder::dataCodewords(version, level) - 4 - countBits[kind][group];
    switch (kind) {
    case NUMERIC:
        return bits / 10 * 3 + (bits % 10 >= 7 ? 2 : bits % 10 >= 4 ? 1 : 0);
    case ALPHANUMERIC:
        return bits / 11 * 2 + (bits % 11 >= 6 ? 1 : 0);
    default:
        return bits / 8;
    }
}

QByteArray randomText(Kind kind, int length, QRandomGenerator &random)
{
    static const QByteArray alphabets[3] = {"0123456789",
                                            "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:",
                                            "abcdefghijklmnopqrstuvwxyz!\"#&'(),;<=>?@[]^_{|}~"};
    const QByteArray &alphabet = alphabets[kind];
    QByteArray text(length, ' ');
    for (int i = 0; i < length; ++i)
        text[i] = alphabet.at(random.bounded(alphabet.size()));
    return text;
}

} // namespace

void TestQrEncoder::workedExamples_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("requested");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("shiftJis");
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("segments"); // mode letter and length of each segment
    QTest::addColumn<int>("mask");

    QTest::newRow("HELLO WORLD") << 0 << 0 << QByteArray("HELLO WORLD") << false << 1 << "A11" << 0;
    QTest::newRow("HELLO WORLD version 5")
            << 0 << 5 << QByteArray("HELLO WORLD") << false << 5 << "A11" << 1;
    QTest::newRow("digits at M") << 1 << 0 << QByteArray("01234567") << false << 1 << "N8" << 2;
    QTest::newRow("digits then letters")
            << 0 << 0 << QByteArray("123456789ABC") << false << 1 << "N9 A3" << -1;
    QTest::newRow("1A") << 0 << 0 << QByteArray("1A") << false << 1 << "A2" << 7;
    QTest::newRow("bytes around digits")
            << 3 << 0 << QByteArray("ab12345678cd") << false << 2 << "B2 N8 B2" << 6;
    QTest::newRow("five segments")
            << 3 << 0 << QByteArray("ABCDEFGHIJ0123456789abcdefghij0123456789ABCDEFGHIJ") << false
            << 5 << "A10 N10 B10 N10 A10" << 1;
    QTest::newRow("400 nines") << 0 << 0 << QByteArray(400, '9') << false << 8 << "N400" << 0;
    QTest::newRow("kanji") << 0 << 0 << QByteArray("\x88\x9f\x88\xa0") << true << 1 << "K4" << 0;
    QTest::newRow("kanji then bytes") << 0 << 0
                                      << QByteArray("\x88\x9f\x88\xa0"
                                                    "abc")
                                      << true << 1 << "B7" << -1;
    QTest::newRow("kanji bytes in utf-8 text")
            << 0 << 0 << QByteArray("\x88\x9f\x88\xa0") << false << 1 << "B4" << -1;
    QTest::newRow("marked utf-8 text")
            << 0 << 0 << CQrEncoder::textBytes(QString::fromUtf8("12345 é")) << false << 1 << "B11"
            << -1;
    QTest::newRow("lower case") << 0 << 0 << QByteArray("hello") << false << 1 << "B5" << -1;
    QTest::newRow("version 40 full")
            << 0 << 0 << QByteArray(2953, 'x') << false << 40 << "B2953" << -1;
}

void TestQrEncoder::workedExamples()
{
    QFETCH(int, level);
    QFETCH(int, requested);
    QFETCH(QByteArray, text);
    QFETCH(bool, shiftJis);
    QFETCH(int, version);
    QFETCH(QString, segments);
    QFETCH(int, mask);

    auto qr = std::make_unique<CQrEncoder>();
    QCOMPARE(qr->encodeData(level,
                            requested,
                            false,
                            -1,
                            text.constData(),
                            text.size(),
                            shiftJis ? CQrEncoder::BYTES_SHIFT_JIS : CQrEncoder::BYTES_UTF8),
             1);
    QCOMPARE(qr->version, version);
    QCOMPARE(qr->size, 4 * version + 17);
    QStringList found;
    for (int s = 0; s < qr->segmentCount; ++s)
        found << QString("NABK"[qr->segmentModes[s]]) + QString::number(qr->segmentLengths[s]);
    QCOMPARE(found.join(' '), segments);
    if (mask >= 0)
        QCOMPARE(qr->mask, mask);
    // zbar reads a marked text as UTF-8, and Kanji segments and 8-bit bytes that are no
    // UTF-8 as Shift JIS.
    QByteArray expected = text;
    if (expected.startsWith("\xEF\xBB\xBF"))
        expected.remove(0, 3);
    if (shiftJis || QString::fromUtf8(expected).toUtf8() != expected) {
        QTextCodec *codec = QTextCodec::codecForName("Shift_JIS");
        QVERIFY(codec);
        expected = codec->toUnicode(text).toUtf8();
    }
    QCOMPARE(zbarDecode(matrixImage(*qr, 4), 16, true), QList<QByteArray> {expected});
}

void TestQrEncoder::publishedCapacities_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("characters");

    QTest::newRow("1-L numeric") << 1 << 0 << int(NUMERIC) << 41;
    QTest::newRow("1-L alphanumeric") << 1 << 0 << int(ALPHANUMERIC) << 25;
    QTest::newRow("1-L bytes") << 1 << 0 << int(BYTES) << 17;
    QTest::newRow("1-H bytes") << 1 << 3 << int(BYTES) << 7;
    QTest::newRow("10-M bytes") << 10 << 1 << int(BYTES) << 213;
    QTest::newRow("40-L numeric") << 40 << 0 << int(NUMERIC) << 7089;
    QTest::newRow("40-L alphanumeric") << 40 << 0 << int(ALPHANUMERIC) << 4296;
    QTest::newRow("40-L bytes") << 40 << 0 << int(BYTES) << 2953;
    QTest::newRow("40-H bytes") << 40 << 3 << int(BYTES) << 1273;
}

// A text that fills a version exactly gets that version; one character more needs the next.
void TestQrEncoder::publishedCapacities()
{
    QFETCH(int, version);
    QFETCH(int, level);
    QFETCH(int, kind);
    QFETCH(int, characters);
    QCOMPARE(capacity(Kind(kind), version, level), characters);
    QRandomGenerator random(7);
    const QByteArray text = randomText(Kind(kind), characters + 1, random);
    auto qr = std::make_unique<CQrEncoder>();
    QCOMPARE(qr->encodeData(level, 0, true, -1, text.constData(), characters), 1);
    QCOMPARE(qr->version, version);
    const int more = qr->encodeData(level, 0, true, -1, text.constData(), characters + 1);
    if (version == 40)
        QCOMPARE(more, 0);
    else
        QCOMPARE(qr->version, version + 1);
}

void TestQrEncoder::decodesAtEveryVersionAndLevel()
{
    QRandomGenerator random(2024);
    auto qr = std::make_unique<CQrEncoder>();
    for (int version = 1; version <= 40; ++version) {
        for (int level = 0; level < 4; ++level) {
            const Kind kind = Kind((version + level) % 3);
            const QByteArray text = randomText(kind, capacity(kind, version, level), random);
            QVERIFY(qr->encodeData(level, 0, true, -1, text.constData(), text.size()));
            QCOMPARE(qr->version, version);
            const QList<QByteArray> decoded = zbarDecode(matrixImage(*qr, 3), 12, true);
            QVERIFY2(decoded.size() == 1 && decoded.first() == text,
                     qPrintable(QString("version %1 level %2").arg(version).arg(level)));
        }
    }
}

void TestQrEncoder::forcedMaskAndVersion()
{
    const QByteArray text("BOOK 42");
    auto qr = std::make_unique<CQrEncoder>();
    for (int mask = 0; mask < 8; ++mask) {
        QCOMPARE(qr->encodeData(2, 3, false, mask, text.constData(), 0), 1);
        QCOMPARE(qr->mask, mask);
        QCOMPARE(qr->version, 3);
        QCOMPARE(zbarDecode(matrixImage(*qr, 4), 16, true), QList<QByteArray> {text});
    }
    // A requested version too small for the text: refused, or extended when allowed.
    const QByteArray longText(100, 'z');
    QCOMPARE(qr->encodeData(0, 2, false, -1, longText.constData(), 0), 0);
    QCOMPARE(qr->encodeData(0, 2, true, -1, longText.constData(), 0), 1);
    QCOMPARE(qr->version, 5);
    QCOMPARE(qr->encodeData(0, 12, false, -1, longText.constData(), 0), 1);
    QCOMPARE(qr->version, 12);
    QCOMPARE(zbarDecode(matrixImage(*qr, 4), 16, true), QList<QByteArray> {longText});
}

void TestQrEncoder::unicodeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("apostrophe") << QString::fromUtf8("’");
    QTest::newRow("dash") << QString::fromUtf8("—");
    QTest::newRow("euro") << QString::fromUtf8("€");
    QTest::newRow("cjk") << QString::fromUtf8("漢字");
    QTest::newRow("japanese") << QString::fromUtf8("日本語のテキスト");
    QTest::newRow("accents") << QString::fromUtf8("Grüße, señor");
    QTest::newRow("latin-1 letter") << QString::fromUtf8("é");
    QTest::newRow("mixed title") << QString::fromUtf8("The Cat’s Cradle — 1963, €12.50");
    QTest::newRow("digits and cjk") << QString::fromUtf8("9780201379624 中文书名");
}

// Text outside ASCII is stored as UTF-8 bytes and reads back unchanged.
void TestQrEncoder::unicodeText()
{
    QFETCH(QString, text);
    const QImage image = qrCodeImage(text);
    QVERIFY(!image.isNull());
    const QList<QByteArray> decoded = zbarDecode(image, 40, true);
    QCOMPARE(decoded.size(), 1);
    QCOMPARE(QString::fromUtf8(decoded.first()), text);
}

void TestQrEncoder::picture()
{
    const QColor blue(0, 0, 160);
    const QImage image = barcodeImage(BARCODE_QR, QStringLiteral("HELLO WORLD"), blue);
    QCOMPARE(image.size(), QSize(210, 210));
    // Ten pixels per module, no quiet zone: the finder pattern starts in the corner.
    QCOMPARE(image.pixelColor(0, 0), blue);
    QCOMPARE(image.pixelColor(69, 69), blue);
    QCOMPARE(image.pixelColor(10, 10), QColor(Qt::white));
    QCOMPARE(image.pixelColor(70, 70), QColor(Qt::white));
    QCOMPARE(zbarDecode(image, 40, true), QList<QByteArray> {"HELLO WORLD"});

    // Every level holds the same text in a symbol at least as large.
    int lastSize = 0;
    for (int level = 0; level < 4; ++level) {
        const QImage atLevel = qrCodeImage(QStringLiteral("shelf 12, row 3"), Qt::black, level);
        QVERIFY(atLevel.width() >= lastSize);
        lastSize = atLevel.width();
        QCOMPARE(zbarDecode(atLevel, 40, true), QList<QByteArray> {"shelf 12, row 3"});
    }
    // A 600-byte text fits a mid-size symbol.
    const QString text600 = QString(600, 'q');
    QCOMPARE(zbarDecode(qrCodeImage(text600), 40, true), QList<QByteArray> {text600.toLatin1()});
}

void TestQrEncoder::failures_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("mask");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("empty") << 0 << 0 << -1 << QByteArray();
    QTest::newRow("bytes over version 40") << 0 << 0 << -1 << QByteArray(2954, 'x');
    QTest::newRow("digits over version 40") << 0 << 0 << -1 << QByteArray(7090, '1');
    QTest::newRow("bytes over 40-H") << 3 << 0 << -1 << QByteArray(1274, 'x');
    QTest::newRow("far too long") << 0 << 0 << -1 << QByteArray(100000, 'x');
    QTest::newRow("many short segments") << 0 << 0 << -1 << QByteArray("1a").repeated(3500);
    QTest::newRow("level 4") << 4 << 0 << -1 << QByteArray("A");
    QTest::newRow("level -1") << -1 << 0 << -1 << QByteArray("A");
    QTest::newRow("version 41") << 0 << 41 << -1 << QByteArray("A");
    QTest::newRow("mask 8") << 0 << 0 << 8 << QByteArray("A");
    QTest::newRow("mask -2") << 0 << 0 << -2 << QByteArray("A");
}

void TestQrEncoder::failures()
{
    QFETCH(int, level);
    QFETCH(int, version);
    QFETCH(int, mask);
    QFETCH(QByteArray, text);
    auto qr = std::make_unique<CQrEncoder>();
    QCOMPARE(qr->encodeData(level, version, true, mask, text.constData(), text.size()), 0);
}

SK_TEST_MAIN_CORE(TestQrEncoder)
#include "tst_qrencoder.moc"
