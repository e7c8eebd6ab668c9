#include "cstringcipher.h"
#include "sktestenv.h"

class TestStringCipher : public QObject
{
    Q_OBJECT
private slots:
    void rc4Vectors_data();
    void rc4Vectors();
    void roundTrip_data();
    void roundTrip();
    void framing();
    void wrongKeyFails();
    void shortTextUnchanged();
    void keyPreparation();
    void defaultKeyIsReplaceable();
};

static QByteArray keystream(const QByteArray &key, int length)
{
    QByteArray buffer(length, '\0');
    CStringCipher::rc4(reinterpret_cast<unsigned char *>(buffer.data()),
                       length,
                       reinterpret_cast<const unsigned char *>(key.constData()),
                       key.size());
    return buffer;
}

void TestStringCipher::rc4Vectors_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("expected");
    // Published RC4 test vectors (40-bit and 128-bit keys, several keystream offsets).
    const QByteArray k40 = QByteArray::fromHex("0102030405");
    const QByteArray k128 = QByteArray::fromHex("0102030405060708090a0b0c0d0e0f10");
    QTest::newRow("40-bit @0") << k40 << 0
                               << QByteArray::fromHex("b2396305f03dc027ccc3524a0a1118a8");
    QTest::newRow("40-bit @16") << k40 << 16
                                << QByteArray::fromHex("6982944f18fc82d589c403a47a0d0919");
    QTest::newRow("40-bit @240") << k40 << 240
                                 << QByteArray::fromHex("28cb1132c96ce286421dcaadb8b69eae");
    QTest::newRow("40-bit @256") << k40 << 256
                                 << QByteArray::fromHex("1cfcf62b03eddb641d77dfcf7f8d8c93");
    QTest::newRow("40-bit @4096") << k40 << 4096
                                  << QByteArray::fromHex("ff25b58995996707e51fbdf08b34d875");
    QTest::newRow("128-bit @0") << k128 << 0
                                << QByteArray::fromHex("9ac7cc9a609d1ef7b2932899cde41b97");
    QTest::newRow("128-bit @16") << k128 << 16
                                 << QByteArray::fromHex("5248c4959014126a6e8a84f11d1a9e1c");
    QTest::newRow("128-bit @240") << k128 << 240
                                  << QByteArray::fromHex("065902e4b620f6cc36c8589f66432f2b");
    QTest::newRow("128-bit @256") << k128 << 256
                                  << QByteArray::fromHex("d39d566bc6bce3010768151549f3873f");
    QTest::newRow("128-bit @4096")
            << k128 << 4096 << QByteArray::fromHex("a36a4c301ae8ac13610ccbc12256cacc");
}

void TestStringCipher::rc4Vectors()
{
    QFETCH(QByteArray, key);
    QFETCH(int, offset);
    QFETCH(QByteArray, expected);
    QCOMPARE(keystream(key, offset + 16).mid(offset).toHex(), expected.toHex());
}

void TestStringCipher::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::newRow("password as its own key") << "secret"
                                             << "secret";
    QTest::newRow("empty text") << ""
                                << "k";
    QTest::newRow("one character") << "x"
                                   << "x";
    QTest::newRow("latin-1 accents")
            << QString::fromUtf8("Größe é") << QString::fromUtf8("Größe é");
    QTest::newRow("key longer than 16") << "abc"
                                        << "a key of more than sixteen characters";
    QTest::newRow("default key") << "hello"
                                 << "";
    QTest::newRow("long text") << QString(3000, QLatin1Char('q')) << "k";
}

void TestStringCipher::roundTrip()
{
    QFETCH(QString, text);
    QFETCH(QString, key);
    QString first = text;
    QString second = text;
    QVERIFY(CStringCipher::scramble(&first, key));
    QVERIFY(CStringCipher::scramble(&second, key));
    for (const QChar c : qAsConst(first))
        QVERIFY((c >= 'a' && c <= 'p') || (c >= 'A' && c <= 'P'));
    QVERIFY(CStringCipher::unscramble(&first, key));
    QVERIFY(CStringCipher::unscramble(&second, key));
    QCOMPARE(first, text);
    QCOMPARE(second, text);
}

