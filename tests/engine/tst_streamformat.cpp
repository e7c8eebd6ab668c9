#include "cstreamformat.h"
#include "sktestenv.h"

#include <QBuffer>
#include <QDateTime>

class TestStreamFormat : public QObject
{
    Q_OBJECT
private slots:
    // A UTC date-time under the old layout carries the time-spec byte 2, which files written
    // by older releases hold and which the default Qt 5 layout would write differently.
    void utcDateTimeLayout()
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        CStreamFormat::apply(out);
        out << QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC);
        // julian day and milliseconds as 32-bit numbers, then the time-spec byte
        QCOMPARE(bytes.size(), 9);
        QCOMPARE(int(bytes.at(8)), 2);
    }

    void countFits_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<qint64>("each");
        QTest::addColumn<bool>("fits");
        QTest::newRow("exact") << qint64(3) << qint64(4) << true;
        QTest::newRow("one too many") << qint64(4) << qint64(4) << false;
        QTest::newRow("negative") << qint64(-1) << qint64(4) << false;
        QTest::newRow("huge") << qint64(0x7fffffff) << qint64(1) << false;
        QTest::newRow("zero") << qint64(0) << qint64(4) << true;
    }
    void countFits()
    {
        QFETCH(qint64, count);
        QFETCH(qint64, each);
        QFETCH(bool, fits);
        QByteArray bytes(16, '\0');
        QBuffer buf(&bytes);
        buf.open(QIODevice::ReadOnly);
        QDataStream in(&buf);
        CStreamFormat::apply(in);
        qint32 skip;
        in >> skip;
        QCOMPARE(CStreamFormat::countFits(in, count, each), fits);
    }
};

SK_TEST_MAIN_CORE(TestStreamFormat)
#include "tst_streamformat.moc"
