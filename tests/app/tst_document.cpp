#include "appfixtures.h"
#include "appwindowfixtures.h"
#include "celistwidget.h"
#include "chandoverreceiver.h"
#include "collectioninfo.h"
#include "copenfiledlg.h"
#include "cshelfkeep.h"
#include "cuihooks.h"
#include "filesizelimit.h"
#include "fs.h"
#include "skmodalscript.h"
#include "sktestenv.h"

#include <QLabel>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

using SkTest::ModalScript;

// The document commands of the central widget: open, save, autosave.
class TestDocument : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<FS> window;
    CShelfkeep *shelf = nullptr;
    CDataFile *data = nullptr;
    QString alpha, beta, gamma;

    static QString nameIn(const QString &path)
    {
        CollectionInfo info;
        return CDataFile::readCollectionInfo(path, &info, QString()) ? info.name : QString();
    }

    void openDirect(const QString &path) { openCollectionDirectly(shelf, path); }

    // Changes the open collection in memory, as a command would.
    void change(const QString &name = QStringLiteral("Changed"))
    {
        data->name = name;
        data->modified = true;
    }

    void tick() { QMetaObject::invokeMethod(shelf->autoSaveTimer, "timeout"); }

    static void finish(ModalScript &script) { SkTest::verifyFinished(script); }

    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

