/*
 * Tests the main window through the files it reads and writes. storeGeometry() and writeShelf()
 * put settings and collections on disk, a window is built on them, and the result is read back
 * with a fresh settings object or a second window, so that stored state is judged and not memory.
 * The expected positions hold for one screen size, which geometry() checks first. Modal scripts
 * without steps run beside the screenshot and quit tests, which expect no window that needs an
 * answer.
 */
#include "cappsettings.h"
#include "cdatagrid.h"
#include "centrydlg.h"
#include "citempreview.h"
#include "clistwidget.h"
#include "cprogressdialog.h"
#include "cshelfkeep.h"
#include "ctab.h"
#include "cthemeresources.h"
#include "fs.h"
#include "skcollectionbuilder.h"
#include "skmainwindow.h"
#include "skmodalscript.h"
#include "sktestenv.h"

#include <QLineEdit>
#include <QScreen>
#include <QSessionManager>
#include <QTabWidget>

#include <csignal>

// The main window on a real display: where it opens, what it stores when it closes, and a
// picture of it for review.
class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void geometry_data();
    void geometry();
    void screenshot();
    void quitWithoutQuestion_data();
    void quitWithoutQuestion();

private:
    void storeGeometry(bool saved, const QRect &rect);
    QString writeShelf(const QString &name);
};

void TestMainWindow::initTestCase()
{
    CThemeResources::install();
    CProgressDialog::install();
}

// Loads before saving so that settings other than the five geometry values keep what they had.
// With saved false the rectangle is still written, which lets a test prove that it is ignored.
void TestMainWindow::storeGeometry(bool saved, const QRect &rect)
{
    CAppSettings settings;
    settings.load();
    settings.saveGeometry = saved;
    settings.windowX = rect.x();
    settings.windowY = rect.y();
    settings.windowWidth = rect.width();
    settings.windowHeight = rect.height();
    settings.save();
}

void TestMainWindow::geometry_data()
{
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QRect>("stored");
    QTest::addColumn<bool>("maximised");
    // An empty rectangle: the window fills the available area from its top-left corner.
    QTest::addColumn<QRect>("expected");
    // The stored rectangle must be ignored. On 1600 x 1000 the default 1024 x 650 is centred at
    // (1600 - 1024) / 2 = 288 and (1000 - 650) / 2 = 175.
    QTest::newRow("not saved: centred default")
            << false << QRect(40, 30, 1100, 600) << false << QRect(288, 175, 1024, 650);
    QTest::newRow("saved, fits") << true << QRect(40, 30, 1100, 600) << false
                                 << QRect(40, 30, 1100, 600);
    QTest::newRow("saved, larger than the screen")
            << true << QRect(300, 200, 3000, 2000) << false << QRect();
    // 1500 + 1100 = 2600 passes the right edge at 1600, so x goes back to 0 and not to 500, the
    // last place where it would fit. The height fits, so y stays 20.
    QTest::newRow("saved, off the right edge")
            << true << QRect(1500, 20, 1100, 600) << false << QRect(0, 20, 1100, 600);
    // A stored width of -5 stands for a maximised window. The expected rectangle of this row is
    // not compared, as geometry() skips size and position when maximised.
    QTest::newRow("saved maximised")
            << true << QRect(10, 10, -5, 600) << true << QRect(288, 175, 1024, 650);
}

