#include "cchiplist.h"
#include "sktestenv.h"

#include <QMimeData>
#include <QSignalSpy>

// A chip carrying one number, and two kinds of lists of it.
class NumberChip : public CChipItem
{
    Q_OBJECT
public:
    using CChipItem::CChipItem;
    void writePayload(QDataStream &stream) const override { stream << qint32(number) << text; }
    bool readPayload(QDataStream &stream) override
    {
        qint32 read = 0;
        stream >> read >> text;
        number = read;
        return CStreamFormat::ok(stream);
    }
    int number = 0;

protected:
    int facePicture() const override { return 0; }
    void paintContent(QPainter *) const override { }
};

class NumberList : public CChipList<NumberChip>
{
    Q_OBJECT
public:
    using CChipList::CChipList;
    using CChipList::dropEvent;
};

class OtherNumberList : public CChipList<NumberChip>
{
    Q_OBJECT
public:
    using CChipList::CChipList;
};

// What a list does with a chip dropped on it: keeping lists keep it, source lists delete or
// refuse it, lists of another kind never take it, and only reporting lists report the drop.
class TestChipList : public QObject
{
    Q_OBJECT
private slots:
    void drops_data()
    {
        QTest::addColumn<bool>("keeps");
        QTest::addColumn<int>("sourceDrops");
        QTest::addColumn<bool>("reports");
        QTest::addColumn<bool>("sameKind");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<int>("kept");
        const int deletes = CChipListBase::SourceDeletesDrops;
        const int refuses = CChipListBase::SourceRefusesDrops;
        QTest::newRow("keeping list") << true << refuses << true << true << true << 1;
        QTest::newRow("source list deleting") << false << deletes << true << true << true << 0;
        QTest::newRow("source list refusing") << false << refuses << true << true << false << 0;
        QTest::newRow("silent keeping list") << true << deletes << false << true << true << 1;
        QTest::newRow("list of another kind") << true << deletes << true << false << false << 0;
    }
    void drops()
    {
        QFETCH(bool, keeps);
        QFETCH(int, sourceDrops);
        QFETCH(bool, reports);
        QFETCH(bool, sameKind);
        const auto policy = CChipListBase::SourceDrops(sourceDrops);
        NumberList from(nullptr, true, policy, reports, nullptr);
        NumberList to(nullptr, keeps, policy, reports, nullptr);
        OtherNumberList other(nullptr, true, policy, reports, nullptr);
        to.resize(160, 200);
        NumberChip offered(nullptr, &from);
        offered.number = 42;
        offered.text = QStringLiteral("Answer");
        QMimeData payload;
        payload.setData(QLatin1String(CChipListBase::MimeType), NumberList::encodeChip(&offered));

        QSignalSpy reported(&to, &CChipListBase::signalRel);
        QFETCH(bool, taken);
        QCOMPARE(to.dropPayload(&payload,
                                sameKind ? &from : static_cast<QObject *>(&other),
                                QPoint(10, 10)),
                 taken);
        QFETCH(int, kept);
        QCOMPARE(to.chips.size(), kept);
        QVERIFY(!to.chips.contains(nullptr));
        if (kept) {
            QCOMPARE(to.chips.first()->number, 42);
            QCOMPARE(to.chips.first()->text, QStringLiteral("Answer"));
        }
        QDropEvent drop(QPointF(10, 10), Qt::MoveAction, &payload, Qt::LeftButton, Qt::NoModifier);
        to.dropEvent(&drop);
        QCOMPARE(reported.count(), reports ? 1 : 0);
    }

    // A short payload makes no chip.
    void damagedPayload()
    {
        NumberList list(nullptr, true, CChipListBase::SourceDeletesDrops, true, nullptr);
        NumberChip offered(nullptr, &list);
        offered.text = QStringLiteral("Answer");
        QMimeData payload;
        payload.setData(QLatin1String(CChipListBase::MimeType),
                        NumberList::encodeChip(&offered).left(6));
        QVERIFY(!list.dropPayload(&payload, &list, QPoint(10, 10)));
        QVERIFY(list.chips.isEmpty());
    }
};

SK_TEST_MAIN(TestChipList)
#include "tst_chiplist.moc"
