#include "cdatafile.h"
#include "creportpe.h"
#include "cstreamformat.h"
#include "reportfixtures.h"
#include "skcollectionbuilder.h"
#include "smallvolume.h"
#include "sktestenv.h"
#include "sreportitem.h"
#include "sreportpage.h"

#include <QProcess>
#include <QTemporaryDir>

// "bench_reports --render" writes its PDF as the program writes its outputs: a disk that runs
// full fails the run with the system's reason and leaves an earlier PDF as it was.
class TestBenchRender : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

    static QByteArray readAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    int render(const QString &pdf, QString *errors)
    {
        QProcess bench;
        bench.start(qEnvironmentVariable("SK_BENCH_REPORTS"),
                    {QStringLiteral("--render"), dir.filePath(QStringLiteral("titles.fsr")),
                     dir.filePath(QStringLiteral("books.zfk")), pdf});
        if (!bench.waitForFinished(120000))
            return -1;
        *errors = QString::fromLocal8Bit(bench.readAllStandardError());
        return bench.exitStatus() == QProcess::NormalExit ? bench.exitCode() : -1;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(QFileInfo(qEnvironmentVariable("SK_BENCH_REPORTS")).isExecutable());
        CDataFile books(nullptr, nullptr);
        SkCollectionBuilder builder(&books);
        builder.defaultTemplate(QStringLiteral("Books"));
        for (int i = 0; i < 6; ++i)
            builder.set(builder.addItem(), QStringLiteral("title"), QStringLiteral("Book %1").arg(i));
        QFile collection(dir.filePath(QStringLiteral("books.zfk")));
        QVERIFY(collection.open(QIODevice::WriteOnly));
        collection.write(SkCollectionBuilder::save(books));
        collection.close();

        CReportPE report(&books, nullptr);
        report.reportName = QStringLiteral("Titles");
        ReportFixture::place(report.currentPage, sReportItem::ITEM_FIELD, QStringLiteral("title"),
                             QRectF(40, 40, 760, 300));
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        CStreamFormat::apply(out);
        QCOMPARE(report.saveReport(out), 0);
        QFile file(dir.filePath(QStringLiteral("titles.fsr")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    void fullDisk()
    {
        // Six pages of text need several kilobytes: a little room fails the run.
        SmallVolume volume(32 << 20);
        const QString pdf = volume.filePath(QStringLiteral("titles.pdf"));
        const QByteArray earlier("%PDF-1.4 an earlier file");
        {
            QFile file(pdf);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(earlier);
        }
        QString errors;
        // The size limit of the fallback passes on to the child.
        volume.fill(1024);
        const int code = render(pdf, &errors);
        volume.release();
        QCOMPARE(code, 4);
        QVERIFY2(errors.contains(volume.reason()), qPrintable(errors));
        QCOMPARE(readAll(pdf), earlier);
        QCOMPARE(volume.files(), QStringList {QStringLiteral("titles.pdf")});

        // With room the run replaces the file with the whole PDF.
        QVERIFY2(render(pdf, &errors) == 0, qPrintable(errors));
        const QByteArray written = readAll(pdf);
        QVERIFY(written.startsWith("%PDF-"));
        QVERIFY(written.trimmed().endsWith("%%EOF"));
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY(info.waitForFinished(30000));
        QVERIFY(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("Pages:\\s+6\\b"))));
    }
};

SK_TEST_MAIN(TestBenchRender)
#include "tst_benchrender.moc"
