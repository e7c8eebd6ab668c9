#include "cardfixtures.h"
#include "ccombobutton.h"
#include "cdatagrid.h"
#include "cdrawbutton.h"
#include "clistview.h"
#include "clistwidget.h"
#include "cmanagerthumbnaildlg.h"
#include "cprogressdialog.h"
#include "cshelfkeep.h"
#include "cstorage.h"
#include "ctab.h"
#include "cthemeresources.h"
#include "fs.h"
#include "skcollectionbuilder.h"
#include "skmainwindow.h"
#include "skmodalscript.h"
#include "sktestenv.h"
#include "viewitemdelegate.h"
#include "viewlistmodel.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QSlider>
#include <QTemporaryDir>

#include <functional>

using SkTest::ModalScript;

// The central widget's card commands on an opened collection: switching between the grid and
// the cards, the card zoom kept with the collection, the card template menu, the Cards
// Manager and the cards following the grid's selection.
class TestCardCommands : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<FS> window;
    CShelfkeep *shelf = nullptr;
    CDataFile *data = nullptr;
    CListWidget *views = nullptr;

    // A book collection with a cover for every book, stored in its picture folder.
    QString writeBooks(int count, const std::function<void(CDataFile &)> &adjust = nullptr)
    {
        const QString folder = dir->path();
        CStorage::settings storageSettings;
        storageSettings.imageFolder = folder + QStringLiteral("/books/");
        QDir().mkpath(storageSettings.imageFolder);
        CStorage storage(nullptr, storageSettings);
        CDataFile file(&storage, nullptr);
        SkCollectionBuilder b(&file);
        b.defaultTemplate(QStringLiteral("Shelf"));
        const int images = file.findFieldByKey(QStringLiteral("images"));
        for (int i = 0; i < count; ++i) {
            CDataFile::slinedata *item = b.addItem();
            b.set(item, QStringLiteral("title"), CardFixture::title(i));
            b.set(item, QStringLiteral("authors"), QStringList {QStringLiteral("Author %1").arg(i % 7)});
            const CImageItem cover = storage.addImage(CardFixture::cover(i, CardFixture::title(i)),
                                                      QStringLiteral("Cover"));
            SkCollectionBuilder::value<CDataFile::ImageList>(item, images) = {cover};
        }
        if (adjust)
            adjust(file);
        const QString path = folder + QStringLiteral("/books.zfk");
        QFile out(path);
        if (out.open(QIODevice::WriteOnly)) {
            QDataStream stream(&out);
            file.save(stream, folder + QStringLiteral("/"), path, false, true);
        }
        return path;
    }

    void open(const QString &path) { QVERIFY(SkTest::openCollection(shelf, path)); }

    void saveAndReopen()
    {
        const QString path = data->folder + "/" + data->fileName;
        shelf->OnSaveDoc();
        QVERIFY(!data->modified);
        open(path);
    }

    static void addTemplates(CDataFile &file)
    {
        file.cardTemplates << CardFixture::cardTemplate(&file, "Title card", QSizeF(200, 120), "title")
                           << QByteArray("not a card template")
                           << CardFixture::cardTemplate(&file, "Author card", QSizeF(260, 120), "authors");
    }

    QList<int> selectedCards() const
    {
        QList<int> rows;
        for (const QModelIndex &index : views->cardView->selectionModel()->selectedIndexes())
            rows << index.row();
        std::sort(rows.begin(), rows.end());
        return rows;
    }

