/*
 * Drives the item editor through the real main window with simulated keys and clicks, and checks
 * what reaches the records, the grid and the saved file. Each test writes a collection into a
 * temporary folder, opens it in the window that init() made, and runs a command through
 * withEditor(), which hands the open editor to a step. The step fills fields found by their index
 * and closes the editor, after which the test compares records and rows. The window, its data and
 * its grid are shared by the helpers and replaced for every test, so nothing carries over from one
 * test to the next.
 */
#include "cappsettings.h"
#include "ccategorymanager.h"
#include "ccombobox.h"
#include "cdatagrid.h"
#include "cdateedit.h"
#include "cdefaulttemplate.h"
#include "celistwidget.h"
#include "centrydlg.h"
#include "centrydlgwin.h"
#include "clineedit.h"
#include "clistwidget.h"
#include "clocationwidget.h"
#include "cprogressdialog.h"
#include "cratingwidget.h"
#include "cshelfkeep.h"
#include "cslmanager.h"
#include "ctextedit.h"
#include "cthemeresources.h"
#include "fs.h"
#include "skcollectionbuilder.h"
#include "skmainwindow.h"
#include "skmodalscript.h"
#include "sktestenv.h"

#include <QDir>
#include <QHeaderView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimeEdit>

#include <functional>
#include <memory>

using SkTest::ModalScript;

