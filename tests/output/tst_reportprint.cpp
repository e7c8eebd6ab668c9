/*
 * Drives the report chooser, the designer and the Report manager through scripted dialogs, and
 * checks the files and PDFs they leave behind with command line tools. One collection of 20 books
 * serves the whole run, while the report folder is emptied before each test. A test writes report
 * files, opens a window on the folder, queues the answers in a ModalScript, starts it and then
 * calls the blocking command. Hooks in COutputDialogs answer the page setup and print dialogs.
 * They and the storage settings outlive a test, so whoever changes them has to put them back.
 */
#include "cardfixtures.h"
#include "ccustomreport.h"
#include "ccustomreportwin.h"
#include "coutputdialogs.h"
#include "coutputfile.h"
#include "coutputscope.h"
#include "creportcanvas.h"
#include "creportcreator.h"
#include "creportcreatorwin.h"
#include "creportdlg.h"
#include "creportdlgwin.h"
#include "creportpe.h"
#include "cstreamformat.h"
#include "curlrecorder.h"
#include "reportfixtures.h"
#include "sklookcheck.h"
#include "skmodalscript.h"
#include "smallvolume.h"
#include "sktestenv.h"
#include "sreportitem.h"
#include "sreportpage.h"
#include "uitestsettings.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QToolButton>

using SkTest::ModalScript;

namespace {

// Returns what the program wrote to standard output. A program that does not start or takes longer
// than 30 seconds gives an empty string, and the exit code is not looked at, so a failure shows up
// in the caller's comparison.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The PDF's text with the line breaks and form feeds of pdftotext folded to blanks.
QString pdfText(const QString &path)
{
    // The final "-" sends the text to standard output, where run() picks it up.
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
}

// Finds the line "key: value" in the output of pdfinfo and returns the value without its padding,
// or an empty string if the key is absent.
QString pdfInfo(const QString &path, const QString &key)
{
    const QStringList lines = run(QStringLiteral("pdfinfo"), {path}).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // The colon belongs to the match: a lookup of "Page" must not stop at the line for
        // "Pages".
        if (line.startsWith(key + QLatin1Char(':')))
            return line.mid(key.size() + 1).trimmed();
    }
    return QString();
}

// True when the texts appear in the text in this order.
bool inOrder(const QString &text, const QStringList &parts)
{
    // The search resumes behind each match, so a part cannot be found before its predecessor or
    // share characters with it. In "b a" the parts a, b fail: a is found at 2 and b is then sought
    // from 3. Other text may stand between the parts, and an empty list is in order.
    int from = 0;
    for (const QString &part : parts) {
        const int at = text.indexOf(part, from);
        if (at < 0)
            return false;
        from = at + part.size();
    }
    return true;
}

} // namespace

// Report files in the collection's folder as the "Choose Report" window lists and edits them,
// printing and PDF output of a report over items, and the Report manager's choices.
class TestReportPrint : public QObject
{
    Q_OBJECT
    std::unique_ptr<CAppSettings> settings;
    // The storage and the collection are made once in initTestCase() and shared by all tests here,
    // so a test must not leave changes in them that another would trip over.
    std::unique_ptr<CStorage> storage;
    std::unique_ptr<CDataFile> books;
    QTemporaryDir dir;
    // Ends with a slash, so file names are appended to it directly. It is the image folder of the
    // storage, where the chooser looks for reports.
    QString folder;

    // Writes a report file into the collection's folder: one page of A4 with an element of
    // kind showing the key, repeated while items remain.
    QString writeReport(const QString &fileName, const QString &name, int kind = sReportItem::ITEM_FIELD,
                        const QString &key = QStringLiteral("title"), int repeat = 0)
    {
        CReportPE report(books.get(), settings.get());
        report.reportName = name;
        // 0 lets the page repeat while items remain, and a positive number caps the repeats.
        report.currentPage->repeatCount = repeat;
        sReportItem *element = ReportFixture::place(report.currentPage, kind, key, QRectF(40, 40, 760, 300));
        element->font = QFont(QStringLiteral("DejaVu Sans"), 24);
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // Applied before saving, because stream settings act on what is written after them.
        CStreamFormat::apply(out);
        report.saveReport(out);
        QFile file(folder + fileName);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return folder + fileName;
    }

