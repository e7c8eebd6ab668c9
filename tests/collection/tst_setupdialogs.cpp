/*
 * Drives three dialog windows from code and compares the collection in memory, or the files on
 * disk, with what an action should have stored. A fresh temporary folder and a fresh four-field
 * collection are made before each test row, while one settings object lives through the whole run.
 * A test first puts the collection, settings or files into a starting state, then builds the
 * window, which takes that state over, changes its widgets and calls handlers such as OnOk
 * directly. Where a handler asks the user something, a ModalScript that answers is started
 * beforehand. The outcome is read from the dialog's result, whose values differ between the
 * windows, and from the stored data.
 */
#include "cbackupmanagerdlg.h"
#include "cbackupmanagerdlgwin.h"
#include "ccursettingsdlg.h"
#include "ccursettingsdlgwin.h"
#include "cdbstructuredlg.h"
#include "cdbstructuredlgwin.h"
#include "collectioninfo.h"
#include "cstorage.h"
#include "skcollectionbuilder.h"
#include "sklookcheck.h"
#include "skmodalscript.h"
#include "sktestenv.h"
#include "uitestsettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtEndian>

#include <sys/stat.h>

using SkTest::ModalScript;

// The database settings, the currency and date settings and the Backup Manager.
class TestSetupDialogs : public QObject
{
    Q_OBJECT
    std::unique_ptr<CAppSettings> settings;
    // Is given a raw pointer to settings, so it is declared after it: members are destroyed in
    // reverse order and the collection goes first.
    std::unique_ptr<CDataFile> data;
    // Replaced before each test row; the old folder is removed with its files, so a backup scan
    // never meets the files of an earlier row.
    std::unique_ptr<QTemporaryDir> dir;

    // Builds the collection that the dialogs edit. Fields 0, 1 and 3 get an editor page here and
    // field 2, "hidden", does not, so the field table of the database window has three rows and
    // its row 2 stands for field 3.
    void makeCollection()
    {
        data.reset(new CDataFile(nullptr, settings.get()));
        SkCollectionBuilder builder(data.get());
        builder.emptyTemplate(QStringLiteral("Shelf"));
        builder.addField(CDataFile::FT_STRING, QStringLiteral("title"));
        builder.addField(CDataFile::FT_INTEGER, QStringLiteral("year"));
        builder.addField(CDataFile::FT_STRING, QStringLiteral("hidden"));
        builder.addField(CDataFile::FT_DATE, QStringLiteral("read"));
        data->fields[0].page = 1;
        data->fields[1].page = 1;
        data->fields[3].page = 2;
        // Starting values that finishApplies reads back through the dialog: a preview count of 2
        // and a quality of 3.
        data->maxImageSize = QSize(1024, 1024);
        data->previewCount = 2;
        data->previewQuality = 3;
    }

    // Lists the titles in stored order, fields without a page included, so that a title written to
    // the wrong field is noticed as well.
    static QStringList titles(const CDataFile *file)
    {
        QStringList list;
        for (const CDataFile::sfielddata &field : file->fields)
            list << field.title;
        return list;
    }

    // A collection file with the given name and id; its format version can be overwritten.
    QString writeCollection(const QString &relative, const QString &name, const QString &id,
                            qint32 version = 0)
    {
        // A throwaway collection supplies the bytes. Its name and id must be set before save,
        // because the saved bytes are all that reaches the file.
        CDataFile file(nullptr, nullptr);
        SkCollectionBuilder(&file).emptyTemplate(name);
        file.idText = id;
        QByteArray bytes = SkCollectionBuilder::save(file);
        // Writes the version as four big-endian bytes at offsets 30 to 33, over what save put
        // there: 536 becomes 00 00 02 18. Zero leaves the saved version alone.
        if (version)
            qToBigEndian(version, bytes.data() + 30);
        const QString path = dir->filePath(relative);
        // Opening a file does not create its parent folders, so a folder such as
        // "backups/shelf.zfk0" has to be made first.
        QDir().mkpath(QFileInfo(path).path());
        QFile out(path);
        if (out.open(QIODevice::WriteOnly))
            out.write(bytes);
        return path;
    }