private slots:
    void initTestCase()
    {
        CThemeResources::install();
        CProgressDialog::install();
    }

    void init()
    {
        dir.reset(new QTemporaryDir);
        window = SkTest::mainWindow();
        shelf = window->mainWidget;
        data = shelf->dataFile;
        views = shelf->listWidget;
    }

    void cleanup()
    {
        window.reset();
        dir.reset();
    }

    // The cards and their zoom are kept with the collection and come back on reopening.
    void viewAndZoomSurviveReopen()
    {
        window->show();
        open(writeBooks(5));
        QVERIFY(views->grid->isVisible());
        QVERIFY(!views->cardView->isVisible());
        QVERIFY(shelf->ribbon->cardsSplit->mainButton->isEnabled());
        data->modified = false;
        shelf->OnThumb();
        QVERIFY(data->modified);
        QVERIFY(views->cardView->isVisible());
        QVERIFY(!views->grid->isVisible());
        QVERIFY(shelf->ribbon->cardsSplit->mainButton->isChecked());
        QVERIFY(!shelf->ribbon->listButton->isChecked());
        QCOMPARE(data->options.value("dataViewer"), QStringLiteral("Thumb"));
        QCOMPARE(views->cardModel->rowCount(), views->grid->rowCount());

        views->cardScaleSlider->setValue(150);
        QCOMPARE(*views->cardZoom, 1.5);
        QCOMPARE(data->cardViewState, (QStringList {"-1", "150"}));
        views->rowHeightSlider->setValue(48);
        saveAndReopen();
        QCOMPARE(shelf->rowHeight, 48);
        QVERIFY(!data->modified);
        QVERIFY(views->cardView->isVisible());
        QCOMPARE(views->cardScaleSlider->value(), 150);
        QCOMPARE(views->cardScaleLabel->text(), QStringLiteral("150%"));

        shelf->OnList();
        QVERIFY(views->grid->isVisible());
        QVERIFY(!views->cardView->isVisible());
        QCOMPARE(data->options.value("dataViewer"), QStringLiteral("List"));
        saveAndReopen();
        QVERIFY(!views->cardView->isVisible());
    }

    void zoomSnapsTo100_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("kept");
        QTest::newRow("90 stays") << 90 << 90;
        QTest::newRow("91 snaps") << 91 << 100;
        QTest::newRow("95 snaps") << 95 << 100;
        QTest::newRow("109 snaps") << 109 << 100;
        QTest::newRow("110 stays") << 110 << 110;
        QTest::newRow("25 stays") << 25 << 25;
    }
    void zoomSnapsTo100()
    {
        QFETCH(int, value);
        QFETCH(int, kept);
        open(writeBooks(2));
        views->cardScaleSlider->setValue(60);
        views->cardScaleSlider->setValue(value);
        QCOMPARE(views->cardScaleSlider->value(), kept);
        QCOMPARE(views->cardScaleLabel->text(), QString::number(kept) + "%");
        QCOMPARE(CListWidget::cardZoomFor(-1, data), kept);
    }

    // The row-height pop-up opens at the collection's row height without storing anything;
    // moving it sets every row's height.
    void rowHeightPopup()
    {
        open(writeBooks(3));
        shelf->rowHeight = 40;
        data->modified = false;
        views->slotPopupScaleGrid();
        QCOMPARE(views->rowHeightSlider->value(), 40);
        QVERIFY(!data->modified);
        QVERIFY(views->rowHeightSlider->isVisibleTo(views->scalePanel));
        QVERIFY(!views->cardScaleSlider->isVisibleTo(views->scalePanel));
        views->rowHeightSlider->setValue(60);
        QCOMPARE(shelf->rowHeight, 60);
        QCOMPARE(views->grid->rowHeight(0), 60);
        QCOMPARE(views->rowHeightLabel->text(), QStringLiteral("60 pix"));
        QVERIFY(data->modified);
        views->scaleMenu->hide();
        views->slotPopupScaleThumbs();
        QVERIFY(views->cardScaleSlider->isVisibleTo(views->scalePanel));
        views->scaleMenu->hide();
    }

    // The menu lists the readable templates; each entry chooses the template it names, also
    // when an unreadable one before it is left out.
    void templateMenuChoosesTheNamedTemplate()
    {
        window->show();
        open(writeBooks(4, addTemplates));
        shelf->OnThumbSelSet();
        QStringList texts;
        QList<int> positions;
        for (QAction *action : qAsConst(shelf->cardSetActions)) {
            texts << action->text();
            positions << action->data().toInt();
        }
        QCOMPARE(texts, (QStringList {"Default", "Title card", "Author card"}));
        QCOMPARE(positions, (QList<int> {-1, 0, 2}));
        QVERIFY(shelf->cardSetActions.at(0)->isChecked());
        shelf->cardSetMenu->hide();

        QVERIFY(!views->cardView->isVisible());
        shelf->cardSetActions.at(2)->trigger();
        QCOMPARE(data->cardViewState.value(0), QStringLiteral("2"));
        QVERIFY(views->cardView->isVisible());
        QCOMPARE(views->shownTemplate, 2);
        QCOMPARE(*views->cardWidth, int(260 / 1.334));

        shelf->OnThumbSelSet();
        QVERIFY(shelf->cardSetActions.at(2)->isChecked());
        shelf->cardSetMenu->hide();
    }

    // Deleting a template before the chosen one in the Cards Manager keeps the cards on the
    // chosen template.
    void managerDeleteKeepsTheChosenTemplate()
    {
        window->show();
        open(writeBooks(4, addTemplates));
        shelf->OnThumbSelSet();
        shelf->cardSetMenu->hide();
        shelf->cardSetActions.at(2)->trigger(); // "Author card", template 2
        QCOMPARE(views->shownTemplate, 2);

        ModalScript script;
        script.then([](QWidget *dialog) {
            auto *manager = dialog->findChild<CManagerThumbnailDlg *>();
            QVERIFY(manager);
            manager->templateList->setCurrentRow(0); // "Title card"
            QTimer::singleShot(0, manager, &CManagerThumbnailDlg::OnDelete);
        });
        script.then(ModalScript::click(QStringLiteral("Yes")));
        script.then(ModalScript::click(QStringLiteral("Done")));
        script.start();
        shelf->slotOnThumbSet();
        QTRY_VERIFY(script.finished());
        QVERIFY2(script.problems.isEmpty(), qPrintable(script.problems.join("; ")));
        QCOMPARE(data->cardTemplates.size(), 2);
        QCOMPARE(data->cardViewState.value(0), QStringLiteral("1"));
        QCOMPARE(views->shownTemplate, 1);
        QList<int> positions;
        const QList<sDBFile> listed = CManagerThumbnailDlg::getThimbSet(data, &positions);
        QCOMPARE(listed.value(positions.indexOf(views->shownTemplate)).name, QStringLiteral("Author card"));
    }

    // Rows 2 and 5 of the grid with row 5 current become cards 2 and 5, card 5 current.
    void cardsFollowTheGridSelection()
    {
        window->show();
        open(writeBooks(8));
        CDataGrid *grid = views->grid;
        grid->clearSelection();
        grid->selectionModel()->select(grid->model()->index(2, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        grid->selectionModel()->select(grid->model()->index(5, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        grid->selectionModel()->setCurrentIndex(grid->model()->index(5, 0), QItemSelectionModel::NoUpdate);
        shelf->OnThumb();
        QCOMPARE(selectedCards(), (QList<int> {2, 5}));
        QCOMPARE(views->cardView->currentIndex().row(), 5);
        // A zoom change keeps the cards chosen.
        views->cardScaleSlider->setValue(200);
        QCOMPARE(selectedCards(), (QList<int> {2, 5}));
    }

    // Cards chosen on the wall choose their grid rows, and the last of them in grid order
    // becomes the current row; an emptied card selection takes the grid's back. An item chosen
    // in the category tree becomes the current card.
    void gridFollowsTheCards()
    {
        window->show();
        open(writeBooks(8));
        shelf->OnThumb();
        CDataGrid *grid = views->grid;
        QItemSelectionModel *cards = views->cardView->selectionModel();
        QVERIFY(cards);
        grid->clearSelection();
        cards->clearSelection();
        QCOMPARE(selectedCards(), QList<int>());
        for (int row : {6, 1, 4})
            cards->select(views->cardView->model()->index(row, 0), QItemSelectionModel::Select);
        QList<int> rows;
        for (const QModelIndex &index : grid->selectionModel()->selectedRows())
            rows.append(index.row());
        std::sort(rows.begin(), rows.end());
        QCOMPARE(rows, (QList<int> {1, 4, 6}));
        QCOMPARE(grid->currentRow(), 6);

        cards->clearSelection();
        QCOMPARE(selectedCards(), (QList<int> {1, 4, 6}));

        const int itemId = grid->item(3, 0)->data(Qt::UserRole).toInt();
        shelf->OnCatItemSelected(itemId);
        QCOMPARE(grid->currentRow(), 3);
        QCOMPARE(views->cardView->currentIndex().row(), 3);
    }

    // The wall of cards of a 30-book collection at three zooms, in two themes.
    void screenshots_data()
    {
        QTest::addColumn<int>("theme");
        QTest::newRow("silver") << 0;
        QTest::newRow("lavender") << 3;
    }
    void screenshots()
    {
        QFETCH(int, theme);
        window->resize(1300, 820);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        open(writeBooks(30));
        shelf->OnApplyStyle(theme);
        shelf->OnThumb();
        const QString name = shelf->settings->theme->themeNames.at(theme).toLower().remove(' ');
        const QString folder = SkTest::outputPath(QStringLiteral("cards"));
        for (int zoom : {50, 100, 200}) {
            views->cardScaleSlider->setValue(zoom);
            QTest::qWait(50);
            const QImage wall = window->grab().toImage();
            QVERIFY(wall.save(folder + QStringLiteral("/wall-%1-%2.png").arg(zoom).arg(name)));
            // The cards show: the wall holds as many cards as fit, each drawn.
            QVERIFY(views->cardDelegate->cachedCards() > 0);
        }
        // The zoom pop-up under the ribbon's Scale button.
        views->slotPopupScaleThumbs();
        QTest::qWait(50);
        QVERIFY(views->scaleMenu->grab().save(folder + QStringLiteral("/zoom-popup-%1.png").arg(name)));
        views->scaleMenu->hide();
    }
};

SK_TEST_MAIN(TestCardCommands)
#include "tst_cardcommands.moc"
