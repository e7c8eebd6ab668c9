#include "barencoders.h"
#include "barrenderers.h"
#include "zbarreader.h"

#include "sktestenv.h"

#include <QtTest/QtTest>

#include <functional>

// The encoders that no barcode type of the report uses: Code 128 in one code set, with
// automatic code sets and as GS1 data, Interleaved 2 of 5 and Code 39 with check characters,
// and the UPC-E expansion.
class TestBarcodeExtras : public QObject
{
    Q_OBJECT

private slots:
    void glyphStrings_data();
    void glyphStrings();
    void decodes_data();
    void decodes();
    void refused_data();
    void refused();
    void humanText_data();
    void humanText();
    void expandUpcE_data();
    void expandUpcE();
};

namespace {

using Encoder = std::function<int(const QByteArray &, QByteArray &)>;

Encoder encoder(const QString &name)
{
    static const QMap<QString, Encoder> encoders {{"set A", encodeCode128SetA},
                                                  {"set C", encodeCode128SetC},
                                                  {"auto",
                                                   [](const QByteArray &t, QByteArray &g) {
                                                       return encodeCode128Auto(t, g);
                                                   }},
                                                  {"auto~",
                                                   [](const QByteArray &t, QByteArray &g) {
                                                       return encodeCode128Auto(t, g, true);
                                                   }},
                                                  {"ucc", encodeUccEan128},
                                                  {"i25 check", encodeInterleaved2of5Check},
                                                  {"code39 mod43", encodeCode39Mod43}};
    return encoders.value(name);
}

// Glyph-string bytes written as numbers, for the bytes above 126.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out += char(v);
    return out;
}

} // namespace

void TestBarcodeExtras::glyphStrings_data()
{
    QTest::addColumn<QString>("encoder");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("glyphs");

    // Check characters worked by hand: start value plus position times value, modulo 103.
    QTest::newRow("set A") << "set A" << QByteArray("AB") << bytes({203, 'A', 'B', 201, 206});
    QTest::newRow("set A space") << "set A" << QByteArray("_ ") << bytes({203, '_', 194, '_', 206});
    QTest::newRow("set C") << "set C" << QByteArray("1234") << bytes({205, ',', 'B', 'r', 206});
    QTest::newRow("set C odd") << "set C" << QByteArray("123") << bytes({205, '!', '7', 'Q', 206});
    QTest::newRow("set C 00 and 99")
            << "set C" << QByteArray("0099") << bytes({205, 194, 199, 197, 206});
    QTest::newRow("auto short digit run")
            << "auto" << QByteArray("AB12") << bytes({204, 'A', 'B', '1', '2', '3', 206});
    QTest::newRow("auto digits") << "auto" << QByteArray("123456")
                                 << bytes({205, ',', 'B', 'X', 'L', 206});
    QTest::newRow("auto odd digits in set C")
            << "auto" << QByteArray("12345") << bytes({205, ',', 'B', 200, '5', 'V', 206});
    QTest::newRow("auto odd run inside")
            << "auto" << QByteArray("AB12345CD")
            << bytes({204, 'A', 'B', '1', 199, '7', 'M', 200, 'C', 'D', 'k', 206});
    QTest::newRow("auto control characters") << "auto"
                                             << QByteArray("\x01"
                                                           "Aa")
                                             << bytes({203, 'a', 'A', 200, 'a', 'i', 206});
    // The last control character has value 95, whose glyph is 195.
    QTest::newRow("auto unit separator")
            << "auto" << QByteArray("\x1f") << bytes({203, 195, 195, 206});
    QTest::newRow("auto tilde without escapes")
            << "auto" << QByteArray("~") << bytes({204, '~', 195, 206});
    QTest::newRow("auto two tildes")
            << "auto~" << QByteArray("~~1") << bytes({204, '~', '1', ':', 206});
    QTest::newRow("auto check digit escape")
            << "auto~" << QByteArray("12345~m05") << bytes({205, ',', 'B', 'Y', 'O', 206});
    QTest::newRow("auto FNC2 after set C")
            << "auto~" << QByteArray("1234~197") << bytes({205, ',', 'B', 200, 197, 'Q', 206});
    const QByteArray gtin = bytes({205, 202, '!', ',', 'B', 'X', 'n', 'z', ',', '?', 'j', 206});
    QTest::newRow("ucc gtin") << "ucc" << QByteArray("0112345678901231") << gtin;
    QTest::newRow("ucc escaped FNC1 first") << "ucc" << QByteArray("~2020112345678901231") << gtin;
    QTest::newRow("ucc marker first")
            << "ucc" << QByteArray("~21412345") << bytes({205, 202, ',', 'B', 200, '5', '.', 206});
    // Digits 1234567 and check digit 0 in pairs 12 34 56 70.
    QTest::newRow("i25 check") << "i25 check" << QByteArray("1234567")
                               << bytes({203, '-', 'C', 'Y', 'g', 204});
    QTest::newRow("i25 check pair above 93")
            << "i25 check" << QByteArray("129") << bytes({203, '-', 201, 204});
    QTest::newRow("i25 check leading zero")
            << "i25 check" << QByteArray("97") << bytes({203, '*', 'g', 204});
    QTest::newRow("code39 mod43") << "code39 mod43" << QByteArray("CODE39")
                                  << QByteArray("*CODE39W*");
    QTest::newRow("code39 mod43 space")
            << "code39 mod43" << QByteArray("a b") << QByteArray("*A=BG*");
    QTest::newRow("code39 mod43 space check")
            << "code39 mod43" << QByteArray("Z3") << QByteArray("*Z3=*");
}

