#include "cappsettings.h"
#include "cdatafilterdlg.h"
#include "cnewfiledlg.h"
#include "cnewfiledlgwin.h"
#include "copenfiledlgwin.h"
#include "cprogressdialog.h"
#include "csettingsdlgwin.h"
#include "cshelfkeep.h"
#include "cstorage.h"
#include "ctab.h"
#include "cthemeresources.h"
#include "fs.h"
#include "skcollectionbuilder.h"
#include "sklookcheck.h"
#include "skmodalscript.h"
#include "sktestenv.h"

#include <QAction>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

// The program's own windows in every colour theme and at the largest text scale: each is saved
// for review and checked for texts that are cut off, check boxes that draw no box, combo lists
// whose current entry cannot be read, and ribbon tabs that cannot be read or are covered.
class TestAppPictures : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void windows_data();
    void windows();
    void bigText();

private:
    // A main window with the fixture collection open, shown.
    std::unique_ptr<FS> openWindow();
    void check(QWidget *window, const QString &name);
    void checkRibbon(CTab *ribbon, const QString &name);
    QString picture(const QString &name) const;

    QString collectionPath;
    QString themeName;
};

void TestAppPictures::initTestCase()
{
    CThemeResources::install();
    CProgressDialog::install();
    // A settings file exists, so that no window here counts as the first start.
    CAppSettings settings;
    settings.save();

    CStorage storage(nullptr, CStorage::settings());
    CDataFile file(&storage, &settings);
    SkCollectionBuilder builder(&file);
    builder.defaultTemplate(QStringLiteral("Reading Room"));
    const QStringList titles = {"The Left Hand of Darkness", "Middlemarch", "Pale Fire", "Kindred"};
    for (const QString &title : titles)
        builder.set(builder.addItem(), QStringLiteral("title"), title);
    const QString folder = SkTest::homePath() + QStringLiteral("/room");
    QDir().mkpath(folder);
    collectionPath = folder + QStringLiteral("/room.zfk");
    QFile out(collectionPath);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(SkCollectionBuilder::save(file));
}

std::unique_ptr<FS> TestAppPictures::openWindow()
{
    std::unique_ptr<FS> window(new FS);
    CShelfkeep *central = window->mainWidget;
    central->startupTimer->stop();
    window->resize(1024, 650);
    window->show();
    [&] { QVERIFY(QTest::qWaitForWindowExposed(window.get())); }();
    SkTest::ModalScript closer;
    closer.graceMs = 300;
    closer.warnsOnWindowsLeftOpen = false;
    closer.start();
    central->dataFile->fileName = QFileInfo(collectionPath).fileName();
    central->dataFile->folder = QFileInfo(collectionPath).absolutePath();
    central->OnOpenDoc(true);
    [&] { QVERIFY(!central->dataFile->isNull()); }();
    return window;
}

QString TestAppPictures::picture(const QString &name) const
{
    return SkTest::outputPath(QStringLiteral("apppictures")) + QLatin1Char('/') + name
           + QLatin1Char('-') + themeName + QStringLiteral(".png");
}

void TestAppPictures::check(QWidget *window, const QString &name)
{
    QApplication::processEvents();
    QVERIFY(window->grab().save(picture(name)));
    const QStringList faults = SkLook::faults(window);
    QVERIFY2(faults.isEmpty(),
             qPrintable(name + QLatin1Char(' ') + themeName + QStringLiteral(": ")
                        + faults.join(QStringLiteral("; "))));
}

// Each tab title stands clear of the quick buttons and reads against the strip behind it, also
// in a picture of the ribbon alone.
void TestAppPictures::checkRibbon(CTab *ribbon, const QString &name)
{
    QTabBar *bar = ribbon->tabWidget->tabBar();
    const QImage image = ribbon->grab().toImage();
    for (int i = 0; i < bar->count(); ++i) {
        QRect tab = bar->tabRect(i);
        tab.moveTopLeft(bar->mapTo(ribbon, tab.topLeft()));
        for (QToolButton *quick : {ribbon->quickOpenButton, ribbon->quickSaveButton})
            QVERIFY2(!tab.intersects(quick->geometry()),
                     qPrintable(bar->tabText(i) + QStringLiteral(" lies under a quick button")));
        const int ground = SkLook::commonGrey(image, tab);
        QVERIFY2(SkLook::contrastingPixels(image, tab, ground, 80) > 15,
                 qPrintable(name + QLatin1Char(' ') + themeName + QStringLiteral(": tab ")
                            + bar->tabText(i) + QStringLiteral(" cannot be read")));
    }
}

void TestAppPictures::windows_data()
{
    QTest::addColumn<int>("theme");
    for (int i = 0; i < 7; ++i)
        QTest::newRow(qPrintable(QStringLiteral("theme %1").arg(i))) << i;
}

void TestAppPictures::windows()
{
    QFETCH(int, theme);
    std::unique_ptr<FS> window = openWindow();
    CShelfkeep *central = window->mainWidget;
    CAppSettings *settings = central->settings;
    central->OnApplyStyle(theme);
    themeName = settings->theme->themeNames.at(theme).toLower().remove(QLatin1Char(' '));

    CTab *ribbon = central->ribbon;
    for (int tab = 0; tab < ribbon->tabWidget->count(); ++tab) {
        ribbon->tabWidget->setCurrentIndex(tab);
        const QString name = QStringLiteral("main-tab%1").arg(tab);
        check(window.get(), name);
        checkRibbon(ribbon, name);
        QVERIFY(ribbon->grab().save(picture(QStringLiteral("ribbon-tab%1").arg(tab))));
    }
    ribbon->tabWidget->setCurrentIndex(0);

    {
        CSettingsDlgWin preferences(settings, central->dataFile, nullptr);
        preferences.show();
        check(&preferences, QStringLiteral("preferences"));
    }
    {
        settings->recentFiles = QStringList {collectionPath};
        CDataFile empty(nullptr, settings);
        COpenFileDlgWin manager(&empty, settings, nullptr);
        manager.show();
        check(&manager, QStringLiteral("databasemanager"));
    }
    {
        CDataFilterDlgWin filters(central->dataFile, settings, nullptr);
        filters.show();
        check(&filters, QStringLiteral("filtereditor"));
    }
    {
        CNewFileDlgWin wizard(central->dataFile, settings, nullptr, 0, nullptr);
        wizard.content->nameEdit->setText(QStringLiteral("My books"));
        wizard.show();
        check(&wizard, QStringLiteral("newcollection"));
    }
}

// With the text scale at "Big" every text of the main window still fits, the grid's and the
// category tree's headers among them.
void TestAppPictures::bigText()
{
    std::unique_ptr<FS> window = openWindow();
    CShelfkeep *central = window->mainWidget;
    // "Vertical Split" shows the category tree beside the grid.
    central->layoutActions.at(0)->setChecked(true);
    central->OnLayoutChange();
    central->settings->uiScale = 2.0;
    central->applyInterfaceStyle();
    themeName = QStringLiteral("big");
    check(window.get(), QStringLiteral("main"));
    central->settings->uiScale = 1.0;
}

SK_TEST_MAIN(TestAppPictures)
#include "tst_apppictures.moc"