// The item editor in the running program on a real display: the whole road from a new
// collection to its reopening, and pictures of the editor for review.
class TestItemEditorX11 : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir;
    // Declared after dir, so that even without cleanup() it is destroyed first, while the folder
    // of its open collection still exists.
    std::unique_ptr<FS> window;
    // This pointer and the two below are not owned: they point into window, are set by init() and
    // must not be used once cleanup() has destroyed it.
    CShelfkeep *shelf = nullptr;
    CDataFile *data = nullptr;
    CDataGrid *grid = nullptr;

    // Field indexes, in the order of the rows in newCollection()'s table. They index a record's
    // values and the editor's fields, and Title also serves as a grid column, so a field added or
    // moved here must be added or moved in the table too.
    enum {
        Title,
        Thumb,
        Images,
        Price,
        Pages,
        Bought,
        Notes,
        Genre,
        Status,
        Subjects,
        Rating,
        Authors,
        Total,
        Place,
        Start
    };

    // A new, empty collection whose template has a field of every type.
    QString newCollection()
    {
        CDataFile file(nullptr, nullptr);
        SkCollectionBuilder b(&file);
        b.emptyTemplate(QStringLiteral("Every type"));
        CDataFile::spage page;
        page.name = QStringLiteral("Main");
        file.pages.append(page);
        page.name = QStringLiteral("More");
        file.pages.append(page);
        file.dateFormat = QStringLiteral("yyyy/MM/dd");
        // Pages count from 1 here, and 0 leaves the thumb off every page. showPage() counts from
        // 0, so the fields given page 2 are reached with showPage(dlg, 1). The row, column, height
        // and width describe the field's second cell, apart from a shift of two rows added below.
        struct
        {
            int type;
            const char *key;
            QStringList values;
            int page, row, column, height, width;
        } fields[] = {
                {CDataFile::FT_STRING, "title", {}, 1, 1, 1, 3, 60},
                {CDataFile::FT_ICON, "thumb", {}, 0, 0, 0, 0, 0},
                {CDataFile::FT_IMAGELIST, "images", {}, 2, 30, 1, 14, 60},
                {CDataFile::FT_NUMBER, "price", {}, 1, 7, 1, 3, 24},
                {CDataFile::FT_INTEGER, "pages", {}, 1, 7, 27, 3, 14},
                {CDataFile::FT_DATE, "bought", {}, 1, 7, 43, 3, 18},
                {CDataFile::FT_TEXT, "notes", {}, 2, 1, 1, 10, 60},
                {CDataFile::FT_CATEGORY, "genre", {"Novel", "Poetry"}, 1, 13, 1, 3, 30},
                {CDataFile::FT_FIXEDCATEGORY, "status", {"Read", "Unread", "Wanted"}, 1, 13, 33, 3, 28},
                {CDataFile::FT_TAGS, "subjects", {"Space", "Ocean", "Mind", "Contact"}, 1, 19, 43, 18, 24},
                {CDataFile::FT_RATING, "rating", {}, 1, 19, 1, 3, 18},
                {CDataFile::FT_AUTHORS, "authors", {}, 1, 25, 1, 12, 40},
                {CDataFile::FT_FORMULA, "total", {}, 2, 14, 1, 3, 24},
                {CDataFile::FT_LOCATION, "place", {}, 2, 20, 1, 3, 40},
                {CDataFile::FT_TIME, "start", {}, 2, 14, 30, 3, 12},
        };
        for (const auto &f : fields) {
            // The reference to the field is taken only after addField() has grown the list, and is
            // not kept for the next round, since growing the list may move its elements.
            const int i = b.addField(f.type, f.key, f.values);
            CDataFile::sfielddata &field = file.fields[i];
            field.title = QString::fromLatin1(f.key);
            // "title" becomes "Title". The key must not be empty, because at(0) needs a first
            // character.
            field.title[0] = field.title.at(0).toUpper();
            field.page = f.page;
            // A cell packs its row above the low byte and its column into it: price, at row 7 and
            // column 1, gives 7 * 256 + 1 = 1793. Columns and widths must therefore stay below
            // 256, or they would spill into the row or height.
            field.cells[0] = (f.row << 8) | f.column;
            field.cellSizes[0] = (2 << 8) | f.width;
            // The first cell is two rows high, so the second starts two rows lower and does not
            // overlap it: for price, row 9, packed as 2305. Its size of 3 by 24 packs to 792.
            field.cells[1] = ((f.row + 2) << 8) | f.column;
            field.cellSizes[1] = (f.height << 8) | f.width;
            field.gridFlag = 1;
            // Grid positions start at 1, while field indexes start at 0.
            field.gridPosition = i + 1;
        }
        // The file is closed when out goes out of scope at the return, so its content is written
        // out before the caller opens the path.
        const QString path = dir->filePath("every.zfk");
        QFile out(path);
        if (out.open(QIODevice::WriteOnly))
            out.write(SkCollectionBuilder::save(file));
        return path;
    }

    void open(const QString &path) { QVERIFY(SkTest::openCollection(shelf, path)); }

    // The input widget is the second one of the field's entry; a field without an entry gives
    // null. Callers cast the result statically to the widget class they expect, so the index and
    // that class must match the field's type in the template.
    static QWidget *field(CEntryDlg *dlg, int index)
    {
        const CEntryDlg::sfieldeditor *entry = dlg->editorOf(index);
        return entry ? entry->widgets.at(1) : nullptr;
    }

    // Sends real key events instead of setting the text. In a line edit the old text is selected
    // first, so typing "300" over "100" replaces it; in other widgets the text goes in at the
    // cursor and what was there stays.
    static void typeInto(QWidget *editor, const QString &text)
    {
        editor->setFocus();
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->selectAll();
        QTest::keyClicks(editor, text);
    }

    // The page index counts from 0. Pending events are handled before returning, so the page
    // change has been processed when the caller goes on to type or take a picture.
    static void showPage(CEntryDlg *dlg, int page)
    {
        dlg->pageList->setCurrentRow(page);
        QCoreApplication::processEvents();
    }

    // The script is started before the command because the command stays inside the modal editor
    // until the step closes it. Each step must therefore end with Ok or Cancel.
    void withEditor(const std::function<void()> &command,
                    const std::function<void(CEntryDlg *)> &step)
    {
        ModalScript script;
        // Longer waits are allowed here because a step waits for the window to become active and
        // may go through several pages. The same limit is passed to verifyFinished() below; keep
        // the two equal.
        script.graceMs = 20000;
        script.then([step](QWidget *dialog) {
            auto *win = qobject_cast<CEntryDlgWin *>(dialog);
            // A failed check leaves this lambda, so a dialog of another kind never reaches the
            // step.
            QVERIFY(win);
            // A widget gets the keyboard focus only in an active window, and typeInto() relies on
            // setFocus().
            win->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(win));
            step(win->content);
        });
        script.start();
        command();
        SkTest::verifyFinished(script, 20000);
    }

    // Gives the grid row, or -1 when no row has this title. Rows follow the grid's order, so the
    // result is not an index into data->records; recordOf() gives that.
    int rowOf(const QString &title) const
    {
        for (int row = 0; row < grid->rowCount(); ++row) {
            if (grid->item(row, Title)->text() == title)
                return row;
        }
        return -1;
    }

    // Values are stored behind untyped pointers, and nothing here checks T. It must be exactly the
    // type kept for the field: int for whole numbers, ratings, packed dates and packed times,
    // double for the price, QList<int> for the subjects and QStringList for the authors.
    template<class T>
    T value(int record, int index) const
    {
        return *static_cast<T *>(data->records.at(record)->values.at(index));
    }

    // Gives the index of the first record with this title, or -1. After a reopening the indexes
    // must be looked up again.
    int recordOf(const QString &title) const
    {
        for (int i = 0; i < data->records.size(); ++i) {
            if (value<QString>(i, Title) == title)
                return i;
        }
        return -1;
    }