    // Keeps the part of an entry before its first bracket, so the expected lists need only the
    // name: "Shelf 0(x)" gives "Shelf 0". An entry without a bracket stays whole, and a collection
    // name containing one would be cut.
    static QStringList lines(const QListWidget *list)
    {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text().section(QLatin1Char('('), 0, 0);
        return texts;
    }

private slots:
    // Runs once, before the first init, so that settings exists when makeCollection passes its
    // pointer on.
    void initTestCase() { settings = makeUiSettings(); }
    void init()
    {
        dir.reset(new QTemporaryDir);
        makeCollection();
        // settings outlives the single test, so the language set by localise and the recent files
        // set by the backup tests would otherwise carry over. backupFolder is not reset here; the
        // tests that scan set it themselves.
        settings->language.clear();
        settings->recentFiles.clear();
    }

    // --- currency and date -------------------------------------------------------------------

    // What Ok stores from what the collection had and what the user did; Cancel stores
    // nothing.
    void currency_data()
    {
        // The first four columns are the collection's values before the window opens, typed and
        // dateEntry are the user's input, and the rest is the expected result. An empty typed
        // means no typing, while "<empty>" clears the text. A dateEntry of -2 leaves the date box
        // alone; it cannot be mistaken for -1, Qt's index for no selection.
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("dateEntry");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("expectSymbol");
        QTest::addColumn<int>("expectDecimals");
        QTest::addColumn<int>("expectPosition");
        QTest::addColumn<QString>("expectDate");
        // Twenty letters are typed, A to T, and the first sixteen, A to P, are expected in the
        // collection.
        QTest::newRow("long symbol cut to 16")
                << "$" << 1 << 1 << "dd/MM/yyyy" << "ABCDEFGHIJKLMNOPQRST" << -2 << true
                << "ABCDEFGHIJKLMNOP" << 1 << 1 << "dd/MM/yyyy";
        QTest::newRow("unoffered symbol kept")
                << "zł" << 0 << 2 << "MM/dd/yyyy" << "" << -2 << true << "zł" << 0 << 2
                << "MM/dd/yyyy";
        QTest::newRow("unknown date format kept")
                << "$" << 0 << 0 << "d.M.yy" << "" << -2 << true << "$" << 0 << 0 << "d.M.yy";
        QTest::newRow("year first chosen") << "$" << 0 << 0 << "d.M.yy" << "" << 2 << true << "$"
                                           << 0 << 0 << "yyyy/MM/dd";
        // The user touches neither code: 7 and -3 come from the collection itself, and Ok still
        // turns both into 0.
        QTest::newRow("codes out of range written as 0")
                << "$" << 7 << -3 << "MM/dd/yyyy" << "" << -2 << true << "$" << 0 << 0
                << "MM/dd/yyyy";
        QTest::newRow("empty symbol accepted") << "$" << 1 << 1 << "MM/dd/yyyy" << "<empty>" << -2
                                               << true << "" << 1 << 1 << "MM/dd/yyyy";
        // Both the symbol and the date are changed in the window, so the unchanged result shows
        // that the input was dropped and not that there was none.
        QTest::newRow("cancel keeps everything") << "EUR" << 1 << 2 << "dd/MM/yyyy" << "USD" << 0
                                                 << false << "EUR" << 1 << 2 << "dd/MM/yyyy";
    }
    void currency()
    {
        QFETCH(QString, symbol);
        QFETCH(int, decimals);
        QFETCH(int, position);
        QFETCH(QString, date);
        QFETCH(QString, typed);
        QFETCH(int, dateEntry);
        QFETCH(bool, ok);
        data->currencySymbol = symbol;
        data->decimalsMode = decimals;
        data->currencyPosition = position;
        data->dateFormat = date;
        CCurSettingsDlgWin window(data.get(), settings.get(), nullptr);
        CCurSettingsDlg *dlg = window.content;
        QCOMPARE(dlg->currencyBox->currentText(), symbol);
        // indexOf gives -1 for a format that is not in the list, and a box without a selection
        // reports -1 too, so this one comparison covers known and unknown formats.
        QCOMPARE(dlg->dateBox->currentIndex(), dlg->datePatterns.indexOf(date));
        if (!typed.isEmpty())
            dlg->currencyBox->setEditText(typed == "<empty>" ? QString() : typed);
        if (dateEntry != -2)
            dlg->dateBox->setCurrentIndex(dateEntry);
        if (ok)
            dlg->OnOk();
        else
            dlg->OnExit();
        // Here 1 stands for Ok and 0 for Cancel. The database window differs: 0 after Finish and
        // -1 while nothing has been applied.
        QCOMPARE(dlg->result, ok ? 1 : 0);
        QFETCH(QString, expectSymbol);
        QFETCH(int, expectDecimals);
        QFETCH(int, expectPosition);
        QFETCH(QString, expectDate);
        QCOMPARE(data->currencySymbol, expectSymbol);
        QCOMPARE(data->decimalsMode, expectDecimals);
        QCOMPARE(data->currencyPosition, expectPosition);
        QCOMPARE(data->dateFormat, expectDate);
    }

