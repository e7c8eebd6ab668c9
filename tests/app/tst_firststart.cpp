/*
 * Runs the program's main window three times over one home folder, so a later start meets the
 * files an earlier one left on disk; the blocks cannot be reordered. Modal windows are answered by
 * a ModalScript that is filled and started before the call or the FS object that raises them. The
 * steps pass through shot(), which saves a picture before the step acts, and some of them check
 * the window or its entries first. Once startupTimer has become null the start sequence is over,
 * and the open collection is compared with what the steps chose.
 */
#include "cappsettings.h"
#include "ccategorylist.h"
#include "celistwidget.h"
#include "cnewfiledlg.h"
#include "copenfiledlg.h"
#include "cprogressdialog.h"
#include "cshelfkeep.h"
#include "cstorage.h"
#include "cthemeresources.h"
#include "curlrecorder.h"
#include "fs.h"
#include "sampleclassics.h"
#include "skmodalscript.h"
#include "sktestenv.h"
#include "startup.h"

#include <QLineEdit>
#include <QSplitter>

#include <iterator>

using SkTest::ModalScript;

// The program's first start on a fresh home folder, on a real X server: agreement,
// Preferences, database manager (which already lists the sample collection), Create New, the
// standard template, the wizard; the new collection opens, and the next start lists and opens
// it; a third start opens the sample. Every window on the way is kept as a picture for review.
class TestFirstStart : public QObject
{
    Q_OBJECT
    QStringList pictures;

    // Keeps a picture of the window, then runs the step on it. The picture is rendered from
    // the widgets, without waiting: a wait inside a step would let the script run ahead.
    ModalScript::Step shot(const QString &name, const ModalScript::Step &step)
    {
        // Name and step are captured by value because the script runs this after shot() has
        // returned. A failed save leaves the lambda at QVERIFY, so the step is skipped and the
        // window gets no answer from it.
        return [this, name, step](QWidget *window) {
            const QString path = SkTest::outputPath(QStringLiteral("firststart")) + '/' + name
                                 + QStringLiteral(".png");
            QVERIFY(window->grab().save(path));
            pictures << name;
            step(window);
        };
    }

    static void finish(ModalScript &script) { SkTest::verifyFinished(script, 20000); }

    static void expectTitle(QWidget *window, const char *title)
    {
        // QCOMPARE returns from this helper alone. After a wrong title the test is marked as
        // failed, but the calling step still goes on to its click.
        QCOMPARE(window->windowTitle(), QString::fromUtf8(title));
    }

private slots:
    void initTestCase()
    {
        CThemeResources::install();
        CProgressDialog::install();
    }