private slots:
    // Runs once, before the first init(), so both installations are in place when the first main
    // window is made.
    void initTestCase()
    {
        CThemeResources::install();
        CProgressDialog::install();
    }

    // The pointers are fetched anew for each test, since every test has its own window. The window
    // must be active before a test starts, or clicks and focus changes would depend on the
    // display's timing.
    void init()
    {
        dir.reset(new QTemporaryDir);
        window = SkTest::mainWindow();
        shelf = window->mainWidget;
        data = shelf->dataFile;
        grid = shelf->listWidget->grid;
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    // The window goes first, while the folder holding its open collection is still there.
    void cleanup()
    {
        window.reset();
        dir.reset();
    }

    // New collection, Add with every field type filled, the row in the grid, Edit, a batch
    // edit of three rows, Delete, save and reopen: every value as typed.
    void wholeRoad()
    {
        const QString path = newCollection();
        open(path);
        QCOMPARE(grid->rowCount(), 0);

        // Filled in by the step with the value the click really gave, and compared after the
        // reopening, because the star that is hit depends on the widget's width.
        int rating = 0;
        withEditor([this] { shelf->addButton->click(); },
                   [&rating](CEntryDlg *dlg) {
                       typeInto(field(dlg, Title), "Solaris");
                       typeInto(field(dlg, Price), "1234567.0000001");
                       typeInto(field(dlg, Pages), "204");
                       auto *bought = static_cast<CDateEdit *>(field(dlg, Bought));
                       bought->setFocus();
                       // Each part is typed over itself, as the date editor takes input.
                       bought->setSelection(0, 4);
                       QTest::keyClicks(bought, "2011");
                       QCOMPARE(bought->text().left(4), QStringLiteral("2011"));
                       // Month and day as the calendar sets them.
                       bought->setDate(2011, 4, 5);
                       // The text follows the dateFormat set in newCollection(), yyyy/MM/dd, hence
                       // the leading zeros for month 4 and day 5.
                       QCOMPARE(bought->text(), QStringLiteral("2011/04/05"));
                       // This genre is not among the template's "Novel" and "Poetry": the field
                       // takes free text, which must survive the saving.
                       typeInto(static_cast<CComboBox *>(field(dlg, Genre))->lineEdit(), "Hard SF");
                       // Index 2 is the third value of the fixed list, "Wanted", and that text is
                       // what the record holds in the end.
                       static_cast<CComboBox *>(field(dlg, Status))->setCurrentIndex(2);
                       auto *subjects = static_cast<CCategoryManager *>(field(dlg, Subjects));
                       // The first and third subjects are ticked. The record keeps positions, not
                       // names, so the check after reopening expects the list 0, 2.
                       subjects->list->item(0)->setCheckState(Qt::Checked);
                       subjects->list->item(2)->setCheckState(Qt::Checked);
                       auto *stars = static_cast<CRatingWidget *>(field(dlg, Rating));
                       // Seven tenths of the width lies in the fourth of five equal parts: a width
                       // of 100 gives x = 70, between 60 and 80.
                       const QPoint fourth(stars->width() * 7 / 10, stars->height() / 2);
                       QTest::mouseMove(stars, fourth);
                       // On X the move warps the pointer and its motion comes back from the
                       // server later; the press takes the stars marked by that motion.
                       QTRY_VERIFY(stars->hoverValue > 1);
                       QTest::mouseClick(stars, Qt::LeftButton, Qt::NoModifier, fourth);
                       rating = stars->value();
                       auto *authors = static_cast<CSLManager *>(field(dlg, Authors));
                       typeInto(authors->entryBox->lineEdit(), "Stanislaw Lem");
                       authors->addButton->click();

                       showPage(dlg, 1);
                       auto *notes = static_cast<CTextEdit *>(field(dlg, Notes));
                       typeInto(notes, "First line");
                       // This key press becomes the line break of the stored value, "First
                       // line\nsecond line".
                       QTest::keyClick(notes, Qt::Key_Return);
                       QTest::keyClicks(notes, "second line");
                       auto *place = static_cast<CLocationWidget *>(field(dlg, Place));
                       typeInto(place->firstEdit, "50.0647");
                       typeInto(place->secondEdit, "19.945");
                       auto *start = static_cast<QTimeEdit *>(field(dlg, Start));
                       start->setTime(QTime(9, 30));
                       QVERIFY(bought->textIsValid());
                       dlg->okButton->click();
                   });
        QCOMPARE(data->records.size(), 1);
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(grid->item(0, Title)->text(), QStringLiteral("Solaris"));
        QVERIFY(grid->item(0, Title)->isSelected());
        QVERIFY(data->modified);

        // Edit through a double click on the row.
        const QRect cell = grid->visualItemRect(grid->item(0, Title));
        // The first click of a double click makes the row current.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        withEditor([this, cell] {
                       QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                                          cell.center());
                   },
                   [](CEntryDlg *dlg) {
                       auto *title = static_cast<QLineEdit *>(field(dlg, Title));
                       QCOMPARE(title->text(), QStringLiteral("Solaris"));
                       title->setFocus();
                       // Moves the cursor to the end without selecting, so the keys are appended
                       // and "Solaris" becomes "Solaris (1961)". typeInto() would replace the
                       // whole title.
                       title->end(false);
                       QTest::keyClicks(title, " (1961)");
                       dlg->okButton->click();
                   });
        QCOMPARE(grid->item(0, Title)->text(), QStringLiteral("Solaris (1961)"));

        for (const char *title : {"Fiasco", "Eden"}) {
            withEditor([this] { shelf->addButton->click(); },
                       [title](CEntryDlg *dlg) {
                           typeInto(field(dlg, Title), title);
                           typeInto(field(dlg, Pages), "100");
                           dlg->okButton->click();
                       });
        }
        QCOMPARE(grid->rowCount(), 3);

        // A batch edit of the three rows: only the typed page count reaches them.
        grid->selectAll();
        // Before this the page counts are 204, 100 and 100, and all three must become 300. The
        // titles, which differ, must stay: the lookups below still find the items by them.
        withEditor([this] { shelf->OnEditItems(); },
                   [](CEntryDlg *dlg) {
                       QVERIFY(dlg->massEdit);
                       typeInto(field(dlg, Pages), "300");
                       dlg->okButton->click();
                   });
        for (int i = 0; i < 3; ++i)
            QCOMPARE(value<int>(i, Pages), 300);

        // Delete "Eden".
        grid->clearSelection();
        // The selection of all three rows was cleared first, so that only the row made current
        // here is deleted.
        grid->setCurrentCell(rowOf("Eden"), 0);
        ModalScript yes;
        yes.then(ModalScript::expectMessage("Question", "delete selected item", "Yes"));
        // Started before OnDelItem(), which stays in the question until it is answered.
        yes.start();
        shelf->OnDelItem();
        SkTest::verifyFinished(yes);
        QCOMPARE(grid->rowCount(), 2);

        // Saving clears the modified mark. Opening the same path then reads the values back from
        // the file, so the checks below cover writing and reading, not only what the editor left
        // in memory.
        shelf->OnSaveDoc();
        QVERIFY(!data->modified);
        open(path);
        QCOMPARE(data->records.size(), 2);
        QCOMPARE(recordOf("Eden"), -1);
        const int fiasco = recordOf("Fiasco");
        QVERIFY(fiasco >= 0);
        QCOMPARE(value<int>(fiasco, Pages), 300);
        const int s = recordOf("Solaris (1961)");
        QVERIFY(s >= 0);
        QCOMPARE(value<double>(s, Price), 1234567.0000001);
        QCOMPARE(value<int>(s, Pages), 300);
        // Dates and times are kept as packed integers, so the expected values are built with the
        // same packing helpers.
        QCOMPARE(value<int>(s, Bought), SkCollectionBuilder::packDate(2011, 4, 5));
        QCOMPARE(value<QString>(s, Notes), QStringLiteral("First line\nsecond line"));
        QCOMPARE(value<QString>(s, Genre), QStringLiteral("Hard SF"));
        QCOMPARE(value<QString>(s, Status), QStringLiteral("Wanted"));
        QCOMPARE(value<QList<int>>(s, Subjects), QList<int>({0, 2}));
        // A guard for the next comparison: a click that marked no star, or only the first, would
        // otherwise pass unnoticed.
        QVERIFY(rating > 1);
        QCOMPARE(value<int>(s, Rating), rating);
        QCOMPARE(value<QStringList>(s, Authors), QStringList {"Stanislaw Lem"});
        const auto location = value<CDataFile::slocationvalue>(s, Place);
        QCOMPARE(location.latitude, 50.0647);
        QCOMPARE(location.longitude, 19.945);
        QCOMPARE(value<int>(s, Start), SkCollectionBuilder::packTime(9, 30, 0));
        QVERIFY(data->records.at(s)->uniqueId != 0);
        QVERIFY(data->records.at(fiasco)->uniqueId != data->records.at(s)->uniqueId);
    }

    // A name typed in an Authors box and not added with "+" is kept at Ok and at Apply, in the
    // item editor and in a batch; a name added with "+" (the box keeps it) is kept once.
    void typedAuthorKept()
    {
        open(newCollection());
        // Types the name without adding it, and returns the widget so that a caller can press its
        // add button or read its list.
        auto typeAuthor = [](CEntryDlg *dlg, const char *name) {
            auto *authors = static_cast<CSLManager *>(field(dlg, Authors));
            typeInto(authors->entryBox->lineEdit(), name);
            return authors;
        };
        withEditor([this] { shelf->addButton->click(); },
                   [&](CEntryDlg *dlg) {
                       typeInto(field(dlg, Title), "Solaris");
                       // Spaces at both ends and the run of three in the middle are there on
                       // purpose: the stored name must come out trimmed and with single spaces.
                       typeAuthor(dlg, "  Stanislaw   Lem ");
                       dlg->okButton->click();
                   });
        QCOMPARE(value<QStringList>(0, Authors), QStringList {"Stanislaw Lem"});

        withEditor([this] { shelf->addButton->click(); },
                   [&](CEntryDlg *dlg) {
                       typeInto(field(dlg, Title), "Roadside Picnic");
                       typeAuthor(dlg, "Arkady Strugatsky")->addButton->click();
                       dlg->okButton->click();
                   });
        const int picnic = recordOf("Roadside Picnic");
        QCOMPARE(value<QStringList>(picnic, Authors), QStringList {"Arkady Strugatsky"});

        grid->setCurrentCell(rowOf("Roadside Picnic"), 0);
        withEditor([this] { shelf->OnEditItem(); },
                   [&](CEntryDlg *dlg) {
                       CSLManager *authors = typeAuthor(dlg, "Boris Strugatsky");
                       // Apply leaves the editor open and moves the typed name into the list. The
                       // Ok that follows must not add it a second time, so the record ends with
                       // two names, not three.
                       dlg->applyButton->click();
                       QCOMPARE(authors->strings(),
                                QStringList({"Arkady Strugatsky", "Boris Strugatsky"}));
                       dlg->okButton->click();
                   });
        QCOMPARE(value<QStringList>(picnic, Authors),
                 QStringList({"Arkady Strugatsky", "Boris Strugatsky"}));

        // The two items hold one and two names. The batch replaces both lists with the single
        // typed name rather than adding to them.
        grid->selectAll();
        withEditor([this] { shelf->OnEditItems(); },
                   [&](CEntryDlg *dlg) {
                       QVERIFY(dlg->massEdit);
                       typeAuthor(dlg, "Anonymous");
                       dlg->okButton->click();
                   });
        for (int i = 0; i < 2; ++i)
            QCOMPARE(value<QStringList>(i, Authors), QStringList {"Anonymous"});
    }

    // Items of the standard template (whose fields name no font) are shown and edited without
    // a word from Qt about fonts: their fields take the standard Arial at 12.
    void standardTemplateFontsAreQuiet()
    {
        CDataFile file(nullptr, nullptr);
        CDefaultTemplate::build(&file, QStringLiteral("Books"), QImage(), shelf->settings->imagesFolder);
        file.folder = dir->path();
        file.fileName = QStringLiteral("quiet.zfk");
        SkCollectionBuilder b(&file);
        for (const char *title : {"Solaris", "Eden"})
            b.set(b.addItem(), "title", title);
        const QString path = dir->filePath("quiet.zfk");
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(SkCollectionBuilder::save(file));
        // Closed explicitly, because the collection is opened below while out is still in scope
        // and could still hold unwritten data.
        out.close();

        // Both variables are static because the message handler is a plain function pointer, so
        // its lambda can capture nothing.
        static QStringList complaints;
        complaints.clear();
        static QtMessageHandler previous = nullptr;
        // Each message is passed on to the previous handler, so other output is not swallowed
        // while the test listens.
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context,
                                             const QString &text) {
            if (text.contains(QLatin1String("QFont")))
                complaints << text;
            previous(type, context, text);
        });
        open(path);
        grid->setCurrentCell(0, 0);
        withEditor([this] { shelf->OnEditItem(); },
                   [](CEntryDlg *dlg) {
                       // Every page is brought up in turn, since a font message may come only when
                       // a field is shown. The waits after this loop and after the step to the
                       // next item give painting time to happen.
                       for (int page = 0; page < dlg->pageList->count(); ++page)
                           showPage(dlg, page);
                       QTest::qWait(100);
                       dlg->rightButton->click();
                       QTest::qWait(100);
                       dlg->cancelButton->click();
                   });
        shelf->OnFastEdit();
        grid->setCurrentCell(1, 0);
        QTest::qWait(100);
        shelf->OnDetails();
        // The old handler is put back before the check below, which returns from the test when it
        // fails.
        qInstallMessageHandler(previous);
        // value(0) yields an empty string for an empty list, so the message can be built even when
        // there are no complaints.
        QVERIFY2(complaints.isEmpty(),
                 qPrintable(QString::number(complaints.size()) + ": " + complaints.value(0)));
    }

    // Pictures of the editor on every page of the standard book template, and in batch mode,
    // in two colour themes, at the window's minimum size.
    void screenshots()
    {
        CDataFile file(nullptr, nullptr);
        CDefaultTemplate::build(&file, QStringLiteral("Books"), QImage(), shelf->settings->imagesFolder);
        file.folder = dir->path();
        file.fileName = QStringLiteral("books.zfk");
        SkCollectionBuilder b(&file);
        // The two items differ only in their titles, so the batch pictures show fields with a
        // common value beside one without.
        for (int n = 0; n < 2; ++n) {
            CDataFile::slinedata *item = b.addItem();
            b.set(item, "title", n ? "The Left Hand of Darkness" : "Solaris");
            b.set(item, "publ", "Ace Books");
            b.set(item, "id", "0-441-47812-3");
            b.set(item, "authors", QStringList {"Ursula K. Le Guin"});
            b.set(item, "genre", QVariantList {0, 3});
            b.set(item, "plot", "Genly Ai, an envoy, comes to the planet Gethen.");
            b.set(item, "rating", 4);
            b.set(item, "pages", 304);
            b.set(item, "price", 7.95);
        }
        const QString path = dir->filePath("books.zfk");
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(SkCollectionBuilder::save(file));
        // The content must be on disk before open() reads the path, and out stays in scope until
        // the end of the test.
        out.close();
        open(path);

        const QString folder = SkTest::outputPath("itemeditor");
        QDir().mkpath(folder);
        const QStringList themes = shelf->settings->theme->themeNames;
        QVERIFY(themes.size() >= 2);
        // The first and the last theme; the check above makes sure they are two different ones.
        // The cast gives both list elements the type int, as size() may return a wider type.
        for (int theme : {0, int(themes.size() - 1)}) {
            shelf->OnApplyStyle(theme);
            // Makes a file name part from the theme's name: "Dark Blue" would give
            // "dark-blue-page1.png" for the first page.
            const QString name = themes.at(theme).toLower().replace(' ', '-');
            grid->setCurrentCell(0, 0);
            withEditor([this] { shelf->OnEditItem(); },
                       [&](CEntryDlg *dlg) {
                           QWidget *win = dlg->window();
                           QCOMPARE(win->size(), win->minimumSize());
                           for (int page = 0; page < data->pages.size(); ++page) {
                               showPage(dlg, page);
                               // Leaves time for the page to be laid out and painted before the
                               // picture is taken.
                               QTest::qWait(100);
                               QVERIFY(win->grab().save(
                                       QStringLiteral("%1/%2-page%3.png").arg(folder, name).arg(page + 1)));
                           }
                           // Cancel leaves the items as they were, so the batch pictures and the
                           // next theme start from the same data.
                           dlg->cancelButton->click();
                       });
            grid->selectAll();
            withEditor([this] { shelf->OnEditItems(); },
                       [&](CEntryDlg *dlg) {
                           QVERIFY(dlg->massEdit);
                           QTest::qWait(100);
                           QVERIFY(dlg->window()->grab().save(
                                   QStringLiteral("%1/%2-batch.png").arg(folder, name)));
                           dlg->cancelButton->click();
                       });
        }
    }
};

// The moc output is included after this line because a class with Q_OBJECT that is defined in a
// source file needs its generated code in the same translation unit.
SK_TEST_MAIN(TestItemEditorX11)
#include "tst_itemeditor_x11.moc"
