#include "cardfixtures.h"
#include "cdatagrid.h"
#include "clistview.h"
#include "clistwidget.h"
#include "skcollectionbuilder.h"
#include "sktestenv.h"
#include "uitestsettings.h"
#include "viewitemdelegate.h"
#include "viewlistmodel.h"

#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QSlider>

// The item views container: the cards mirror the grid's rows, drawn through the chosen card
// template at its stored zoom; the zooms are kept in the collection's card-view state; the
// selection goes from the grid to the cards and back.
class TestCardView : public QObject
{
    Q_OBJECT
    std::unique_ptr<CAppSettings> settings;
    CDataFile::sfiltercond search;

    // The grid as the shell fills it: column 0 carries the item id of each row.
    static void fillGrid(CDataGrid *grid, const CDataFile &file, const QList<int> &records)
    {
        grid->setColumnCount(2);
        grid->setRowCount(records.size());
        for (int r = 0; r < records.size(); ++r) {
            auto *cell = new QTableWidgetItem;
            const int record = records.at(r);
            cell->setData(Qt::UserRole,
                          record < file.records.size() ? file.records.at(record)->itemId : 99999);
            grid->setItem(r, 0, cell);
        }
    }

    static QList<int> recordsOf(const CListWidget &view)
    {
        QList<int> out;
        for (const itemView &entry : view.cardModel->entries)
            out << entry.record;
        return out;
    }

private slots:
    void initTestCase() { settings = makeUiSettings(); }

    void zoomState_data()
    {
        QTest::addColumn<QStringList>("state");
        QTest::addColumn<int>("templates");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("new collection") << QStringList() << 2 << -2 << 100 << 150
                                        << QStringList {"-1", "150[,]100[,]100"};
        QTest::newRow("template 2 of three, short list")
                << QStringList {"2", "100[,]80"} << 3 << 2 << 100 << 150
                << QStringList {"2", "100[,]80[,]100[,]150"};
        QTest::newRow("built-in card") << QStringList {"-1", "60[,]80"} << 1 << -1 << 60 << 200
                                       << QStringList {"-1", "200[,]80"};
        QTest::newRow("not a number") << QStringList {"0", "100[,]abc"} << 1 << 0 << 100 << 75
                                      << QStringList {"0", "100[,]75"};
        QTest::newRow("empty part") << QStringList {"0", "100[,]"} << 1 << 0 << 100 << 30
                                    << QStringList {"0", "100[,]30"};
        QTest::newRow("no zoom list") << QStringList {"0"} << 1 << 0 << 100 << 120
                                      << QStringList {"0", "100[,]120"};
        QTest::newRow("index without template") << QStringList {"1", "100[,]70[,]130"} << 1 << 1
                                                << 130 << 90 << QStringList {"1", "100[,]70[,]90"};
    }
    void zoomState()
    {
        QFETCH(QStringList, state);
        QFETCH(int, templates);
        QFETCH(int, index);
        QFETCH(int, stored);
        QFETCH(int, zoom);
        QFETCH(QStringList, after);
        CDataFile file(nullptr, settings.get());
        for (int i = 0; i < templates; ++i)
            file.cardTemplates << QByteArray("t");
        file.cardViewState = state;
        QCOMPARE(CListWidget::cardZoomFor(index, &file), stored);
        CListWidget::storeViewState(index, zoom, &file);
        QCOMPARE(file.cardViewState, after);
        QCOMPARE(CListWidget::cardZoomFor(index == -2 ? -1 : index, &file), zoom);
    }

    // The built-in card (150 units square: 112 pixels) per grid row, in grid order; a row
    // whose item is gone ends the cards there.
    void cardsFollowGrid()
    {
        CDataFile file(nullptr, settings.get());
        CardFixture::fillBooks(&file, 6);
        CListWidget view(nullptr, settings.get(), &file, &search, nullptr);
        fillGrid(view.grid, file, {5, 4, 3, 2, 1, 0});
        view.setDataFile(&file);
        QCOMPARE(recordsOf(view), (QList<int> {5, 4, 3, 2, 1, 0}));
        QCOMPARE(view.shownTemplate, -1);
        QCOMPARE(*view.cardWidth, 112);
        QCOMPARE(*view.cardHeight, 112);
        QCOMPARE(view.cardModel->entries.at(0).textsBelow, QStringList {CardFixture::title(5)});
        const QModelIndex first = view.cardModel->index(0, 0);
        QCOMPARE(view.cardDelegate->sizeHint(QStyleOptionViewItem(), first), QSize(112, 112));
        *view.cardZoom = 2.0;
        QCOMPARE(view.cardDelegate->sizeHint(QStyleOptionViewItem(), first), QSize(224, 224));

        fillGrid(view.grid, file, {0, 1, 7, 2});
        view.setDataFile(&file);
        QCOMPARE(recordsOf(view), (QList<int> {0, 1}));

        fillGrid(view.grid, file, {});
        view.setDataFile(&file);
        QCOMPARE(view.cardModel->rowCount(), 0);
    }

