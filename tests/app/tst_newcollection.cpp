/*
 * Runs the commands that create, copy, protect and localize collections on a real main window,
 * with the files in a temporary directory. A test queues the expected dialogs and their answers in
 * a ModalScript, starts it, and then calls the command, which blocks in its modal dialogs until
 * the script has answered them. Afterwards it compares two views of the result: the open
 * collection in memory, and the file on disk read back separately. The tests share one starting
 * point set up before each row: an open collection with an unsaved change, a protected one, one
 * with pictures, and an empty target folder.
 */
#include "appfixtures.h"
#include "appwindowfixtures.h"
#include "cmakeraddresses.h"
#include "cnewfiledlg.h"
#include "collectioninfo.h"
#include "cprogressdialog.h"
#include "cshelfkeep.h"
#include "curlrecorder.h"
#include "filesizelimit.h"
#include "fs.h"
#include "skmainwindow.h"
#include "skmodalscript.h"
#include "sktestenv.h"

#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>

using SkTest::ModalScript;

// New collections, copies and the password, run through the central widget; and the help
// commands.
class TestNewCollection : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir;
    // Owns the main window. The two raw pointers below point into it, so they are valid only
    // between init() and cleanup().
    std::unique_ptr<FS> window;
    CShelfkeep *shelf = nullptr;
    CDataFile *data = nullptr;
    QString alpha, beta, gamma, target;

    // Opens without the offer to save changes, although init() leaves the open collection
    // modified. A protected file still asks for its password, so a script has to be running before
    // the call.
    void openDirect(const QString &path) { openCollectionDirectly(shelf, path); }

    // Appears because init() marks the open collection as modified. The answer is the text of the
    // button to press.
    static ModalScript::Step saveQuestion(const QString &answer)
    {
        return ModalScript::expectMessage("Warning", "Would you like to save changes?", answer);
    }
    // Names the collection in the wizard and presses Create.
    static ModalScript::Step create(const QString &name, const QString &fileName = QString())
    {
        // Captures by value, since the step runs later, when the command shows the wizard and the
        // arguments of create() are long gone.
        return [name, fileName](QWidget *dialog) {
            auto *wizard = dialog->findChild<CNewFileDlg *>();
            QVERIFY(wizard);
            wizard->nameEdit->setText(name);
            // Without a file name the wizard keeps its own proposal. The tests that rely on this
            // expect mybookcollection.zfk whatever the collection is called.
            if (!fileName.isEmpty())
                wizard->fileNameEdit->setText(fileName);
            ModalScript::click("Create")(dialog);
        };
    }

    static void finish(ModalScript &script) { SkTest::verifyFinished(script); }

    // Reads from the disk, not from the open collection, so a test can tell what was written from
    // what is merely held in memory.
    static CollectionInfo header(const QString &path)
    {
        CollectionInfo info;
        CDataFile::readCollectionInfo(path, &info, QString());
        return info;
    }

    // Creates the parent folders first, so image folders need no separate setup. A failed QVERIFY
    // marks the test as failed but leaves only this helper; the caller runs on.
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Sorted by name, so the result can be compared with a fixed list. A folder that does not
    // exist gives an empty list too.
    static QStringList entries(const QString &folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    }

    // The collection that was open before is exactly as it was.
    void verifyAlphaKept(const QByteArray &file, bool modified)
    {
        // "Changed" is the name init() set in memory without saving. Finding it here proves that
        // the open collection was neither replaced nor read again from its file, which the bytes
        // passed in are compared with separately.
        QCOMPARE(data->name, QStringLiteral("Changed"));
        QCOMPARE(data->fileName, QStringLiteral("alpha.zfk"));
        QCOMPARE(data->records.size(), 2);
        QCOMPARE(data->modified, modified);
        QCOMPARE(fileBytes(alpha), file);
    }

