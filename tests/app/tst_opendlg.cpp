/*
 * Drives the collection manager dialog through Qt Test, mostly as a user would, and checks what it
 * leaves behind. Fixture collections are written once to a temporary folder, and each test starts
 * from a known recent-files list in the shared settings. Tests that need the modal loop queue
 * their clicks and answers in a ModalScript and hand it to a common runner, which returns the
 * closed window so that its result, chosen path and entries can be read. Other tests build the
 * window without exec() and call its content directly. Two screenshots tests' worth of layout
 * checks come last and save pictures.
 */
#include "appfixtures.h"
#include "celistwidget.h"
#include "copenfiledlg.h"
#include "copenfiledlgwin.h"
#include "ctoolbutton.h"
#include "curlrecorder.h"
#include "skmodalscript.h"
#include "sktestenv.h"
#include "uitestsettings.h"

#include <QTemporaryDir>
#include <QToolButton>

using SkTest::ModalScript;

// The settings object and the fixture files live as long as the test object, so a value changed by
// one test is seen by the next unless it is reset. Only the recent list is reset automatically, in
// init().
class TestOpenDlg : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    std::unique_ptr<CAppSettings> settings;
    QString alpha, beta, gamma, broken, missing;

    // The manager window that a step acts on.
    static COpenFileDlg *manager(QWidget *window) { return window->findChild<COpenFileDlg *>(); }
    // Steps run later, when the script reaches them, so the row is captured by value. If the
    // window passed in holds no manager, nothing is selected and no failure is raised here.
    static ModalScript::Step selectRow(int row)
    {
        return [row](QWidget *window) {
            COpenFileDlg *dlg = manager(window);
            if (dlg)
                dlg->list->setCurrentRow(row);
        };
    }
    // Selects a row, then runs the step on the same window.
    static ModalScript::Step onRow(int row, const ModalScript::Step &step)
    {
        // The selection is made in the same step as the action, so no other step can come between
        // them. The inner step is copied into the lambda because the caller's temporary is gone by
        // the time the script runs.
        return [row, step](QWidget *window) {
            selectRow(row)(window);
            step(window);
        };
    }

    // Runs the manager with a script; returns it for inspection of its content afterwards.
    std::unique_ptr<COpenFileDlgWin> run(ModalScript &script, CDataFile *file = nullptr)
    {
        std::unique_ptr<CDataFile> empty;
        // Without a file from the caller the window gets a fresh CDataFile with no collection
        // loaded, which is the "nothing open" case.
        if (!file) {
            empty.reset(new CDataFile(nullptr, settings.get()));
            file = empty.get();
        }
        std::unique_ptr<COpenFileDlgWin> window(new COpenFileDlgWin(file, settings.get(), nullptr));
        // The script has to be started before exec(), because exec() blocks until the window
        // closes. For the same reason a script must end with a step that closes the manager.
        script.start();
        window->exec();
        // QVERIFY2 expands to a plain return on failure, which does not compile in a function that
        // returns a value. The lambda gives it a void scope. A failure is still recorded, but
        // run() goes on and returns the window, so the caller's own checks also run.
        [&] {
            QVERIFY2(script.problems.isEmpty(),
                     qPrintable(script.problems.join("; ") + " / seen: " + script.seen.join(", ")));
        }();
        [&] { QVERIFY(script.finished()); }();
        return window;
    }

    void resetRecent(const QStringList &paths) { settings->recentFiles = paths; }

