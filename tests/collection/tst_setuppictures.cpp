/*
 * Opens each set-up dialog on one shared in-memory collection, saves a PNG of it and fails when
 * the look check reports a fault. initTestCase() builds the settings, the collection and the files
 * in the temporary folder once, and windows() then runs for each theme row. Each dialog lives in
 * its own block, so it is destroyed before the next is built. The theme has to be set before
 * store() is called, because the name of the current theme becomes part of the picture's file
 * name.
 */
#include "cbackupmanagerdlg.h"
#include "cbackupmanagerdlgwin.h"
#include "ccursettingsdlg.h"
#include "ccursettingsdlgwin.h"
#include "cdbstructuredlg.h"
#include "cdbstructuredlgwin.h"
#include "clayoutmanagerdlg.h"
#include "clayoutmanagerdlgwin.h"
#include "clmcontainer.h"
#include "clmcontainerwidget.h"
#include "clmitem.h"
#include "skcollectionbuilder.h"
#include "sklookcheck.h"
#include "skmodalscript.h"
#include "sktestenv.h"
#include "uitestsettings.h"

#include <QListWidget>
#include <QTemporaryDir>

// The windows of the collection set-up in two colour themes, photographed for review and
// checked for what a user would see amiss.
class TestSetupPictures : public QObject
{
    Q_OBJECT
    std::unique_ptr<CAppSettings> settings;
    // Holds a raw pointer to settings. Members are destroyed in reverse order, so declaring it
    // after settings makes the collection go first.
    std::unique_ptr<CDataFile> data;
    QTemporaryDir dir;

    // A failed check returns from store() only, so the caller goes on to its next window. The
    // picture is saved before the look check, which leaves an image to look at when a fault is
    // reported.
    void store(QWidget *window, const QString &name)
    {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTest::qWait(350); // chips glide to their slots
        const QString theme = settings->theme->themeNames.at(settings->theme->currentTheme())
                                      .toLower()
                                      .remove(QLatin1Char(' '));
        const QString path = SkTest::outputPath(QStringLiteral("setup")) + QLatin1Char('/') + name
                             + QLatin1Char('-') + theme + QStringLiteral(".png");
        QVERIFY(window->grab().save(path));
        const QStringList faults = SkLook::faults(window);
        QVERIFY2(faults.isEmpty(), qPrintable(name + ": " + faults.join(QStringLiteral("; "))));
    }

    QString writeCollection(const QString &relative, const QString &name, const QString &id)
    {
        CDataFile file(nullptr, nullptr);
        SkCollectionBuilder(&file).emptyTemplate(name);
        file.idText = id;
        const QString path = dir.filePath(relative);
        // QFile::open() does not create missing folders, and the backup paths lie several levels
        // deep.
        QDir().mkpath(QFileInfo(path).path());
        QFile out(path);
        if (out.open(QIODevice::WriteOnly))
            out.write(SkCollectionBuilder::save(file));
        return path;
    }

private slots:
    void initTestCase()
    {
        settings = makeUiSettings();
        data.reset(new CDataFile(nullptr, settings.get()));
        SkCollectionBuilder(data.get()).defaultTemplate(QStringLiteral("Classic novels"));
        data->checkLayouts();
        QVERIFY(CDataFile::getLayouts(data.get(), data->layouts));
        data->icon = QImage(settings->imagesFolder + QStringLiteral("ctbook05.png"));
        data->currencySymbol = QStringLiteral("EUR");
        data->currencyPosition = 2;
        data->dateFormat = QStringLiteral("dd/MM/yyyy");

        // The live file and its three backups, in folders novels.zfk0 to novels.zfk2, share the id
        // A1. The poems backup has its own id B2 and no live file, so the backup window is shown
        // with both situations.
        const QString shelf = writeCollection("live/novels.zfk", "Classic novels", "A1");
        for (int i = 0; i < 3; ++i)
            writeCollection(QStringLiteral("backups/novels.zfk%1/novels.zfk").arg(i),
                            QStringLiteral("Classic novels"), "A1");
        writeCollection("backups/my.poems.zfk0/my.poems.zfk", "Poems", "B2");
        settings->recentFiles = QStringList {shelf};
        settings->backupFolder = dir.filePath("backups/");
    }

    void windows_data()
    {
        QTest::addColumn<int>("theme");
        QTest::newRow("silver") << 0;
        QTest::newRow("lavender") << 3;
    }
    void windows()
    {
        QFETCH(int, theme);
        settings->theme->setTheme(theme);
        {
            CDBStructureDlgWin window(data.get(), settings.get(), nullptr);
            window.content->OnShowAll();
            store(&window, QStringLiteral("dbsettings-general"));
            window.content->OnStep2();
            store(&window, QStringLiteral("dbsettings-fields"));
        }
        {
            CCurSettingsDlgWin window(data.get(), settings.get(), nullptr);
            store(&window, QStringLiteral("currencydate"));
        }
        {
            CBackupManagerDlgWin window(data.get(), settings.get(), nullptr);
            window.content->scanBackups(QString());
            // Rows count from zero, so this selects the second entry.
            window.content->backupList->setCurrentRow(1);
            store(&window, QStringLiteral("backupmanager"));
        }
        {
            CLayoutManagerDlgWin window(data.get(), settings.get(), nullptr);
            CLayoutManagerDlg *dlg = window.content;
            // The title chip, as a click would choose it, shows its sample and its controls.
            CLMItem *chip = dlg->areas.at(4)->content->chips.value(0);
            // value(0) gives null for an empty list, so a missing chip fails here instead of being
            // passed to OnItemSelected().
            QVERIFY(chip);
            dlg->OnItemSelected(chip);
            store(&window, QStringLiteral("layoutmanager"));

            // The prompt for a new layout's name.
            SkTest::ModalScript script;
            // Runs while slotAddSetting() is held up by its prompt, which is why the script is
            // started before that call. Cancel is clicked even if a check inside store() fails, so
            // the prompt closes and the test can go on.
            script.then([this](QWidget *prompt) {
                SkTest::ModalScript::type(0, QStringLiteral("Wide view"))(prompt);
                store(prompt, QStringLiteral("layoutmanager-newname"));
                SkTest::ModalScript::click(QStringLiteral("Cancel"))(prompt);
            });
            script.start();
            dlg->slotAddSetting();
            SkTest::verifyFinished(script);
        }
    }
};

SK_TEST_MAIN(TestSetupPictures)
#include "tst_setuppictures.moc"