void TestBarcodeExtras::glyphStrings()
{
    QFETCH(QString, encoder);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, glyphs);
    QByteArray out;
    QCOMPARE(::encoder(encoder)(text, out), int(BAR_OK));
    QCOMPARE(out, glyphs);
}

void TestBarcodeExtras::decodes_data()
{
    QTest::addColumn<QString>("encoder");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("set A") << "set A" << QByteArray("SHELF_7 [A]") << QByteArray("SHELF_7 [A]");
    QTest::newRow("set C") << "set C" << QByteArray("123456789") << QByteArray("0123456789");
    QTest::newRow("auto mixed") << "auto" << QByteArray("Shelf 12345 row 7")
                                << QByteArray("Shelf 12345 row 7");
    QTest::newRow("auto control characters")
            << "auto" << QByteArray("A\tB\x1f") << QByteArray("A\tB\x1f");
    QTest::newRow("auto lower case after control")
            << "auto" << QByteArray("\rabc") << QByteArray("\rabc");
    QTest::newRow("auto long number")
            << "auto" << QByteArray("97802013796240012") << QByteArray("97802013796240012");
    QTest::newRow("auto digits between letters")
            << "auto" << QByteArray("X9876543Y21") << QByteArray("X9876543Y21");
    QTest::newRow("auto escapes") << "auto~" << QByteArray("a~~b~009c") << QByteArray("a~b\tc");
    QTest::newRow("ucc gtin") << "ucc" << QByteArray("0112345678901231")
                              << QByteArray("0112345678901231");
    QTest::newRow("ucc check digit escape") << "ucc" << QByteArray("011234567890123~m1310ABC")
                                            << QByteArray("0112345678901231"
                                                          "10ABC");
    QTest::newRow("i25 check") << "i25 check" << QByteArray("1234567") << QByteArray("12345670");
    QTest::newRow("i25 check odd") << "i25 check" << QByteArray("129") << QByteArray("1298");
}

// A picture drawn from the glyph string reads back as the text. The Interleaved 2 of 5 font
// characters have no glyph table, so their pairs are drawn as modules.
void TestBarcodeExtras::decodes()
{
    QFETCH(QString, encoder);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    QByteArray glyphs;
    QCOMPARE(::encoder(encoder)(text, glyphs), int(BAR_OK));
    QImage image;
    if (encoder == "i25 check") {
        QByteArray digits;
        for (char c : glyphs.mid(1, glyphs.size() - 2)) {
            const int value = quint8(c) <= 126 ? quint8(c) - 33 : quint8(c) - 103;
            digits += QByteArray::number(value).rightJustified(2, '0');
        }
        QByteArray modules;
        QCOMPARE(encodeInterleaved2of5(digits, modules), int(BAR_OK));
        image = renderInterleaved2of5(modules, QString::fromLatin1(digits));
    } else {
        image = renderCode128(glyphs);
    }
    QVERIFY(!image.isNull());
    const QList<QByteArray> found = zbarDecode(image);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first(), expected);
}

void TestBarcodeExtras::refused_data()
{
    QTest::addColumn<QString>("encoder");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("result");

    for (const char *name :
         {"set A", "set C", "auto", "auto~", "ucc", "i25 check", "code39 mod43"}) {
        QTest::addRow("%s empty", name) << name << QByteArray() << int(BAR_EMPTY);
        QTest::addRow("%s 501 bytes", name) << name << QByteArray(501, '1') << int(BAR_TOO_LONG);
    }
    QTest::newRow("set A lower case") << "set A" << QByteArray("Ab") << int(BAR_INVALID);
    QTest::newRow("set A tab") << "set A" << QByteArray("A\tB") << int(BAR_INVALID);
    QTest::newRow("set C letter") << "set C" << QByteArray("12a4") << int(BAR_INVALID);
    QTest::newRow("auto latin-1") << "auto" << QByteArray("caf\xe9") << int(BAR_INVALID);
    QTest::newRow("auto delete") << "auto" << QByteArray("a\x7f") << int(BAR_INVALID);
    QTest::newRow("auto nul") << "auto" << QByteArray("a\0b", 3) << int(BAR_INVALID);
    QTest::newRow("auto lone tilde") << "auto~" << QByteArray("a~") << int(BAR_INVALID);
    QTest::newRow("auto tilde letter") << "auto~" << QByteArray("~abc") << int(BAR_INVALID);
    QTest::newRow("auto tilde short") << "auto~" << QByteArray("~01") << int(BAR_INVALID);
    QTest::newRow("auto tilde 000") << "auto~" << QByteArray("~000") << int(BAR_INVALID);
    QTest::newRow("auto tilde space") << "auto~" << QByteArray("~032") << int(BAR_INVALID);
    QTest::newRow("auto tilde 211") << "auto~" << QByteArray("~211") << int(BAR_INVALID);
    QTest::newRow("auto check of missing digits")
            << "auto~" << QByteArray("12~m03") << int(BAR_INVALID);
    QTest::newRow("auto check of no digits") << "auto~" << QByteArray("12~m00") << int(BAR_INVALID);
    QTest::newRow("ucc lone tilde") << "ucc" << QByteArray("01~") << int(BAR_INVALID);
    QTest::newRow("i25 check letter") << "i25 check" << QByteArray("12a") << int(BAR_INVALID);
    QTest::newRow("code39 mod43 star") << "code39 mod43" << QByteArray("A*B") << int(BAR_INVALID);
}