// The frame is text + lower letter + text + upper letter, enciphered and written two letters
// per byte (low nibble first): undo that by hand and check every piece.
void TestStringCipher::framing()
{
    const QString key = QStringLiteral("pw");
    bool sawDifferent = false;
    QString previous;
    for (int round = 0; round < 20; ++round) {
        QString text = QStringLiteral("abc");
        QVERIFY(CStringCipher::scramble(&text, key));
        QCOMPARE(text.size(), 4 * 3 + 4);
        QByteArray bytes;
        for (int i = 0; i < text.size(); i += 2)
            bytes += char((text.at(i).unicode() - 'a') + 16 * (text.at(i + 1).unicode() - 'A'));
        const QByteArray keyBytes = CStringCipher::prepareKey(key);
        CStringCipher::rc4(reinterpret_cast<unsigned char *>(bytes.data()),
                           bytes.size(),
                           reinterpret_cast<const unsigned char *>(keyBytes.constData()),
                           keyBytes.size());
        QCOMPARE(bytes.left(3), QByteArray("abc"));
        QVERIFY(bytes.at(3) >= 'a' && bytes.at(3) <= 'v');
        QCOMPARE(bytes.mid(4, 3), QByteArray("abc"));
        QVERIFY(bytes.at(7) >= 'A' && bytes.at(7) <= 'V');
        if (!previous.isEmpty() && previous != text)
            sawDifferent = true;
        previous = text;
    }
    QVERIFY(sawDifferent);
}

void TestStringCipher::wrongKeyFails()
{
    for (const QString &wrong :
         {QStringLiteral("Secret"), QStringLiteral("secret "), QStringLiteral("x")}) {
        QString text = QStringLiteral("secret");
        CStringCipher::scramble(&text, QStringLiteral("secret"));
        QVERIFY(!CStringCipher::unscramble(&text, wrong));
        QVERIFY(text.isEmpty());
    }
}

void TestStringCipher::shortTextUnchanged()
{
    QString text = QStringLiteral("aBcDeFg");
    QVERIFY(!CStringCipher::unscramble(&text, QStringLiteral("k")));
    QCOMPARE(text, QStringLiteral("aBcDeFg"));
}

void TestStringCipher::keyPreparation()
{
    // Unfilled bytes continue from min(length, 15) + 65; characters outside Latin-1 give 0.
    QByteArray expected;
    expected += 'a';
    expected += char(0);
    for (int i = 2; i < 16; ++i)
        expected += char(2 + i + 65);
    QCOMPARE(CStringCipher::prepareKey(QString::fromUtf8("aЖ")), expected);
    QCOMPARE(CStringCipher::prepareKey(QStringLiteral("0123456789abcdefXYZ")),
             QByteArray("0123456789abcdef"));
    QCOMPARE(CStringCipher::prepareKey(QString()),
             CStringCipher::prepareKey(CStringCipher::defaultKey()));
}

void TestStringCipher::defaultKeyIsReplaceable()
{
    const QString builtIn = CStringCipher::defaultKey();
    QCOMPARE(builtIn.size(), 26);
    QString text = QStringLiteral("hello");
    CStringCipher::scramble(&text, QString());
    CStringCipher::setDefaultKey(QStringLiteral("another default key"));
    QString copy = text;
    QVERIFY(!CStringCipher::unscramble(&copy, QString()));
    CStringCipher::setDefaultKey(QString());
    QCOMPARE(CStringCipher::defaultKey(), builtIn);
    QVERIFY(CStringCipher::unscramble(&text, QString()));
    QCOMPARE(text, QStringLiteral("hello"));
}

SK_TEST_MAIN_CORE(TestStringCipher)
#include "tst_stringcipher.moc"
