#include "cappsettings.h"
#include "cdatagrid.h"
#include "centrydlg.h"
#include "centrydlgwin.h"
#include "clistwidget.h"
#include "cshelfkeep.h"
#include "ctepageitem.h"
#include "ctmpleditor.h"
#include "ctmpleditorwin.h"
#include "fs.h"
#include "skcollectionbuilder.h"
#include "skmodalscript.h"
#include "sktestenv.h"

#include <QHeaderView>
#include <QTemporaryDir>

#include <memory>

using SkTest::ModalScript;

// The main window's Edit Template command: the warning, the editor, and what follows an
// applied template: the file holds it, the item editor and the grid are built from it.
class TestTemplateCommand : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<FS> window;
    CShelfkeep *shelf = nullptr;
    CDataFile *data = nullptr;
    QString path;

    QString writeFixture()
    {
        CDataFile file(nullptr, nullptr);
        SkCollectionBuilder b(&file);
        b.defaultTemplate(QStringLiteral("Shelf"));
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

    static ModalScript::Step answer(const char *text, const char *button)
    {
        return ModalScript::expectMessage(QStringLiteral("Question"), QString::fromUtf8(text),
                                          QString::fromUtf8(button));
    }

private slots:
    void init()
    {
        dir.reset(new QTemporaryDir);
        qputenv("SHELFKEEP_HANDOVER_PORT",
                QByteArray::number(41000 + QCoreApplication::applicationPid() % 20000));
        window.reset(new FS);
        shelf = window->mainWidget;
        data = shelf->dataFile;
        shelf->startupTimer->stop();
        shelf->settings->firstRun = false;
        path = writeFixture();
        const QFileInfo info(path);
        data->fileName = info.fileName();
        data->folder = info.absolutePath();
        shelf->OnOpenDoc(true);
        QVERIFY(!data->isNull());
        QVERIFY(!CShelfkeep::commandsToCome().contains(QStringLiteral("CShelfkeep::OnEditTemplate")));
    }

    void cleanup()
    {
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
            editor->workingFields.remove(3);
            editor->workingFields[5].type = CDataFile::FT_TEXT;
            editor->boxes.at(2)->move(300, 300);
            editor->workingPages.removeLast();
            editor->cancelButton->click();
        });
        cancel.start();
        shelf->OnEditTemplate();
        SkTest::verifyFinished(cancel);
        QCOMPARE(SkCollectionBuilder::save(*data), memory);
        QCOMPARE(fileBytes(), before);
        QVERIFY(!data->modified);
    }

    // Ok: the file already holds the new template, the item editor has the new field and the
    // grid shows its column; no value was lost. The rebuilt category tree marks the
    // collection modified.
    void applyRebuildsEverything()
    {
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
                    field.cells[0] = 0;
                    field.cellSizes[0] = 0x0210;
                    field.cells[1] = 0x0200;
                    field.cellSizes[1] = 0x0310;
                    editor->workingFields.append(field);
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
        QCOMPARE(data->records.size(), 12);
    }
};

SK_TEST_MAIN(TestTemplateCommand)
#include "tst_templatecommand.moc"
