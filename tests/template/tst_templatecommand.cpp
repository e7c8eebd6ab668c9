/*
 * Runs the Edit Template command against a real main window and a collection file in a temporary
 * directory. Before each test init() writes a twelve-item fixture, points the window's data file
 * at it and opens it, so memory and disk start out alike. A test queues its dialog answers in a
 * ModalScript, starts it, then calls the command; the steps run while that call waits in its
 * dialogs, and verifyFinished() checks the script afterwards. Outcomes are read from the data in
 * memory, the bytes on disk and the grid's headers.
 */
#include "cappsettings.h"
#include "cdatagrid.h"
#include "centrydlg.h"
#include "centrydlgwin.h"
#include "clistwidget.h"
#include "cformuladlg.h"
#include "cformuladlgwin.h"
#include "cformulawidget.h"
#include "cshelfkeep.h"
#include "ctepageitem.h"
#include "ctmpleditor.h"
#include "ctmpleditorwin.h"
#include "fs.h"
#include "skcollectionbuilder.h"
#include "skmodalscript.h"
#include "sktestenv.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

using SkTest::ModalScript;

// The main window's Edit Template command: the warning, the editor, and what follows an
// applied template: the file holds it, the item editor and the grid are built from it.
class TestTemplateCommand : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir;
    // Owns the main window; shelf and data point into it and are valid only from init() to
    // cleanup().
    std::unique_ptr<FS> window;
    CShelfkeep *shelf = nullptr;
    CDataFile *data = nullptr;
    QString path;

    QString writeFixture()
    {
        CDataFile file(nullptr, nullptr);
        SkCollectionBuilder b(&file);
        b.defaultTemplate(QStringLiteral("Shelf"));
        const int total = b.addField(CDataFile::FT_FORMULA, QStringLiteral("total"),
                                     {QStringLiteral("f_pages * 2")});
        file.fields[total].title = QStringLiteral("Total");
        file.fields[total].page = 1;
        // Two numbers share one int, high byte and low byte: (60 << 8) | 40 is 15400. The second
        // cell starts at 60 + 2 = 62 in the high byte, where the first one's size of 2 ends, so
        // the two do not overlap.
        file.fields[total].cells[0] = (60 << 8) | 40;
        file.fields[total].cellSizes[0] = (2 << 8) | 20;
        file.fields[total].cells[1] = (62 << 8) | 40;
        file.fields[total].cellSizes[1] = (3 << 8) | 20;
        // Values follow from the index, so later checks can compute them: item 3 is "Book 3" with
        // 103 pages, id 503 and a total of 206.
        for (int n = 0; n < 12; ++n) {
            CDataFile::slinedata *item = b.addItem();
            b.set(item, QStringLiteral("title"), QStringLiteral("Book %1").arg(n));
            b.set(item, QStringLiteral("pages"), 100 + n);
            item->uniqueId = 500 + n;
        }
        const QString target = dir->filePath(QStringLiteral("shelf.zfk"));
        QFile out(target);
        if (out.open(QIODevice::WriteOnly))
            out.write(SkCollectionBuilder::save(file));
        return target;
    }

    // Reads the file anew on each call, so a comparison shows what is on disk at that moment; a
    // file that cannot be opened gives an empty array.
    QByteArray fileBytes() const
    {
        QFile in(path);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    QStringList gridTitles() const
    {
        QStringList titles;
        CDataGrid *grid = shelf->listWidget->grid;
        for (int c = 0; c < grid->columnCount(); ++c) {
            if (grid->horizontalHeaderItem(c))
                titles << grid->horizontalHeaderItem(c)->text();
        }
        return titles;
    }

    // The text may be a part of the message: the tests name the same first question by two
    // different pieces of its wording.
    static ModalScript::Step answer(const char *text, const char *button)
    {
        return ModalScript::expectMessage(QStringLiteral("Question"), QString::fromUtf8(text),
                                          QString::fromUtf8(button));
    }

private slots:
    void init()
    {
        dir.reset(new QTemporaryDir);
        window.reset(new FS);
        shelf = window->mainWidget;
        data = shelf->dataFile;
        // Stopped here so that it cannot fire while a test's dialogs run the event loop.
        shelf->startupTimer->stop();
        shelf->settings->firstRun = false;
        path = writeFixture();
        const QFileInfo info(path);
        // OnOpenDoc(true) gets no path, so name and folder must be in the data file before the
        // call.
        data->fileName = info.fileName();
        data->folder = info.absolutePath();
        shelf->OnOpenDoc(true);
        QVERIFY(!data->isNull());
        QVERIFY(!CShelfkeep::commandsToCome().contains(QStringLiteral("CShelfkeep::OnEditTemplate")));
    }

    void cleanup()
    {
        // The window goes first, while its collection's directory still exists; the directory is
        // deleted with its contents afterwards.
        window.reset();
        dir.reset();
    }

    // No at the warning, or Cancel in the editor after many changes: the collection is as it
    // was, in memory and on disk.
    void declineAndCancelChangeNothing()
    {
        const QByteArray before = fileBytes();
        const QByteArray memory = SkCollectionBuilder::save(*data);
        ModalScript no;
        no.then(answer("Do You want to change template?", "No"));
        no.start();
        shelf->OnEditTemplate();
        SkTest::verifyFinished(no);

        ModalScript cancel;
        cancel.then(answer("Make sure you have reserve copy", "Yes")).then([](QWidget *dialog) {
            auto *win = qobject_cast<CTmplEditorWin *>(dialog);
            QVERIFY(win);
            CTmplEditor *editor = win->content;
            // These edits go to the editor's working copies. Removing entry 3 shifts the rest, so
            // index 5 now names the field that was at 6.
            editor->workingFields.remove(3);
            editor->workingFields[5].type = CDataFile::FT_TEXT;
            editor->boxes.at(2)->move(300, 300);
            editor->workingPages.removeLast();
            editor->cancelButton->click();
        });
        cancel.start();
        shelf->OnEditTemplate();
        SkTest::verifyFinished(cancel);
        // Compared once, after both refusals, so a change left by either of them would show.
        QCOMPARE(SkCollectionBuilder::save(*data), memory);
        QCOMPARE(fileBytes(), before);
        QVERIFY(!data->modified);
    }

    // Ok: the file already holds the new template, the item editor has the new field and the
    // grid shows its column; no value was lost. The rebuilt category tree marks the
    // collection modified.
    void applyRebuildsEverything()
    {
        // Kept only to compare addresses later; the command may delete the object, so it must not
        // be dereferenced.
        CEntryDlgWin *oldEditor = shelf->entryDlgWin;
        ModalScript script;
        script.then(answer("Do You want to change template?", "Yes"))
                .then([](QWidget *dialog) {
                    CTmplEditor *editor = qobject_cast<CTmplEditorWin *>(dialog)->content;
                    CDataFile::sfielddata field;
                    field.type = CDataFile::FT_INTEGER;
                    field.key = QStringLiteral("shelfno");
                    field.title = QStringLiteral("Shelf No");
                    field.page = 1;
                    field.gridFlag = 1;
                    field.gridPosition = 3;
                    // Packed as in the fixture: the size 0x0210 is 2 in the high byte and 16 in
                    // the low. The second cell starts at 0x0200, just past the first one's 2.
                    field.cells[0] = 0;
                    field.cellSizes[0] = 0x0210;
                    field.cells[1] = 0x0200;
                    field.cellSizes[1] = 0x0310;
                    editor->workingFields.append(field);
                    // Looked up by key in the working list. The type goes from integer to string,
                    // so the stored numbers have to be converted: 103 becomes "103".
                    const int pages = CDataFile::findKeyInFields(editor->workingFields,
                                                                 QStringLiteral("pages"));
                    editor->workingFields[pages].type = CDataFile::FT_STRING;
                    editor->okButton->click();
                })
                .then(answer("APPLY template changes", "Yes"));
        script.start();
        shelf->OnEditTemplate();
        SkTest::verifyFinished(script);

        QVERIFY(data->modified);
        // A separate object loads the saved bytes, so the checks below cannot be satisfied by the
        // window's memory; load() returns 0 on success.
        CDataFile onDisk(nullptr, nullptr);
        QCOMPARE(SkCollectionBuilder::load(onDisk, fileBytes()), 0);
        const int added = onDisk.findFieldByKey(QStringLiteral("shelfno"));
        QVERIFY(added >= 0);
        const int pages = onDisk.findFieldByKey(QStringLiteral("pages"));
        QCOMPARE(onDisk.fields.at(pages).type, int(CDataFile::FT_STRING));
        QCOMPARE(onDisk.records.size(), 12);
        for (int i = 0; i < 12; ++i) {
            CDataFile::slinedata *item = onDisk.records.at(i);
            QCOMPARE(SkCollectionBuilder::value<QString>(item, pages), QString::number(100 + i));
            QCOMPARE(SkCollectionBuilder::value<QString>(item, onDisk.findFieldByKey("title")),
                     QStringLiteral("Book %1").arg(i));
            QCOMPARE(item->uniqueId, quint64(500 + i));
        }

        QVERIFY(shelf->entryDlgWin);
        QVERIFY(shelf->entryDlgWin != oldEditor || oldEditor == nullptr);
        QVERIFY(shelf->entryDlgWin->content->editorOf(data->findFieldByKey("shelfno")));
        QVERIFY2(gridTitles().contains(QStringLiteral("Shelf No")),
                 qPrintable(gridTitles().join(QLatin1Char(','))));
    }

    // A default formula set from an item's Formula field is computed for every item when the
    // item editor's Ok stores the item.
    void defaultFormulaFromTheItemEditor()
    {
        const int total = data->findFieldByKey(QStringLiteral("total"));
        const int pages = data->findFieldByKey(QStringLiteral("pages"));
        QCOMPARE(data->records.at(3)->values.size(), data->fields.size());
        // Item 3 has 103 pages, so the default formula gives 103 * 2 = 206 before it is changed.
        QCOMPARE(static_cast<CDataFile::sformulavalue *>(data->records.at(3)->values.at(total))->number,
                 206.0);
        ModalScript script;
        script.then([total](QWidget *dialog) {
                  auto *win = qobject_cast<CEntryDlgWin *>(dialog);
                  QVERIFY(win);
                  auto *formula = qobject_cast<CFormulaWidget *>(
                          win->content->editorOf(total)->widgets.at(1));
                  QVERIFY(formula);
                  QVERIFY(formula->formulaButton->isEnabled());
                  // The click does not return until the formula editor closes: the next two steps
                  // run inside it, and only then are the title set and Ok clicked.
                  formula->formulaButton->click();
                  static_cast<QLineEdit *>(win->content->editorOf(0)->widgets.at(1))
                          ->setText(QStringLiteral("Fresh"));
                  win->content->okButton->click();
              })
                .then([](QWidget *dialog) {
                    auto *win = qobject_cast<CFormulaDlgWin *>(dialog);
                    QVERIFY(win);
                    QCOMPARE(win->content->formulaEdit->toPlainText(), QStringLiteral("f_pages * 2"));
                    win->content->formulaEdit->setPlainText(QStringLiteral("f_pages + 1"));
                    // Set Default stores the formula as soon as its question is answered, so the
                    // Cancel that follows does not take it back.
                    win->content->setDefaultButton->click();
                    win->content->cancelButton->click();
                })
                .then(ModalScript::expectMessage(QStringLiteral("Warning"),
                                                 QStringLiteral("Set this formula as Default?"),
                                                 QStringLiteral("Yes")));
        script.start();
        shelf->OnAddItemNoWeb();
        SkTest::verifyFinished(script);
        QCOMPARE(data->records.size(), 13);
        // Set Default raises this flag; zero here means the recalculation has been done.
        QCOMPARE(data->recalcAllFormulas, uchar(0));
        for (int i = 0; i < 12; ++i) {
            // The cast needs the pages field to be an integer, as the fixture makes it. Item 3
            // goes from 206 to 103 + 1 = 104.
            const double expected = *static_cast<int *>(data->records.at(i)->values.at(pages)) + 1;
            QCOMPARE(static_cast<CDataFile::sformulavalue *>(data->records.at(i)->values.at(total))->number,
                     expected);
        }
    }

    // The item editor's Edit Template button leads to the template editor.
    void reachedFromTheItemEditor()
    {
        ModalScript script;
        script.then([](QWidget *dialog) {
                  auto *win = qobject_cast<CEntryDlgWin *>(dialog);
                  QVERIFY(win);
                  QVERIFY(win->content->editTemplateButton->isEnabled());
                  win->content->editTemplateButton->click();
              })
                .then(answer("Do You want to change template?", "Yes"))
                .then([](QWidget *dialog) {
                    QVERIFY(qobject_cast<CTmplEditorWin *>(dialog));
                    ModalScript::click(QStringLiteral("Cancel"))(dialog);
                });
        script.start();
        shelf->OnAddItemNoWeb();
        SkTest::verifyFinished(script);
        // No item is stored on the way to the template editor, so the count stays at twelve.
        QCOMPARE(data->records.size(), 12);
    }
};

SK_TEST_MAIN(TestTemplateCommand)
#include "tst_templatecommand.moc"
