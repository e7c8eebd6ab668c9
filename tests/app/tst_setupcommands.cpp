#include "appfixtures.h"
#include "appwindowfixtures.h"
#include "cbackupmanagerdlg.h"
#include "centrydlgwin.h"
#include "collectioninfo.h"
#include "cprogressdialog.h"
#include "cshelfkeep.h"
#include "cstorage.h"
#include "curlrecorder.h"
#include "fs.h"
#include "skmodalscript.h"
#include "sktestenv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>

using SkTest::ModalScript;

// The collection tool commands of the central widget: database settings with the preview
// regeneration, currency and date, layouts, default values, user files, full refresh and the
// Backup Manager.
class TestSetupCommands : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<FS> window;
    CShelfkeep *shelf = nullptr;
    CDataFile *data = nullptr;

    static QString nameIn(const QString &path)
    {
        CollectionInfo info;
        return CDataFile::readCollectionInfo(path, &info, QString()) ? info.name : QString();
    }

    // A collection of `items` items, each with its own picture, opened in the window.
    QString openWithPictures(int items)
    {
        const QString path = dir->filePath("books.zfk");
        writeCollectionFile(path, "Books", items, {}, [items](CDataFile &file) {
            file.idText = QStringLiteral("b00c");
            for (int i = 0; i < items; ++i)
                SkCollectionBuilder(&file).set(file.records.at(i), QStringLiteral("images"),
                                               QStringList {QStringLiteral("%1:cover").arg(i + 1)});
        });
        QDir().mkpath(dir->filePath("books"));
        for (int i = 0; i < items; ++i) {
            QImage picture(600, 800, QImage::Format_RGB32);
            picture.fill(QColor::fromHsv(i * 7 % 360, 200, 200));
            picture.save(dir->filePath(QStringLiteral("books/img%1.jpg").arg(i + 1, 8, 16, QLatin1Char('0'))));
        }
        openCollectionDirectly(shelf, path);
        return path;
    }

    int iconField() const { return data->findFieldByType(CDataFile::FT_ICON); }
    qint64 previewKey(int item) const
    {
        return static_cast<CDataFile::siconvalue *>(data->records.at(item)->values.at(iconField()))
                ->previewKey;
    }
    QSize previewSize(int item) const
    {
        const QList<QImage *> previews = shelf->storage->getRecordPreviews(item);
        return previews.isEmpty() ? QSize() : previews.first()->size();
    }

