/*
 * Drives the statistics page of a complete main window with Qt Test. Before each test, init makes
 * a fresh temporary directory and window and borrows the shelf and its data file. The test then
 * writes a small collection to disk and opens it through the shelf, so that loading, settings and
 * calculation run together. The checks read the page's calc object and the strings stored in the
 * data file. One test follows the page and its menu, the other runs the modal manager and cancels
 * it.
 */
#include "cappsettings.h"
#include "ccombobutton.h"
#include "cdrawbutton.h"
#include "cdatagrid.h"
#include "citempreview.h"
#include "clistwidget.h"
#include "cprogressdialog.h"
#include "cshelfkeep.h"
#include "cstats.h"
#include "cstatsdlg.h"
#include "cstatsdlgwin.h"
#include "ctab.h"
#include "cthemeresources.h"
#include "fs.h"
#include "skcollectionbuilder.h"
#include "skmainwindow.h"
#include "skmodalscript.h"
#include "sktestenv.h"

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>

using SkTest::ModalScript;

// The statistics page in the main window: shown after a collection is opened, following item
// edits, its settings menu and the Statistic Manager run from the preview.
class TestStatsCommands : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir;
    // Declared after dir, so it is destroyed first, the same order that cleanup uses.
    std::unique_ptr<FS> window;
    // Borrowed from window, like data below: both are set in init and are invalid once cleanup has
    // reset the window.
    CShelfkeep *shelf = nullptr;
    CDataFile *data = nullptr;

    QString writeFixture(int count)
    {
        CDataFile file(nullptr, nullptr);
        SkCollectionBuilder b(&file);
        b.defaultTemplate("Shelf");
        for (int n = 0; n < count; ++n) {
            CDataFile::slinedata *item = b.addItem();
            b.set(item, "title", QStringLiteral("Book %1").arg(n));
            b.set(item, "pages", 100 + n);
        }
        // The page has to be visible right after opening, with no command run; this is the one
        // option the fixture stores.
        file.options.insert("details", "Stat");
        const QString path = dir->filePath("stats.zfk");
        QFile out(path);
        if (out.open(QIODevice::WriteOnly))
            out.write(SkCollectionBuilder::save(file));
        return path;
    }

    void open(const QString &path) { QVERIFY(SkTest::openCollection(shelf, path)); }

private slots:
    void initTestCase()
    {
        CThemeResources::install();
        CProgressDialog::install();
    }

    void init()
    {
        dir.reset(new QTemporaryDir);
        window = SkTest::mainWindow();
        shelf = window->mainWidget;
        data = shelf->dataFile;
        window->resize(1200, 800);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void cleanup()
    {
        // The window goes before the directory that holds the collection it has open.
        window.reset();
        dir.reset();
    }

    void pageFollowsTheCollection()
    {
        for (const char *command : {"CShelfkeep::OnStat", "CItemPreview::slotStatSettings",
                                    "CItemPreview::slotStatsDialog", "CItemPreview::slotStatsRefresh"})
            QVERIFY2(!CShelfkeep::commandsToCome().contains(command), command);
        open(writeFixture(12));
        CStats *stats = shelf->preview->stats;
        QVERIFY(stats->isVisible());
        QVERIFY(shelf->ribbon->statSplit->mainButton->isChecked());
        QVERIFY(!stats->calc.busy);
        // A collection without settings gets the default one, written back at once.
        QCOMPARE(stats->calc.settings.size(), 1);
        // One string for the selected index and one for each setting, so a single setting makes
        // two.
        QCOMPARE(data->statsSettings.size(), 2);
        QCOMPARE(stats->calc.values.size(), 8);
        QCOMPARE(stats->calc.values.at(0).text, QStringLiteral("12"));
        // The content width is in unscaled units, hence the factor. The check is retried because
        // the resize may need the event loop.
        QTRY_COMPARE(stats->width(), int(stats->contentWidth() * shelf->settings->uiScale));

        // The settings menu lists the settings and checks the chosen one.
        shelf->preview->slotStatSettings();
        QCOMPARE(shelf->preview->statActions.size(), 1);
        QVERIFY(shelf->preview->statActions.at(0)->isChecked());
        shelf->preview->statMenu->hide();

        // Statistics over the collection follow a data change.
        CDataFile::slinedata *extra = new CDataFile::slinedata;
        data->initRecord(extra);
        data->records.append(extra);
        // The record was appended behind the shelf's back, so the page has to be told. The first
        // value counts items: 12 + 1 = 13.
        shelf->statsDataChanged();
        QCOMPARE(stats->calc.values.at(0).text, QStringLiteral("13"));
    }

    void managerRunsWithAutosaveHeld()
    {
        open(writeFixture(5));
        CStats *stats = shelf->preview->stats;
        const QStringList stored = data->statsSettings;
        const int before = shelf->autoSaveSuspensions;
        // Stays -1 if the dialog step does not run, which makes the comparison with before + 1
        // fail.
        int during = -1;
        // A main window that the screen holds whole, away from the corner.
        shelf->window()->setMinimumSize(0, 0);
        shelf->window()->setGeometry(60, 40, 700, 540);
        ModalScript script;
        script.then([&](QWidget *dialog) {
                  auto *manager = qobject_cast<CStatsDlgWin *>(dialog);
                  QVERIFY(manager);
                  during = shelf->autoSaveSuspensions;
                  QCOMPARE(manager->content->areas.size(), 3);
                  // Centred over the main window, not at its corner.
                  const QRect main = shelf->window()->frameGeometry();
                  const QPoint offset = manager->frameGeometry().center() - main.center();
                  QVERIFY2(qAbs(offset.x()) <= 2 && qAbs(offset.y()) <= 2,
                           qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
                  // A change that "Cancel" throws away.
                  stats->calc.settings[0].dataSets.removeFirst();
              })
                .then(ModalScript::click("Cancel"));
        // Started before the slot, because slotStatsDialog returns only when the dialog has been
        // closed.
        script.start();
        shelf->preview->slotStatsDialog();
        SkTest::verifyFinished(script);
        QCOMPARE(during, before + 1);
        QCOMPARE(shelf->autoSaveSuspensions, before);
        // The dialog step cut the live setting from 8 data sets to 7; Cancel has to bring back 8
        // and leave the stored strings untouched.
        QCOMPARE(data->statsSettings, stored);
        QCOMPARE(stats->calc.settings.at(0).dataSets.size(), 8);
        QCOMPARE(stats->calc.values.size(), 8);
    }
};

SK_TEST_MAIN(TestStatsCommands)
#include "tst_statscommands.moc"