void TestMainWindow::geometry()
{
    QFETCH(bool, saved);
    QFETCH(QRect, stored);
    QFETCH(bool, maximised);
    QFETCH(QRect, expected);
    storeGeometry(saved, stored);

    auto window = std::make_unique<FS>();
    // Stopped before the event loop runs, so that the start-up sequence does not begin and open
    // windows of its own.
    window->mainWidget->startupTimer->stop();
    const QRect area = window->screen()->availableGeometry();
    // The numbers in the data rows are worked out for this area. On another screen the test stops
    // here instead of reporting misleading positions.
    QCOMPARE(area.size(), QSize(1600, 1000));
    if (expected.isEmpty())
        expected = QRect(area.topLeft(), area.size());
    QCOMPARE(bool(window->windowState() & Qt::WindowMaximized), maximised);
    if (!maximised) {
        QCOMPARE(window->size(), expected.size());
        QCOMPARE(window->pos(), expected.topLeft());
    }
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // The main widget gets its final size from the layout only after the window is shown. The size
    // is noted before reset(), since the window is gone when the stored values are compared.
    QTRY_COMPARE(window->mainWidget->size(), window->size());
    const QSize size = window->mainWidget->size();
    window.reset();

    // Closing stores the size (-5 for a maximised window) and the splitter sizes.
    CAppSettings after;
    after.load();
    QCOMPARE(after.windowWidth, maximised ? -5 : size.width());
    QCOMPARE(after.windowHeight, size.height());
    QVERIFY(after.splitterSizes[2] > 0);
}

void TestMainWindow::screenshot()
{
    storeGeometry(false, QRect());
    // Settings and storage are handed to the data file by address, so they are declared before it
    // and outlive it.
    CAppSettings settings;
    CStorage storage(nullptr, CStorage::settings());
    CDataFile file(&storage, &settings);
    SkCollectionBuilder builder(&file);
    builder.defaultTemplate(QStringLiteral("Reading Room"));
    const QStringList titles = {"The Left Hand of Darkness",
                                "Middlemarch",
                                "Pale Fire",
                                "The Name of the Rose",
                                "Kindred"};
    for (const QString &title : titles)
        builder.set(builder.addItem(), QStringLiteral("title"), title);
    const QString folder = SkTest::homePath() + QStringLiteral("/room");
    QDir().mkpath(folder);
    QFile out(folder + QStringLiteral("/room.zfk"));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(SkCollectionBuilder::save(file));
    // Closed before the window is built, so that the complete file is on disk when the start-up
    // reads it.
    out.close();

    // As the program does with a collection named on its command line.
    SkTest::ModalScript closeAll;
    closeAll.graceMs = 2000;
    closeAll.warnsOnWindowsLeftOpen = false;
    closeAll.start();
    FS window;
    // Name and folder are set before show(), while the start-up timer has had no event loop to
    // fire in, so the start-up finds the collection already named.
    window.mainWidget->dataFile->fileName = QStringLiteral("room.zfk");
    window.mainWidget->dataFile->folder = folder;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(window.mainWidget->startupTimer == nullptr);
    QTest::qWait(800);
    const QString path = SkTest::outputPath(QStringLiteral("app"))
                         + QStringLiteral("/mainwindow.png");
    QVERIFY(window.grab().save(path));
    qInfo("Main window picture: %s", qPrintable(path));
    CTab *ribbon = window.mainWidget->ribbon;
    // Begins at index 1, so ribbon-1.png shows the second tab and no separate ribbon picture is
    // made of the first.
    for (int tab = 1; tab < ribbon->tabWidget->count(); ++tab) {
        ribbon->tabWidget->setCurrentIndex(tab);
        QTest::qWait(100);
        QVERIFY(ribbon->grab().save(SkTest::outputPath(QStringLiteral("app"))
                                    + QStringLiteral("/ribbon-%1.png").arg(tab)));
    }
}

// Uses one name for the folder, the file and the collection: "quit0" gives quit0/quit0.zfk under
// the home folder. The two items are the base for the count of three checked later. The QFile
// closes itself on return, so the caller can open the path at once.
QString TestMainWindow::writeShelf(const QString &name)
{
    CAppSettings settings;
    CStorage storage(nullptr, CStorage::settings());
    CDataFile file(&storage, &settings);
    SkCollectionBuilder builder(&file);
    builder.defaultTemplate(name);
    builder.set(builder.addItem(), QStringLiteral("title"), QStringLiteral("Kindred"));
    builder.set(builder.addItem(), QStringLiteral("title"), QStringLiteral("Pale Fire"));
    const QString folder = SkTest::homePath() + QLatin1Char('/') + name;
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".zfk");
    QFile out(path);
    if (out.open(QIODevice::WriteOnly))
        out.write(SkCollectionBuilder::save(file));
    return path;
}

