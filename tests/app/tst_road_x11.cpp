// The road of a new user on a real display, through the program's own windows: a fresh home
// folder, the agreement, the sample collection, a book added by hand with an author typed but
// not added, a book found by its ISBN at the loopback Open Library, a CSV file of 1,000 books
// with one tag the collection does not know, a batch edit of two rows including the current
// one, the cards and Copy, then SIGTERM; the next start finds every value, prints the item's
// preview, keeps a new report made in the report designer and quits as the menu does. At every
// step the preview shows the current item as it is stored, and a picture of the window is kept
// under build/test-output/road.
#include "caddlg.h"
#include "caddlgwin.h"
#include "cappsettings.h"
#include "ccombobox.h"
#include "ccustomreport.h"
#include "celistwidget.h"
#include "cdatagrid.h"
#include "centrydlg.h"
#include "centrydlgwin.h"
#include "citempreview.h"
#include "clistview.h"
#include "clistwidget.h"
#include "cloopbackhttpserver.h"
#include "copenfiledlg.h"
#include "cpapersizedlg.h"
#include "cpreviewview.h"
#include "cprogressdialog.h"
#include "creportcanvas.h"
#include "creportcreator.h"
#include "cscriptrunner.h"
#include "cshelfkeep.h"
#include "csiteaddresses.h"
#include "cslmanager.h"
#include "cthemeresources.h"
#include "fs.h"
#include "itemview.h"
#include "skmodalscript.h"
#include "sktestenv.h"
#include "startup.h"

#include <QBuffer>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QWebFrame>
#include <QWebPage>

#include <csignal>
#include <functional>

using SkTest::ModalScript;

// A check inside a helper ends the road as one in the road itself would.
#define STEP(call)                                                                                 \
    do {                                                                                           \
        call;                                                                                      \
        if (QTest::currentTestFailed())                                                            \
            return;                                                                                \
    } while (false)

// One long test in which each stage builds on the records, selection and files left by the one
// before, so stages cannot be reordered or run alone. Modal windows are answered by scripts
// started before the call that opens them. STEP is needed around helpers because a failed check
// returns only from the function it stands in.
class TestRoadX11 : public QObject
{
    Q_OBJECT
    CLoopbackHttpServer server;
    // One counter for every picture, wherever it is taken, so the file names sort in the order of
    // the road. It is raised before use: the first picture gets 01.
    int shots = 0;
    // The stages that passed, printed in one line at the end.
    QStringList checked;