private slots:
    void initTestCase()
    {
        settings = makeUiSettings();
        // The arguments after the path are the collection's name, its item count and, for beta, a
        // password. Alpha's two items reappear as "Items: 2" in the list checks.
        alpha = writeCollectionFile(dir.filePath("alpha.zfk"), "Alpha", 2);
        beta = writeCollectionFile(dir.filePath("beta.zfk"), "Beta", 1, "secret");
        gamma = writeCollectionFile(dir.filePath("gamma.zfk"), "Gamma", 0);
        broken = dir.filePath("broken.zfk");
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The first 40 bytes of a good collection give a file that exists but cannot be read as
        // one, unlike the missing path below, which is never created.
        file.write(fileBytes(alpha).left(40));
        file.close();
        missing = dir.filePath("missing.zfk");
    }

    // Qt Test calls this before every test function and again for each data row. The two unusable
    // paths stand between the good ones, so dropping them must keep the order: alpha ends up at
    // row 0 and beta at row 1, the rows the tests below rely on.
    void init() { resetRecent({alpha, missing, broken, beta}); }

    // Only readable collections are listed, in the recent list's order, with their headers;
    // the others leave the recent list.
    void listsKnownCollections()
    {
        CDataFile file(nullptr, settings.get());
        COpenFileDlgWin window(&file, settings.get(), nullptr);
        COpenFileDlg *dlg = window.content;
        QCOMPARE(dlg->entries.size(), 2);
        // Building the window is enough to prune the list: four paths went in and two remain,
        // without exec() or any click.
        QCOMPARE(settings->recentFiles, QStringList({alpha, beta}));
        QCOMPARE(dlg->list->count(), 2);
        QCOMPARE(dlg->list->item(0)->text(), QStringLiteral("Alpha\nItems: 2"));
        // The user role of an item holds its index in entries, so beta at row 1 carries 1.
        QCOMPARE(dlg->list->item(1)->data(Qt::UserRole).toInt(), 1);
        QCOMPARE(dlg->entries.at(1).passwordFlag, 1);
        QCOMPARE(dlg->list->currentRow(), 0);
        QCOMPARE(window.windowTitle(), QStringLiteral("DataBase Manager"));
        QVERIFY(window.minimumSize() == QSize(800, 530));
        // With nothing open, the chosen entry names the empty collection and its picture folder.
        QCOMPARE(file.fileName, QStringLiteral("alpha.zfk"));
        QVERIFY(dlg->backupManagerButton->isEnabled());
    }

    // How the window ends: its result and the chosen path.
    void choose_data()
    {
        // Result 2 means open the chosen collection, 1 create a new one and -1 dismissed. Every
        // case uses row 0, the collection without a password, so no prompt interrupts the script.
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("chosen");
        QTest::newRow("Open button") << "click:Open" << 0 << 2 << true;
        QTest::newRow("Return") << "key:Return" << 0 << 2 << true;
        QTest::newRow("Enter") << "key:Enter" << 0 << 2 << true;
        QTest::newRow("double click") << "double" << 0 << 2 << true;
        QTest::newRow("Create New") << "click:Create New" << 0 << 1 << false;
        QTest::newRow("title bar") << "close" << 0 << -1 << false;
        QTest::newRow("Escape") << "escape" << 0 << -1 << false;
    }
    void choose()
    {
        QFETCH(QString, how);
        QFETCH(int, row);
        QFETCH(int, result);
        QFETCH(bool, chosen);
        ModalScript script;
        // The prefix tells the kind of action and the rest names its target. "click:" is six
        // characters long, so mid(6) turns "click:Create New" into the button text "Create New".
        if (how.startsWith("click:")) {
            script.then(onRow(row, ModalScript::click(how.mid(6))));
        } else if (how.startsWith("key:")) {
            const int key = how.endsWith("Enter") ? Qt::Key_Enter : Qt::Key_Return;
            script.then(onRow(row, [key](QWidget *window) {
                // The key goes to the list, not to the window, since the list is where the focus
                // is when a user picks a row with the keyboard.
                QTest::keyClick(manager(window)->list, Qt::Key(key));
            }));
        } else if (how == "double") {
            script.then([row](QWidget *window) {
                COpenFileDlg *dlg = manager(window);
                // The signal is emitted directly, which spares the test from working out where the
                // item lies on screen.
                emit dlg->list->itemDoubleClicked(dlg->list->item(row));
            });
        } else if (how == "escape") {
            script.then(ModalScript::key(Qt::Key_Escape));
        } else {
            script.then(ModalScript::closeWindow());
        }
        auto window = run(script);
        QCOMPARE(window->content->result, result);
        // Row 0 is selected for Create New too, yet no path may be reported: selectedPath is
        // filled only when the result is 2.
        QCOMPARE(window->content->selectedPath, chosen ? alpha : QString());
    }

    // A protected collection opens only with its password; a wrong one or a cancelled prompt
    // keeps the window open.
    void password_data()
    {
        QTest::addColumn<QStringList>("typed"); // one password prompt per entry; "" cancels
        QTest::addColumn<int>("result");
        QTest::newRow("right") << QStringList {"secret"} << 2;
        QTest::newRow("wrong, then right") << QStringList {"guess", "secret"} << 2;
        QTest::newRow("cancelled") << QStringList {""} << -1;
    }
    void password()
    {
        QFETCH(QStringList, typed);
        QFETCH(int, result);
        ModalScript script;
        // Every entry begins with a new click on Open, because a refused password leads back to
        // the manager and not to the prompt. For "guess", "secret" this queues seven steps: Open,
        // type, Ok, dismiss the error, Open, type, Ok.
        for (const QString &text : typed) {
            script.then(onRow(1, ModalScript::click("Open")));
            if (text.isEmpty()) {
                script.then(ModalScript::click("Cancel"));
                continue;
            }
            script.then(ModalScript::type(0, text)).then(ModalScript::click("Ok"));
            if (text != "secret")
                script.then([](QWidget *message) {
                    QCOMPARE(message->windowTitle(), QStringLiteral("Error"));
                    QVERIFY(message->findChild<QLabel *>()->text().contains("Wrong password!"));
                    ModalScript::click("Ok")(message);
                });
        }
        // A cancelled prompt leaves the manager open, so it must be closed here or exec() would
        // not return.
        if (result != 2)
            script.then(ModalScript::closeWindow());
        auto window = run(script);
        QCOMPARE(window->content->result, result);
        if (result == 2) {
            QCOMPARE(window->content->selectedPath, beta);
            QCOMPARE(window->content->typedPassword, QStringLiteral("secret"));
        }
    }

    // Remove takes the entry off the list after a Yes and leaves the file on disk.
    void remove_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("yes") << "Yes" << QStringList {"beta"};
        QTest::newRow("no") << "No" << QStringList {"alpha", "beta"};
    }
    void remove()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, left);
        ModalScript script;
        // The second step receives the question box that Remove opens, checks its wording and then
        // presses the button named by the data row. The manager stays open after either answer,
        // hence the closing step.
        script.then(onRow(0, ModalScript::click("Remove")))
                .then([answer](QWidget *question) {
                    QCOMPARE(question->windowTitle(), QStringLiteral("Question"));
                    QCOMPARE(question->findChild<QLabel *>()->text(),
                             QStringLiteral("Are You sure?\r\nDo You want to delete?"));
                    ModalScript::click(answer)(question);
                })
                .then(ModalScript::closeWindow());
        auto window = run(script);
        QStringList names;
        for (const CollectionInfo &entry : window->content->entries)
            names << QFileInfo(entry.path).baseName();
        QCOMPARE(names, left);
        // Both lists must agree: after "yes" one entry and one recent path are left, after "no"
        // two of each.
        QCOMPARE(settings->recentFiles.size(), left.size());
        QVERIFY(QFile::exists(alpha));
    }

    // Add Existing appends a chosen collection; a chosen file that is no collection is dropped
    // again by the refresh.
    void addExisting_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("count");
        // The counts start from the two readable collections that init() leaves: gamma makes
        // three, while the damaged file is gone again and leaves two.
        QTest::newRow("collection") << "gamma.zfk" << 3;
        QTest::newRow("damaged") << "broken.zfk" << 2;
        QTest::newRow("cancelled") << "" << 2;
    }
    void addExisting()
    {
        QFETCH(QString, file);
        QFETCH(int, count);
        ModalScript script;
        script.then(ModalScript::click("Add Existing"))
                .then(ModalScript::choosePath(file.isEmpty() ? QString() : dir.filePath(file)))
                .then(ModalScript::closeWindow());
        auto window = run(script);
        QCOMPARE(window->content->entries.size(), count);
        // A new entry belongs at the end, so gamma is looked for in last position.
        if (count == 3)
            QCOMPARE(window->content->entries.last().name, QStringLiteral("Gamma"));
    }

    // A drag that drops an entry onto another position moves the entry and its place in the
    // recent list; the labels then show the full names.
    void reorder()
    {
        resetRecent({alpha, beta, gamma});
        CDataFile file(nullptr, settings.get());
        COpenFileDlgWin window(&file, settings.get(), nullptr);
        COpenFileDlg *dlg = window.content;
        dlg->list->setCurrentRow(0);
        dlg->OnSelected();
        // The drop leaves a copy of the dragged item at the target row.
        auto *copy = dlg->list->item(0)->clone();
        // The list takes ownership of the copy. Until the signal is handled it holds four items,
        // Alpha, Beta, Alpha, Gamma, while entries still has three. The handler has to drop the
        // surplus item and move entry 0 to index 2, giving Beta, Gamma, Alpha.
        dlg->list->insertItem(2, copy);
        emit dlg->list->signalMoved();
        QStringList names;
        for (const CollectionInfo &entry : dlg->entries)
            names << entry.name;
        QCOMPARE(names, QStringList({"Beta", "Gamma", "Alpha"}));
        QCOMPARE(settings->recentFiles, QStringList({beta, gamma, alpha}));
        QCOMPARE(dlg->list->count(), 3);
        QCOMPARE(dlg->list->item(2)->text(), QStringLiteral("Alpha\nItems: 2"));
        // The copy was cloned with index 0 in its user role. Expecting 2 shows that the indexes
        // are renumbered after a move; a stale one would point at another entry.
        QCOMPARE(dlg->list->item(2)->data(Qt::UserRole).toInt(), 2);
        QCOMPARE(dlg->pressedRow, dlg->list->currentRow());
    }

    // Backup Now copies the chosen collection into the chosen folder; a cancelled chooser does
    // nothing.
    void backupNow()
    {
        // A separate folder is used because dir already holds the fixture collections, which would
        // spoil the count of backups.
        QTemporaryDir target;
        ModalScript script;
        // The second Backup Now needs no new selection, as row 0 is still current after the
        // cancelled chooser.
        script.then(onRow(0, ModalScript::click("Backup Now")))
                .then(ModalScript::choosePath(QString()))
                .then(ModalScript::click("Backup Now"))
                .then(ModalScript::choosePath(target.path()))
                .then(ModalScript::closeWindow());
        run(script);
        const QStringList backups = QDir(target.path())
                                            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        QCOMPARE(backups.size(), 1);
        QVERIFY(backups.first().startsWith("alpha_"));
    }

    // With a collection open the backup manager (which restores files) is not offered and the
    // open collection's file name stays its own.
    void collectionOpen()
    {
        CDataFile file(nullptr, settings.get());
        SkCollectionBuilder(&file).defaultTemplate("Open one");
        COpenFileDlgWin window(&file, settings.get(), nullptr);
        QVERIFY(!window.content->backupManagerButton->isEnabled());
        // Selecting a row gives the file object the entry's name when nothing is open. Here the
        // change to beta's row must leave the name set by the builder.
        window.content->list->setCurrentRow(1);
        QCOMPARE(file.fileName, QStringLiteral("fixture.zfk"));
    }

    // An empty list: Open, Remove and Backup Now do nothing; Create New still ends with 1.
    void emptyList()
    {
        resetRecent({});
        ModalScript script;
        // None of the first three buttons may open a dialog, since each following click is meant
        // for the manager itself.
        script.then(ModalScript::click("Open"))
                .then(ModalScript::click("Remove"))
                .then(ModalScript::click("Backup Now"))
                .then(ModalScript::click("Create New"));
        auto window = run(script);
        QCOMPARE(window->content->result, 1);
        QVERIFY(window->content->selectedPath.isEmpty());
    }

    void help()
    {
        // The recorder has to exist before the click, so that the https address is recorded for
        // the checks.
        CUrlRecorder recorder({QStringLiteral("https")});
        CDataFile file(nullptr, settings.get());
        COpenFileDlgWin window(&file, settings.get(), nullptr);
        window.content->helpButton->click();
        QCOMPARE(recorder.urls.size(), 1);
        QCOMPARE(recorder.urls.first().toString(), COpenFileDlg::manualAddress);
    }

    void elide_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("cut");
        QTest::newRow("short") << "Books" << false;
        QTest::newRow("long") << "A collection with a very long name indeed" << true;
    }
    void elide()
    {
        QFETCH(QString, text);
        QFETCH(bool, cut);
        QFont font;
        // The width limit of 82 is in pixels, so the outcome depends on the font; the same font
        // object is used for the measurements below.
        const QString shown = COpenFileDlg::elideText(text, 82, font);
        QCOMPARE(shown != text, cut);
        if (cut)
            QVERIFY(shown.endsWith("..."));
        // A text one character longer than what fits with "..." is kept whole.
        const QFontMetrics metrics(font);
        // The loop ends at the first i whose letters plus "..." are wider than 82 pixels. If that
        // were 5, a text of six letters must come back unchanged and one of seven must become five
        // letters plus "...". Measuring at run time keeps the check independent of the installed
        // font.
        QString edge = "WWWWWWWWWWWWWWWWWWWW";
        int i = 0;
        while (i < edge.length() && metrics.horizontalAdvance(edge.left(i) + "...") <= 82)
            ++i;
        QCOMPARE(COpenFileDlg::elideText(edge.left(i + 1), 82, font), edge.left(i + 1));
        QCOMPARE(COpenFileDlg::elideText(edge.left(i + 2), 82, font), edge.left(i) + "...");
    }

    // Pictures of the window for review: a wall of two rows with the protected entry chosen,
    // and an empty list with the path line hidden. Pictures of any size fill the same square
    // of their tiles, so the tiles line up in rows that a chosen tile does not touch.
    void pictures()
    {
        // The pictures go to the test output folder because dir is deleted together with the test
        // object.
        const QString folder = SkTest::outputPath("app");
        const QString longName = writeCollectionFile(dir.filePath("long.zfk"),
                                                     "The collection of my grandmother's cookery "
                                                     "books and travel guides",
                                                     12);
        // Writes a three-item collection whose picture is a plain coloured image of the given
        // size. The empty password is passed only to reach the callback parameter.
        auto withIcon = [this](const QString &name, const QSize &size, const QColor &colour) {
            return writeCollectionFile(dir.filePath(name + ".zfk"),
                                       name,
                                       3,
                                       QString(),
                                       [&](CDataFile &file) {
                                           QImage icon(size, QImage::Format_ARGB32);
                                           icon.fill(colour);
                                           file.icon = icon;
                                       });
        };
        // The pictures are smaller than the 96-pixel square, larger than it, wide and tall, so
        // each way of fitting one is covered. Eight entries are also meant to be enough to wrap
        // into a second row.
        resetRecent({alpha,
                     beta,
                     gamma,
                     longName,
                     withIcon("Small", QSize(24, 24), QColor(200, 60, 60)),
                     withIcon("Wide", QSize(200, 50), QColor(60, 120, 200)),
                     withIcon("Large", QSize(300, 300), QColor(60, 160, 90)),
                     withIcon("Tall", QSize(20, 60), QColor(200, 160, 40))});
        {
            CDataFile file(nullptr, settings.get());
            COpenFileDlgWin window(&file, settings.get(), nullptr);
            window.show();
            // Item rectangles are measured below, so the window must really be on screen and laid
            // out first.
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            CEListWidget *list = window.content->list;
            list->setCurrentRow(1);
            QVERIFY(window.grab().save(folder + "/database-manager.png"));
            QCOMPARE(list->count(), 8);
            const QRect first = list->visualItemRect(list->item(0));
            QRect below;
            for (int i = 0; i < list->count(); ++i) {
                QListWidgetItem *item = list->item(i);
                // An icon reports a smaller actual size when its pixmap is smaller than asked for.
                // Getting the full 96 by 96 for the 24 by 24 picture therefore shows that it was
                // brought to the common square.
                QCOMPARE(item->icon().actualSize(QSize(96, 96)), QSize(96, 96));
                const QRect tile = list->visualItemRect(item);
                QCOMPARE(tile.size(), first.size());
                if (tile.top() == first.top())
                    continue;
                // QRect::bottom() is the last row inside the rectangle. If the first row's tiles
                // end at 129, later tiles must start at 132 or below, which leaves at least two
                // free pixel rows for the selection frame.
                QVERIFY2(tile.top() > first.bottom() + 2,
                         "a tile of the second row touches the first row");
                below = tile;
            }
            // If all tiles fitted in one row, the gap check above would never have run and the
            // test would pass without proving anything.
            QVERIFY2(!below.isNull(), "the wall fits one row: no second row to check");
            window.content->list->setCurrentRow(3);
            QVERIFY(window.grab().save(folder + "/database-manager-long-name.png"));
        }
        resetRecent({});
        settings->hideDatabasePath = true;
        {
            CDataFile file(nullptr, settings.get());
            COpenFileDlgWin window(&file, settings.get(), nullptr);
            window.show();
            QVERIFY(window.grab().save(folder + "/database-manager-empty.png"));
        }
        // The settings object is shared by all tests, so the flag is put back.
        settings->hideDatabasePath = false;
    }
};

// The .moc include below is required because a class with Q_OBJECT is defined in this .cpp file
// and not in a header.
SK_TEST_MAIN(TestOpenDlg)
#include "tst_opendlg.moc"
