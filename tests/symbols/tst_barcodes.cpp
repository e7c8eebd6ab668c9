#include "barcodeimage.h"
#include "barencoders.h"
#include "barglyphtables.h"
#include "barrenderers.h"
#include "zbarreader.h"

#include "sktestenv.h"

#include <QtTest/QtTest>

class TestBarcodes : public QObject
{
    Q_OBJECT

private slots:
    void decodes_data();
    void decodes();
    void decodesEveryCheckValue_data();
    void decodesEveryCheckValue();
    void eanEveryParity();
    void glyphStrings_data();
    void glyphStrings();
    void imageSizes_data();
    void imageSizes();
    void msiPattern_data();
    void msiPattern();
    void postnetPattern_data();
    void postnetPattern();
    void colourAndLongBars();
    void humanReadableText();
    void refused_data();
    void refused();
    void glyphTables();
};

namespace {

// The data of the one symbol zbar finds in a picture, or a note why there is none.
QByteArray decodeSingle(const QImage &image)
{
    const QList<QByteArray> found = zbarDecode(image);
    if (found.size() != 1)
        return QByteArray("<") + QByteArray::number(found.size()) + " symbols>";
    return found.first();
}

bool isInk(const QImage &image, int x, int y)
{
    return qGray(image.pixel(x, y)) < 128;
}

// The two-pixel modules along one row of a picture, as a string of 0 and 1.
QByteArray readModules(const QImage &image, int y, int count)
{
    QByteArray modules;
    for (int m = 0; m < count; ++m)
        modules += isInk(image, 2 * m, y) ? '1' : '0';
    return modules;
}

} // namespace