void TestMainWindow::quitWithoutQuestion_data()
{
    QTest::addColumn<int>("signalNumber");
    // 0: the desktop session ends (the session manager asks the program to keep its data).
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
    QTest::newRow("session end") << 0;
}

// SIGTERM, SIGHUP and the end of the session keep every edit: an item added since the last
// save and a title typed in the preview's editor reach the file, and no question waits for an
// answer nobody can give.
void TestMainWindow::quitWithoutQuestion()
{
    QFETCH(int, signalNumber);
    // The signal number makes the name differ from row to row, so no row reads a file another one
    // wrote.
    const QString path = writeShelf(QStringLiteral("quit%1").arg(signalNumber));
    {
        std::unique_ptr<FS> window = SkTest::mainWindow();
        // Has to come before raise(): the default action of SIGTERM and SIGHUP is to end the
        // process, which here is the test itself.
        window->quitOnSessionEnd();
        CShelfkeep *shelf = window->mainWidget;
        window->show();
        QVERIFY(SkTest::openCollection(shelf, path));
        CDataFile *data = shelf->dataFile;
        // An item added in memory only, as by a command since the last save.
        SkCollectionBuilder builder(data);
        // The builder changes the records behind the window's back, so the modified flag and the
        // grid are brought up to date by hand below.
        builder.set(builder.addItem(), QStringLiteral("title"), QStringLiteral("Middlemarch"));
        data->modified = true;
        shelf->refillGrid(true);
        // A title typed in fast edit, not yet saved by moving on.
        shelf->listWidget->grid->setCurrentCell(0, 0);
        shelf->listWidget->grid->selectRow(0);
        shelf->OnFastEdit();
        CEntryDlg *editor = shelf->fastEditEditor();
        QVERIFY(editor);
        // The title's line edit is expected as the second widget of its editor. The cast gives
        // null for another kind of widget, which the next check catches.
        auto *title = qobject_cast<QLineEdit *>(
                editor->editorOf(data->findFieldByKey(QStringLiteral("title")))->widgets.at(1));
        QVERIFY(title);
        const QString typed = title->text() + QStringLiteral(" (revised)");
        title->setFocus();
        // Puts the cursor at the end without selecting, so the typed text is appended and the
        // result equals the string worked out above.
        title->end(false);
        QTest::keyClicks(title, QStringLiteral(" (revised)"));

        SkTest::ModalScript none;
        // Shorter than the 600 ms waited below, so a window that appears has time to be noted in
        // seen or problems before they are checked.
        none.graceMs = 500;
        none.start();
        if (signalNumber) {
            ::raise(signalNumber);
            // The signal is acted on later, from the event loop, hence the waiting check. The
            // session request is a direct signal call, and the data must already be saved when it
            // returns.
            QTRY_VERIFY(!data->modified);
        } else {
            auto *manager = qApp->findChild<QSessionManager *>();
            QVERIFY(manager);
            emit qApp->commitDataRequest(*manager);
            QVERIFY(!data->modified);
        }
        QTest::qWait(600);
        QVERIFY2(none.seen.isEmpty() && none.problems.isEmpty(),
                 qPrintable((none.seen + none.problems).join(", ")));

        // A second window reads the file while the first still exists, so the titles come from
        // disk and not from the edited data.
        std::unique_ptr<FS> again = SkTest::mainWindow();
        QVERIFY(SkTest::openCollection(again->mainWidget, path));
        QStringList titles;
        CDataFile *reread = again->mainWidget->dataFile;
        for (int i = 0; i < reread->records.size(); ++i)
            titles << reread->getValueText(reread->records.at(i)->values, 0, false);
        titles.sort();
        // Two items written at first plus the one added. The typed title must have replaced one of
        // them; which one depends on the grid's order, so just the new text is looked for.
        QCOMPARE(titles.size(), 3);
        QVERIFY2(titles.contains(QStringLiteral("Middlemarch")), qPrintable(titles.join(", ")));
        QVERIFY2(titles.contains(typed), qPrintable(titles.join(", ")));
    }
}

SK_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