private slots:
    void init()
    {
        // Qt Test calls init() before each data row, so a row never sees files or settings changed
        // by the one before.
        dir.reset(new QTemporaryDir);
        // Items show pictures of their image folders.
        auto pictures = [](const QStringList &perItem) {
            // The inner function outlives this call, so it takes its own copy of the list.
            return [perItem](CDataFile &file) {
                SkCollectionBuilder builder(&file);
                // Runs over the list, not the records: the list may be shorter, and the remaining
                // items then have no picture. Alpha has two items and one entry, so its second
                // item stays without one. A list longer than the records would index past their
                // end.
                for (int i = 0; i < perItem.size(); ++i)
                    builder.set(file.records[i], "images", QStringList {perItem.at(i)});
            };
        };
        alpha = writeCollectionFile(dir->filePath("alpha.zfk"),
                                    "Alpha",
                                    2,
                                    QString(),
                                    pictures({"1:cover"}));
        // The last argument is the password, which the password tests type to open this file.
        beta = writeCollectionFile(dir->filePath("beta.zfk"), "Beta", 1, "secret");
        gamma = writeCollectionFile(dir->filePath("gamma.zfk"),
                                    "Gamma",
                                    3,
                                    QString(),
                                    pictures({"1:front", "2:back"}));
        // The image folder lies beside the collection file and has its name without the extension:
        // alpha.zfk goes with alpha/.
        writeFile(dir->filePath("alpha/img00000001.jpg"), "alpha picture");
        writeFile(dir->filePath("gamma/img00000001.jpg"), "first picture");
        writeFile(dir->filePath("gamma/img00000002.jpg"), "second picture");
        // Lies in a subfolder of the image folder. fromTemplate() expects it to be left out of the
        // copy, which takes just the pictures at the top.
        writeFile(dir->filePath("gamma/custom-files/note.txt"), "not carried");
        // Starts empty, so that the tests of cancelled and failed commands can check that nothing
        // is left behind in it.
        target = dir->filePath("target");
        QVERIFY(QDir().mkpath(target));
        window = SkTest::mainWindow();
        shelf = window->mainWidget;
        data = shelf->dataFile;
        // With no language set, no localize question follows the wizard. With an empty recent
        // list, tests can compare the list as a whole; opening alpha below is not expected to add
        // to it.
        shelf->settings->language.clear();
        shelf->settings->recentFiles.clear();
        openDirect(alpha);
        QCOMPARE(data->name, QStringLiteral("Alpha"));
        // Changed in memory only: the file still says "Alpha". The two names show later whether a
        // command saved the collection, and the modified flag is what brings up the save question.
        data->name = QStringLiteral("Changed");
        data->modified = true;
    }

    void cleanup()
    {
        // The window goes first, while the files of its open collection still exist. Removing the
        // directory first would pull them away from under it.
        window.reset();
        dir.reset();
    }

    // New with the standard template: the save offer, a folder, the wizard; the new
    // collection is written in a folder of its own, listed among the recent collections and
    // open, unmodified.
    void newStandard_data()
    {
        QTest::addColumn<QString>("answer");
        // The answer decides what happens to alpha's file only; the new collection has to come out
        // the same in both rows.
        QTest::newRow("changes saved") << "Yes";
        QTest::newRow("changes dropped") << "No";
    }
    void newStandard()
    {
        QFETCH(QString, answer);
        ModalScript script;
        // The order is fixed by the command: first the open collection is dealt with, then the
        // folder is chosen, then the wizard appears. A step out of order would meet the wrong
        // dialog.
        script.then(saveQuestion(answer))
                .then(ModalScript::choosePath(target))
                .then(create("Novels"));
        // Must come before the command, which does not return until its dialogs are closed.
        script.start();
        shelf->OnNewDoc();
        finish(script);

        // The folder made for the collection carries the full file name with its extension, hence
        // the repeated part. The image folder inside it drops the extension.
        const QString path = target + "/mybookcollection.zfk/mybookcollection.zfk";
        QVERIFY(QFile::exists(path));
        QVERIFY(QFileInfo(target + "/mybookcollection.zfk/mybookcollection").isDir());
        QCOMPARE(header(path).name, QStringLiteral("Novels"));
        QCOMPARE(data->name, QStringLiteral("Novels"));
        QCOMPARE(data->fileName, QStringLiteral("mybookcollection.zfk"));
        // Compared as directories, so a different spelling of the same path, such as a trailing
        // slash, does not matter.
        QCOMPARE(QDir(data->folder), QDir(target + "/mybookcollection.zfk"));
        // The number of fields in the standard template. Adding or removing one there means
        // changing this number as well.
        QCOMPARE(data->fields.size(), 34);
        QCOMPARE(data->records.size(), 0);
        QVERIFY(!data->modified);
        QVERIFY(shelf->settings->recentFiles.contains(path));
        // With "Yes" the pending name reached alpha's file before the switch; with "No" the file
        // kept the old one.
        QCOMPARE(header(alpha).name,
                 answer == "Yes" ? QStringLiteral("Changed") : QStringLiteral("Alpha"));
    }

    // Cancelling the folder choice or the wizard, or a save that fails, creates nothing and
    // leaves the open collection as it was.
    void newCancelled_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("folder chooser") << "folder";
        QTest::newRow("wizard") << "wizard";
        QTest::newRow("wizard, after a refused Create") << "refused";
        QTest::newRow("save fails") << "save";
    }
    void newCancelled()
    {
        QFETCH(QString, where);
        const QByteArray before = fileBytes(alpha);
        ModalScript script;
        // A failed save ends the command: no folder chooser and no wizard may follow the error.
        if (where == "save") {
            script.then(saveQuestion("Yes"))
                    .then(ModalScript::expectMessage("Error", "Can't save DB!", "Ok"));
        } else {
            script.then(saveQuestion("No"));
            if (where == "folder") {
                // An empty path stands for cancelling the chooser.
                script.then(ModalScript::choosePath(QString()));
            } else {
                script.then(ModalScript::choosePath(target));
                // A name of nothing but spaces counts as empty. The wizard stays open after the
                // error, so the Cancel step that follows applies to the same dialog.
                if (where == "refused")
                    script.then(create("   "))
                            .then(ModalScript::expectMessage("Error",
                                                             "Wrong collection name!",
                                                             "Ok"));
                script.then(ModalScript::click("Cancel"));
            }
        }
        script.start();
        {
            // Lives in this block only, so the limit is lifted before the checks below. Half the
            // present size is too little for the save: a file of 1000 bytes would meet a limit of
            // 500. The old file has to survive the failed attempt whole.
            std::unique_ptr<FileSizeLimit> limit;
            if (where == "save")
                limit.reset(new FileSizeLimit(before.size() / 2));
            shelf->OnNewDoc();
        }
        finish(script);
        // Still modified even where the answer was "No": the changes are given up only when a new
        // collection really takes over, not when the question is answered.
        verifyAlphaKept(before, true);
        QVERIFY(entries(target).isEmpty());
    }

    // An existing collection as template: the new collection is a copy with its items and
    // the pictures at the top of its image folder, under the name, icon and a new id from the
    // wizard; the template itself is untouched.
    void fromTemplate()
    {
        const QByteArray source = fileBytes(gamma);
        ModalScript script;
        // The template is chosen before the save question. From that question on, the steps are
        // the same as for a plain new collection.
        script.then(ModalScript::click("Use existing DB as Template"))
                .then(ModalScript::choosePath(gamma))
                .then(saveQuestion("No"))
                .then(ModalScript::choosePath(target))
                .then(create("Copied", "books.zfk"));
        script.start();
        shelf->slotCreatDBDialog();
        finish(script);

        const QString path = target + "/books.zfk/books.zfk";
        QCOMPARE(data->name, QStringLiteral("Copied"));
        QCOMPARE(data->fileName, QStringLiteral("books.zfk"));
        QCOMPARE(data->records.size(), 3);
        QVERIFY(!data->modified);
        const CollectionInfo written = header(path);
        QCOMPARE(written.name, QStringLiteral("Copied"));
        QCOMPARE(written.itemCount, 3);
        // A copy sharing the template's id could not be told apart from it by id.
        QVERIFY(written.idText != header(gamma).idText);
        // An exact list, so it also proves that the custom-files subfolder was not carried over.
        QCOMPARE(entries(target + "/books.zfk/books"),
                 QStringList({"img00000001.jpg", "img00000002.jpg"}));
        QCOMPARE(fileBytes(target + "/books.zfk/books/img00000001.jpg"),
                 QByteArray("first picture"));
        QCOMPARE(fileBytes(gamma), source);
        // What was read from the template is held on the widget during the command and must be
        // gone once it is over.
        QVERIFY(shelf->templateBytes.isEmpty());
        QVERIFY(shelf->templateFiles.isEmpty());
        QVERIFY(shelf->settings->recentFiles.contains(path));
        QCOMPARE(header(alpha).name, QStringLiteral("Alpha"));
    }

    // A template that is no collection, or one whose copy does not open, creates nothing and
    // leaves the open collection as it was.
    void templateRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("chosen file is no collection") << "chooser";
        QTest::newRow("template bytes are no collection") << "bytes";
        QTest::newRow("copy not opened: password not given") << "password";
        QTest::newRow("changes to save fail") << "save";
    }
    void templateRefused()
    {
        QFETCH(QString, kind);
        const QByteArray before = fileBytes(alpha);
        const QString damaged = dir->filePath("damaged.zfk");
        // The first 200 bytes of a good collection: the beginning looks right, but the content
        // breaks off.
        writeFile(damaged, fileBytes(gamma).left(200));
        // Stops in the middle of the sentence, so it relies on expectMessage() accepting a part of
        // the text.
        const QString noCollection = "Can't open file!\r\nThe file is damaged or is no";
        ModalScript script;
        // The file is checked as soon as it is chosen. After the error the starting dialog is
        // still there, and the last step closes it.
        if (kind == "chooser") {
            script.then(ModalScript::click("Use existing DB as Template"))
                    .then(ModalScript::choosePath(damaged))
                    .then(ModalScript::expectMessage("Error", noCollection, "Ok"))
                    .then(ModalScript::closeWindow());
        } else if (kind == "bytes") {
            // Puts the bytes in place directly and so gets past the check in the chooser. The
            // command has to notice by itself, before it asks about saving or about a folder.
            shelf->templateBytes = fileBytes(damaged);
            script.then(ModalScript::expectMessage("Error", noCollection, "Ok"));
        } else if (kind == "password") {
            // Choosing a protected template asks for no password; the request comes when the
            // finished copy is opened. Cancelling it this late means that what was already put
            // into the target folder has to be removed again.
            script.then(ModalScript::click("Use existing DB as Template"))
                    .then(ModalScript::choosePath(beta))
                    .then(saveQuestion("No"))
                    .then(ModalScript::choosePath(target))
                    .then(create("Protected copy"))
                    .then(ModalScript::click("Cancel"));
        } else {
            script.then(ModalScript::click("Use existing DB as Template"))
                    .then(ModalScript::choosePath(gamma))
                    .then(saveQuestion("Yes"))
                    .then(ModalScript::expectMessage("Error", "Can't save DB!", "Ok"));
        }
        script.start();
        {
            std::unique_ptr<FileSizeLimit> limit;
            if (kind == "save")
                limit.reset(new FileSizeLimit(before.size() / 2));
            // The argument true makes the command use the template bytes set above; the other rows
            // go through the starting dialog.
            if (kind == "bytes")
                shelf->OnNewDoc(true);
            else
                shelf->slotCreatDBDialog();
        }
        finish(script);
        verifyAlphaKept(before, true);
        QVERIFY(entries(target).isEmpty());
        // Left-over bytes are cleared on failure as well, not just after a successful copy.
        QVERIFY(shelf->templateBytes.isEmpty());
        QVERIFY(shelf->settings->recentFiles.isEmpty());
    }

    // Save As writes the collection and its pictures into a folder of its own; the open
    // collection then is the copy, with a new id and " New" after its name.
    void saveAs_data()
    {
        QTest::addColumn<QString>("typed");
        // The typed name becomes the folder as it stands, while the file in it is copy.zfk either
        // way: "copy" gives copy/copy.zfk, and "copy.zfk" gives copy.zfk/copy.zfk.
        QTest::newRow("without extension") << "copy";
        QTest::newRow("with extension") << "copy.zfk";
    }
    void saveAs()
    {
        QFETCH(QString, typed);
        const QByteArray before = fileBytes(alpha);
        const QString oldId = data->idText;
        // Whenever the picture copy lets events run, autosave must be held off.
        // The picture copy shows its progress window and lets events run.
        CProgressDialog::install();
        // The factory is global. The guard resets it even when a failed check returns early, so
        // later tests don't get a progress window.
        const auto noProgress = qScopeGuard([] { CProgress::setFactory(nullptr); });
        // Declared before the timer, whose handler writes to it by reference, so it outlives the
        // timer.
        QList<bool> busyWhileCopying;
        QTimer watch;
        // An interval of zero fires whenever the event loop has nothing else to do, which samples
        // the busy flag as often as the copy lets events run.
        watch.setInterval(0);
        connect(&watch, &QTimer::timeout, [&] {
            // The copy's folder exists from the start of the copy on.
            if (QFileInfo::exists(target + "/" + typed))
                busyWhileCopying.append(shelf->busy);
        });
        ModalScript script;
        // No save question comes first: the unsaved changes go into the copy.
        script.then(ModalScript::choosePath(target + "/" + typed));
        script.start();
        watch.start();
        shelf->OnSaveCopy();
        watch.stop();
        finish(script);
        // Without a single sample the next check would pass while proving nothing, so this one
        // makes sure that events really ran during the copy.
        QVERIFY(!busyWhileCopying.isEmpty());
        QVERIFY(!busyWhileCopying.contains(false));
        QVERIFY(!shelf->busy);

        const QString path = target + "/" + typed + "/copy.zfk";
        const QString images = target + "/" + typed + "/copy";
        // The unsaved name "Changed" with " New" added, not the "Alpha" still in the old file.
        QCOMPARE(header(path).name, QStringLiteral("Changed New"));
        QCOMPARE(header(path).itemCount, 2);
        QCOMPARE(fileBytes(images + "/img00000001.jpg"), QByteArray("alpha picture"));
        QCOMPARE(data->fileName, QStringLiteral("copy.zfk"));
        QCOMPARE(QDir(data->folder), QDir(target + "/" + typed));
        QCOMPARE(data->name, QStringLiteral("Changed New"));
        QVERIFY(data->idText != oldId);
        QVERIFY(!data->modified);
        // The image store has to follow to the copy; otherwise pictures added later would go into
        // the folder of the original.
        QCOMPARE(QDir(shelf->storage->storageSettings.imageFolder), QDir(images));
        QCOMPARE(shelf->settings->recentFiles, QStringList {path});
        // The original keeps its old content: saving a copy does not write the pending changes
        // back to it.
        QCOMPARE(fileBytes(alpha), before);
        QCOMPARE(fileBytes(dir->filePath("alpha/img00000001.jpg")), QByteArray("alpha picture"));
    }

    // A chosen collection file leaves no room for the copy's folder: nothing changes.
    void saveAsOverFile()
    {
        const QByteArray before = fileBytes(gamma);
        ModalScript script;
        // The existing file first brings up a confirmation, whose button text includes the
        // ampersand of its shortcut. Even after agreeing, a folder of that name can't be made,
        // since the file occupies it.
        script.then(ModalScript::choosePath(gamma))
                .then(ModalScript::click("&Yes"))
                .then(ModalScript::expectMessage("Error", "Can't save DB!", "Ok"));
        script.start();
        shelf->OnSaveCopy();
        finish(script);
        QCOMPARE(fileBytes(gamma), before);
        QCOMPARE(data->fileName, QStringLiteral("alpha.zfk"));
        QCOMPARE(data->name, QStringLiteral("Changed"));
        QVERIFY(data->modified);
    }

    // Save Template writes the structure only; the open collection keeps its file, name, id,
    // modified flag, pictures and image store.
    void saveTemplate()
    {
        const QString oldId = data->idText;
        // A copy by value, so the comparison further down sees the settings from before the
        // command.
        const CStorage::settings store = shelf->storage->storageSettings;
        ModalScript script;
        script.then(ModalScript::choosePath(target + "/shelfplan"));
        script.start();
        shelf->OnSaveTemplate();
        finish(script);

        const QString path = target + "/shelfplan/shelfplan.zfk";
        // Here the suffix is " Template", and it appears in the written file only; the open
        // collection goes on being called "Changed".
        QCOMPARE(header(path).name, QStringLiteral("Changed Template"));
        QCOMPARE(header(path).itemCount, 0);
        QVERIFY(header(path).idText != oldId);
        QVERIFY(entries(target + "/shelfplan/shelfplan").isEmpty());
        // Writing the template must not leave a cache file behind under its new id.
        QVERIFY(!QFileInfo::exists(shelf->settings->dataRoot + "/TavrinFS/" + header(path).idText
                                   + "shelfplan.cch"));
        QCOMPARE(data->fileName, QStringLiteral("alpha.zfk"));
        QCOMPARE(data->name, QStringLiteral("Changed"));
        QCOMPARE(data->idText, oldId);
        QVERIFY(data->modified);
        QCOMPARE(shelf->storage->storageSettings.imageFolder, store.imageFolder);
        QCOMPARE(shelf->storage->storageSettings.cacheFolder, store.cacheFolder);
        // The pictures of the open collection are neither moved nor deleted, although the template
        // has none.
        QCOMPARE(entries(dir->filePath("alpha")), QStringList {"img00000001.jpg"});
        QVERIFY(shelf->settings->recentFiles.isEmpty());

        // Saving afterwards still writes the open collection to its own file.
        shelf->OnSaveDoc();
        // The file said "Alpha" until now. This shows that the save went to alpha's own path with
        // both items, not to the template.
        QCOMPARE(header(alpha).name, QStringLiteral("Changed"));
        QCOMPARE(header(alpha).itemCount, 2);
    }

    // Set, change and remove the password; a mismatch, a wrong old password or one the file
    // cannot keep change nothing.
    void password_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("typed"); // old, new, repeated
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("works"); // the password that opens the file afterwards
        // Alpha has no password, so the old one is left empty; the next row shows that anything
        // typed there is ignored in that case.
        QTest::newRow("set") << "alpha" << QStringList {"", "pw", "pw"} << ""
                             << "pw";
        QTest::newRow("set, any old one accepted")
                << "alpha" << QStringList {"whatever", "pw", "pw"} << ""
                << "pw";
        QTest::newRow("change") << "beta" << QStringList {"secret", "other", "other"} << ""
                                << "other";
        // An empty new password, repeated empty, takes the protection away.
        QTest::newRow("remove") << "beta" << QStringList {"secret", "", ""} << ""
                                << "";
        QTest::newRow("mismatch") << "beta" << QStringList {"secret", "one", "two"}
                                  << "Your new password didn't match confirmation!"
                                  << "secret";
        QTest::newRow("wrong old")
                << "beta" << QStringList {"guess", "one", "one"} << "Wrong old password!"
                << "secret";
        // Letters outside the range the cipher can store are refused up front, so the old password
        // goes on working.
        QTest::newRow("not kept by the cipher")
                << "beta" << QStringList {"secret", "пароль", "пароль"}
                << "This password can't be kept"
                << "secret";
    }
    void password()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, typed);
        QFETCH(QString, message);
        QFETCH(QString, works);
        const QString path = file == "alpha" ? alpha : beta;
        // Alpha is already open from init(). Beta has to be opened first, and answers its password
        // request with a script of its own.
        if (file == "beta") {
            ModalScript open;
            open.then(ModalScript::type(0, "secret")).then(ModalScript::click("Ok"));
            open.start();
            openDirect(beta);
            finish(open);
            QCOMPARE(data->name, QStringLiteral("Beta"));
        }
        ModalScript script;
        script.then([typed](QWidget *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Change Password"));
            // Line edits take text events, so that letters outside ASCII arrive too.
            const QList<QLineEdit *> edits = dialog->findChildren<QLineEdit *>();
            // The fields are found in the order old, new, repeated, the same order as in the typed
            // list. A further line edit in the dialog would shift them, so the count is checked
            // first.
            QCOMPARE(edits.size(), 3);
            for (int i = 0; i < 3; ++i)
                edits.at(i)->setText(typed.at(i));
            ModalScript::click("Ok")(dialog);
        });
        if (!message.isEmpty())
            script.then(ModalScript::expectMessage("Error", message, "Ok"));
        script.start();
        shelf->OnSetPassword();
        finish(script);

        // Read from the disk with no save in between: the command itself writes the new password
        // to the file.
        const CollectionInfo info = header(path);
        // The flag must be set exactly when a password is expected to work. For "remove" that is
        // the empty string, so the flag has to be zero.
        QCOMPARE(info.passwordFlag != 0, !works.isEmpty());
        if (!works.isEmpty())
            QVERIFY(data->checkPassword(works, info.storedPassword));
    }

    // A copy of a protected collection is protected: it asks for the password on open.
    void protectedCopyAsks()
    {
        ModalScript script;
        // Field 0, the old password, stays empty because alpha has none. The one script serves two
        // commands in a row: this dialog belongs to the password command, the path after it to the
        // copy.
        script.then([](QWidget *dialog) {
                  const QList<QLineEdit *> edits = dialog->findChildren<QLineEdit *>();
                  edits.at(1)->setText("pw");
                  edits.at(2)->setText("pw");
                  ModalScript::click("Ok")(dialog);
              }).then(ModalScript::choosePath(target + "/copy"));
        script.start();
        shelf->OnSetPassword();
        shelf->OnSaveCopy();
        finish(script);
        const QString copy = target + "/copy/copy.zfk";
        QVERIFY(header(copy).passwordFlag);

        // Another collection is opened in between, so that a refused open is visible: the name
        // must still be "Gamma" afterwards, not that of the copy.
        openDirect(gamma);
        QCOMPARE(data->name, QStringLiteral("Gamma"));
        ModalScript refused;
        refused.then(ModalScript::click("Cancel"));
        refused.start();
        openDirect(copy);
        finish(refused);
        QCOMPARE(data->name, QStringLiteral("Gamma"));

        ModalScript accepted;
        accepted.then([](QWidget *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Password request"));
            ModalScript::type(0, "pw")(dialog);
            ModalScript::click("Ok")(dialog);
        });
        accepted.start();
        openDirect(copy);
        finish(accepted);
        QCOMPARE(data->name, QStringLiteral("Changed New"));
    }

    // A new collection is offered in the interface language unless that is English or unset;
    // translated are the field titles, value lists and category values.
    void localize_data()
    {
        QTest::addColumn<QString>("language");
        // The question is expected only for a language that is set and is not English.
        QTest::addColumn<QString>("answer"); // "" when not asked
        QTest::newRow("unset") << ""
                               << "";
        QTest::newRow("English") << "English"
                                 << "";
        QTest::newRow("declined") << "Deutsch"
                                  << "No";
        QTest::newRow("accepted") << "Deutsch"
                                  << "Yes";
    }
    void localize()
    {
        QFETCH(QString, language);
        QFETCH(QString, answer);
        shelf->settings->language = language;
        // Belongs to the settings, not to the collection. The two entries cover a field title and
        // a value from a list.
        CTranslationTable *table = shelf->settings->translations;
        table->append({QStringLiteral("Title"), QStringLiteral("Titel")});
        table->append({QStringLiteral("In collection"), QStringLiteral("In Sammlung")});
        ModalScript script;
        script.then(saveQuestion("No")).then(ModalScript::choosePath(target)).then(create("Lokal"));
        // The question comes after the wizard, so its step is added last.
        if (!answer.isEmpty())
            script.then(ModalScript::expectMessage("Localize",
                                                   "Localize to Current Language ?",
                                                   answer));
        script.start();
        shelf->OnNewDoc(false);
        finish(script);
        // Emptied before the checks: translated texts must now be stored in the collection itself,
        // not looked up when they are shown.
        table->clear();

        const bool translated = answer == "Yes";
        // Fields are found by key, which stays the same when the title is translated.
        const int title = data->findFieldByKey("title");
        const int status = data->findFieldByKey("stat");
        QCOMPARE(data->fields.at(title).title,
                 translated ? QStringLiteral("Titel") : QStringLiteral("Title"));
        QCOMPARE(data->fields.at(status).values.contains("In Sammlung"), translated);
        // The default record is checked as well, since new items start from it: a value left in
        // English would no longer match the translated list. The cast relies on this field keeping
        // its value as a QString.
        QCOMPARE(*static_cast<QString *>(data->defaultRecord->values.at(status)),
                 translated ? QStringLiteral("In Sammlung") : QStringLiteral("In collection"));
        QCOMPARE(data->options.value("localized") == "true", translated);
        // It is saved with the collection.
        CDataFile reread(nullptr, nullptr);
        // Loading returns 0 on success. A second data file reads the bytes, so nothing held by the
        // open collection can make the check pass.
        QCOMPARE(SkCollectionBuilder::load(reread,
                                           fileBytes(target
                                                     + "/mybookcollection.zfk/"
                                                       "mybookcollection.zfk")),
                 0);
        QCOMPARE(reread.fields.at(title).title, data->fields.at(title).title);
    }

    // The help commands hand the expected addresses to the desktop; the about box opens the
    // web site only through its first button.
    void help_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("expected");
        const QString product = "Tavrin Books Folio Shelfkeep PRO for Win";
        const QString mail = "mailto:help@127.0.0.1?Subject=";
        QTest::newRow("manual") << "OnManual"
                                << ""
                                << "http://127.0.0.1:9/site/manual.html";
        QTest::newRow("bug report") << "OnSupport"
                                    << "" << mail + "Support request for " + product;
        // The body has spaces and a line break in plain form, which is why the comparison in
        // help() parses the expected address in tolerant mode.
        QTest::newRow("feature request")
                << "OnRequest"
                << ""
                << mail + "New feature request for " + product
                           + "&body=Hello,\nI would like to request new features:";
        QTest::newRow("contact") << "OnContact"
                                 << "" << mail + "New feature request for " + product;
        QTest::newRow("about, Ok") << "OnAbout"
                                   << "Ok"
                                   << "";
        QTest::newRow("about, closed") << "OnAbout"
                                       << "close"
                                       << "";
        QTest::newRow("about, Visit") << "OnAbout"
                                      << "Visit Tavrin"
                                      << "http://127.0.0.1:9/site/";
        QTest::newRow("logo") << "OnLogo"
                              << "Visit Tavrin"
                              << "http://127.0.0.1:9/site/";
    }
    void help()
    {
        QFETCH(QString, command);
        QFETCH(QString, answer);
        QFETCH(QString, expected);
        // Set before the command runs, and matched by the addresses in the rows. The site is given
        // without a trailing slash, which the rows for the about box expect to be added.
        CMakerAddresses::setWebSite("http://127.0.0.1:9/site");
        CMakerAddresses::setSupportAddress("help@127.0.0.1");
        CUrlRecorder recorder;
        ModalScript script;
        // Commands without an answer show no dialog, so their script stays empty.
        if (!answer.isEmpty())
            script.then([answer](QWidget *dialog) {
                QCOMPARE(dialog->windowTitle(), QStringLiteral("About"));
                // The product name and version must be the whole text of one label. A new version
                // number has to be entered here too.
                bool found = false;
                for (const QLabel *label : dialog->findChildren<QLabel *>()) {
                    found = found
                            || label->text()
                                       == "Tavrin Books Folio Shelfkeep PRO for Win\r\nVersion "
                                          "5.12.11";
                }
                QVERIFY(found);
                if (answer == "close")
                    dialog->close();
                else
                    ModalScript::click(answer)(dialog);
            });
        script.start();
        // Calls the command by name through the meta-object system. The result is checked because
        // a misspelt or missing slot only makes the call return false.
        QVERIFY(QMetaObject::invokeMethod(shelf, command.toLatin1().constData()));
        finish(script);
        // Compares the whole list, so a second address opened by the same command would fail as
        // well.
        if (expected.isEmpty())
            QVERIFY(recorder.urls.isEmpty());
        else
            QCOMPARE(recorder.urls, QList<QUrl> {QUrl(expected, QUrl::TolerantMode)});
    }

    // The Preferences command: a new auto-save interval takes effect at once.
    void preferencesCommand()
    {
        // Gets the timer running first; otherwise finding it stopped at the end would prove
        // nothing.
        shelf->settings->autoSaveMinutes = 3;
        shelf->resumeAutoSave();
        QVERIFY(shelf->autoSaveTimer->isActive());
        ModalScript script;
        script.then([](QWidget *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Preferences"));
            // Relies on the auto-save interval being the first combo box in the dialog and on its
            // last entry meaning off, stored as 0 minutes.
            auto *box = dialog->findChildren<QComboBox *>().first();
            box->setCurrentIndex(box->count() - 1);
            ModalScript::click("Ok")(dialog);
        });
        script.start();
        shelf->OnPreferences();
        finish(script);
        QCOMPARE(shelf->settings->autoSaveMinutes, 0);
        QVERIFY(!shelf->autoSaveTimer->isActive());
    }
};

// The class with Q_OBJECT is declared in this source file rather than a header, so its moc file
// has to be included after it.
SK_TEST_MAIN(TestNewCollection)
#include "tst_newcollection.moc"