private slots:
    void init()
    {
        dir.reset(new QTemporaryDir);
        window.reset(new FS);
        shelf = window->mainWidget;
        data = shelf->dataFile;
        shelf->startupTimer->stop();
        shelf->settings->firstRun = false;
        // Each test's collection starts without previews of an earlier one of the same id.
        QDir(shelf->settings->dataRoot + "/TavrinFS/b00cbooks.cch").removeRecursively();
    }
    void cleanup()
    {
        window.reset();
        dir.reset();
    }

    // Finish always marks the collection modified and makes the item editor anew; a changed
    // quality makes the previews again under new keys at the new size, a changed count keeps
    // the keys; Cancel changes nothing.
    void databaseSettings_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<bool>("newKeys");
        QTest::addColumn<int>("edge");
        QTest::newRow("nothing changed") << "finish" << true << false << 384;
        QTest::newRow("quality") << "quality" << true << true << 512;
        QTest::newRow("count") << "count" << true << false << 384;
        QTest::newRow("cancel") << "cancel" << false << false << 384;
    }
    void databaseSettings()
    {
        QFETCH(QString, action);
        QFETCH(bool, modified);
        QFETCH(bool, newKeys);
        QFETCH(int, edge);
        openWithPictures(3);
        data->modified = false;
        QCOMPARE(data->previewQuality, uchar(2));
        const qint64 key = previewKey(1);
        shelf->itemEditor();
        const QPointer<CEntryDlgWin> editor = shelf->entryDlgWin;
        ModalScript script;
        script.then([action](QWidget *dialog) {
            if (action == "quality")
                dialog->findChildren<QComboBox *>().at(2)->setCurrentIndex(2);
            if (action == "count")
                dialog->findChildren<QComboBox *>().at(1)->setCurrentIndex(2);
            ModalScript::click(action == "cancel" ? "Cancel" : "Next")(dialog);
        });
        if (action != "cancel")
            script.then(ModalScript::click("Finish"));
        script.start();
        shelf->OnChangeStructure();
        SkTest::verifyFinished(script);
        QCOMPARE(data->modified, modified);
        QCOMPARE(previewKey(1) != key, newKeys);
        QCOMPARE(editor.isNull(), action != "cancel");
        QCOMPARE(previewSize(1).height(), edge);
        QCOMPARE(shelf->autoSaveSuspensions, 0);
        if (action == "count")
            QCOMPARE(shelf->storage->storageSettings.previewCount, 3);
    }

    // Cancelling the regeneration stops between items: the items reached have new previews,
    // the others keep theirs, and every item still shows its pictures.
    void regenerationCancelled()
    {
        openWithPictures(40);
        shelf->storage->storageSettings.previewQuality = 3;
        int cancelled = 0;
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                auto *progress = qobject_cast<CProgressDialog *>(top);
                if (progress && progress->isVisible() && !cancelled) {
                    ++cancelled;
                    progress->cancel();
                }
            }
        });
        watch.start(0);
        const bool complete = shelf->refreshIcons(true);
        watch.stop();
        QVERIFY(!complete);
        QCOMPARE(cancelled, 1);
        int rebuilt = 0;
        for (int i = 0; i < 40; ++i) {
            const QSize size = previewSize(i);
            QVERIFY2(size.isValid(), qPrintable(QStringLiteral("item %1 lost its previews").arg(i)));
            rebuilt += size.height() == 512;
        }
        QVERIFY(rebuilt > 0);
        QVERIFY(rebuilt < 40);
    }

    // Ok of the currency window marks the collection modified and stores the format; Cancel
    // leaves both.
    void currencyAndDate_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("ok") << true;
        QTest::newRow("cancel") << false;
    }
    void currencyAndDate()
    {
        QFETCH(bool, ok);
        openWithPictures(1);
        data->modified = false;
        ModalScript script;
        script.then([ok](QWidget *dialog) {
            dialog->findChildren<QComboBox *>().at(3)->setCurrentIndex(2);
            ModalScript::click(ok ? "Ok" : "Cancel")(dialog);
        });
        script.start();
        shelf->OnCurSettings();
        SkTest::verifyFinished(script);
        QCOMPARE(data->modified, ok);
        QCOMPARE(data->dateFormat == QStringLiteral("yyyy/MM/dd"), ok);
        QCOMPARE(shelf->autoSaveSuspensions, 0);
    }

    // OK of the Layout Manager stores the layouts, decodes them again and marks the
    // collection modified; Cancel changes neither.
    void layoutManager_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("ok") << true;
        QTest::newRow("cancel") << false;
    }
    void layoutManager()
    {
        QFETCH(bool, ok);
        openWithPictures(1);
        data->modified = false;
        const QStringList before = data->layoutTexts;
        ModalScript script;
        script.then([ok](QWidget *dialog) {
            dialog->findChildren<QCheckBox *>().last()->setChecked(true);
            ModalScript::click(ok ? "Ok" : "Cancel")(dialog);
        });
        script.start();
        shelf->OnLayoutManager();
        SkTest::verifyFinished(script);
        QCOMPARE(data->modified, ok);
        QCOMPARE(data->hideEmptyFields, ok);
        QVERIFY(!data->layouts.isEmpty());
        if (!ok)
            QCOMPARE(data->layoutTexts, before);
        QCOMPARE(shelf->autoSaveSuspensions, 0);
    }

    // The files kept with Books.zfk in F are F/Books/custom-files/, made when missing.
    void userFiles()
    {
        openWithPictures(1);
        CUrlRecorder recorder({QStringLiteral("file")});
        shelf->OnShowUserFiles();
        const QString folder = dir->filePath("books/custom-files/");
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(recorder.urls, QList<QUrl>({QUrl::fromLocalFile(folder)}));
    }

    // The full refresh deletes every preview file, makes them again and leaves the collection
    // modified.
    void fullRefresh()
    {
        openWithPictures(5);
        const QString cache = shelf->storage->storageSettings.cacheFolder;
        QFile stray(cache + "stray-preview");
        QVERIFY(stray.open(QIODevice::WriteOnly));
        stray.close();
        data->modified = false;
        shelf->OnRefreshAll();
        QVERIFY(!QFile::exists(cache + "stray-preview"));
        QVERIFY(data->modified);
        for (int i = 0; i < 5; ++i)
            QVERIFY(previewSize(i).isValid());
    }

    // The default values are edited in an editor of their own; the collection is marked
    // modified whatever the editor's answer.
    void defaultValues()
    {
        openWithPictures(1);
        data->modified = false;
        ModalScript script;
        script.then([](QWidget *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Default Fields Values"));
            ModalScript::click("Cancel")(dialog);
        });
        script.start();
        shelf->OnDataDefValues();
        SkTest::verifyFinished(script);
        QVERIFY(data->modified);
        QVERIFY(data->defaultRecord->flag);
        QCOMPARE(shelf->autoSaveSuspensions, 0);
    }

    // Restoring a backup of the open collection reads it again from the restored file; the
    // changes in memory (not saved at the offer) are never written over it. A backup of
    // another collection leaves the open one and its changes alone.
    void backupRestore_data()
    {
        QTest::addColumn<bool>("ofOpen");
        QTest::newRow("the open collection") << true;
        QTest::newRow("another collection") << false;
    }
    void backupRestore()
    {
        QFETCH(bool, ofOpen);
        const QString path = openWithPictures(2);
        const QString other = writeCollectionFile(dir->filePath("other.zfk"), "Other", 1, {},
                                                  [](CDataFile &f) { f.idText = "07e4"; });
        QDir().mkpath(dir->filePath("other"));
        const QString backups = dir->filePath("backups/");
        shelf->settings->backupFolder = backups;
        shelf->settings->recentFiles = QStringList {path, other};
        QDir().mkpath(backups + "books.zfk0/books");
        writeCollectionFile(backups + "books.zfk0/books.zfk", "Books restored", 5, {},
                            [](CDataFile &f) { f.idText = "b00c"; });
        QDir().mkpath(backups + "other.zfk0/other");
        writeCollectionFile(backups + "other.zfk0/other.zfk", "Other restored", 1, {},
                            [](CDataFile &f) { f.idText = "07e4"; });
        data->name = QStringLiteral("Unsaved change");
        data->modified = true;

        ModalScript script;
        script.then(ModalScript::expectMessage("Warning", "save changes", "No"))
                .then([ofOpen](QWidget *dialog) {
                    auto *list = dialog->findChild<QListWidget *>();
                    for (int i = 0; i < list->count(); ++i) {
                        if (list->item(i)->text().startsWith(ofOpen ? "Books" : "Other"))
                            list->setCurrentRow(i);
                    }
                    ModalScript::click("Restore DB")(dialog);
                })
                .then(ModalScript::expectMessage("Warning", "will be overwritten", "Yes"));
        script.start();
        shelf->OnBackupManager();
        SkTest::verifyFinished(script);

        if (ofOpen) {
            QCOMPARE(data->name, QStringLiteral("Books restored"));
            QCOMPARE(data->records.size(), 5);
            QVERIFY(!data->modified);
        } else {
            QCOMPARE(nameIn(other), QStringLiteral("Other restored"));
            QCOMPARE(data->name, QStringLiteral("Unsaved change"));
            QVERIFY(data->modified);
        }
        // Nothing later writes the old copy over the restored file.
        QMetaObject::invokeMethod(shelf->autoSaveTimer, "timeout");
        QCOMPARE(nameIn(path), ofOpen ? QStringLiteral("Books restored")
                                      : QStringLiteral("Unsaved change"));
        QCOMPARE(shelf->autoSaveSuspensions, 0);
    }
};

SK_TEST_MAIN(TestSetupCommands)
#include "tst_setupcommands.moc"