    // --- database settings -------------------------------------------------------------------

    // A size that is one of the entries is shown; any other is kept as an entry of its own,
    // so that Finish without a choice never changes it.
    void imageSizes_data()
    {
        QTest::addColumn<QSize>("stored");
        // Counts the items of the size box: nine are offered, and a stored 500 x 700 adds a tenth.
        QTest::addColumn<int>("entries");
        QTest::newRow("offered") << QSize(1024, 1024) << 9;
        QTest::newRow("first offered") << QSize(4096, 4096) << 9;
        QTest::newRow("not offered") << QSize(500, 700) << 10;
    }
    void imageSizes()
    {
        QFETCH(QSize, stored);
        QFETCH(int, entries);
        data->maxImageSize = stored;
        // Finish also hands the size to the storage attached to the collection, so one is attached
        // before the window is used and its own settings are checked afterwards.
        CStorage::settings storeSettings;
        CStorage store(nullptr, storeSettings);
        data->storage = &store;
        CDBStructureDlgWin window(data.get(), settings.get(), nullptr);
        CDBStructureDlg *dlg = window.content;
        QCOMPARE(dlg->imageSizeBox->count(), entries);
        QCOMPARE(dlg->imageSizeBox->currentData().toSize(), stored);
        dlg->OnOk();
        QCOMPARE(dlg->result, 0);
        QCOMPARE(data->maxImageSize, stored);
        QCOMPARE(store.storageSettings.maxImageSize, stored);
        // store ends with this function while data lives on until the next init, so the pointer is
        // cleared first.
        data->storage = nullptr;
    }

    // Finish stores the name, the titles of the fields on editor pages (row by row) and the
    // author order; the preview choices are only read back.
    void finishApplies()
    {
        CDBStructureDlgWin window(data.get(), settings.get(), nullptr);
        CDBStructureDlg *dlg = window.content;
        QCOMPARE(dlg->fieldTable->rowCount(), 3);
        // Column 0 shows the present title and is read-only, column 1 takes the new title, and
        // column 2 names the field type.
        QCOMPARE(dlg->fieldTable->item(2, 0)->text(), QStringLiteral("read"));
        QCOMPARE(dlg->fieldTable->item(2, 2)->text(), QStringLiteral("Date"));
        QVERIFY(!(dlg->fieldTable->item(0, 0)->flags() & Qt::ItemIsEditable));
        QVERIFY(dlg->fieldTable->item(0, 1)->flags() & Qt::ItemIsEditable);
        QCOMPARE(dlg->previewCount(), 2);
        QCOMPARE(dlg->previewQuality(), 3);
        dlg->nameEdit->setText(QStringLiteral("  New name "));
        dlg->fieldTable->item(1, 1)->setText(QStringLiteral("Year of print"));
        dlg->fieldTable->item(2, 1)->setText(QStringLiteral("Finished"));
        dlg->previewCountBox->setCurrentIndex(0);
        dlg->OnStep2();
        QVERIFY(dlg->finishButton->isVisible() || !window.isVisible());
        dlg->OnOk();
        QCOMPARE(dlg->result, 0);
        // The spaces around the name are stored as typed. A name made of spaces alone is refused,
        // as emptyNameRefused shows.
        QCOMPARE(data->name, QStringLiteral("  New name "));
        // The edits in rows 1 and 2 land in fields 1 and 3. Field 2 has no row and keeps its
        // title, so a row number must not be used as a field index.
        QCOMPARE(titles(data.get()), QStringList({"title", "Year of print", "hidden", "Finished"}));
        // Choosing entry 0 makes previewCount() return 1, yet the collection keeps its 2. Whoever
        // opens the window has to fetch the choice from the dialog.
        QCOMPARE(data->previewCount, uchar(2));
        QCOMPARE(dlg->previewCount(), 1);
    }