    void firstAndNextStart()
    {
        const QString dataFolder = Startup::dataFolder();
        // The premise of the whole test: with a settings file already in the data folder, the
        // first block would not exercise a first start.
        QVERIFY(!QFile::exists(dataFolder + QStringLiteral("/zfkset.cfg")));
        const QString shelves = SkTest::homePath() + QStringLiteral("/shelves");
        QVERIFY(QDir().mkpath(shelves));
        // A collection lies in a folder that carries the file's own name, suffix included. This
        // name is the one the wizard proposes in step 6.
        const QString path = shelves + QStringLiteral("/mybookcollection.zfk/mybookcollection.zfk");
        const QString sampleName = QString::fromUtf8(SampleClassics::collectionName);
        const QString sampleBase = QString::fromUtf8(SampleClassics::baseName);
        const QString sample = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                               + QStringLiteral("/Tavrin Folio Shelfkeep Docs/") + sampleBase
                               + QStringLiteral(".zfk/") + sampleBase + QStringLiteral(".zfk");
        // Taken from the compiled-in table, so the expected counts follow when books are added to
        // the sample or removed.
        const int sampleSize = int(std::size(SampleClassics::books));
        CUrlRecorder recorder;

        // First start.
        {
            ModalScript agreement;
            agreement.then(shot("1-agreement", ModalScript::click("Accept")));
            agreement.start();
            // This call itself shows the agreement, which is why its script is already running.
            // The same call before the second start has no script and must return true without a
            // window.
            QVERIFY(Startup::agreementAccepted(dataFolder));
            finish(agreement);

            ModalScript script;
            script.then(shot("2-preferences",
                             [](QWidget *window) {
                                 expectTitle(window, "Preferences");
                                 ModalScript::click("Ok")(window);
                             }))
                    .then(shot("3-database-manager",
                               [&](QWidget *window) {
                                   expectTitle(window, "DataBase Manager");
                                   // The sample arrived with its pictures, and is listed.
                                   auto *manager = window->findChild<COpenFileDlg *>();
                                   // The size is compared first because QCOMPARE leaves the step
                                   // on a mismatch, so first() is not reached on an empty list.
                                   QCOMPARE(manager->entries.size(), 1);
                                   QCOMPARE(manager->entries.first().path, sample);
                                   QCOMPARE(manager->entries.first().name, sampleName);
                                   QCOMPARE(manager->entries.first().itemCount, sampleSize);
                                   // The pictures lie beside the sample's file, in a folder with
                                   // the base name but without the .zfk suffix, one img*.jpg for
                                   // each book.
                                   const QDir pictures(QFileInfo(sample).absolutePath() + '/'
                                                       + sampleBase);
                                   QCOMPARE(pictures.entryList({"img*.jpg"}, QDir::Files).size(),
                                            sampleSize);
                                   ModalScript::click("Create New")(window);
                               }))
                    .then(shot("4-create-new",
                               [](QWidget *window) {
                                   expectTitle(window, "Create New");
                                   ModalScript::click("Generate standard Template")(window);
                               }))
                    .then(shot("5-folder", ModalScript::choosePath(shelves)))
                    .then(shot("6-new-collection", [](QWidget *window) {
                        expectTitle(window, "New Collection");
                        auto *wizard = window->findChild<CNewFileDlg *>();
                        // The proposed file name is checked and left as it is, since the path
                        // tested below is built on it. The step changes just the collection's
                        // display name.
                        QCOMPARE(wizard->fileNameEdit->text(), QStringLiteral("mybookcollection"));
                        wizard->nameEdit->setText(QStringLiteral("My first shelf"));
                        ModalScript::click("Create")(window);
                    }));
            script.start();
            FS window;
            CShelfkeep *shelf = window.mainWidget;
            QVERIFY(shelf->firstStart);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            finish(script);
            QTRY_VERIFY(shelf->startupTimer == nullptr);

            QCOMPARE(shelf->dataFile->name, QStringLiteral("My first shelf"));
            // The number of fields the standard template yields; a change to that template has to
            // be matched here.
            QCOMPARE(shelf->dataFile->fields.size(), 34);
            QVERIFY(!shelf->dataFile->modified);
            QVERIFY(QFile::exists(path));
            // Comparing the whole list also proves that the first-run page was opened exactly once
            // and that no other address was opened.
            QCOMPARE(recorder.urls, QList<QUrl> {QUrl(CShelfkeep::firstRunPageAddress())});
            QTest::qWait(200);
            QVERIFY(window.grab().save(SkTest::outputPath("firststart") + "/7-main-window.png"));
            // The category tree is there to be seen, not collapsed behind an edge.
            const QList<int> sizes = shelf->outerSplitter->sizes();
            // value(0) gives 0 for an empty list, so a splitter without panes fails here instead
            // of reading out of range. The next check looks at what is really visible of the tree
            // inside its pane.
            QVERIFY2(sizes.value(0) >= 80, qPrintable(QString::number(sizes.value(0))));
            QVERIFY(shelf->categoryList->visibleRegion().boundingRect().width() >= 80);
        }

        // Next start: no agreement, no Preferences; the manager lists the new collection
        // after the sample.
        QVERIFY(Startup::agreementAccepted(dataFolder));
        {
            ModalScript script;
            script.then(shot("8-next-start-manager", [path, sample](QWidget *window) {
                expectTitle(window, "DataBase Manager");
                auto *manager = window->findChild<COpenFileDlg *>();
                QCOMPARE(manager->entries.size(), 2);
                QCOMPARE(manager->entries.first().path, sample);
                QCOMPARE(manager->entries.last().path, path);
                QCOMPARE(manager->entries.last().name, QStringLiteral("My first shelf"));
                // Rows count from 0, so row 1 is the second entry, the new collection just checked
                // as the last one.
                manager->list->setCurrentRow(1);
                ModalScript::click("Open")(window);
            }));
            script.start();
            FS window;
            CShelfkeep *shelf = window.mainWidget;
            QVERIFY(!shelf->firstStart);
            window.show();
            finish(script);
            QTRY_VERIFY(shelf->startupTimer == nullptr);
            QCOMPARE(shelf->dataFile->name, QStringLiteral("My first shelf"));
            // Compared as QDir objects rather than as strings, so a trailing slash in the stored
            // folder makes no difference.
            QCOMPARE(QDir(shelf->dataFile->folder), QDir(QFileInfo(path).absolutePath()));
            QTest::qWait(200);
            QVERIFY(window.grab().save(SkTest::outputPath("firststart") + "/9-opened.png"));
        }

        // A third start opens the sample: its items come with their covers.
        ModalScript script;
        script.then(shot("10-sample-manager", [](QWidget *window) {
            window->findChild<COpenFileDlg *>()->list->setCurrentRow(0);
            ModalScript::click("Open")(window);
        }));
        script.start();
        FS window;
        CShelfkeep *shelf = window.mainWidget;
        window.show();
        finish(script);
        QTRY_VERIFY(shelf->startupTimer == nullptr);
        QCOMPARE(shelf->dataFile->name, sampleName);
        QCOMPARE(shelf->dataFile->records.size(), sampleSize);
        QVERIFY(!shelf->dataFile->modified);
        QVERIFY(!shelf->storage->getRecordPreviews(0).isEmpty());
        QTest::qWait(200);
        QVERIFY(window.grab().save(SkTest::outputPath("firststart") + "/11-sample.png"));
        // One entry per scripted window: six in the first start and one in each of the two later
        // ones. Pictures 7, 9 and 11 are saved directly from the main window and are not counted.
        QCOMPARE(pictures.size(), 8);
    }
};

SK_TEST_MAIN(TestFirstStart)
#include "tst_firststart.moc"