    void chosenTemplate_data()
    {
        QTest::addColumn<QStringList>("state");
        QTest::addColumn<bool>("damaged");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("slider");
        QTest::newRow("second template") << QStringList {"1", "100[,]100[,]150"} << false << 1 << 224 << 150;
        QTest::newRow("first template") << QStringList {"0"} << false << 0 << 149 << 100;
        QTest::newRow("not a number reads as 0") << QStringList {"x", "100[,]40"} << false << 0 << 149 << 40;
        QTest::newRow("index without template") << QStringList {"4", "100[,]100[,]100[,]100[,]100[,]300"} << false << -1 << 112 << 300;
        QTest::newRow("stored zoom clamped") << QStringList {"-1", "900"} << false << -1 << 112 << 400;
        QTest::newRow("damaged template") << QStringList {"1"} << true << -1 << 112 << 100;
        QTest::newRow("absurd page size") << QStringList {"2"} << false << -1 << 112 << 100;
        QTest::newRow("page without size") << QStringList {"3"} << false << -1 << 112 << 100;
    }
    void chosenTemplate()
    {
        QFETCH(QStringList, state);
        QFETCH(bool, damaged);
        QFETCH(int, shown);
        QFETCH(int, width);
        QFETCH(int, slider);
        CDataFile file(nullptr, settings.get());
        CardFixture::fillBooks(&file, 3);
        file.cardTemplates << CardFixture::cardTemplate(&file, "Narrow", QSizeF(200, 150), "title")
                           << (damaged ? CardFixture::damagedTemplate(&file, "Wide")
                                       : CardFixture::cardTemplate(&file, "Wide", QSizeF(300, 150), "title"))
                           << CardFixture::cardTemplate(&file, "Huge", QSizeF(1e12, 1e12), "title")
                           << CardFixture::cardTemplate(&file, "Flat", QSizeF(200, 0), "title");
        file.cardViewState = state;
        CListWidget view(nullptr, settings.get(), &file, &search, nullptr);
        fillGrid(view.grid, file, {0, 1, 2});
        view.setDataFile(&file);
        QCOMPARE(view.shownTemplate, shown);
        QCOMPARE(*view.cardWidth, width);
        QCOMPARE(view.cardScaleSlider->value(), slider);
        QCOMPARE(view.cardScaleLabel->text(), QString::number(slider) + "%");
        // Every card paints, the damaged template's too (through the built-in card).
        QImage wall(600, 400, QImage::Format_ARGB32);
        wall.fill(Qt::white);
        view.cardView->resize(600, 400);
        view.cardView->render(&wall);
        QVERIFY(view.cardDelegate->cachedCards() >= 1);
    }

    // Drawn cards are kept only up to the cache's size.
    void cardCacheIsBounded()
    {
        CDataFile file(nullptr, settings.get());
        CardFixture::fillBooks(&file, 40);
        CListWidget view(nullptr, settings.get(), &file, &search, nullptr);
        QList<int> all;
        for (int i = 0; i < 40; ++i)
            all << i;
        fillGrid(view.grid, file, all);
        view.setDataFile(&file);
        *view.cardZoom = 2.0; // 224 pixels square: about 200 kB a card
        view.cardDelegate->setCacheLimitKb(1000);
        QImage target(300, 300, QImage::Format_ARGB32);
        QPainter painter(&target);
        for (int i = 0; i < 40; ++i) {
            QStyleOptionViewItem option;
            option.rect = QRect(0, 0, 224, 224);
            view.cardDelegate->paint(&painter, option, view.cardModel->index(i, 0));
        }
        QVERIFY(view.cardDelegate->cachedKb() <= 1000);
        QVERIFY(view.cardDelegate->cachedCards() >= 1);
        view.setDataFile(&file);
        QCOMPARE(view.cardDelegate->cachedCards(), 0);
    }

    // The chosen card is marked so it is seen at a glance: a frame of the selection colour
    // around its edge, where an unchosen card shows its own picture.
    void chosenCardIsMarked()
    {
        CDataFile file(nullptr, settings.get());
        CardFixture::fillBooks(&file, 2);
        CListWidget view(nullptr, settings.get(), &file, &search, nullptr);
        fillGrid(view.grid, file, {0, 1});
        view.setDataFile(&file);
        auto paint = [&](bool chosen) {
            QImage card(112, 112, QImage::Format_ARGB32);
            card.fill(Qt::white);
            QPainter painter(&card);
            QStyleOptionViewItem option;
            option.rect = QRect(0, 0, 112, 112);
            option.palette = view.cardView->palette();
            if (chosen)
                option.state |= QStyle::State_Selected;
            view.cardDelegate->paint(&painter, option, view.cardModel->index(0, 0));
            return card;
        };
        const QImage plain = paint(false);
        const QImage chosen = paint(true);
        QVERIFY(chosen.save(SkTest::outputPath(QStringLiteral("cards")) + QStringLiteral("/chosen-card.png")));
        const QColor mark = view.cardView->palette().color(QPalette::Highlight);
        int framed = 0;
        for (int i = 2; i < 110; ++i)
            for (const QPoint &p : {QPoint(i, 1), QPoint(i, 110), QPoint(1, i), QPoint(110, i)}) {
                const QColor c(chosen.pixel(p));
                framed += qAbs(c.red() - mark.red()) + qAbs(c.green() - mark.green())
                                  + qAbs(c.blue() - mark.blue()) < 60;
            }
        QVERIFY2(framed > 4 * 100, qPrintable(QString::number(framed)));
        QVERIFY(plain != chosen);
    }