    // An empty name keeps the window open with its message; nothing is applied.
    void emptyNameRefused()
    {
        // The stored option differs from the box ticked below, as the title differs from the
        // edited cell, so anything applied before the name is checked would show up in the
        // comparisons.
        data->options.insert("rew_author_name", "false");
        CDBStructureDlgWin window(data.get(), settings.get(), nullptr);
        // A window that was never shown reports itself as not visible, so the checks that it stays
        // open and later closes depend on this call.
        window.show();
        CDBStructureDlg *dlg = window.content;
        dlg->nameEdit->setText(QStringLiteral("   "));
        dlg->authorOrderBox->setChecked(true);
        dlg->fieldTable->item(0, 1)->setText(QStringLiteral("Changed"));
        ModalScript script;
        script.then(ModalScript::expectMessage("Error", "Wrong collection name!", "Ok"));
        // OnOk shows its message before it returns, so the script that answers it has to be
        // running already.
        script.start();
        dlg->OnOk();
        SkTest::verifyFinished(script);
        QCOMPARE(dlg->result, -1);
        QVERIFY(window.isVisible());
        QCOMPARE(data->name, QStringLiteral("Shelf"));
        QCOMPARE(data->options.value("rew_author_name"), QStringLiteral("false"));
        QCOMPARE(data->fields.first().title, QStringLiteral("title"));
        // Only the name is corrected. The title typed before the refusal is still in the table,
        // and the second Finish applies it.
        dlg->nameEdit->setText(QStringLiteral("Named"));
        dlg->OnOk();
        QCOMPARE(dlg->result, 0);
        QVERIFY(!window.isVisible());
        QCOMPARE(data->fields.first().title, QStringLiteral("Changed"));
    }