void TestBarcodes::decodes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("codabar digits") << int(BARCODE_CODABAR) << "12345" << QByteArray("A12345B");
    QTest::newRow("codabar one") << int(BARCODE_CODABAR) << "7" << QByteArray("A7B");
    QTest::newRow("codabar all") << int(BARCODE_CODABAR) << "0123456789-$:/.+"
                                 << QByteArray("A0123456789-$:/.+B");
    QTest::newRow("code128 mixed")
            << int(BARCODE_CODE128) << "Hello-World_42" << QByteArray("Hello-World_42");
    QTest::newRow("code128 punctuation")
            << int(BARCODE_CODE128) << " !\"#$%&'()*+,-./0123456789:;<=>?@"
            << QByteArray(" !\"#$%&'()*+,-./0123456789:;<=>?@");
    QTest::newRow("code128 upper") << int(BARCODE_CODE128) << "ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
                                   << QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`");
    QTest::newRow("code128 lower") << int(BARCODE_CODE128) << "abcdefghijklmnopqrstuvwxyz{|}~"
                                   << QByteArray("abcdefghijklmnopqrstuvwxyz{|}~");
    QTest::newRow("code128 one") << int(BARCODE_CODE128) << "x" << QByteArray("x");
    QTest::newRow("code39 word") << int(BARCODE_CODE39) << "CODE39 TEST"
                                 << QByteArray("CODE39 TEST");
    QTest::newRow("code39 letters") << int(BARCODE_CODE39) << "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                    << QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    QTest::newRow("code39 signs") << int(BARCODE_CODE39) << "0123456789-. $/+%"
                                  << QByteArray("0123456789-. $/+%");
    QTest::newRow("code39 lower case") << int(BARCODE_CODE39) << "isbn 3" << QByteArray("ISBN 3");
    QTest::newRow("code93 word") << int(BARCODE_CODE93) << "TEST93" << QByteArray("TEST93");
    QTest::newRow("code93 letters") << int(BARCODE_CODE93) << "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                    << QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    QTest::newRow("code93 signs") << int(BARCODE_CODE93) << "0123456789-. $/+%"
                                  << QByteArray("0123456789-. $/+%");
    QTest::newRow("code93 lower case")
            << int(BARCODE_CODE93) << "shelf 12" << QByteArray("SHELF 12");
    QTest::newRow("ean13 with check")
            << int(BARCODE_EAN13) << "9780201379624" << QByteArray("9780201379624");
    QTest::newRow("ean13 without check")
            << int(BARCODE_EAN13) << "978020137962" << QByteArray("9780201379624");
    QTest::newRow("ean13 hyphenated isbn")
            << int(BARCODE_EAN13) << "978-0-201-37962-4" << QByteArray("9780201379624");
    QTest::newRow("ean13 other") << int(BARCODE_EAN13) << "4006381333931"
                                 << QByteArray("4006381333931");
    QTest::newRow("ean13 2-digit add-on")
            << int(BARCODE_EAN13) << "97802013796245" << QByteArray("978020137962445");
    QTest::newRow("ean13 5-digit add-on")
            << int(BARCODE_EAN13) << "978020137962490000" << QByteArray("978020137962490000");
    QTest::newRow("ean8") << int(BARCODE_EAN8) << "9638507" << QByteArray("96385074");
    QTest::newRow("ean8 with check") << int(BARCODE_EAN8) << "55123457" << QByteArray("55123457");
    QTest::newRow("ean8 zeros") << int(BARCODE_EAN8) << "0000000" << QByteArray("00000000");
    QTest::newRow("upca") << int(BARCODE_UPCA) << "03600029145" << QByteArray("036000291452");
    QTest::newRow("upca with check")
            << int(BARCODE_UPCA) << "123456789012" << QByteArray("123456789012");
    QTest::newRow("upca 2-digit add-on")
            << int(BARCODE_UPCA) << "0360002914512" << QByteArray("03600029145212");
    QTest::newRow("upca 5-digit add-on")
            << int(BARCODE_UPCA) << "03600029145290000" << QByteArray("03600029145290000");
    QTest::newRow("i25 even") << int(BARCODE_I25) << "12345678" << QByteArray("12345678");
    QTest::newRow("i25 odd") << int(BARCODE_I25) << "123" << QByteArray("0123");
    QTest::newRow("i25 all digits") << int(BARCODE_I25) << "9876543210" << QByteArray("9876543210");
    QTest::newRow("i25 two") << int(BARCODE_I25) << "00" << QByteArray("00");
}

void TestBarcodes::decodes()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    const QImage image = barcodeImage(type, text);
    QVERIFY(!image.isNull());
    QCOMPARE(decodeSingle(image), expected);
}

void TestBarcodes::decodesEveryCheckValue_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("code128") << int(BARCODE_CODE128);
    QTest::newRow("code93") << int(BARCODE_CODE93);
}

// Short texts chosen so that every check value of the symbology occurs at least once, the
// rarely used check-only glyphs (Code 128 values 95 to 102, the Code 93 shift characters)
// included.
void TestBarcodes::decodesEveryCheckValue()
{
    QFETCH(int, type);
    const bool code128 = type == BARCODE_CODE128;
    const QByteArray alphabet
            = code128 ? QByteArray(
                      "!#%&*+-.0123456789:=?ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz~")
                      : QByteArray("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%");
    const int values = code128 ? 103 : 47;
    QSet<int> seen;
    for (int i = 0; seen.size() < values && i < 20000; ++i) {
        QByteArray text;
        text += alphabet.at(i % alphabet.size());
        text += alphabet.at((i / alphabet.size()) % alphabet.size());
        text += alphabet.at((i * 7 + 3) % alphabet.size());
        QByteArray glyphs;
        QCOMPARE(code128 ? encodeCode128(text, glyphs) : encodeCode93(text, glyphs), int(BAR_OK));
        QList<int> checks;
        if (code128) {
            const quint8 g = quint8(glyphs.at(glyphs.size() - 2));
            checks << (g == 194 ? 0 : g <= 126 ? g - 32 : g - 100);
        } else {
            const QByteArray glyphOrder("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-.=$/+%!#&@");
            checks << glyphOrder.indexOf(glyphs.at(glyphs.size() - 3))
                   << glyphOrder.indexOf(glyphs.at(glyphs.size() - 2));
        }
        bool fresh = false;
        for (int c : checks) {
            if (!seen.contains(c)) {
                seen.insert(c);
                fresh = true;
            }
        }
        if (fresh)
            QCOMPARE(decodeSingle(barcodeImage(type, QString::fromLatin1(text))), text);
    }
    QCOMPARE(seen.size(), values);
}

// Every leading digit selects other number sets for the left half.
void TestBarcodes::eanEveryParity()
{
    for (int first = 0; first <= 9; ++first) {
        const QString number = QString::number(first) + QStringLiteral("12345678901");
        QByteArray decoded = decodeSingle(barcodeImage(BARCODE_EAN13, number));
        if (first == 0 && decoded.size() == 12)
            decoded.prepend('0'); // zbar reports these as UPC-A
        QCOMPARE(decoded.left(12), number.toLatin1());
    }
}

void TestBarcodes::glyphStrings_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("glyphs");

    const QByteArray isbn("y(7IA2A1*NRTQMO(");
    QTest::newRow("ean13 12 digits") << int(BARCODE_EAN13) << QByteArray("978020137962") << isbn;
    QTest::newRow("ean13 13 digits") << int(BARCODE_EAN13) << QByteArray("9780201379624") << isbn;
    QTest::newRow("ean13 2-digit add-on") << int(BARCODE_EAN13) << QByteArray("97802013796245")
                                          << isbn + " +" + char(38) + "!" + char(92);
    QTest::newRow("ean13 5-digit add-on")
            << int(BARCODE_EAN13) << QByteArray("978020137962490000") << isbn + " +;!z!\"!z!\"";
    QTest::newRow("upca") << int(BARCODE_UPCA) << QByteArray("03600029145")
                          << QByteArray("U(a36000*MTLOPm(W");
    QTest::newRow("upca 2-digit add-on") << int(BARCODE_UPCA) << QByteArray("0360002914512")
                                         << QByteArray("U(a36000*MTLOPm(W+#!$");
    QTest::newRow("ean8") << int(BARCODE_EAN8) << QByteArray("5512345")
                          << QByteArray("(5512*NOPR(");
    QTest::newRow("code128") << int(BARCODE_CODE128) << QByteArray("A b")
                             << QByteArray("\xcc"
                                           "A\xc2"
                                           "b:"
                                           "\xce");
    QTest::newRow("code39") << int(BARCODE_CODE39) << QByteArray("ab c") << QByteArray("*AB=C*");
    QTest::newRow("code93") << int(BARCODE_CODE93) << QByteArray("TEST93")
                            << QByteArray("(TEST93+6)");
    QTest::newRow("codabar") << int(BARCODE_CODABAR) << QByteArray("12-3") << QByteArray("A12-3B");
    QTest::newRow("msi") << int(BARCODE_MSI) << QByteArray("1234567") << QByteArray("(12345674)");
    QTest::newRow("postnet") << int(BARCODE_POSTNET) << QByteArray("12345")
                             << QByteArray("(123455)");
}

void TestBarcodes::glyphStrings()
{
    QFETCH(int, type);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, glyphs);
    using Encoder = int (*)(const QByteArray &, QByteArray &);
    const QMap<int, Encoder> encoders {{BARCODE_EAN13, encodeEan13},
                                       {BARCODE_UPCA, encodeUpcA},
                                       {BARCODE_EAN8, encodeEan8},
                                       {BARCODE_CODE128, encodeCode128},
                                       {BARCODE_CODE39, encodeCode39},
                                       {BARCODE_CODE93, encodeCode93},
                                       {BARCODE_CODABAR, encodeCodabar},
                                       {BARCODE_MSI, encodeMsi},
                                       {BARCODE_POSTNET, encodePostnet}};
    QByteArray out;
    QCOMPARE(encoders.value(type)(text, out), int(BAR_OK));
    QCOMPARE(out, glyphs);
}

void TestBarcodes::imageSizes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QSize>("size");

    QTest::newRow("ean13") << int(BARCODE_EAN13) << "9780201379624" << QSize(221, 150);
    QTest::newRow("upca") << int(BARCODE_UPCA) << "03600029145" << QSize(247, 150);
    QTest::newRow("ean8") << int(BARCODE_EAN8) << "5512345" << QSize(139, 150);
    QTest::newRow("code39") << int(BARCODE_CODE39) << "A" << QSize(89, 150);
    QTest::newRow("postnet") << int(BARCODE_POSTNET) << "12345" << QSize(192, 20);
    QTest::newRow("i25") << int(BARCODE_I25) << "1234" << QSize(74, 80);
    // A and B take 16 modules, digits 14 (a narrow space is two modules), 4 pixels between.
    QTest::newRow("codabar") << int(BARCODE_CODABAR) << "1" << QSize(109, 150);
    QTest::newRow("qr version 1") << int(BARCODE_QR) << "HELLO WORLD" << QSize(210, 210);
}

void TestBarcodes::imageSizes()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(QSize, size);
    QCOMPARE(barcodeImage(type, text).size(), size);
}

void TestBarcodes::msiPattern_data()
{
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("check");
    QTest::newRow("1234567") << "1234567"
                             << "4";
    QTest::newRow("80523") << "80523"
                           << "4";
    QTest::newRow("7992739871") << "7992739871"
                                << "3";
    QTest::newRow("9") << "9"
                       << "1";
    QTest::newRow("0") << "0"
                       << "0";
}

// MSI: start 110, each digit as four bits (0 as 100, 1 as 110), stop 1001.
void TestBarcodes::msiPattern()
{
    QFETCH(QString, digits);
    QFETCH(QString, check);
    QByteArray expected("110");
    for (QChar c : digits + check) {
        const int d = c.digitValue();
        for (int bit = 3; bit >= 0; --bit)
            expected += (d >> bit) & 1 ? "110" : "100";
    }
    expected += "1001";
    const QImage image = barcodeImage(BARCODE_MSI, digits);
    QCOMPARE(image.width(), 2 * expected.size() + 5);
    QCOMPARE(readModules(image, 65, expected.size()), expected);
}

void TestBarcodes::postnetPattern_data()
{
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("check");
    QTest::newRow("12345") << "12345"
                           << "5";
    QTest::newRow("zip+4") << "55555-1237"
                           << "2";
    QTest::newRow("0") << "0"
                       << "0";
}

// POSTNET: frame bars around five bars per digit, two of them full height.
void TestBarcodes::postnetPattern()
{
    QFETCH(QString, digits);
    QFETCH(QString, check);
    static const char *const table[10] = {"11000",
                                          "00011",
                                          "00101",
                                          "00110",
                                          "01001",
                                          "01010",
                                          "01100",
                                          "10001",
                                          "10010",
                                          "10100"};
    QString all = digits + check;
    all.remove('-');
    QByteArray expected("1");
    for (QChar c : qAsConst(all))
        expected += table[c.digitValue()];
    expected += "1";
    const QImage image = barcodeImage(BARCODE_POSTNET, digits);
    QCOMPARE(image.width(), 6 * expected.size());
    QByteArray bars;
    for (int k = 0; k < expected.size(); ++k) {
        QVERIFY(isInk(image, 6 * k + 2, 15)); // every bar reaches the lower half
        QVERIFY(!isInk(image, 6 * k, 15)); // with a gap before it
        bars += isInk(image, 6 * k + 2, 2) ? '1' : '0';
    }
    QCOMPARE(bars, expected);
}

void TestBarcodes::colourAndLongBars()
{
    const QColor red(200, 0, 0);
    const QImage image = barcodeImage(BARCODE_EAN13, QStringLiteral("9780201379624"), red);
    // The start guard follows the 13-module text zone; its bars reach row 140.
    QCOMPARE(image.pixelColor(26, 0), red);
    QCOMPARE(image.pixelColor(26, 140), red);
    QCOMPARE(image.pixelColor(26, 141), QColor(Qt::white));
    // The first data digit (7, set A 0111011) is a normal bar of 131 rows.
    QCOMPARE(image.pixelColor(34, 130), red);
    QCOMPARE(image.pixelColor(34, 131), QColor(Qt::white));
    QCOMPARE(image.pixelColor(0, 0), QColor(Qt::white));
}

void TestBarcodes::humanReadableText()
{
    const auto inkIn = [](const QImage &image, int x0, int x1) {
        for (int x = x0; x < x1; ++x) {
            for (int y = 132; y < image.height(); ++y) {
                if (isInk(image, x, y))
                    return true;
            }
        }
        return false;
    };
    // Code 128: Start B (22 pixels) has no text, the data characters have.
    const QImage code128 = barcodeImage(BARCODE_CODE128, QStringLiteral("WW"));
    QVERIFY(!inkIn(code128, 0, 16));
    QVERIFY(inkIn(code128, 22, 66));
    QVERIFY(!inkIn(code128, 70, code128.width()));
    // Codabar prints its start and stop letters.
    const QImage codabar = barcodeImage(BARCODE_CODABAR, QStringLiteral("1"));
    QVERIFY(inkIn(codabar, 0, 36));
    QVERIFY(inkIn(codabar, 68, codabar.width()));
    // EAN-13 prints the first digit in the text zone before the bars.
    QVERIFY(inkIn(barcodeImage(BARCODE_EAN13, QStringLiteral("9780201379624")), 0, 26));
}

void TestBarcodes::refused_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");

    for (int type = BARCODE_QR; type <= BARCODE_UPCA; ++type)
        QTest::addRow("empty %d", type) << type << QString();
    QTest::newRow("unknown type") << 11 << "123";
    QTest::newRow("negative type") << -1 << "123";

    QTest::newRow("ean13 11 digits") << int(BARCODE_EAN13) << "12345678901";
    QTest::newRow("ean13 16 digits") << int(BARCODE_EAN13) << "1234567890123456";
    QTest::newRow("ean13 19 digits") << int(BARCODE_EAN13) << "1234567890123456789";
    QTest::newRow("ean13 wrong check") << int(BARCODE_EAN13) << "9780201379625";
    QTest::newRow("ean13 letter") << int(BARCODE_EAN13) << "978020137962X";
    QTest::newRow("ean13 prefix") << int(BARCODE_EAN13) << "ISBN 9780201379624";
    QTest::newRow("ean13 arabic digit") << int(BARCODE_EAN13) << QString::fromUtf8("97802013796٢");
    QTest::newRow("ean13 only hyphens") << int(BARCODE_EAN13) << "--";
    QTest::newRow("ean8 6 digits") << int(BARCODE_EAN8) << "123456";
    QTest::newRow("ean8 9 digits") << int(BARCODE_EAN8) << "123456789";
    QTest::newRow("ean8 wrong check") << int(BARCODE_EAN8) << "55123450";
    QTest::newRow("upca 10 digits") << int(BARCODE_UPCA) << "1234567890";
    QTest::newRow("upca 15 digits") << int(BARCODE_UPCA) << "123456789012345";
    QTest::newRow("upca wrong check") << int(BARCODE_UPCA) << "036000291453";
    QTest::newRow("code128 accent") << int(BARCODE_CODE128) << QString::fromUtf8("café");
    QTest::newRow("code128 euro") << int(BARCODE_CODE128) << QString::fromUtf8("5 €");
    QTest::newRow("code128 latin-1 of utf-8 bytes")
            << int(BARCODE_CODE128) << QString::fromLatin1("caf\xc3\xa9");
    QTest::newRow("code128 tab") << int(BARCODE_CODE128) << "a\tb";
    QTest::newRow("code128 delete") << int(BARCODE_CODE128) << "a\x7f";
    QTest::newRow("code128 wider than picture") << int(BARCODE_CODE128) << QString(300, 'x');
    QTest::newRow("code128 501 bytes") << int(BARCODE_CODE128) << QString(501, 'x');
    QTest::newRow("code39 star") << int(BARCODE_CODE39) << "A*B";
    QTest::newRow("code39 equals") << int(BARCODE_CODE39) << "A=B";
    QTest::newRow("code39 exclamation") << int(BARCODE_CODE39) << "HELLO!";
    QTest::newRow("code39 umlaut") << int(BARCODE_CODE39) << QString::fromUtf8("ÄB");
    QTest::newRow("code39 wider than picture") << int(BARCODE_CODE39) << QString(250, 'A');
    QTest::newRow("code93 exclamation") << int(BARCODE_CODE93) << "HELLO!";
    QTest::newRow("code93 equals") << int(BARCODE_CODE93) << "A=B";
    QTest::newRow("code93 shift glyph") << int(BARCODE_CODE93) << "#";
    QTest::newRow("codabar letter") << int(BARCODE_CODABAR) << "12A34";
    QTest::newRow("codabar space") << int(BARCODE_CODABAR) << "12 34";
    QTest::newRow("i25 letters") << int(BARCODE_I25) << "A-12-3";
    QTest::newRow("i25 only separators") << int(BARCODE_I25) << "- -";
    QTest::newRow("i25 wider than picture") << int(BARCODE_I25) << QString(450, '1');
    QTest::newRow("msi point") << int(BARCODE_MSI) << "12.5";
    QTest::newRow("postnet letter") << int(BARCODE_POSTNET) << "1234a";
    QTest::newRow("postnet wider than picture") << int(BARCODE_POSTNET) << QString(200, '1');
    const QString digits600(600, '7');
    for (int type = BARCODE_CODABAR; type <= BARCODE_UPCA; ++type)
        QTest::addRow("600 digits %d", type) << type << digits600;
    QTest::newRow("qr too long") << int(BARCODE_QR) << QString(2954, 'x');
    QTest::newRow("qr digits too long") << int(BARCODE_QR) << QString(7090, '1');
}

void TestBarcodes::refused()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    QVERIFY(barcodeImage(type, text).isNull());
}

void TestBarcodes::glyphTables()
{
    buildBarGlyphTables();
    buildBarGlyphTables(); // rebuilding replaces, never appends
    QCOMPARE(eanUpcGlyphs.size(), 86);
    QCOMPARE(msiGlyphs.size(), 12);
    QCOMPARE(postnetGlyphs.size(), 12);
    QCOMPARE(code128Glyphs.size(), 108);
    QCOMPARE(code93Glyphs.size(), 50);
    QCOMPARE(codabarGlyphs.size(), 20);
    QCOMPARE(code39Glyphs.size(), 44);
    // A byte without a glyph draws nothing and takes no space.
    const QImage plain = renderCode39("*A*");
    QCOMPARE(renderCode39(QByteArray("*A\x01*")), plain);
    QCOMPARE(renderEanUpc(QByteArray("(0~*K(")), renderEanUpc("(0*K("));
}

SK_TEST_MAIN_CORE(TestBarcodes)
#include "tst_barcodes.moc"