void TestBarcodeExtras::refused()
{
    QFETCH(QString, encoder);
    QFETCH(QByteArray, text);
    QFETCH(int, result);
    QByteArray glyphs("untouched");
    QCOMPARE(::encoder(encoder)(text, glyphs), result);
    QCOMPARE(glyphs, QByteArray("untouched"));
}

void TestBarcodeExtras::humanText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("escapes");
    QTest::addColumn<QByteArray>("human");

    QTest::newRow("FNC1 two-digit identifier") << QByteArray("\xca"
                                                             "0112345678901231")
                                               << false << QByteArray(" (01) 12345678901231");
    QTest::newRow("FNC1 three-digit identifier")
            << QByteArray("~20240012") << true << QByteArray(" (400) 12");
    QTest::newRow("FNC1 four-digit identifier")
            << QByteArray("~2028012AB") << true << QByteArray(" (8012) AB");
    QTest::newRow("FNC1 90s") << QByteArray("~20299XYZ") << true << QByteArray(" (99) XYZ");
    QTest::newRow("FNC1 other identifier")
            << QByteArray("~20255ABC") << true << QByteArray(" (55AB) C");
    QTest::newRow("FNC1 without digits") << QByteArray("~202AB") << true << QByteArray("AB");
    QTest::newRow("marker of two") << QByteArray("\xd4"
                                                 "1234")
                                   << false << QByteArray(" (12) 34");
    QTest::newRow("marker of seven")
            << QByteArray("~217ABCDEFGH") << true << QByteArray(" (ABCDEFG) H");
    QTest::newRow("marker at the end") << QByteArray("A~215B") << true << QByteArray("A (B) ");
    QTest::newRow("escaped control and FNC2")
            << QByteArray("A~009B~197C") << true << QByteArray("A BC");
    QTest::newRow("check digit escape") << QByteArray("123~m03") << true << QByteArray("1236");
    QTest::newRow("raw control") << QByteArray("A\tB") << false << QByteArray("A B");
    QTest::newRow("tilde without escapes") << QByteArray("~m03") << false << QByteArray("~m03");
}

void TestBarcodeExtras::humanText()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, escapes);
    QFETCH(QByteArray, human);
    QByteArray out;
    QCOMPARE(code128HumanText(text, out, escapes), int(BAR_OK));
    QCOMPARE(out, human);
}

void TestBarcodeExtras::expandUpcE_data()
{
    QTest::addColumn<QByteArray>("number");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("expanded");

    QTest::newRow("last digit 1") << QByteArray("425261") << int(BAR_OK)
                                  << QByteArray("04210000526");
    QTest::newRow("last digit 3") << QByteArray("1123453") << int(BAR_OK)
                                  << QByteArray("11230000045");
    QTest::newRow("last digit 4") << QByteArray("0123454") << int(BAR_OK)
                                  << QByteArray("01234000005");
    QTest::newRow("last digit 7") << QByteArray("0123457") << int(BAR_OK)
                                  << QByteArray("01234500007");
    QTest::newRow("empty") << QByteArray() << int(BAR_EMPTY) << QByteArray();
    QTest::newRow("five digits") << QByteArray("12345") << int(BAR_INVALID) << QByteArray("12345");
    QTest::newRow("eight digits") << QByteArray("04252614") << int(BAR_INVALID)
                                  << QByteArray("04252614");
    QTest::newRow("letter") << QByteArray("12a456") << int(BAR_INVALID) << QByteArray("12a456");
}

void TestBarcodeExtras::expandUpcE()
{
    QFETCH(QByteArray, number);
    QFETCH(int, result);
    QFETCH(QByteArray, expanded);
    QCOMPARE(::expandUpcE(number), result);
    QCOMPARE(number, expanded);
}

SK_TEST_MAIN_CORE(TestBarcodeExtras)
#include "tst_barcodeextras.moc"