    // The author-order option is written as "true" or "false"; a change is reported, and a
    // first Finish on a collection without the option counts as one.
    void authorOrder_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("changed");
        QTest::newRow("absent, unticked") << "<absent>" << false << "false" << true;
        QTest::newRow("true kept") << "true" << true << "true" << false;
        QTest::newRow("false to true") << "false" << true << "true" << true;
        QTest::newRow("true to false") << "true" << false << "false" << true;
    }
    void authorOrder()
    {
        QFETCH(QString, stored);
        QFETCH(bool, tick);
        QFETCH(QString, written);
        QFETCH(bool, changed);
        if (stored != "<absent>")
            data->options.insert("rew_author_name", stored);
        CDBStructureDlgWin window(data.get(), settings.get(), nullptr);
        // Only a stored "true" ticks the box; "false" and an absent option both leave it clear.
        QCOMPARE(window.content->authorOrderBox->isChecked(), stored == "true");
        window.content->authorOrderBox->setChecked(tick);
        window.content->OnOk();
        QCOMPARE(data->options.value("rew_author_name"), written);
        QCOMPARE(window.content->authorOrderChanged, changed);
    }

    // The translation box shows only for a collection not yet translated while another
    // interface language is on; ticking it finishes from step 1.
    void localise_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("localized");
        QTest::addColumn<bool>("shown");
        QTest::newRow("no language") << "" << "" << false;
        QTest::newRow("English") << "English" << "" << false;
        QTest::newRow("German") << "Deutsch" << "" << true;
        QTest::newRow("German, translated already") << "Deutsch" << "true" << false;
    }
    void localise()
    {
        QFETCH(QString, language);
        QFETCH(QString, localized);
        QFETCH(bool, shown);
        // The language and the "localized" option are set before the window is built, because the
        // visibility of the box is checked right after show().
        settings->language = language;
        if (!localized.isEmpty())
            data->options.insert("localized", localized);
        CDBStructureDlgWin window(data.get(), settings.get(), nullptr);
        window.show();
        CDBStructureDlg *dlg = window.content;
        QCOMPARE(dlg->localiseBox->isVisible(), shown);
        // Step 1 offers Next and no Finish; ticking the box swaps the two. localise() follows the
        // tick, so it is still false while the box is merely shown.
        QVERIFY(dlg->nextButton->isVisible());
        QVERIFY(!dlg->finishButton->isVisible());
        QVERIFY(!dlg->localise());
        // With the box hidden there is nothing to tick, so these rows end here.
        if (!shown)
            return;
        dlg->localiseBox->setChecked(true);
        QVERIFY(!dlg->nextButton->isVisible());
        QVERIFY(dlg->finishButton->isVisible());
        QVERIFY(dlg->localise());
    }

    // Show All offers the built-in icons once, the collection's own icon first and current;
    // Cancel after choosing another leaves the collection as it was.
    void icons()
    {
        // A single plain colour lets one pixel tell later whether the icon was replaced.
        data->icon = QImage(96, 96, QImage::Format_ARGB32);
        data->icon.fill(Qt::green);
        CDBStructureDlgWin window(data.get(), settings.get(), nullptr);
        CDBStructureDlg *dlg = window.content;
        QCOMPARE(dlg->iconList->count(), 1);
        // The icon in use is named as such, before and after the others are shown.
        QCOMPARE(dlg->iconList->item(0)->text(), QStringLiteral("Current"));
        dlg->OnShowAll();
        // The button is disabled once used, so a second press cannot add the icons again.
        QVERIFY(!dlg->showAllButton->isEnabled());
        // The collection's own icon plus sixteen more. The numbering counts the own icon as the
        // first, which makes row 1 "Custom 2".
        QCOMPARE(dlg->iconList->count(), 17);
        QCOMPARE(dlg->iconList->currentRow(), 0);
        QCOMPARE(dlg->iconList->item(0)->text(), QStringLiteral("Current"));
        QCOMPARE(dlg->iconList->item(1)->text(), QStringLiteral("Custom 2"));
        // Two pending changes of different kinds, an icon and a title, must both be dropped by the
        // same Cancel.
        dlg->iconList->setCurrentRow(3);
        dlg->fieldTable->item(0, 1)->setText(QStringLiteral("Changed"));
        dlg->OnCancel();
        QCOMPARE(dlg->result, -1);
        QCOMPARE(data->icon.pixel(10, 10), QColor(Qt::green).rgb());
        QCOMPARE(data->fields.first().title, QStringLiteral("title"));
    }

    // --- backup manager ----------------------------------------------------------------------

    // Backup folders are listed when they hold a readable collection file: named like the
    // folder without its last character (dots in the name kept) or, for a time-stamped one,
    // without the time. Choosing a collection shows its own backups only.
    void backupLists_data()
    {
        // The backup folder setting may end with a slash or not; both spellings must give the same
        // lists.
        QTest::addColumn<QString>("folderSuffix");
        QTest::newRow("trailing slash") << "/";
        QTest::newRow("no trailing slash") << "";
    }
    void backupLists()
    {
        QFETCH(QString, folderSuffix);
        const QString shelf = writeCollection("live/shelf.zfk", "Shelf", "A1");
        const QString dotted = writeCollection("live/my.books.zfk", "My books", "B2");
        // From folder to file: "shelf.zfk0" without its last character gives "shelf.zfk", and
        // "shelf_5f5e1000.zfk0" gives the same name once the part from the underscore to the dot
        // is dropped too.
        writeCollection("backups/shelf.zfk0/shelf.zfk", "Shelf 0", "A1");
        writeCollection("backups/shelf.zfk1/shelf.zfk", "Shelf 1", "A1");
        writeCollection("backups/shelf_5f5e1000.zfk0/shelf.zfk", "Shelf manual", "A1");
        writeCollection("backups/my.books.zfk0/my.books.zfk", "My books 0", "B2");
        writeCollection("backups/other.zfk0/other.zfk", "Other id", "C3");
        // Has the file name of the shelf collection but the id Z9 instead of A1. It is listed
        // under "All" and not under the shelf collection, so a matching file name alone is not
        // enough.
        writeCollection("backups/shelf.zfk2/shelf.zfk", "Same name, other id", "Z9");
        // The four cases from here on must stay out of the list: a file with format version 536,
        // an empty folder, a pipe in place of the file, and a link to a folder that is listed
        // already.
        writeCollection("backups/newer.zfk0/newer.zfk", "Newer", "D4", 536);
        QDir().mkpath(dir->filePath("backups/missing.zfk0"));
        QDir().mkpath(dir->filePath("backups/pipe.zfk0"));
        // Opening a pipe for reading normally blocks until a writer appears, so a scan that opened
        // it like a file could hang. The return value is checked because without the pipe this
        // case would test nothing.
        QCOMPARE(mkfifo(QFile::encodeName(dir->filePath("backups/pipe.zfk0/pipe.zfk")).constData(),
                        0600),
                 0);
        QFile::link(dir->filePath("backups/shelf.zfk0"), dir->filePath("backups/link.zfk0"));
        // Two of the three recent files exist. The missing one gets no entry, so the collection
        // box holds those two and "All".
        settings->recentFiles = QStringList {shelf, dir->filePath("live/gone.zfk"), dotted};
        settings->backupFolder = dir->filePath("backups") + folderSuffix;

        CBackupManagerDlgWin window(data.get(), settings.get(), nullptr);
        CBackupManagerDlg *dlg = window.content;
        // Building the window does not scan; the list stays empty until scanBackups is called.
        QVERIFY(dlg->backups.isEmpty());
        dlg->scanBackups(QString());
        QCOMPARE(dlg->collectionBox->count(), 3);
        QCOMPARE(dlg->collectionBox->currentText(), QStringLiteral("All"));
        // The order is that of the folder names, not of the collection names: "shelf.zfk2" comes
        // before "shelf_5f5e1000.zfk0" because a dot sorts before an underscore.
        QCOMPARE(lines(dlg->backupList),
                 QStringList({"My books 0", "Other id", "Shelf 0", "Shelf 1",
                              "Same name, other id", "Shelf manual"}));
        dlg->collectionBox->setCurrentIndex(0);
        QCOMPARE(lines(dlg->backupList), QStringList({"Shelf 0", "Shelf 1", "Shelf manual"}));
        dlg->collectionBox->setCurrentIndex(1);
        QCOMPARE(lines(dlg->backupList), QStringList({"My books 0"}));
    }

    // Restoring asks first; No leaves everything, Yes replaces the collection file and reports
    // which backup it was.
    void restore_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }
    void restore()
    {
        QFETCH(bool, yes);
        // This file and its backup share the id A1 and differ in name, so the name read back at
        // the end tells which of them is on disk.
        const QString shelf = writeCollection("live/shelf.zfk", "Shelf", "A1");
        // A folder with the collection's base name stands beside the file here and in the backup,
        // so the restore meets one that already exists at its target.
        QDir().mkpath(dir->filePath("live/shelf"));
        const QString backup = writeCollection("backups/shelf.zfk0/shelf.zfk", "Shelf old", "A1");
        QDir().mkpath(dir->filePath("backups/shelf.zfk0/shelf"));
        settings->recentFiles = QStringList {shelf};
        settings->backupFolder = dir->filePath("backups/");
        CBackupManagerDlgWin window(data.get(), settings.get(), nullptr);
        CBackupManagerDlg *dlg = window.content;
        dlg->scanBackups(QString());
        dlg->backupList->setCurrentRow(0);
        ModalScript script;
        script.then(ModalScript::expectMessage("Warning", "will be overwritten", yes ? "Yes" : "No"));
        script.start();
        dlg->OnRestore();
        SkTest::verifyFinished(script);
        QCOMPARE(dlg->result, yes ? 1 : 0);
        // The file is read again from disk, since data is a separate collection and would not show
        // the replacement.
        CollectionInfo info;
        QVERIFY(CDataFile::readCollectionInfo(shelf, &info, QString()));
        QCOMPARE(info.name, yes ? QStringLiteral("Shelf old") : QStringLiteral("Shelf"));
        // restored.path names the collection file inside the backup folder, not the folder itself.
        if (yes)
            QCOMPARE(dlg->restored.path, backup);
    }

    // The Backup Manager can be left without a title bar: by its Close button, whole and
    // inside the window, or by Escape; neither restores anything.
    void backupManagerWayOut_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("close button") << false;
        QTest::newRow("escape") << true;
    }

    void backupManagerWayOut()
    {
        QFETCH(bool, escape);
        CBackupManagerDlgWin window(data.get(), settings.get(), nullptr);
        CBackupManagerDlg *dlg = window.content;
        window.show();
        // Positions and mouse clicks are meaningful only once the window is on screen, so the test
        // waits for that first.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QPushButton *close = nullptr;
        // findChildren also returns hidden buttons, so the text alone is not enough and visibility
        // is checked as well.
        for (QPushButton *button : dlg->findChildren<QPushButton *>()) {
            if (button->text() == QLatin1String("Close") && button->isVisible())
                close = button;
        }
        QVERIFY(close);
        // The button's top left corner is converted to window coordinates, as its own position is
        // relative to its parent. The whole rectangle has to lie inside the window, not just a
        // corner.
        QVERIFY(window.rect().contains(QRect(close->mapTo(&window, QPoint(0, 0)), close->size())));
        const QStringList faults = SkLook::clippedTexts(&window);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
        if (escape)
            QTest::keyClick(&window, Qt::Key_Escape);
        else
            QTest::mouseClick(close, Qt::LeftButton);
        // Polls with the event loop running, so the window need not be closed at the moment the
        // key or click call returns.
        QTRY_VERIFY(!window.isVisible());
        QCOMPARE(dlg->result, 0);
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc file is included at the end,
// after the class it refers to.
SK_TEST_MAIN(TestSetupDialogs)
#include "tst_setupdialogs.moc"