    // Gives an empty array when the file cannot be opened; the loopback server would then answer
    // with an empty body and the online stage would fail.
    static QByteArray dataFile(const QString &name)
    {
        QFile file(SkTest::dataPath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void shoot(QWidget *window, const QString &name)
    {
        // Gives pending layout and painting a moment before the picture is taken.
        QTest::qWait(150);
        // Pads the number to two digits with zeros, so 7 becomes "07" and sorts before "10".
        const QString path = SkTest::outputPath(QStringLiteral("road"))
                             + QStringLiteral("/%1-%2.png").arg(++shots, 2, 10, QLatin1Char('0')).arg(name);
        QVERIFY(window->grab().save(path));
    }

    // Shoots a modal window, then runs the step on it.
    ModalScript::Step shot(const QString &name, const ModalScript::Step &step)
    {
        // Name and step are copied into the returned function, which runs only when the window
        // opens, after the arguments of shot are gone.
        return [this, name, step](QWidget *window) {
            // The picture comes first because the step may close the window.
            const QString path = SkTest::outputPath(QStringLiteral("road"))
                                 + QStringLiteral("/%1-%2.png").arg(++shots, 2, 10, QLatin1Char('0')).arg(name);
            QVERIFY(window->grab().save(path));
            step(window);
        };
    }

    static QString text(CDataFile *data, const CDataFile::slinedata *item, const char *key)
    {
        return data->getValueText(item->values, data->findFieldByKey(QLatin1String(key)), false);
    }

    static QStringList authors(CDataFile *data, const CDataFile::slinedata *item)
    {
        const int field = data->findFieldByKey(QStringLiteral("authors"));
        // The value is held behind an untyped pointer, and the cast is right just for a field that
        // stores a list of strings. Do not reuse it for a field of another kind. The list is
        // returned as a copy.
        return *static_cast<const QStringList *>(item->values.at(field));
    }

    // The page shows the grid's current item as it is stored: its title, authors and
    // publisher are on the page, and the pane holds that very item.
    void verifyPreview(CShelfkeep *shelf, const QString &step)
    {
        CDataGrid *grid = shelf->listWidget->grid;
        // Goes from the current grid row to the record, which works in the card view too as long
        // as both views keep the same current item.
        const int record = shelf->gridRowRecord(grid->currentRow());
        QVERIFY2(record >= 0, qPrintable(step));
        CDataFile *data = shelf->dataFile;
        const CDataFile::slinedata *item = data->records.at(record);
        // Compares the pointers, so a preview holding another record with equal values still
        // fails.
        QVERIFY2(shelf->preview->item == item, qPrintable(step));
        // The page's visible text and not its HTML, so a title with "&" is compared as it is read
        // and not as an entity.
        const QString page = shelf->preview->view->page()->mainFrame()->toPlainText();
        QStringList wanted {text(data, item, "title"), text(data, item, "publ")};
        wanted += authors(data, item);
        // Empty values are passed over, since there is nothing to find for them: the book added by
        // hand has no publisher typed in.
        for (const QString &value : qAsConst(wanted))
            QVERIFY2(value.isEmpty() || page.contains(value),
                     qPrintable(step + QStringLiteral(": \"") + value + QStringLiteral("\" not on the page")));
        // Reached only when all the checks above have passed.
        checked << step;
    }

    // Returns an index into the records, or -1. The whole title has to match, so the copy ending
    // in " (Copy)" is not taken for the original. With equal titles the first one wins.
    static int recordOf(CDataFile *data, const QString &title)
    {
        for (int i = 0; i < data->records.size(); ++i) {
            if (text(data, data->records.at(i), "title") == title)
                return i;
        }
        return -1;
    }

    // Clicks the item's row in the grid, or its card when the cards are shown, as a user
    // would; with `add` the click holds Ctrl and adds the item to the selection.
    static void selectRecord(CShelfkeep *shelf, int record, bool add = false)
    {
        // The item's id is the link between a record and its row, because the views may show the
        // records in another order.
        const int id = shelf->dataFile->records.at(record)->itemId;
        CListView *cards = shelf->listWidget->cardView;
        // The same helper serves both views; whichever is on the screen gets the click.
        QAbstractItemView *view = cards->isVisible() ? static_cast<QAbstractItemView *>(cards)
                                                     : shelf->listWidget->grid;
        QAbstractItemModel *model = view->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            // A card hands over its itemView object as the display value, while a grid row keeps
            // the bare id under the user role.
            const itemView *card = view == cards ? index.data(Qt::DisplayRole).value<itemView *>()
                                                 : nullptr;
            if ((card ? card->itemId : index.data(Qt::UserRole).toInt()) != id)
                continue;
            // With over a thousand rows the wanted one may lie outside the viewport, where a click
            // at its rectangle would miss.
            view->scrollTo(index);
            QTest::mouseClick(view->viewport(), Qt::LeftButton,
                              add ? Qt::ControlModifier : Qt::NoModifier,
                              view->visualRect(index).center());
            // Waits until the click has made the row current, so that the caller's next check does
            // not see the previous item.
            QTRY_COMPARE(view->currentIndex().row(), row);
            return;
        }
        QFAIL("the item has no row or card");
    }

    // Runs the program's main loop until something ends it; 1 when nothing did within 30 s.
    static int runMainLoop()
    {
        // Lives on the stack, so a loop that ends in time takes the timer with it and a later main
        // loop is not cut short.
        QTimer hung;
        hung.setSingleShot(true);
        QObject::connect(&hung, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        hung.start(30000);
        // Returns the code given to exit: 1 from the timer above, 0 for a normal end.
        return QCoreApplication::exec();
    }

private slots:
    void initTestCase()
    {
        CThemeResources::install();
        CProgressDialog::install();
        QVERIFY(server.listen());
        CScriptRunner::setProcessEventsInterval(50);
        // Both the book data and the covers are fetched from the loopback server, so the road
        // needs no network.
        for (const char *site : {"https://openlibrary.org", "https://covers.openlibrary.org"})
            CSiteAddresses::setAddress(QLatin1String(site), server.url().toString());
        server.setResponse(QStringLiteral("/api/books"),
                           dataFile(QStringLiteral("online/openlibrary-books-isbn.json")),
                           200,
                           "application/json");
        // A plain 60 by 90 picture encoded in memory serves as the cover, so no image file is
        // needed.
        QImage cover(60, 90, QImage::Format_RGB32);
        cover.fill(Qt::darkRed);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        cover.save(&buffer, "PNG");
        // The same picture answers for all three sizes. The bytes are PNG and are declared as
        // such, although the path ends in .jpg.
        for (const char *size : {"S", "M", "L"})
            server.setResponse(QStringLiteral("/b/id/240001-%1.jpg").arg(QLatin1String(size)), png, 200,
                               "image/png");
    }

    void road()
    {
        const QString dataFolder = Startup::dataFolder();
        // The road starts from a home folder without settings; with some left over from before,
        // the agreement and the first-start windows might not appear.
        QVERIFY(!QFile::exists(dataFolder + QStringLiteral("/zfkset.cfg")));
        ModalScript agreement;
        agreement.then(shot("agreement", ModalScript::click("Accept")));
        agreement.start();
        // The call shows the agreement and returns after it has been answered, so the script has
        // to be running by now.
        QVERIFY(Startup::agreementAccepted(dataFolder));
        STEP(SkTest::verifyFinished(agreement, 20000));

        // Declared outside the block below because the second session compares against them after
        // the first window is gone.
        QString samplePath;
        const QString csvPath = SkTest::homePath() + QStringLiteral("/thousand.csv");
        QString copyTitle;
        QString batchPublisher = QStringLiteral("Road Publishing House");
        QList<int> batchIds;
        {
            ModalScript start;
            // Covers two windows in a row: the preferences, accepted as they are, and the database
            // manager, from which the first collection is opened and its path remembered.
            start.then(shot("preferences", ModalScript::click("Ok")))
                    .then(shot("database-manager", [&](QWidget *window) {
                        auto *manager = window->findChild<COpenFileDlg *>();
                        QVERIFY(manager && !manager->entries.isEmpty());
                        samplePath = manager->entries.first().path;
                        manager->list->setCurrentRow(0);
                        ModalScript::click("Open")(window);
                    }));
            // Started before the window is made, so a dialog that opens during construction or
            // showing is answered as well.
            start.start();
            // Ends with this block. The second window further down therefore has just what was
            // written to disk to start from.
            FS window;
            window.quitOnSessionEnd();
            CShelfkeep *shelf = window.mainWidget;
            window.show();
            window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window));
            STEP(SkTest::verifyFinished(start, 20000));
            // A null timer marks the end of the startup work; the collection is not touched before
            // that.
            QTRY_VERIFY(shelf->startupTimer == nullptr);
            CDataFile *data = shelf->dataFile;
            QVERIFY(!data->isNull());
            // The counts below are relative to this one, so the sample collection may grow or
            // shrink without changing the test.
            const int sampleSize = data->records.size();
            QVERIFY(sampleSize > 0);
            QTRY_VERIFY(shelf->listWidget->grid->currentRow() >= 0);
            STEP(verifyPreview(shelf, "sample opened"));
            STEP(shoot(&window, "sample"));

            // A book by hand: the author typed, "+" never pressed.
            ModalScript byHand;
            byHand.graceMs = 20000;
            byHand.then(shot("add-by-hand", [&](QWidget *dialog) {
                CEntryDlg *dlg = qobject_cast<CEntryDlgWin *>(dialog)->content;
                // The second widget of a field's editor is the one that takes the input; the first
                // is not used here.
                auto *title = qobject_cast<QLineEdit *>(
                        dlg->editorOf(data->findFieldByKey("title"))->widgets.at(1));
                title->setFocus();
                QTest::keyClicks(title, "The Dispossessed");
                // The name stays in the entry box and is never added to the list, so accepting the
                // dialog has to pick up what is still pending there.
                auto *authorsEditor = qobject_cast<CSLManager *>(
                        dlg->editorOf(data->findFieldByKey("authors"))->widgets.at(1));
                authorsEditor->entryBox->lineEdit()->setFocus();
                QTest::keyClicks(authorsEditor->entryBox->lineEdit(), "Ursula K. Le Guin");
                dlg->okButton->click();
            }));
            byHand.start();
            shelf->addButton->click();
            STEP(SkTest::verifyFinished(byHand, 20000));
            QCOMPARE(data->records.size(), sampleSize + 1);
            // New records are appended, so the last one is the book just added.
            QCOMPARE(authors(data, data->records.last()), QStringList {"Ursula K. Le Guin"});
            STEP(verifyPreview(shelf, "added by hand"));
            STEP(shoot(&window, "added-by-hand"));

            // A book found by its ISBN.
            bool typed = false;
            bool clicked = false;
            bool accepted = false;
            // A polling timer instead of a script: the search result arrives some time after the
            // number is typed, so each tick looks at which window is open and how far it has come.
            QTimer driver;
            connect(&driver, &QTimer::timeout, &driver, [&] {
                // The timer keeps firing inside the dialogs' own event loops, which is what lets
                // it act while the click on the button below has not returned.
                QWidget *modal = QApplication::activeModalWidget();
                if (auto *add = qobject_cast<CAddDlgWin *>(modal)) {
                    CAddDlg *dlg = add->content;
                    if (!typed) {
                        add->activateWindow();
                        dlg->codeEdit->setFocus();
                        // Typed with its hyphens, as printed on a book; the dialog has to cope
                        // with them.
                        QTest::keyClicks(dlg->codeEdit, QStringLiteral("978-1-2345-6789-0"));
                        typed = true;
                    } else if (!clicked && dlg->resultList->count() == 1
                               && dlg->resultList->item(0)->text().startsWith("War & Peace")) {
                        add->grab().save(SkTest::outputPath(QStringLiteral("road"))
                                         + QStringLiteral("/%1-add-online.png").arg(++shots, 2, 10, QLatin1Char('0')));
                        // The result is selected first because the add button acts on the chosen
                        // row. The flags make each stage run once, though the timer fires ten
                        // times a second.
                        dlg->resultList->setCurrentRow(0);
                        dlg->autoAddButton->click();
                        clicked = true;
                    }
                } else if (auto *editor = qobject_cast<CEntryDlgWin *>(modal)) {
                    if (!accepted && editor->isVisible()) {
                        // Set before the button is pressed, so the editor is accepted once even if
                        // it is still the active window at the next tick.
                        accepted = true;
                        editor->grab().save(SkTest::outputPath(QStringLiteral("road"))
                                            + QStringLiteral("/%1-online-item.png").arg(++shots, 2, 10, QLatin1Char('0')));
                        editor->content->okButton->click();
                    }
                }
            });
            driver.start(100);
            // A way out if the search never answers: closing the open window lets the click below
            // return, and the flags then report the failure instead of the test hanging.
            QTimer::singleShot(30000, [] {
                if (QWidget *modal = QApplication::activeModalWidget())
                    modal->close();
            });
            // The count further down has to include only what this search asks for.
            server.clearRequests();
            // Returns when the dialogs are closed. The whole online stage, from typing to
            // accepting, takes place inside this call.
            shelf->addWebButton->click();
            driver.stop();
            // All three stages must have been reached; a search closed by the time limit leaves at
            // least one flag false.
            QVERIFY(typed && clicked && accepted);
            int booksApi = 0;
            for (const auto &request : server.requests())
                booksApi += request.path == QLatin1String("/api/books") ? 1 : 0;
            // The ISBN's answer is the edition: one request for the search and the item.
            QCOMPARE(booksApi, 1);
            QCOMPARE(data->records.size(), sampleSize + 2);
            QCOMPARE(text(data, data->records.last(), "title"),
                     QStringLiteral("War & Peace: A new translation"));
            STEP(verifyPreview(shelf, "added online"));
            STEP(shoot(&window, "added-online"));

            // 1,000 books from a CSV file; one names a genre the collection does not know.
            {
                QFile csv(csvPath);
                QVERIFY(csv.open(QIODevice::WriteOnly));
                const int genre = data->findFieldByKey("genre");
                // The first genre on the collection's own list, so 999 of the rows carry a value
                // it knows.
                const QString known = data->fields.at(genre).values.value(0);
                QString rows = QStringLiteral("\"title\",\"authors\",\"genre\",\"pages\"\r\n");
                // Row 7 becomes "Imported 0007" by "Author 7" with 107 pages. Row 500 is the one
                // with the unknown genre; its author is 500 % 37 = 19.
                for (int n = 0; n < 1000; ++n)
                    rows += QStringLiteral("\"Imported %1\",\"Author %2\",\"%3\",\"%4\"\r\n")
                                    .arg(n, 4, 10, QLatin1Char('0'))
                                    .arg(n % 37)
                                    .arg(n == 500 ? QStringLiteral("Spacepunk") : known)
                                    .arg(100 + n);
                // The file is closed, and so completely written, when it goes out of scope at the
                // end of this block. The import has to come after that.
                csv.write(rows.toUtf8());
            }
            ModalScript import;
            import.graceMs = 20000;
            import.then(shot("csv-options", ModalScript::click("Ok")))
                    .then(ModalScript::choosePath(csvPath))
                    .then(shot("csv-summary",
                               ModalScript::expectMessage(
                                       "Import",
                                       QStringLiteral("1 Tags value(s) on no list of the collection were "
                                                      "left out: \"Spacepunk\""),
                                       "Ok")));
            import.start();
            shelf->OnImportCSV();
            STEP(SkTest::verifyFinished(import, 30000));
            // The sample, the two books added one at a time, and the 1,000 rows: the row with the
            // unknown genre is imported all the same.
            QCOMPARE(data->records.size(), sampleSize + 1002);
            STEP(verifyPreview(shelf, "imported"));
            STEP(shoot(&window, "imported"));

            // A batch edit of two rows, the current one among them.
            const int first = recordOf(data, "The Dispossessed");
            const int second = recordOf(data, "Imported 0007");
            QVERIFY(first >= 0 && second >= 0);
            // The second book is clicked first and the other one added with Ctrl, which makes "The
            // Dispossessed" the current item with both rows selected.
            STEP(selectRecord(shelf, second));
            STEP(selectRecord(shelf, first, true));
            QCOMPARE(shelf->listWidget->grid->selectionModel()->selectedRows().size(), 2);
            STEP(verifyPreview(shelf, "two rows chosen"));
            batchIds = {data->records.at(first)->itemId, data->records.at(second)->itemId};
            ModalScript batch;
            batch.graceMs = 20000;
            batch.then(shot("batch-edit", [&](QWidget *dialog) {
                CEntryDlg *dlg = qobject_cast<CEntryDlgWin *>(dialog)->content;
                // The same dialog also edits single items, so this makes sure it was opened for
                // several.
                QVERIFY(dlg->massEdit);
                auto *publisher = qobject_cast<QComboBox *>(
                        dlg->editorOf(data->findFieldByKey("publ"))->widgets.at(1));
                publisher->lineEdit()->setFocus();
                // Only the publisher is filled in. After the restart the authors and page number
                // of these books are compared too, which shows that the untouched fields were
                // kept.
                QTest::keyClicks(publisher->lineEdit(), batchPublisher);
                dlg->okButton->click();
            }));
            batch.start();
            shelf->OnEditItems();
            STEP(SkTest::verifyFinished(batch, 20000));
            // The indexes from before the edit are still good, as the edit changes records in
            // place and adds none.
            QCOMPARE(text(data, data->records.at(first), "publ"), batchPublisher);
            QCOMPARE(text(data, data->records.at(second), "publ"), batchPublisher);
            STEP(verifyPreview(shelf, "batch edited"));
            QVERIFY(shelf->preview->view->page()->mainFrame()->toPlainText().contains(batchPublisher));
            STEP(shoot(&window, "batch-edited"));

            // The cards, and a copy made there.
            shelf->OnThumb();
            // The cards are visible now, so selectRecord clicks a card instead of a grid row.
            STEP(selectRecord(shelf, recordOf(data, "War & Peace: A new translation")));
            STEP(verifyPreview(shelf, "card clicked"));
            STEP(shoot(&window, "cards"));
            shelf->OnCopyItem();
            copyTitle = QStringLiteral("War & Peace: A new translation (Copy)");
            QCOMPARE(text(data, data->records.last(), "title"), copyTitle);
            CListView *cards = shelf->listWidget->cardView;
            // Both views have to agree on the current row after the copy, because the preview
            // check reads it from the grid.
            QCOMPARE(cards->currentIndex().row(), shelf->listWidget->grid->currentRow());
            STEP(verifyPreview(shelf, "copied"));
            STEP(shoot(&window, "copied"));

            // The session ends by SIGTERM: no question, every edit kept.
            ModalScript none;
            // A script without steps: any window that opens during the shutdown is noted as seen
            // and fails the check below.
            none.graceMs = 500;
            none.start();
            // There must be unsaved edits at this point, or the shutdown would not prove that it
            // saves them.
            QVERIFY(data->modified);
            // The signal comes while the program's main loop runs, and ends that loop.
            QTimer::singleShot(0, [] { ::raise(SIGTERM); });
            // 0 means the signal ended the loop; 1 would mean that the 30 second limit did.
            QCOMPARE(runMainLoop(), 0);
            QVERIFY(!data->modified);
            QVERIFY2(none.seen.isEmpty() && none.problems.isEmpty(),
                     qPrintable((none.seen + none.problems).join(", ")));
        }

        // The next start: the database manager offers the collection of the last session.
        ModalScript again;
        again.then(shot("next-start-manager", [&](QWidget *window) {
            auto *manager = window->findChild<COpenFileDlg *>();
            QVERIFY(manager);
            // Finds the collection by its path and not by its place in the list, which may differ
            // from that of the first start.
            for (int i = 0; i < manager->entries.size(); ++i) {
                if (manager->entries.at(i).path == samplePath)
                    manager->list->setCurrentRow(i);
            }
            ModalScript::click("Open")(window);
        }));
        again.start();
        // A second window over the same home folder, standing for the next start of the program.
        FS window;
        CShelfkeep *shelf = window.mainWidget;
        window.show();
        STEP(SkTest::verifyFinished(again, 20000));
        QTRY_VERIFY(shelf->startupTimer == nullptr);
        QTRY_VERIFY(!shelf->dataFile->isNull());
        // Canonical paths are compared, so a link or an extra slash in one of them makes no
        // difference.
        QCOMPARE(QFileInfo(shelf->dataFile->folder + QLatin1Char('/') + shelf->dataFile->fileName)
                         .canonicalFilePath(),
                 QFileInfo(samplePath).canonicalFilePath());
        QTRY_VERIFY(shelf->listWidget->grid->currentRow() >= 0);
        STEP(verifyPreview(shelf, "reopened"));
        STEP(shoot(&window, "next-start"));
        CDataFile *data = shelf->dataFile;
        // The indexes are looked up again by title: those from the first session belong to a data
        // file that no longer exists.
        const int byHand = recordOf(data, "The Dispossessed");
        QVERIFY(byHand >= 0);
        QCOMPARE(authors(data, data->records.at(byHand)), QStringList {"Ursula K. Le Guin"});
        QCOMPARE(text(data, data->records.at(byHand), "publ"), batchPublisher);
        const int online = recordOf(data, "War & Peace: A new translation");
        QVERIFY(online >= 0);
        // Both names come from the answer stored for the loopback server.
        QCOMPARE(authors(data, data->records.at(online)), QStringList({"Leo Tolstoy", "Jane Smith"}));
        QVERIFY(recordOf(data, copyTitle) >= 0);
        const int imported = recordOf(data, "Imported 0007");
        QVERIFY(imported >= 0);
        QCOMPARE(text(data, data->records.at(imported), "publ"), batchPublisher);
        // Row 7 was written with 100 + 7 pages, and the batch edit of its publisher must not have
        // touched that.
        QCOMPARE(text(data, data->records.at(imported), "pages"), QStringLiteral("107"));
        const int spacepunk = recordOf(data, "Imported 0500");
        QVERIFY(spacepunk >= 0);
        // The genre that was on no list is left empty while the book itself is there.
        QCOMPARE(text(data, data->records.at(spacepunk), "genre"), QString());
        QVERIFY(recordOf(data, "Imported 0999") >= 0);
        // Selects this single item, on which the print preview below depends.
        STEP(selectRecord(shelf, byHand));
        STEP(verifyPreview(shelf, "next start"));
        STEP(shoot(&window, "next-start-item"));

        // The item's print preview draws its page.
        int pages = 0;
        ModalScript printPreview;
        printPreview.graceMs = 20000;
        printPreview.then([&](QWidget *dialog) {
            auto *widget = dialog->findChild<QPrintPreviewWidget *>();
            QVERIFY(widget);
            // Allows 20 seconds instead of the usual few, as the pages are laid out only after the
            // dialog has appeared.
            QTRY_VERIFY_WITH_TIMEOUT(widget->pageCount() > 0, 20000);
            pages = widget->pageCount();
            // Calls the wrapped step at once on this dialog, so the picture is taken after the
            // pages are there and the window is closed last.
            shot("print-preview", ModalScript::closeWindow())(dialog);
        });
        printPreview.start();
        shelf->OnPrintPreview();
        STEP(SkTest::verifyFinished(printPreview, 30000));
        // One short item is selected, so one page is expected.
        QCOMPARE(pages, 1);
        checked << QStringLiteral("print preview");

        // A new report in the report designer: a text placed on its page, kept when the
        // designer is closed.
        const QString reportTitle = QStringLiteral("Road report");
        // Set by the first step from the chooser's list and used by the last one, which expects
        // one report more.
        int reports = -1;
        ModalScript report;
        report.graceMs = 20000;
        // The steps follow the windows: the chooser, the paper size, the designer twice, the
        // question about saving, and the chooser once more.
        report.then([&](QWidget *window) {
                  auto *chooser = window->findChild<CCustomReport *>();
                  QVERIFY(chooser);
                  reports = chooser->reportList->count();
                  QTest::mouseClick(chooser->newButton, Qt::LeftButton);
              })
                .then([&](QWidget *window) {
                    auto *paper = window->findChild<CPaperSizeDlg *>();
                    QVERIFY(paper);
                    paper->titleEdit->setFocus();
                    paper->titleEdit->setText(reportTitle);
                    QTest::mouseClick(paper->okButton, Qt::LeftButton);
                })
                .then([&](QWidget *window) {
                    // Leaves the designer open, so the next step in the chain meets the same
                    // window, now with the text on its page.
                    auto *creator = window->findChild<CReportCreator *>();
                    QVERIFY(creator);
                    QVERIFY(creator->canvas->addTextItem(QStringLiteral("Shelf list"), QPoint(20, 20)));
                })
                // The picture shows the placed text.
                .then(shot("report-designer", ModalScript::closeWindow()))
                .then(ModalScript::expectMessage(QStringLiteral("Warning"), QStringLiteral("Save changes?"),
                                                 QStringLiteral("Yes")))
                .then([&](QWidget *window) {
                    auto *chooser = window->findChild<CCustomReport *>();
                    QVERIFY(chooser);
                    QCOMPARE(chooser->reportList->count(), reports + 1);
                    // Looks for the title anywhere in an entry, so the entry may show more than
                    // the title.
                    QVERIFY(!chooser->reportList->findItems(reportTitle, Qt::MatchContains).isEmpty());
                    ModalScript::click(QStringLiteral("Done"))(window);
                });
        report.start();
        shelf->OnTACT();
        STEP(SkTest::verifyFinished(report, 60000));
        checked << QStringLiteral("report designer");

        // Quit as the menu does: the main loop ends and the window goes.
        ModalScript quit;
        quit.graceMs = 20000;
        // The question about saving is expected only if there is something to save. A step for a
        // window that never opens would leave the script unfinished.
        if (data->modified)
            quit.then(ModalScript::click(QStringLiteral("Yes")));
        quit.start();
        // Put off until the main loop runs, because OnExit has to end a loop that is already
        // going.
        QTimer::singleShot(0, shelf, &CShelfkeep::OnExit);
        QCOMPARE(runMainLoop(), 0);
        STEP(SkTest::verifyFinished(quit, 20000));
        // Whether the question was answered with "Yes" or never asked, nothing may be left
        // unsaved.
        QVERIFY(!data->modified);
        checked << QStringLiteral("quit");
        qInfo("Road checked at: %s", qPrintable(checked.join(", ")));
    }
};

SK_TEST_MAIN(TestRoadX11)
#include "tst_road_x11.moc"