    // Rows 2 and 5 of the grid with row 5 current give cards 2 and 5 with card 5 current;
    // the cards' selection gives the grid rows of the same items, wherever they sit.
    void selectionMirror()
    {
        CDataFile file(nullptr, settings.get());
        CardFixture::fillBooks(&file, 8, false);
        CListWidget view(nullptr, settings.get(), &file, &search, nullptr);
        fillGrid(view.grid, file, {0, 1, 2, 3, 4, 5, 6, 7});
        view.setDataFile(&file);
        view.grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        view.grid->selectRow(2);
        view.grid->selectionModel()->select(view.grid->model()->index(5, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
        view.grid->selectionModel()->setCurrentIndex(view.grid->model()->index(5, 0),
                                                     QItemSelectionModel::NoUpdate);
        view.mirrorGridToCards();
        QItemSelectionModel *cards = view.cardView->selectionModel();
        QCOMPARE(cards->currentIndex().row(), 5);
        QList<int> picked;
        for (const QModelIndex &i : cards->selectedIndexes())
            picked << i.row();
        std::sort(picked.begin(), picked.end());
        QCOMPARE(picked, (QList<int> {2, 5}));

        // The grid re-sorted since: the rows of the same items are found by id.
        fillGrid(view.grid, file, {7, 6, 5, 4, 3, 2, 1, 0});
        const QItemSelection rows = view.gridRowsOfCards(cards->selectedIndexes());
        QList<int> gridRows;
        for (const QItemSelectionRange &r : rows)
            for (int row = r.top(); row <= r.bottom(); ++row)
                gridRows << row;
        std::sort(gridRows.begin(), gridRows.end());
        QCOMPARE(gridRows, (QList<int> {2, 5}));

        // An empty grid selection leaves no card selected.
        fillGrid(view.grid, file, {0, 1, 2, 3, 4, 5, 6, 7});
        view.grid->clearSelection();
        view.mirrorGridToCards();
        QVERIFY(cards->selectedIndexes().isEmpty());
    }

    // A select-all of a large collection mirrors as one range each way.
    void selectAllOfManyCards()
    {
        const int count = 50000;
        CDataFile file(nullptr, settings.get());
        SkCollectionBuilder b(&file);
        b.emptyTemplate();
        b.addField(CDataFile::FT_STRING, "title");
        QList<int> all;
        for (int i = 0; i < count; ++i) {
            b.addItem();
            all << i;
        }
        CListWidget view(nullptr, settings.get(), &file, &search, nullptr);
        fillGrid(view.grid, file, all);
        view.setDataFile(&file);
        QCOMPARE(view.cardModel->rowCount(), count);
        QSignalSpy start(view.cardView, &CListView::signalSelectAllStart);
        QSignalSpy end(view.cardView, &CListView::signalSelectAllEnd);
        view.cardView->selectAll();
        QCOMPARE(start.count(), 1);
        QCOMPARE(end.count(), 1);
        const QModelIndexList cards = view.cardView->selectionModel()->selectedIndexes();
        QCOMPARE(cards.size(), count);
        const QItemSelection rows = view.gridRowsOfCards(cards);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().top(), 0);
        QCOMPARE(rows.first().bottom(), count - 1);

        view.grid->selectAll();
        view.cardView->clearSelection();
        view.mirrorGridToCards();
        QCOMPARE(view.cardView->selectionModel()->selection().size(), 1);
        QCOMPARE(view.cardView->selectionModel()->selectedIndexes().size(), count);
    }

    void rowHeightText_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("text");
        QTest::newRow("1.0") << 1.0 << "22 pix";
        QTest::newRow("1.5") << 1.5 << "33 pix";
        QTest::newRow("1.25") << 1.25 << "27.5 pix";
    }
    void rowHeightText()
    {
        QFETCH(double, scale);
        QFETCH(QString, text);
        auto scaled = makeUiSettings(scale);
        CListWidget view(nullptr, scaled.get(), nullptr, &search, nullptr);
        QCOMPARE(view.rowHeightText(22), text);
        QCOMPARE(view.rowHeightLabel->text(), text);
    }
};

SK_TEST_MAIN(TestCardView)
#include "tst_cardview.moc"