private slots:
    void init()
    {
        dir.reset(new QTemporaryDir);
        alpha = writeCollectionFile(dir->filePath("alpha.zfk"), "Alpha", 2);
        beta = writeCollectionFile(dir->filePath("beta.zfk"), "Beta", 1, "secret");
        gamma = writeCollectionFile(dir->filePath("gamma.zfk"), "Gamma", 3);
        window.reset(new FS);
        shelf = window->mainWidget;
        data = shelf->dataFile;
        // The tests run the commands themselves, not the start-up's database manager.
        shelf->startupTimer->stop();
        shelf->settings->firstRun = false;
    }

    void cleanup()
    {
        window.reset();
        dir.reset();
    }

    // Open, change, save: the new content takes the file's name, the previous one moves to
    // ".000", nothing is left in ".tmp", and the collection is no longer marked modified.
    void openThenSave()
    {
        const QByteArray original = fileBytes(alpha);
        ModalScript script;
        script.then([](QWidget *manager) {
            manager->findChild<COpenFileDlg *>()->list->setCurrentRow(1);
            ModalScript::click("Open")(manager);
        });
        shelf->settings->recentFiles = QStringList {gamma, alpha};
        script.start();
        shelf->OnOpenDoc(false);
        finish(script);
        QCOMPARE(data->name, QStringLiteral("Alpha"));
        QCOMPARE(data->records.size(), 2);
        QVERIFY(!data->modified);

        change();
        shelf->OnSaveDoc();
        QVERIFY(!data->modified);
        QCOMPARE(nameIn(alpha), QStringLiteral("Changed"));
        QCOMPARE(fileBytes(alpha + ".000"), original);
        QVERIFY(!QFile::exists(alpha + ".tmp"));

        // A second save keeps exactly one previous generation: the first save's content.
        const QByteArray first = fileBytes(alpha);
        change("Changed again");
        shelf->OnSaveDoc();
        QCOMPARE(fileBytes(alpha + ".000"), first);
        QCOMPARE(nameIn(alpha), QStringLiteral("Changed again"));
    }

    // A collection opened through a symbolic link is saved into the file the link leads to,
    // which keeps its permissions; the link stays, and the pictures are those beside that file.
    void saveThroughLink()
    {
        QVERIFY(QDir(dir->path()).mkpath("store/real"));
        QVERIFY(QDir(dir->path()).mkpath("shelf"));
        const QString real = writeCollectionFile(dir->filePath("store/real.zfk"), "Real", 2, {},
                                                 [](CDataFile &file) {
                                                     SkCollectionBuilder(&file).set(
                                                             file.records.first(),
                                                             QStringLiteral("images"),
                                                             QStringList {"1:cover"});
                                                 });
        QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner);
        writeFile(dir->filePath("store/real/img00000001.jpg"), "cover");
        writeFile(dir->filePath("store/real/img00000002.jpg"), "no item shows this");
        const QString link = dir->filePath("shelf/books.zfk");
        QVERIFY(QFile::link("../store/real.zfk", link));
        const QByteArray original = fileBytes(real);

        openDirect(link);
        QCOMPARE(data->name, QStringLiteral("Real"));
        change();
        shelf->OnSaveDoc();
        QVERIFY(!data->modified);

        QCOMPARE(QFileInfo(link).symLinkTarget(), QFileInfo(real).absoluteFilePath());
        QCOMPARE(nameIn(real), QStringLiteral("Changed"));
        QCOMPARE(fileBytes(real + ".000"), original);
        const QFile::Permissions userBits = QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
        QCOMPARE(QFile::permissions(real) & ~userBits, QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(QDir(dir->filePath("shelf")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList {"books.zfk"});
        QCOMPARE(QDir(dir->filePath("store/real")).entryList(QDir::Files),
                 QStringList {"img00000001.jpg"});
    }

    // A save that cannot be written tells the user, leaves the file and its previous
    // generation as they were and keeps the collection marked modified.
    void saveFails_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::newRow("disk full") << "disk full";
        QTest::newRow("temporary file blocked") << "blocked";
    }
    void saveFails()
    {
        QFETCH(QString, cause);
        openDirect(alpha);
        QCOMPARE(data->name, QStringLiteral("Alpha"));
        const QByteArray original = fileBytes(alpha);
        if (cause == "blocked")
            QVERIFY(QDir(dir->path()).mkpath("alpha.zfk.tmp/inside"));
        change();
        ModalScript script;
        script.then([this, cause](QWidget *message) {
            // An autosave tick while the message shows adds no second attempt and message.
            tick();
            // The message says why, and no working file is left beside the collection.
            if (cause == "disk full")
                QVERIFY(!QFile::exists(alpha + ".tmp"));
            const QString reason = cause == "disk full"
                                           ? QString::fromLocal8Bit(std::strerror(EFBIG))
                                           : QString();
            ModalScript::expectMessage("Error", "Can't save DB!\n" + reason, "Ok")(message);
        });
        script.start();
        {
            std::unique_ptr<FileSizeLimit> limit;
            if (cause == "disk full")
                limit.reset(new FileSizeLimit(original.size() / 2));
            shelf->OnSaveDoc();
        }
        finish(script);
        QCOMPARE(fileBytes(alpha), original);
        QVERIFY(!QFile::exists(alpha + ".000"));
        QVERIFY(data->modified);
        QCOMPARE(data->fileName, QStringLiteral("alpha.zfk"));

        // Exit offers to save; when that fails too, the program stays open unless the user
        // chooses to quit without the changes.
        ModalScript exitScript;
        exitScript.then(ModalScript::expectMessage("Warning", "Save changes?", "Yes"))
                .then(ModalScript::expectMessage("Error", "Can't save DB!", "Ok"))
                .then(ModalScript::expectMessage("Warning", "Quit without saving?", "No"));
        exitScript.start();
        {
            std::unique_ptr<FileSizeLimit> limit;
            if (cause == "disk full")
                limit.reset(new FileSizeLimit(original.size() / 2));
            QCloseEvent event;
            QApplication::sendEvent(window.get(), &event);
            QVERIFY(!event.isAccepted());
        }
        finish(exitScript);
        QVERIFY(shelf->exitCancelled);
        QVERIFY(data->modified);
        QCOMPARE(fileBytes(alpha), original);
    }

    // A file that fails to open leaves the open, changed collection as it was, bound to its
    // own file: the next save goes there and never over the file that failed.
    void openFails_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("text");
        const QString damaged = "The file is damaged";
        const QString newer = "newer version";
        QTest::newRow("damaged, command line") << "damaged"
                                               << "command line" << damaged;
        QTest::newRow("damaged, hand-over") << "damaged"
                                            << "hand-over" << damaged;
        QTest::newRow("newer, command line") << "newer"
                                             << "command line" << newer;
        QTest::newRow("newer, hand-over") << "newer"
                                          << "hand-over" << newer;
        QTest::newRow("missing, command line") << "missing"
                                               << "command line"
                                               << "Can't open file!";
        QTest::newRow("deleted after listing, manager") << "missing"
                                                        << "manager"
                                                        << "Can't open file!";
    }
    void openFails()
    {
        QFETCH(QString, kind);
        QFETCH(QString, way);
        QFETCH(QString, text);
        openDirect(alpha);
        change();
        const int items = data->records.size();

        const QString bad = dir->filePath("bad.zfk");
        QByteArray bytes = fileBytes(gamma);
        if (kind == "damaged") {
            bytes.truncate(bytes.size() / 2);
        } else if (kind == "newer") {
            // The version follows the magic: 535 becomes 536.
            const QByteArray version("\x00\x00\x02\x17", 4);
            bytes.replace(bytes.indexOf(version), 4, QByteArray("\x00\x00\x02\x18", 4));
        }
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        const QByteArray badBytes = fileBytes(bad);

        ModalScript script;
        if (way == "hand-over")
            script.then(
                    ModalScript::expectMessage("Warning", "Would you like to save changes?", "No"));
        if (way == "manager") {
            script.then(ModalScript::expectMessage("Warning",
                                                   "Would you like to save changes?",
                                                   "No"))
                    .then([bad](QWidget *manager) {
                        // The file goes away while the manager shows it.
                        QFile::remove(bad);
                        ModalScript::click("Open")(manager);
                    });
            shelf->settings->recentFiles = QStringList {bad};
        }
        script.then(ModalScript::expectMessage("Error", text, "Ok"));
        if (kind == "missing" && way != "manager")
            QFile::remove(bad);
        script.start();
        if (way == "manager")
            shelf->OnOpenDoc(false);
        else if (way == "command line")
            openDirect(bad);
        else
            emit shelf->udpSocket->listReceived({QStringLiteral("shelfkeep"), bad});
        finish(script);

        QCOMPARE(data->name, QStringLiteral("Changed"));
        QCOMPARE(data->records.size(), items);
        QCOMPARE(data->fileName, QStringLiteral("alpha.zfk"));
        QCOMPARE(QDir(data->folder), QDir(dir->path()));
        QVERIFY(data->modified);

        shelf->OnSaveDoc();
        QCOMPARE(nameIn(alpha), QStringLiteral("Changed"));
        if (kind != "missing")
            QCOMPARE(fileBytes(bad), badBytes);
        else
            QVERIFY(!QFile::exists(bad));
    }

    // Every way a protected collection opens asks for its password (the database manager
    // asks once, and its answer is not asked again).
    void password_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("typed"); // "" cancels the prompt
        QTest::addColumn<bool>("opens");
        for (const char *way : {"manager", "command line", "hand-over"}) {
            QTest::addRow("%s, right", way) << way << "secret" << true;
            QTest::addRow("%s, wrong", way) << way << "guess" << false;
            QTest::addRow("%s, cancelled", way) << way << "" << false;
        }
    }
    void password()
    {
        QFETCH(QString, way);
        QFETCH(QString, typed);
        QFETCH(bool, opens);
        ModalScript script;
        if (way == "manager") {
            shelf->settings->recentFiles = QStringList {beta};
            script.then(ModalScript::click("Open"));
        }
        if (typed.isEmpty()) {
            script.then(ModalScript::click("Cancel"));
        } else {
            script.then(ModalScript::type(0, typed)).then(ModalScript::click("Ok"));
            if (!opens)
                script.then(ModalScript::expectMessage("Error", "Wrong password!", "Ok"));
        }
        // The manager stays open after a refused password; a hand-over that opened nothing,
        // with nothing open before, goes on with the manager.
        if ((way == "manager" || way == "hand-over") && !opens)
            script.then(ModalScript::closeWindow());
        script.start();
        if (way == "manager")
            shelf->OnOpenDoc(false);
        else if (way == "command line")
            openDirect(beta);
        else
            emit shelf->udpSocket->listReceived({QStringLiteral("shelfkeep"), beta});
        finish(script);
        QCOMPARE(data->name == QStringLiteral("Beta"), opens);
        QCOMPARE(!data->isNull(), opens);
    }

    // The view state kept in the collection's options comes back when the collection opens.
    void viewState_data()
    {
        QTest::addColumn<QStringList>("options"); // key=value pairs; "tags=..." sets field 0
        QTest::addColumn<int>("storedRowHeight");
        QTest::addColumn<QString>("state");
        QTest::newRow("nothing stored")
                << QStringList() << 64 << "tags:off f0:false[] filter:0/0 search:0[]3 row:64";
        QTest::newRow("tag values with an empty one")
                << QStringList {"tagFilterEna=true", "tags=true[|]a[,][,]b"} << 64
                << "tags:on f0:true[a,b] filter:0/0 search:0[]3 row:64";
        QTest::newRow("one tag value")
                << QStringList {"tagFilterEna=true", "tags=true[|]single"} << 64
                << "tags:on f0:true[single] filter:0/0 search:0[]3 row:64";
        QTest::newRow("one tag entry short")
                << QStringList {"tagFilterEna=true", "tags-short=true[|]x"} << 64
                << "tags:on f0:false[] filter:0/0 search:0[]3 row:64";
        QTest::newRow("tag filter off") << QStringList {"tagFilterEna=false", "tags=true[|]x"} << 64
                                        << "tags:off f0:false[] filter:0/0 search:0[]3 row:64";
        QTest::newRow("filters") << QStringList {"filterId=3", "lastFilterId=2"} << 64
                                 << "tags:off f0:false[] filter:3/2 search:0[]3 row:64";
        QTest::newRow("one filter key only") << QStringList {"filterId=3"} << 64
                                             << "tags:off f0:false[] filter:0/0 search:0[]3 row:64";
        QTest::newRow("quick search over fields")
                << QStringList {"fastSearchParam.fieldid=1[,]4", "fastSearchParam.op=9"} << 64
                << "tags:off f0:false[] filter:0/0 search:0[1,4]9 row:64";
        QTest::newRow("quick search in one field")
                << QStringList {"fastSearchParam.fieldid=5", "fastSearchParam.op=1"} << 64
                << "tags:off f0:false[] filter:0/0 search:5[]1 row:64";
        QTest::newRow("row height too small")
                << QStringList() << 10 << "tags:off f0:false[] filter:0/0 search:0[]3 row:22";
        QTest::newRow("row height too large")
                << QStringList() << 200 << "tags:off f0:false[] filter:0/0 search:0[]3 row:176";
        QTest::newRow("row height 16")
                << QStringList() << 16 << "tags:off f0:false[] filter:0/0 search:0[]3 row:16";
        QTest::newRow("row height 176")
                << QStringList() << 176 << "tags:off f0:false[] filter:0/0 search:0[]3 row:176";
    }
    void viewState()
    {
        QFETCH(QStringList, options);
        QFETCH(int, storedRowHeight);
        QFETCH(QString, state);
        const QString path = writeCollectionFile(
                dir->filePath("state.zfk"), "State", 1, QString(), [&](CDataFile &file) {
                    file.rowHeight = storedRowHeight;
                    for (const QString &option : options) {
                        const QString key = option.section('=', 0, 0);
                        const QString value = option.section('=', 1);
                        if (key.startsWith("tags")) {
                            // One entry per field, or one fewer.
                            QStringList entries {value};
                            const int count = file.fields.size() - (key == "tags-short" ? 1 : 0);
                            while (entries.size() < count)
                                entries << "false[|]";
                            file.options.insert("filterEnaAndVal", entries.join('#'));
                        } else {
                            file.options.insert(key, value);
                        }
                    }
                });
        openDirect(path);
        QCOMPARE(data->name, QStringLiteral("State"));
        const CDataFile::sfielddata &field = data->fields.at(0);
        const CDataFile::sfiltercond &search = shelf->fastSearchParam;
        const QString shown = QStringLiteral(
                                      "tags:%1 f0:%2[%3] filter:%4/%5 search:%6[%7]%8 row:%9")
                                      .arg(data->quickFilterOn ? "on" : "off")
                                      .arg(field.tagFilterOn ? "true" : "false")
                                      .arg(field.tagFilterValues.join(','))
                                      .arg(data->activeFilter)
                                      .arg(data->lastFilter)
                                      .arg(search.fieldIndex)
                                      .arg(search.searchFields.join(','))
                                      .arg(search.op)
                                      .arg(shelf->rowHeight);
        QCOMPARE(shown, state);
        QVERIFY(!data->modified);
        // Missing quick-search keys are filled in from the current settings.
        QVERIFY(!data->options.value("fastSearchParam.fieldid").isEmpty());
        QVERIFY(!data->options.value("fastSearchParam.op").isEmpty());
    }

    // Opening makes the day's automatic backup; when it cannot be made the user is asked for
    // another backup folder, and No lets the collection open without one.
    void backupAtOpen_data()
    {
        QTest::addColumn<bool>("folderUsable");
        QTest::newRow("usable folder") << true;
        QTest::newRow("folder cannot be made") << false;
    }
    void backupAtOpen()
    {
        QFETCH(bool, folderUsable);
        const QString blocker = dir->filePath("blocker");
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        shelf->settings->backupCount = 2;
        shelf->settings->backupFolder = folderUsable ? dir->filePath("backups/")
                                                     : blocker + "/backups/";
        QStringList messages;
        CUiHooks::setMessageHandler(
                [&messages](const QString &, const QString &text) { messages << text; });
        ModalScript script;
        if (!folderUsable)
            script.then([](QWidget *question) {
                QCOMPARE(question->windowTitle(), QStringLiteral("Backup folder"));
                ModalScript::click("No")(question);
            });
        script.start();
        openDirect(alpha);
        finish(script);
        QCOMPARE(data->name, QStringLiteral("Alpha"));
        CUiHooks::setMessageHandler(nullptr);
        QCOMPARE(QFileInfo(dir->filePath("backups/alpha.zfk0")).isDir(), folderUsable);
        QCOMPARE(messages.contains("Can't create Backup!"), !folderUsable);
    }

    // Backup Now copies the open collection into the chosen folder; a cancelled chooser does
    // nothing.
    void manualBackup()
    {
        openDirect(alpha);
        QTemporaryDir target;
        ModalScript script;
        script.then(ModalScript::choosePath(QString()));
        script.start();
        shelf->manualBackupNow();
        finish(script);
        QVERIFY(QDir(target.path()).isEmpty());
        ModalScript second;
        second.then([&target](QWidget *chooser) {
            QCOMPARE(chooser->windowTitle(), QStringLiteral("Backup"));
            ModalScript::choosePath(target.path())(chooser);
        });
        second.start();
        shelf->manualBackupNow();
        finish(second);
        const QStringList made = QDir(target.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(made.size(), 1);
        QVERIFY(made.first().startsWith("alpha_"));
    }

    // A tick writes only a changed collection: an unchanged one keeps its file and the one
    // previous generation beside it.
    void tickSavesOnlyChanges()
    {
        openDirect(alpha);
        tick();
        QVERIFY(!QFile::exists(alpha + ".000"));
        change();
        tick();
        QVERIFY(!data->modified);
        QVERIFY(QFile::exists(alpha + ".000"));
        QCOMPARE(nameIn(alpha), QStringLiteral("Changed"));
        QVERIFY(!data->savePending);
    }

    // While a command suspends autosave, ticks only mark a save as pending; suspensions nest,
    // and the save runs when the outermost command ends.
    void suspensionsNest()
    {
        openDirect(alpha);
        change();
        shelf->suspendAutoSave(); // a command, say Open
        shelf->suspendAutoSave(); // the Preferences opened from inside it
        tick();
        QVERIFY(data->savePending);
        QVERIFY(data->modified);
        shelf->resumeAutoSave(); // Preferences end
        QVERIFY(shelf->busy);
        QVERIFY(data->modified);
        tick();
        QVERIFY(data->modified);
        shelf->resumeAutoSave(); // Open ends: the pending save runs now
        QVERIFY(!shelf->busy);
        QVERIFY(!data->modified);
        QCOMPARE(nameIn(alpha), QStringLiteral("Changed"));
        QVERIFY(shelf->autoSaveTimer->isActive());
        QCOMPARE(shelf->autoSaveTimer->interval(), shelf->settings->autoSaveMinutes * 60000);
    }

    // Fast editing holds one suspension however often it starts or ends, and its end does not
    // end a command's suspension.
    void fastEditSuspension()
    {
        openDirect(alpha);
        change();
        shelf->suspendForFastEdit();
        shelf->suspendForFastEdit();
        shelf->suspendAutoSave(); // a command runs meanwhile
        shelf->endFastEditSuspension();
        shelf->endFastEditSuspension();
        tick();
        QVERIFY(shelf->busy);
        QVERIFY(data->modified);
        shelf->resumeAutoSave(); // the command ends
        QVERIFY(!shelf->busy);
        QVERIFY(!data->modified);
    }

    // The same through a real modal command: a tick while the database manager is open saves
    // nothing; the save comes when the command ends.
    void tickDuringModalCommand()
    {
        openDirect(alpha);
        change();
        const QByteArray before = fileBytes(alpha);
        shelf->settings->recentFiles = QStringList {alpha};
        ModalScript script;
        script.then(ModalScript::expectMessage("Warning", "Would you like to save changes?", "No"))
                .then([this, before](QWidget *manager) {
                    tick();
                    QVERIFY(shelf->busy);
                    QCOMPARE(fileBytes(alpha), before);
                    manager->close();
                });
        script.start();
        shelf->OnOpenDoc(false);
        finish(script);
        QVERIFY(!data->modified);
        QCOMPARE(nameIn(alpha), QStringLiteral("Changed"));
    }

    // With autosave off the timer never starts, and resuming never saves.
    void autosaveOff()
    {
        shelf->autoSaveTimer->stop();
        shelf->settings->autoSaveMinutes = 0;
        openDirect(alpha);
        change();
        shelf->suspendAutoSave();
        shelf->resumeAutoSave();
        QVERIFY(!shelf->autoSaveTimer->isActive());
        QVERIFY(data->modified);
    }
};

SK_TEST_MAIN(TestDocument)
#include "tst_document.moc"
