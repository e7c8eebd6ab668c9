#include "barcodeimage.h"
#include "cqrencoder.h"
#include "zbarreader.h"

#include "sktestenv.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest/QtTest>

// The symbol-render command draws with the same code as the report element.
class TestSymbolRender : public QObject
{
    Q_OBJECT

private slots:
    void writesPicture_data();
    void writesPicture();
    void printsMatrix();
    void refuses_data();
    void refuses();

private:
    int run(const QStringList &arguments, QByteArray *output = nullptr);
    QTemporaryDir m_dir;
};

int TestSymbolRender::run(const QStringList &arguments, QByteArray *output)
{
    QProcess process;
    process.start(QStringLiteral(SYMBOL_RENDER), arguments);
    if (!process.waitForFinished(30000))
        return -1;
    if (output)
        *output = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

void TestSymbolRender::writesPicture_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::newRow("ean13") << int(BARCODE_EAN13) << "9780201379624";
    QTest::newRow("code128") << int(BARCODE_CODE128) << "Shelf 4/B";
    QTest::newRow("qr") << int(BARCODE_QR) << QString::fromUtf8("Die Blechtrommel — Günter Grass");
}

void TestSymbolRender::writesPicture()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    const QString file = m_dir.filePath(QStringLiteral("symbol%1.png").arg(type));
    QCOMPARE(run({QString::number(type), text, file}), 0);
    const QImage written(file);
    QCOMPARE(written, barcodeImage(type, text).convertToFormat(written.format()));
    QCOMPARE(zbarDecode(written, 40, type == BARCODE_QR), QList<QByteArray> {text.toUtf8()});
}

void TestSymbolRender::printsMatrix()
{
    QByteArray output;
    QCOMPARE(run({"--matrix", "--level", "H", "ab12345678cd"}, &output), 0);
    CQrEncoder qr;
    QVERIFY(qr.encodeData(CQrEncoder::LEVEL_H, 0, true, -1, "ab12345678cd", 0));
    QByteArray expected;
    for (int y = 0; y < qr.size; ++y) {
        for (int x = 0; x < qr.size; ++x)
            expected += qr.modules[x][y] ? '1' : '0';
        expected += '\n';
    }
    QCOMPARE(output, expected);
}

void TestSymbolRender::refuses_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("wrong digit count") << QStringList {"5", "12345", "x.png"} << 1;
    QTest::newRow("unknown type") << QStringList {"12", "12345", "x.png"} << 1;
    QTest::newRow("bad level") << QStringList {"--level", "X", "0", "12345", "x.png"} << 2;
    QTest::newRow("missing output") << QStringList {"0", "12345"} << 2;
    QTest::newRow("type not a number") << QStringList {"ean", "12345", "x.png"} << 2;
}

void TestSymbolRender::refuses()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    arguments.replaceInStrings(QStringLiteral("x.png"), m_dir.filePath(QStringLiteral("x.png")));
    QCOMPARE(run(arguments), exitCode);
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("x.png"))));
}

SK_TEST_MAIN_CORE(TestSymbolRender)
#include "tst_symbolrender.moc"