    // Puts raw bytes into the report folder, for files that the chooser should turn down or that
    // consist of a header alone. A failed open marks the test as failed but returns only from
    // here.
    void writeBytes(const QString &fileName, const QByteArray &bytes)
    {
        QFile file(folder + fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // The start of a report file without a body: marker, version, report name, a number and the
    // preview. That is enough for listing, which goes by the header.
    static QByteArray header(qint32 version, const QImage &preview)
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        CStreamFormat::apply(out);
        // 26 characters and the closing zero byte. The length is given explicitly because the zero
        // belongs to the marker and would be lost if the text were measured up to it.
        const QByteArray magic("FolioShelfkeepReportFile->\0", 27);
        // writeBytes() puts a 32-bit length in front of the data, so the marker is stored with its
        // size.
        out.writeBytes(magic.constData(), uint(magic.size()));
        // The explicit qint32 fixes the width on disk, whatever size int has.
        out << version << QStringLiteral("Hand made") << qint32(1) << preview;
        return bytes;
    }

    // Removes the whole folder and makes it again, so no report number is taken when a test starts
    // and writeReport() finds a folder to write into.
    void clearFolder()
    {
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
    }

    // The titles as the PDF should show them, in the order of the given record indexes. Used with
    // inOrder() to compare the printed sequence.
    QStringList titles(const QList<int> &records) const
    {
        QStringList list;
        const int title = books->findFieldByKey(QStringLiteral("title"));
        for (int record : records)
            list << books->getValueText(books->records.at(record)->values, title, false);
        return list;
    }

    // Runs PDF output of the current report and answers the save chooser with path.
    void printPdf(CCustomReport *chooser, const QString &path, ModalScript *script)
    {
        // The records have to be set in the chooser beforehand. The one step added here answers
        // the save chooser, so path must not exist yet: an overwrite question would find no answer
        // in the script.
        script->then(ModalScript::choosePath(path));
        script->start();
        chooser->OnPDF();
        SkTest::verifyFinished(*script);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        settings = makeUiSettings();
        folder = dir.path() + QStringLiteral("/books_images/");
        QDir().mkpath(folder);
        CStorage::settings s;
        s.imageFolder = folder;
        s.cacheFolder = dir.path() + QStringLiteral("/cache/");
        s.tempFolder = dir.path() + QStringLiteral("/temp/");
        storage.reset(new CStorage(nullptr, s));
        books.reset(new CDataFile(storage.get(), settings.get()));
        CardFixture::fillBooks(books.get(), 20, false);
        books->name = QStringLiteral("Books");
        // Ids start at 100 while records count from 0, so code that takes an id for an index, or
        // the reverse, gives a wrong result at once.
        for (int i = 0; i < books->records.size(); ++i)
            books->records[i]->itemId = 100 + i;
        // Accepts the page setup without touching the printer, which therefore keeps the paper and
        // margins the command gave it.
        COutputDialogs::pageSetupHook = [](QPrinter *) { return true; };
    }

    // Runs before each test and each data row, so report numbers start from an empty folder.
    void init() { clearFolder(); }

    // Report files are listed by their header; files that are no report of this version
    // are left out but stay on disk, and new files take the first free number.
    void chooserListsReports()
    {
        writeReport(QStringLiteral("report1.fsr"), QStringLiteral("Titles"));
        writeReport(QStringLiteral("report3.fsr"), QStringLiteral("Authors"), sReportItem::ITEM_FIELD,
                    QStringLiteral("authors"));
        // One version above the 262 used in the next line. Both carry the name "Hand made", so
        // finding that name once in the list shows that just one of them was taken.
        writeBytes(QStringLiteral("newer.fsr"), header(263, QImage(4, 4, QImage::Format_RGB32)));
        writeBytes(QStringLiteral("nopicture.fsr"), header(262, QImage()));
        writeBytes(QStringLiteral("junk.fsr"), QByteArray("not a report at all"));

        CCustomReportWin window(books.get(), settings.get(), nullptr);
        CCustomReport *chooser = window.content;
        QCOMPARE(window.size(), QSize(650, 590));
        QStringList names;
        for (const sDBFile &entry : qAsConst(chooser->entries))
            names << entry.name;
        names.sort();
        // Sorted on both sides, so the order of the directory listing plays no part.
        QCOMPARE(names, (QStringList {"Authors", "Hand made", "Titles"}));
        for (const sDBFile &entry : qAsConst(chooser->entries)) {
            // A report without a stored preview shows the placeholder picture.
            QVERIFY2(!entry.preview.isNull(), qPrintable(entry.name));
        }
        QVERIFY(QFile::exists(folder + QStringLiteral("newer.fsr")));
        // 1 and 3 are in use, so the gap at 2 is filled before 4 is considered.
        QCOMPARE(CCustomReport::freeReportName(folder), QStringLiteral("report2.fsr"));

        // Copy takes the free number and keeps the name inside the file.
        const int titles = [&] {
            for (int i = 0; i < chooser->entries.size(); ++i)
                if (chooser->entries.at(i).name == QLatin1String("Titles"))
                    return i;
            return -1;
        }();
        // The index found in entries is used as a row of the list, so the two have to run in the
        // same order.
        chooser->reportList->setCurrentRow(titles);
        chooser->OnCopy();
        QVERIFY(QFile::exists(folder + QStringLiteral("report2.fsr")));
        // Three listed reports and the copy. The files that were left out still do not count.
        QCOMPARE(chooser->entries.size(), 4);
        int sameName = 0;
        for (const sDBFile &entry : qAsConst(chooser->entries))
            sameName += entry.name == QLatin1String("Titles");
        // The name shown comes from inside the file, so the copy appears under the same name and
        // differs from the original by its file name.
        QCOMPARE(sameName, 2);

        // Deleting the last row asks first, and the current row moves back to a listed one.
        chooser->reportList->setCurrentRow(chooser->reportList->count() - 1);
        // Kept before the deletion, because the entry is gone from the list afterwards.
        const QString doomed = chooser->entries.at(chooser->currentEntry()).file;
        ModalScript no;
        no.then(ModalScript::click(QStringLiteral("No")));
        no.start();
        // Answering No leaves file and current row as they are, so the second OnDelete() below
        // asks about the same report.
        chooser->OnDelete();
        SkTest::verifyFinished(no);
        QVERIFY(QFile::exists(doomed));
        ModalScript yes;
        yes.then(ModalScript::click(QStringLiteral("Yes")));
        yes.start();
        chooser->OnDelete();
        SkTest::verifyFinished(yes);
        QVERIFY(!QFile::exists(doomed));
        QCOMPARE(chooser->entries.size(), 3);
        // The deleted row was the last one, so its old number now lies past the end. The window
        // has to choose another row for the entry commands to stay usable.
        QVERIFY(chooser->currentEntry() >= 0);
        QVERIFY(chooser->printButton->isEnabled());
    }

    // New asks for the page, opens the designer on a document of that name and size under
    // the first free file name; cancelling the page properties opens nothing.
    void newReport()
    {
        writeReport(QStringLiteral("report1.fsr"), QStringLiteral("First"));
        writeReport(QStringLiteral("report3.fsr"), QStringLiteral("Third"));
        CCustomReportWin window(books.get(), settings.get(), nullptr);
        ModalScript cancelled;
        cancelled.then(ModalScript::click(QStringLiteral("Cancel")));
        cancelled.start();
        window.content->OnNew();
        SkTest::verifyFinished(cancelled);
        // One dialog was seen, the page properties, so no designer followed.
        QCOMPARE(cancelled.seen.size(), 1);

        QString name;
        QString file;
        QSizeF size;
        ModalScript script;
        // The first line edit found is taken as the field for the report's name. The dialog is
        // then accepted with the page size it offers.
        script.then([](QWidget *dialog) {
            auto edits = dialog->findChildren<QLineEdit *>();
            if (!edits.isEmpty())
                edits.first()->setText(QStringLiteral("Shelf list"));
            ModalScript::click(QStringLiteral("Ok"))(dialog);
        });
        script.then([&](QWidget *dialog) {
            // Copies the values while the designer exists, since the checks run after it has
            // closed. If another dialog comes up instead, the variables stay empty and those
            // checks fail.
            if (auto *designer = qobject_cast<CReportCreatorWin *>(dialog)) {
                CReportPE *canvas = designer->content->canvas;
                name = canvas->reportName;
                file = canvas->fileName;
                size = canvas->currentPage ? canvas->currentPage->size() : QSizeF();
            }
            dialog->close();
        });
        // The designer asks whether to keep the new document.
        script.then(ModalScript::click(QStringLiteral("No")));
        script.start();
        window.content->OnNew();
        SkTest::verifyFinished(script);
        QCOMPARE(name, QStringLiteral("Shelf list"));
        // Numbers 1 and 3 are taken by the reports written above.
        QCOMPARE(file, QStringLiteral("report2.fsr"));
        // 8.5 x 11 inches in quarter millimetres.
        QCOMPARE(qRound(size.width()), 864);
        // 11 x 25.4 x 4 is 1117.6 and 8.5 x 25.4 x 4 is 863.6, so the sizes are rounded before
        // they are compared.
        QCOMPARE(qRound(size.height()), 1118);
        // Declining to save must leave the number free: the file name is set aside in the designer
        // but nothing is written.
        QVERIFY(!QFile::exists(folder + QStringLiteral("report2.fsr")));
    }

    // The folder is missing altogether here, not just empty. The window still has to open, with
    // the commands that need a report disabled and those that bring one in enabled.
    void emptyFolderDisablesEntryCommands()
    {
        QDir(folder).removeRecursively();
        CCustomReportWin window(books.get(), settings.get(), nullptr);
        CCustomReport *chooser = window.content;
        QCOMPARE(chooser->reportList->count(), 0);
        for (QToolButton *button : {chooser->editButton, chooser->printButton, chooser->pdfButton,
                                    chooser->copyButton, chooser->deleteButton})
            QVERIFY(!button->isEnabled());
        QVERIFY(chooser->newButton->isEnabled());
        QVERIFY(chooser->addButton->isEnabled());
        QDir().mkpath(folder);
    }

    // Add copies the chosen file in under a free number.
    void addCopiesUnderFreeNumber()
    {
        const QString outside = dir.path() + QStringLiteral("/outside.fsr");
        writeReport(QStringLiteral("report1.fsr"), QStringLiteral("Titles"));
        // writeReport() writes into the report folder, so the file is moved out to act as one from
        // elsewhere. That also frees report1.fsr for the next call.
        QFile::rename(folder + QStringLiteral("report1.fsr"), outside);
        writeReport(QStringLiteral("report1.fsr"), QStringLiteral("First"));
        CCustomReportWin window(books.get(), settings.get(), nullptr);
        ModalScript script;
        script.then(ModalScript::choosePath(outside));
        script.start();
        window.content->OnAdd();
        SkTest::verifyFinished(script);
        // report1.fsr is taken, so the added file goes to number 2 and not under its own name.
        QVERIFY(QFile::exists(folder + QStringLiteral("report2.fsr")));
        QCOMPARE(window.content->entries.size(), 2);
    }

    // The PDF has one page per item in the order given, A4 at the settings' margins; the
    // name typed without a suffix gets ".pdf", and the finished file is opened.
    void pdfHasEveryItemInOrder()
    {
        writeReport(QStringLiteral("report1.fsr"), QStringLiteral("Titles"));
        CCustomReportWin window(books.get(), settings.get(), nullptr);
        CCustomReport *chooser = window.content;
        QList<int> records;
        // Reversed on purpose: a PDF printed in the collection's own order would fail the check
        // below.
        for (int i = 19; i >= 0; --i)
            records << i;
        chooser->printRecords = records;
        // Has to exist before the command runs, because it catches the request to open the
        // finished file.
        CUrlRecorder opened;
        ModalScript script;
        printPdf(chooser, dir.path() + QStringLiteral("/titles"), &script);
        const QString pdf = dir.path() + QStringLiteral("/titles.pdf");
        QVERIFY(QFile::exists(pdf));
        QCOMPARE(opened.urls, (QList<QUrl> {QUrl::fromLocalFile(pdf)}));
        QCOMPARE(pdfInfo(pdf, QStringLiteral("Pages")), QStringLiteral("20"));
        QVERIFY2(pdfInfo(pdf, QStringLiteral("Page size")).contains(QStringLiteral("(A4)")),
                 qPrintable(pdfInfo(pdf, QStringLiteral("Page size"))));
        const QString text = pdfText(pdf);
        // Twenty pages could still hold the wrong items, so the titles are looked for one after
        // another in the text.
        QVERIFY2(inOrder(text, titles(records)), qPrintable(text.left(400)));
        // Work files end in ".part" and may be hidden, hence the Hidden filter. None may remain
        // after success.
        QVERIFY(QDir(dir.path()).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden).isEmpty());

        // The first page as a picture, for review.
        run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-png"),
                                         QStringLiteral("-singlefile"), pdf,
                                         SkTest::outputPath(QStringLiteral("output")) + QStringLiteral("/report-pdf-page1")});
    }

    // How many pages a report prints: a page repeats while items remain or up to its count,
    // one without item fields prints once, and an empty list still gives a (blank) PDF.
    void pageCounts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("repeat");
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("pages");
        const int field = sReportItem::ITEM_FIELD;
        QTest::newRow("while items remain") << field << 0 << 4 << 4;
        QTest::newRow("repeat count caps") << field << 3 << 5 << 3;
        QTest::newRow("fewer items than repeats") << field << 3 << 2 << 2;
        // The caption shows no item data, so neither the repeat count of 5 nor the four items lead
        // to further pages.
        QTest::newRow("no item fields") << int(sReportItem::ITEM_CAPTION) << 5 << 4 << 1;
        // With nothing to print the job still yields one page, so the user gets a file that can be
        // opened.
        QTest::newRow("no items") << field << 0 << 0 << 1;
    }
    void pageCounts()
    {
        QFETCH(int, kind);
        QFETCH(int, repeat);
        QFETCH(int, items);
        QFETCH(int, pages);
        writeReport(QStringLiteral("report1.fsr"), QStringLiteral("Counted"), kind,
                    kind == sReportItem::ITEM_CAPTION ? QStringLiteral("#dbname") : QStringLiteral("title"), repeat);
        CCustomReportWin window(books.get(), settings.get(), nullptr);
        for (int i = 0; i < items; ++i)
            window.content->printRecords << i;
        const QString pdf = dir.path() + QStringLiteral("/counted.pdf");
        // The rows share one file name. A PDF left by the previous row would raise an overwrite
        // question that printPdf() does not answer, and its page count could be mistaken for this
        // row's.
        QFile::remove(pdf);
        CUrlRecorder opened;
        ModalScript script;
        printPdf(window.content, pdf, &script);
        QCOMPARE(pdfInfo(pdf, QStringLiteral("Pages")), QString::number(pages));
        // Exactly one request to open the file, for the blank PDF too.
        QCOMPARE(opened.urls.size(), 1);
    }

    // ".pdf" is added before the chooser asks about an existing file, so the question names
    // the file that is really replaced.
    void overwriteQuestionNamesThePdf()
    {
        writeReport(QStringLiteral("report1.fsr"), QStringLiteral("Titles"));
        const QString pdf = dir.path() + QStringLiteral("/again.pdf");
        {
            QFile old(pdf);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        CCustomReportWin window(books.get(), settings.get(), nullptr);
        window.content->printRecords = {0, 1};
        QString asked;
        ModalScript script;
        // Typed without the suffix while again.pdf exists. If the suffix were added after the
        // check for an existing file, no question would come up and this script would not finish.
        script.then(ModalScript::choosePath(dir.path() + QStringLiteral("/again")));
        script.then([&asked](QWidget *dialog) {
            auto *box = qobject_cast<QMessageBox *>(dialog);
            if (!box)
                return;
            // Read before the click, since the box closes with it.
            asked = box->text();
            box->button(QMessageBox::Yes)->click();
        });
        script.start();
        window.content->OnPDF();
        SkTest::verifyFinished(script);
        QVERIFY2(asked.contains(QStringLiteral("again.pdf")), qPrintable(asked));
        // Two pages can be counted only if the placeholder text written above was really replaced
        // by a PDF.
        QCOMPARE(pdfInfo(pdf, QStringLiteral("Pages")), QStringLiteral("2"));
    }

    // A report whose body does not read gives "Error": printing writes nothing and Edit
    // leaves the file as it was.
    void damagedReportGivesError()
    {
        const QString path = writeReport(QStringLiteral("report1.fsr"), QStringLiteral("Titles"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        const QByteArray whole = file.readAll();
        // Cuts the end off and leaves the header whole. The chooser therefore still lists the
        // report, and the damage shows only when the body is read.
        file.resize(whole.size() - 60);
        file.close();
        const QByteArray damaged = whole.left(whole.size() - 60);

        CCustomReportWin window(books.get(), settings.get(), nullptr);
        CCustomReport *chooser = window.content;
        QCOMPARE(chooser->entries.size(), 1);
        chooser->printRecords = {0, 1, 2};
        const QString pdf = dir.path() + QStringLiteral("/damaged.pdf");
        ModalScript script;
        script.then(ModalScript::choosePath(pdf));
        // The error comes after the file chooser, so the path is answered first and the message
        // second.
        script.then(ModalScript::expectMessage(QStringLiteral("Error"), QString(), QStringLiteral("Ok")));
        script.start();
        chooser->OnPDF();
        SkTest::verifyFinished(script);
        QVERIFY(!QFile::exists(pdf));

        ModalScript edit;
        edit.then(ModalScript::expectMessage(QStringLiteral("Error"), QString(), QStringLiteral("Ok")));
        edit.start();
        // Edit has to stop at the message: a designer opened on half a document could save that
        // half over the file.
        chooser->OnEdit();
        SkTest::verifyFinished(edit);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file must still be the shortened one, byte for byte.
        QCOMPARE(file.readAll(), damaged);
    }

    // The designer opened on a report file asks "Save changes?" on Close only when the
    // document differs from what was last loaded or saved; a setting switched and switched
    // back is no change.
    void editAsksOnlyAfterChanges()
    {
        const QString path = writeReport(QStringLiteral("report1.fsr"), QStringLiteral("Titles"));
        CCustomReportWin window(books.get(), settings.get(), nullptr);
        auto designerOf = [](QWidget *dialog) { return dialog->findChild<CReportCreator *>(); };

        ModalScript untouched;
        untouched.graceMs = 1000;
        untouched.then([&](QWidget *dialog) {
            CReportCreator *designer = designerOf(dialog);
            // Switched and switched back, so the document ends as it was loaded. A plain "was
            // touched" flag would ask here, whereas a comparison with the loaded state does not.
            designer->canvas->OnGrid();
            designer->canvas->OnGrid();
            designer->closeButton->click();
        });
        untouched.start();
        window.content->OnEdit();
        SkTest::verifyFinished(untouched);

        ModalScript savedThenToggled;
        savedThenToggled.graceMs = 1000;
        savedThenToggled.then([&](QWidget *dialog) {
            CReportCreator *designer = designerOf(dialog);
            // A real change that is then saved, which makes the saved state the new point of
            // comparison. Toggling the grid twice afterwards must not count as a change against
            // it.
            designer->canvas->OnSnap();
            designer->saveButton->click();
            designer->canvas->OnGrid();
            designer->canvas->OnGrid();
            designer->closeButton->click();
        });
        savedThenToggled.start();
        window.content->OnEdit();
        SkTest::verifyFinished(savedThenToggled);

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Read after the second round, so these bytes include the snap setting saved there.
        const QByteArray saved = file.readAll();
        file.close();
        ModalScript changed;
        changed.then([&](QWidget *dialog) {
            CReportCreator *designer = designerOf(dialog);
            // Switched once this time, so the document differs from the file and closing has to
            // ask. The answer is No, and the file must keep the bytes read above.
            designer->canvas->OnSnap();
            designer->closeButton->click();
        });
        changed.then(ModalScript::expectMessage(QStringLiteral("Warning"), QStringLiteral("Save changes?"),
                                                QStringLiteral("No")));
        changed.start();
        window.content->OnEdit();
        SkTest::verifyFinished(changed);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), saved);
    }

    // Stop ends the job after the page being made; nothing is left under the chosen name and
    // a file that was there keeps its content.
    void stopLeavesNoFile()
    {
        writeReport(QStringLiteral("report1.fsr"), QStringLiteral("Titles"));
        const QString pdf = dir.path() + QStringLiteral("/stopped.pdf");
        {
            // An existing file under the chosen name, to show that a stopped job does not replace
            // it. It is also the reason for the Yes step in the script below.
            QFile old(pdf);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("earlier file");
        }
        CCustomReportWin window(books.get(), settings.get(), nullptr);
        CCustomReport *chooser = window.content;
        for (int i = 0; i < 20; ++i)
            chooser->printRecords << i;
        CUrlRecorder opened;
        int pagesSeen = 0;
        // The hook serves as a signal from inside the running command. A zero timer runs when
        // events are next processed, by which time the job has gone on and its progress window can
        // be found among the top-level windows.
        COutputDialogs::pageSetupHook = [&](QPrinter *) {
            // The progress window's own Cancel, pressed once the job has started.
            QTimer::singleShot(0, [&] {
                for (QWidget *top : QApplication::topLevelWidgets()) {
                    for (QPushButton *button : top->findChildren<QPushButton *>()) {
                        // Text and geometry together single out the progress window's button from
                        // other Cancel buttons. If that window's layout changes, the rectangle has
                        // to be changed with it.
                        if (button->isVisible() && button->text() == QLatin1String("Cancel")
                            && button->geometry() == QRect(160, 55, 80, 20)) {
                            ++pagesSeen;
                            button->click();
                            return;
                        }
                    }
                }
            });
            // Accepts the page setup, so the job starts and there is something to stop.
            return true;
        };
        ModalScript script;
        script.then(ModalScript::choosePath(pdf));
        script.then(ModalScript::press(QMessageBox::Yes));
        script.start();
        chooser->OnPDF();
        SkTest::verifyFinished(script);
        // The hook is shared by the whole run and the one above refers to local variables, so it
        // must be replaced before this function returns.
        COutputDialogs::pageSetupHook = [](QPrinter *) { return true; };
        // Shows that the button was really found and pressed. Otherwise an intact old file could
        // have some other cause.
        QCOMPARE(pagesSeen, 1);
        QVERIFY(chooser->stopRequested);
        QVERIFY(opened.urls.isEmpty());
        QFile kept(pdf);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("earlier file"));
        QVERIFY(QDir(dir.path()).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden).isEmpty());
    }

    // A disk that runs full under the PDF: the earlier file keeps every byte, no working file
    // is left, nothing is opened and the error names the system's reason. Copying a report
    // into a full folder says so too and leaves no part of a copy.
    void fullDisk()
    {
        writeReport(QStringLiteral("report1.fsr"), QStringLiteral("Titles"));
        // Stands for a disk with little room. It may turn out not to be mounted, which is asked
        // about further down.
        SmallVolume volume;
        const QString pdf = volume.filePath(QStringLiteral("titles.pdf"));
        const QByteArray earlier("%PDF-1.4 the earlier report");
        {
            QFile old(pdf);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(earlier);
        }
        CCustomReportWin window(books.get(), settings.get(), nullptr);
        CCustomReport *chooser = window.content;
        for (int i = 0; i < 20; ++i)
            chooser->printRecords << i;
        CUrlRecorder opened;
        ModalScript script;
        script.then(ModalScript::choosePath(pdf));
        script.then(ModalScript::press(QMessageBox::Yes));
        script.then(ModalScript::expectMessage(QStringLiteral("Error"),
                                               QStringLiteral("Can't create file!\n") + volume.reason(),
                                               QStringLiteral("Ok")));
        script.start();
        // Filled after the earlier file was written and the script prepared, and released right
        // after the command, so the lack of space hits the PDF job and nothing else.
        volume.fill(16 * 1024);
        chooser->OnPDF();
        volume.release();
        SkTest::verifyFinished(script);
        QVERIFY(opened.urls.isEmpty());
        // The full listing, so a leftover work file under whatever name would show.
        QCOMPARE(volume.files(), QStringList {QStringLiteral("titles.pdf")});
        QFile kept(pdf);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), earlier);

        // The copying part puts a report folder on the volume itself and is left out when there is
        // no mounted volume.
        if (volume.isMounted()) {
            storage->storageSettings.imageFolder = volume.filePath(QStringLiteral("store/"));
            // A failed check returns at once, so the shared folder setting is restored by a guard.
            // Later tests would otherwise look for their reports on a volume that is gone.
            const auto back = qScopeGuard([this] { storage->storageSettings.imageFolder = folder; });
            QVERIFY(QDir().mkpath(storage->storageSettings.imageFolder));
            QFile::copy(folder + QStringLiteral("report1.fsr"), volume.filePath(QStringLiteral("store/report1.fsr")));
            // Opened after the folder was switched, so that it lists the report copied onto the
            // volume.
            CCustomReportWin inFull(books.get(), settings.get(), nullptr);
            QCOMPARE(inFull.content->entries.size(), 1);
            inFull.content->reportList->setCurrentRow(0);
            ModalScript copying;
            copying.then(ModalScript::expectMessage(QStringLiteral("Error"),
                                                    QStringLiteral("Can't create file!\n") + volume.reason(),
                                                    QStringLiteral("Ok")));
            copying.start();
            // Filled after the listing and before the copy, so the write itself runs out of space.
            volume.fill(0);
            inFull.content->OnCopy();
            volume.release();
            SkTest::verifyFinished(copying);
            // The original alone is left in the store folder: no second report, whole or partial.
            QCOMPARE(volume.files(), (QStringList {QStringLiteral("store/report1.fsr"), QStringLiteral("titles.pdf")}));
        }
    }

    // With a grid, "Selected" prints the selected rows in the order the grid shows them;
    // closing the question prints nothing.
    void gridScope_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QList<int>>("expected");
        // Rows hold items 0..5; the grid is sorted so that it shows them in reverse.
        QTest::newRow("selected") << QStringLiteral("Selected") << QList<int> {4, 1};
        QTest::newRow("visible") << QStringLiteral("Visible") << QList<int> {5, 4, 3, 2, 1, 0};
        QTest::newRow("closed") << QString() << QList<int>();
    }
    void gridScope()
    {
        QFETCH(QString, answer);
        QFETCH(QList<int>, expected);
        writeReport(QStringLiteral("report1.fsr"), QStringLiteral("Titles"));
        // The grid need not be shown, since scope and order are read from its rows, selection and
        // item data.
        QTableWidget grid(6, 1);
        for (int row = 0; row < 6; ++row) {
            auto *cell = new QTableWidgetItem(QString::number(row));
            // The id under UserRole ties a row to its item. Ids begin at 100, so a row cannot pass
            // for its item by number.
            cell->setData(Qt::UserRole, books->records.at(row)->itemId);
            // Stored as a number over the text given to the constructor, so sorting compares
            // values and not strings.
            cell->setData(Qt::DisplayRole, row);
            grid.setItem(row, 0, cell);
        }
        // After this the row at index 0 shows 5 and the one at index 5 shows 0, so a grid row no
        // longer equals a record index.
        grid.sortItems(0, Qt::DescendingOrder);
        // In this mode selectRow() adds to the selection. In single selection the second call
        // would replace the first.
        grid.setSelectionMode(QAbstractItemView::MultiSelection);
        // Selected in this order: the item shown lower first.
        for (int row = 0; row < 6; ++row) {
            // 1 is selected before 4 although it stands lower in the grid. The expected list 4, 1
            // therefore follows the grid and not the order of clicking.
            if (grid.item(row, 0)->data(Qt::DisplayRole).toInt() == 1)
                grid.selectRow(row);
        }
        for (int row = 0; row < 6; ++row) {
            if (grid.item(row, 0)->data(Qt::DisplayRole).toInt() == 4)
                grid.selectRow(row);
        }

        CCustomReportWin window(books.get(), settings.get(), nullptr);
        window.content->gridHost = &grid;
        const QString pdf = dir.path() + QStringLiteral("/scope.pdf");
        QFile::remove(pdf);
        ModalScript script;
        script.then(ModalScript::choosePath(pdf));
        // The scope question comes after the file chooser. An empty answer stands for closing it,
        // which has to cancel the whole job.
        script.then(answer.isEmpty() ? ModalScript::closeWindow() : ModalScript::click(answer));
        script.start();
        window.content->OnPDF();
        SkTest::verifyFinished(script);
        if (expected.isEmpty()) {
            QVERIFY(!QFile::exists(pdf));
            return;
        }
        // The command turns the chosen rows into record indexes and leaves them in printRecords.
        // The ids were taken from records 0 to 5, so the numbers shown in the grid are these
        // indexes.
        QCOMPARE(window.content->printRecords, expected);
        QCOMPARE(pdfInfo(pdf, QStringLiteral("Pages")), QString::number(expected.size()));
        const QString text = pdfText(pdf);
        QVERIFY2(inOrder(text, titles(expected)), qPrintable(text));
    }

    // Selected rows in the order the grid shows them; rows hidden in the grid only when asked;
    // a row whose id names no item spoils the list.
    void scopeRules()
    {
        QTableWidget grid(5, 1);
        for (int row = 0; row < 5; ++row) {
            auto *cell = new QTableWidgetItem;
            cell->setData(Qt::DisplayRole, row);
            cell->setData(Qt::UserRole, books->records.at(row)->itemId);
            grid.setItem(row, 0, cell);
        }
        grid.sortItems(0, Qt::DescendingOrder);
        grid.setSelectionMode(QAbstractItemView::MultiSelection);
        // Looks a row up by the number it shows, because sorting has moved the rows: with five
        // rows in descending order, 3 is found in row 1. Returns -1 if nothing shows it.
        auto rowOf = [&grid](int shown) {
            for (int row = 0; row < grid.rowCount(); ++row)
                if (grid.item(row, 0)->data(Qt::DisplayRole).toInt() == shown)
                    return row;
            return -1;
        };
        // Selected as 0, 3, 2, an order that matches neither the grid nor the collection, so the
        // result shows which rule decides.
        grid.selectRow(rowOf(0));
        grid.selectRow(rowOf(3));
        grid.selectRow(rowOf(2));
        grid.setRowHidden(rowOf(2), true);
        QList<int> records;
        // The flag says whether selected rows that are hidden count. With true the hidden 2 is
        // included and the list is 3, 2, 0. With false it is 3, 0.
        QVERIFY(COutputScope::rowRecords(&grid, books.get(), COutputScope::selectedRows(&grid, true), &records));
        QCOMPARE(records, (QList<int> {3, 2, 0}));
        QVERIFY(COutputScope::rowRecords(&grid, books.get(), COutputScope::selectedRows(&grid, false), &records));
        QCOMPARE(records, (QList<int> {3, 0}));
        // The same list goes into each call, so it has to be refilled and not appended to.
        QVERIFY(COutputScope::rowRecords(&grid, books.get(), COutputScope::allRows(&grid), &records));
        QCOMPARE(records, (QList<int> {4, 3, 2, 1, 0}));
        // A cell whose id cannot be read as a number. One such row makes the whole list fail, so
        // no job runs with an item silently left out, and asking for that row alone gives -1.
        grid.item(rowOf(3), 0)->setData(Qt::UserRole, QStringLiteral("not a number"));
        QVERIFY(!COutputScope::rowRecords(&grid, books.get(), COutputScope::allRows(&grid), &records));
        QCOMPARE(COutputScope::rowRecord(&grid, books.get(), rowOf(3)), -1);
    }

    // A grid row whose item has gone ends the job before anything is written.
    void gridRowWithoutItemStops()
    {
        writeReport(QStringLiteral("report1.fsr"), QStringLiteral("Titles"));
        QTableWidget grid(2, 1);
        grid.setItem(0, 0, new QTableWidgetItem(QStringLiteral("a")));
        grid.item(0, 0)->setData(Qt::UserRole, books->records.at(0)->itemId);
        grid.setItem(1, 0, new QTableWidgetItem(QStringLiteral("b")));
        // The collection's ids are 100 to 119, so this one names no item. The other row is good,
        // which shows that one bad row is enough to stop.
        grid.item(1, 0)->setData(Qt::UserRole, 987654);
        CCustomReportWin window(books.get(), settings.get(), nullptr);
        window.content->gridHost = &grid;
        const QString pdf = dir.path() + QStringLiteral("/gone.pdf");
        ModalScript script;
        // The script holds one step, the file chooser. No row is selected, and no question about
        // the scope is expected.
        script.then(ModalScript::choosePath(pdf));
        script.start();
        window.content->OnPDF();
        SkTest::verifyFinished(script);
        QVERIFY(!QFile::exists(pdf));
    }

    // A barcode element printed to PDF and turned back into pixels decodes to the bound value.
    void barcodeSurvivesThePdf()
    {
        writeReport(QStringLiteral("report1.fsr"), QStringLiteral("Codes"), sReportItem::ITEM_BARCODE);
        CCustomReportWin window(books.get(), settings.get(), nullptr);
        // A single record, so the PDF holds one page with one code to decode.
        window.content->printRecords = {7};
        const QString pdf = dir.path() + QStringLiteral("/code.pdf");
        ModalScript script;
        printPdf(window.content, pdf, &script);
        QVERIFY(QFile::exists(pdf));
        const QString png = dir.path() + QStringLiteral("/code");
        // With -singlefile pdftoppm writes code.png without a page number, the name that zbarimg
        // is given next.
        run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-png"),
                                         QStringLiteral("-singlefile"), pdf, png});
        // Raw output holds the data alone with a line break at the end, which trimmed() takes off
        // before the comparison.
        const QString decoded = run(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"),
                                                                png + QStringLiteral(".png")})
                                        .trimmed();
        QCOMPARE(decoded, titles({7}).first());
    }

    // Printing goes through the print dialog; a refused dialog prints nothing.
    void printGoesThroughPrintDialog()
    {
        writeReport(QStringLiteral("report1.fsr"), QStringLiteral("Titles"));
        CCustomReportWin window(books.get(), settings.get(), nullptr);
        window.content->printRecords = {2, 3, 4};
        const QString pdf = dir.path() + QStringLiteral("/printed.pdf");
        // Returning false stands for a print dialog that was cancelled.
        COutputDialogs::printHook = [](QPrinter *) { return false; };
        window.content->OnPrint();
        QVERIFY(!QFile::exists(pdf));
        int resolution = 0;
        // Turns the printer into a PDF writer while the dialog would be open, so no real printer
        // is needed and the pages can be read back.
        COutputDialogs::printHook = [&](QPrinter *printer) {
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            resolution = printer->resolution();
            return true;
        };
        window.content->OnPrint();
        // Taken back at once, because the hook refers to local variables of this function and is
        // shared with other tests.
        COutputDialogs::printHook = nullptr;
        QCOMPARE(pdfInfo(pdf, QStringLiteral("Pages")), QStringLiteral("3"));
        const QString text = pdfText(pdf);
        QVERIFY2(inOrder(text, titles({2, 3, 4})), qPrintable(text));
    }

    // COutputFile hands out a work path for the new content and puts it in the target's place on
    // commit(). An object that goes out of scope without commit() must leave the old target
    // untouched.
    void outputFile()
    {
        const QString target = dir.path() + QStringLiteral("/kept.txt");
        {
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        {
            COutputFile output(target);
            // Writing straight to the target would destroy the old content before the new one is
            // complete.
            QVERIFY(output.workPath() != target);
            QFile work(output.workPath());
            QVERIFY(work.open(QIODevice::WriteOnly));
            work.write("half");
        }
        QFile kept(target);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("old"));
        // Closed so that the next open looks the name up again. A handle kept open across the
        // replacement could go on reading the old file.
        kept.close();
        COutputFile output(target);
        {
            // The inner block closes the work file, which flushes its buffer. commit() must come
            // after that, or the end of the data could be missing.
            QFile work(output.workPath());
            QVERIFY(work.open(QIODevice::WriteOnly));
            work.write("new");
        }
        QVERIFY(output.commit());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("new"));
        // After a commit the content is found under the target's name, and nothing may be left at
        // the work path.
        QVERIFY(!QFile::exists(output.workPath()));
    }

    // Each button of the Report manager records its choice; the three that lead to reports
    // on file mark the collection modified, closing the window chooses nothing.
    void managerChoices_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("modified");
        // -1 is the code of a window closed without a choice, apart from the button codes 1 to 6.
        QTest::newRow("closed") << QString() << -1 << false;
        QTest::newRow("pdf list") << "PDF List Report" << 1 << false;
        // The labels are compared whole, line breaks included, so a button whose text is changed
        // has to be changed in this table too.
        QTest::newRow("html") << "HTML Report\nbrowsable collection" << 2 << false;
        QTest::newRow("advanced") << "Advanced Report" << 3 << true;
        QTest::newRow("full") << "Full report\nfor all visible items" << 4 << false;
        QTest::newRow("checklist") << "Checklist Wizard" << 5 << true;
        QTest::newRow("cards") << "Cards Wizard" << 6 << true;
    }
    void managerChoices()
    {
        QFETCH(QString, button);
        QFETCH(int, code);
        QFETCH(bool, modified);
        // The collection is shared between the rows, so a flag set by an earlier choice has to be
        // cleared first.
        books->modified = false;
        CReportDlgWin window(books.get(), settings.get(), nullptr);
        QCOMPARE(window.size(), QSize(544, 342));
        ModalScript script;
        if (button.isEmpty()) {
            script.then(ModalScript::closeWindow());
        } else {
            script.then([button](QWidget *dialog) {
                for (QToolButton *tool : dialog->findChildren<QToolButton *>()) {
                    // Buttons are told apart by their text. The click ends the window's exec(),
                    // which is waiting further down.
                    if (tool->text() == button) {
                        tool->click();
                        return;
                    }
                }
                QWARN("no such button");
            });
        }
        script.start();
        // Blocks until the script has clicked a button or closed the window, so the script is
        // started first.
        window.exec();
        SkTest::verifyFinished(script);
        QCOMPARE(window.content->resultCode, code);
        QCOMPARE(books->modified, modified);
    }

    void windowPictures_data()
    {
        QTest::addColumn<int>("theme");
        QTest::newRow("silver") << 0;
        QTest::newRow("lavender") << 3;
    }
    void windowPictures()
    {
        QFETCH(int, theme);
        // The theme belongs to the shared settings and is set back to 0 at the end of the test.
        settings->theme->setTheme(theme);
        writeReport(QStringLiteral("report1.fsr"), QStringLiteral("Titles"));
        writeReport(QStringLiteral("report2.fsr"), QStringLiteral("Authors list"), sReportItem::ITEM_FIELD,
                    QStringLiteral("authors"));
        // Theme name in small letters without blanks, used in the picture's file name so that the
        // themes do not overwrite each other's pictures.
        const QString name = settings->theme->themeNames.at(settings->theme->currentTheme())
                                     .toLower()
                                     .remove(QLatin1Char(' '));
        // Shows the window, saves a picture of it and fails if the look check reports something.
        // The window must be exposed before it is grabbed, or it may not have been laid out yet. A
        // failed check leaves this lambda, not the test function around it.
        auto store = [&](QWidget *window, const QString &what) {
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            QVERIFY(window->grab().save(SkTest::outputPath(QStringLiteral("output")) + QLatin1Char('/') + what
                                        + QLatin1Char('-') + name + QStringLiteral(".png")));
            const QStringList faults = SkLook::faults(window);
            QVERIFY2(faults.isEmpty(), qPrintable(what + ": " + faults.join(QStringLiteral("; "))));
        };
        {
            CCustomReportWin window(books.get(), settings.get(), nullptr);
            // The chooser should show a picture for its current report as soon as it opens.
            QVERIFY(!window.content->preview->pixmap(Qt::ReturnByValue).isNull());
            store(&window, QStringLiteral("report-chooser"));
        }
        {
            CReportDlgWin window(books.get(), settings.get(), nullptr);
            store(&window, QStringLiteral("report-manager"));
        }
        {
            // The output scope question, as a grid with a selection asks it.
            QTableWidget grid(2, 1);
            grid.setItem(0, 0, new QTableWidgetItem(QStringLiteral("a")));
            // One selected row is enough for the question to be asked.
            grid.selectRow(0);
            ModalScript script;
            // The question exists only while it is open, so its picture is taken inside the script
            // step, and the answer is given afterwards to let scopeRows() return.
            script.then([&](QWidget *dialog) {
                store(dialog, QStringLiteral("output-scope"));
                ModalScript::click(QStringLiteral("Visible"))(dialog);
            });
            script.start();
            QList<int> rows;
            QVERIFY(COutputScope::scopeRows(&grid, settings.get(), nullptr, &rows));
            SkTest::verifyFinished(script);
            // "Visible" gives both rows although just the first is selected. These are grid rows,
            // not yet record indexes.
            QCOMPARE(rows, (QList<int> {0, 1}));
        }
        settings->theme->setTheme(0);
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// below it.
SK_TEST_MAIN(TestReportPrint)
#include "tst_reportprint.moc"
