/*
 * Drives the main window inside the test process: tests click controls, trigger actions, emit
 * hand-over requests or start the start-up timer, then compare widget state, the list of recent
 * files and files on disk. One settings file and a set of good and bad collection files are
 * written once; after that init() builds a new window for each test with its start-up timer
 * stopped, and cleanup() deletes it. Code that opens a modal window blocks its caller, so such
 * tests start a ModalScript beforehand that answers or closes the windows from within. A table of
 * controls and command names feeds the wiring tests, and the widget's commandFilter hook lets them
 * see a command without running it. Expected enabled states take commandsToCome() into account, so
 * they adapt as commands leave that list.
 */
#include "appwindowfixtures.h"
#include "cappsettings.h"
#include "ccategorylist.h"
#include "ccombobutton.h"
#include "cdatagrid.h"
#include "cdrawbutton.h"
#include "cfastsearch.h"
#include "chandoverreceiver.h"
#include "citempreview.h"
#include "cpreviewview.h"
#include "clistwidget.h"
#include "clocalhandoverreceiver.h"
#include "clocalhandoversender.h"
#include "cprogressdialog.h"
#include "cribbonpanel.h"
#include "cshelfkeep.h"
#include "cstatuswidget.h"
#include "ctab.h"
#include "cthemeresources.h"
#include "cuihooks.h"
#include "curlrecorder.h"
#include "fs.h"
#include "skcollectionbuilder.h"
#include "skmodalscript.h"
#include "sktestenv.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMetaMethod>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QWebFrame>
#include <QWebPage>

#include <sys/stat.h>

namespace {

// Finds a ribbon control, an item button or a menu entry of the central widget.
using Pick = QObject *(*) (CShelfkeep *);

// Matches the exact caption and returns the first hit, or null when there is none, which
// commandWiring() reports as a failed row. Submenus are not descended into, so entries of a
// submenu have to be looked up through that submenu's own pointer, as the ebayMenu rows do.
QAction *entry(QMenu *menu, const char *text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == QLatin1String(text))
            return action;
    }
    return nullptr;
}

// One row of the wiring table. It holds a function that finds the control rather than the control
// itself, because the table is built before init() has made a window, and each row then runs
// against a window of its own; a stored pointer would belong to the wrong window or to a deleted
// one.
struct Wiring
{
    const char *name;
    Pick pick;
    // Class and slot joined by "::", spelled exactly as commandFilter reports it and as
    // commandsToCome() lists it, since both are compared as strings.
    const char *command;
};

// The member expression serves twice: as text it names the test row, for example
// "cardsSplit->mainButton", and as code it becomes the body of the lambda. The lambda must capture
// nothing, or it would not convert to the plain function pointer Pick, and its explicit return
// type turns each control type into QObject *.
#define SK_RIBBON(member, command) \
    Wiring \
    { \
#member, [](CShelfkeep * c) -> QObject * { return c->ribbon->member; }, command \
    }
// As SK_RIBBON, but for controls that are direct members of the central widget.
#define SK_WIDGET(member, command) \
    Wiring \
    { \
#member, [](CShelfkeep * c) -> QObject * { return c->member; }, command \
    }
// The text has to be a string literal, because it is joined to the menu's name at compile time,
// giving for example "itemMenu: Edit". The prefix keeps rows apart whose caption occurs in two
// menus, such as "Export Visible Items to .CSV" in itemMenu and exportMenu.
#define SK_ENTRY(menu, text, command) \
    Wiring \
    { \
#menu ": " text, [](CShelfkeep * c) -> QObject * { return entry(c->menu, text); }, command \
    }

// Every control and menu entry with the command it must reach, as the ribbon's tables give them.
QList<Wiring> wirings()
{
    // Several controls may share a command, as quickOpenButton and openButton do, so a row is
    // identified by its control and not by its command. The style menu's row is written by hand
    // because its captions are theme names known at run time; its first entry stands for the rest,
    // and an empty list gives null instead of an invalid access.
    return {
            SK_RIBBON(quickOpenButton, "CShelfkeep::OnOpenDoc"),
            SK_RIBBON(quickSaveButton, "CShelfkeep::OnSaveDoc"),
            SK_RIBBON(listButton, "CShelfkeep::OnList"),
            SK_RIBBON(heightButton, "CListWidget::slotPopupScaleGrid"),
            SK_RIBBON(cardsSplit->mainButton, "CShelfkeep::OnThumb"),
            SK_RIBBON(cardsSplit->arrowButton, "CShelfkeep::OnThumbSelSet"),
            SK_RIBBON(cardsManagerButton, "CShelfkeep::slotOnThumbSet"),
            SK_RIBBON(scaleButton, "CListWidget::slotPopupScaleThumbs"),
            SK_RIBBON(detailsSplit->mainButton, "CShelfkeep::OnDetails"),
            SK_RIBBON(detailsSplit->arrowButton, "CShelfkeep::OnLayoutSettings"),
            SK_RIBBON(detailsManagerButton, "CShelfkeep::OnLayoutManager"),
            SK_RIBBON(templateStyleButton, "CShelfkeep::OnPopupTemplates"),
            SK_RIBBON(printButton, "CShelfkeep::OnPrintPreview"),
            SK_RIBBON(editButton, "CShelfkeep::OnFastEditButton"),
            SK_RIBBON(statSplit->mainButton, "CShelfkeep::OnStat"),
            SK_RIBBON(statSplit->arrowButton, "CItemPreview::slotStatSettings"),
            SK_RIBBON(statManagerButton, "CItemPreview::slotStatsDialog"),
            SK_RIBBON(statRefreshButton, "CItemPreview::slotStatsRefresh"),
            SK_RIBBON(filterButton, "CShelfkeep::OnFilter"),
            SK_RIBBON(filterToggleButton, "CShelfkeep::OnFilterTrig"),
            SK_RIBBON(tagsButton, "CShelfkeep::OnTagsTrig"),
            SK_RIBBON(sortCombo, "CShelfkeep::slotSubSorting"),
            SK_RIBBON(subSortCombo, "CShelfkeep::slotSubSorting"),
            SK_RIBBON(searchBox->lineEdit, "CShelfkeep::slotOnSearch"),
            SK_RIBBON(searchSettingsButton, "CShelfkeep::slotOnSearchSetting"),
            SK_RIBBON(openButton, "CShelfkeep::OnOpenDoc"),
            SK_RIBBON(newButton, "CShelfkeep::slotCreatDBDialog"),
            SK_RIBBON(saveButton, "CShelfkeep::OnSaveDoc"),
            SK_RIBBON(saveAsButton, "CShelfkeep::OnSaveCopy"),
            SK_RIBBON(saveTemplateButton, "CShelfkeep::OnSaveTemplate"),
            SK_RIBBON(passwordButton, "CShelfkeep::OnSetPassword"),
            SK_RIBBON(importSplit->mainButton, "CShelfkeep::OnImportCSV"),
            SK_RIBBON(importSplit->arrowButton, "CShelfkeep::onImport"),
            SK_RIBBON(exportSplit->mainButton, "CShelfkeep::OnExportCSV"),
            SK_RIBBON(exportSplit->arrowButton, "CShelfkeep::onExport"),
            SK_RIBBON(backupButton, "CShelfkeep::manualBackupNow"),
            SK_RIBBON(backupManagerButton, "CShelfkeep::OnBackupManager"),
            SK_RIBBON(reportButton, "CShelfkeep::OnReport"),
            SK_RIBBON(defaultValuesButton, "CShelfkeep::OnDataDefValues"),
            SK_RIBBON(editTemplateButton, "CShelfkeep::OnEditTemplate"),
            SK_RIBBON(authorsManagerButton, "CShelfkeep::OnAuthorsMgr"),
            SK_RIBBON(dbSettingsButton, "CShelfkeep::OnChangeStructure"),
            SK_RIBBON(currencyDateButton, "CShelfkeep::OnCurSettings"),
            SK_RIBBON(refreshDbButton, "CShelfkeep::OnRefreshAll"),
            SK_RIBBON(calculateButton, "CShelfkeep::OnFieldCalculator"),
            SK_RIBBON(layoutSplit->mainButton, "CShelfkeep::onLayout"),
            SK_RIBBON(layoutSplit->arrowButton, "CShelfkeep::onLayout"),
            SK_RIBBON(styleSplit->mainButton, "CShelfkeep::onStyle"),
            SK_RIBBON(styleSplit->arrowButton, "CShelfkeep::onStyle"),
            SK_RIBBON(preferencesButton, "CShelfkeep::OnPreferences"),
            SK_RIBBON(userFilesButton, "CShelfkeep::OnShowUserFiles"),
            SK_RIBBON(updateScriptsButton, "CShelfkeep::onForcedUpdate"),
            SK_RIBBON(checkUpdatesButton, "CShelfkeep::onUpdate"),
            SK_RIBBON(userGuideButton, "CShelfkeep::OnManual"),
            SK_RIBBON(aboutButton, "CShelfkeep::OnAbout"),
            SK_RIBBON(contactButton, "CShelfkeep::OnContact"),
            SK_RIBBON(featureRequestButton, "CShelfkeep::OnRequest"),
            SK_RIBBON(bugReportButton, "CShelfkeep::OnSupport"),
            SK_WIDGET(addButton, "CShelfkeep::OnAddItemNoWeb"),
            SK_WIDGET(addWebButton, "CShelfkeep::OnAddItemWeb"),
            SK_WIDGET(deleteButton, "CShelfkeep::OnDelItem"),
            SK_WIDGET(logoButton, "CShelfkeep::OnLogo"),
            SK_ENTRY(itemMenu, "Edit", "CShelfkeep::OnEditItem"),
            SK_ENTRY(itemMenu, "Edit Selected", "CShelfkeep::OnEditItems"),
            SK_ENTRY(itemMenu, "Update Selected", "CShelfkeep::OnBookUpdater"),
            SK_ENTRY(itemMenu, "Copy", "CShelfkeep::OnCopyItem"),
            SK_ENTRY(templateMenu, "Update Add-ons", "CShelfkeep::onForcedUpdate"),
            SK_ENTRY(itemMenu, "Print", "CShelfkeep::OnPrintItem"),
            SK_ENTRY(itemMenu, "Save to PDF", "CShelfkeep::OnSavePDFItem"),
            SK_ENTRY(itemMenu, "Save to HTML", "CShelfkeep::OnSaveHTMLItem"),
            SK_ENTRY(itemMenu, "Export Selected Items to .CSV", "CShelfkeep::OnExportCSVSel"),
            SK_ENTRY(itemMenu, "Export Visible Items to .CSV", "CShelfkeep::OnExportCSVVisible"),
            SK_ENTRY(itemMenu,
                     "Calc statistics for selected items",
                     "CShelfkeep::OnCalcSelectedItemsStat"),
            SK_ENTRY(itemMenu,
                     "Calc statistics for visible items",
                     "CShelfkeep::OnCalcVisibleItemsStat"),
            SK_ENTRY(itemMenu, "Delete", "CShelfkeep::OnDelItem"),
            SK_ENTRY(itemMenu, "Find on Delcampe", "CShelfkeep::OnLookDelcampe"),
            SK_ENTRY(itemMenu, "Find on Amazon", "CShelfkeep::OnLookAmazon"),
            SK_ENTRY(ebayMenu, "ebay.com", "CShelfkeep::OnLookEBayCom"),
            SK_ENTRY(ebayMenu, "ebay.co.uk", "CShelfkeep::OnLookEBayCoUk"),
            SK_ENTRY(ebayMenu, "ebay.fr", "CShelfkeep::OnLookEBayFr"),
            SK_ENTRY(ebayMenu, "ebay.de", "CShelfkeep::OnLookEBayDe"),
            SK_ENTRY(ebayMenu, "ebay.es", "CShelfkeep::OnLookEBayEs"),
            SK_ENTRY(ebayMenu, "ebay.it", "CShelfkeep::OnLookEBayIt"),
            SK_ENTRY(exportMenu, "Export All to .CSV", "CShelfkeep::OnExportCSV"),
            SK_ENTRY(exportMenu, "Export Visible Items to .CSV", "CShelfkeep::OnExportCSVVisible"),
            SK_ENTRY(exportMenu, "Send to Dropbox", "CShelfkeep::OnSendDropBox"),
            SK_ENTRY(importMenu, "Import from .CSV", "CShelfkeep::OnImportCSV"),
            SK_ENTRY(importMenu, "Import from Dropbox", "CShelfkeep::onSyncDropBox"),
            SK_ENTRY(layoutMenu, "Vertical Split", "CShelfkeep::OnLayoutChange"),
            SK_ENTRY(layoutMenu, "Combined layout", "CShelfkeep::OnLayoutChange"),
            SK_ENTRY(layoutMenu, "Vertical", "CShelfkeep::OnLayoutChange"),
            SK_ENTRY(layoutMenu, "Horizontal", "CShelfkeep::OnLayoutChange"),
            Wiring {"styleMenu: every theme",
                    [](CShelfkeep *c) -> QObject * { return c->styleActions.value(0); },
                    "CShelfkeep::OnStyleChange"},
    };
}

// QAction and QWidget each have an isEnabled() of their own without a common base that declares
// it, so the type has to be found out first.
bool isEnabled(QObject *control)
{
    if (auto *action = qobject_cast<QAction *>(control))
        return action->isEnabled();
    // The control must be a widget if it is not an action, and must not be null; the result of
    // this cast is used without a check. commandWiring() tests for null before it calls here.
    return qobject_cast<QWidget *>(control)->isEnabled();
}

// True when a control is linked to a command whose work is still to come.
bool linkedToCome(CShelfkeep *c, QObject *control)
{
    // A control may have more than one link, so the search goes on past links whose command is
    // ready. A control without a link gives false, and the tests then expect it to follow the
    // ordinary rules for its state.
    for (const auto &link : c->commandControls) {
        if (link.first == control && CShelfkeep::commandsToCome().contains(link.second))
            return true;
    }
    return false;
}

} // namespace

// Needed before Pick can be a test data column, for addColumn() and QFETCH. The macro specialises
// a Qt template and so has to stand at global scope, outside the unnamed namespace in which Pick
// is defined.
Q_DECLARE_METATYPE(Pick)

class TestCentralWidget : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test finds these functions by name: initTestCase() runs once before the tests, init() and
    // cleanup() run around each test and each data row. The other slots run in the order declared
    // here, a function ending in _data being called first to fill the rows of its namesake.
    void initTestCase();
    void init();
    void cleanup();

    void startupTickOpensOnFifthTick();
    void controlsFollowCollectionState();
    void imageStoreWaitsForACollection();
    void controlsNeverDisabled();
    void selectionEnablesPrintAndDelete();
    void filterButtonsShowState();
    void viewButtonsAreExclusive_data();
    void viewButtonsAreExclusive();
    void placement();
    void layoutChange_data();
    void layoutChange();
    void styleChangeMarksModified();
    void menusAsTabled();
    void commandWiring_data();
    void commandWiring();
    void everyLinkedControlIsTabled();
    void commandsToComeNameSlots();
    void splitButtonsPopUpMenus_data();
    void splitButtonsPopUpMenus();
    void handOver_data();
    void handOver();
    void handOverAsksToSaveModified();
    void handOverDroppedWhileModal();
    void handOverBurstShowsOneMessage();
    void refusedAtStartOpensManager_data();
    void refusedAtStartOpensManager();
    void engineMessagesReachTheUser();
    void exitAsksToSaveModified();
    void firstStartOpensWelcomePage();
    void updateCheckWhenDue_data();
    void updateCheckWhenDue();
    void seedFolders_data();
    void seedFolders();

private:
    void openEmptyCollection();
    // Absolute path of a collection that loads. Hand-over tests compare it as a string with
    // entries of the recent files list, so it must keep the form that
    // QFileInfo::absoluteFilePath() gives.
    QString fixturePath;
    // A file with the right extension that exists and is a regular file, so it passes the checks
    // made on a path and is refused when it is loaded.
    QString damagedPath;
    // Owned by the test. Tests that need another window delete this one and set the pointer to
    // null before they build the next, so that cleanup() never deletes the same window twice.
    FS *window = nullptr;
    // Belongs to the window and dies with it; a test that replaces the window has to fetch this
    // pointer again.
    CShelfkeep *central = nullptr;
};

void TestCentralWidget::initTestCase()
{
    // Both installs come before the first window is built. filterButtonsShowState() and
    // menusAsTabled() use the theme found through the window's settings.
    CThemeResources::install();
    CProgressDialog::install();
    // A settings file exists, so that no start here counts as the first.
    CAppSettings settings;
    // firstStartOpensWelcomePage() gets its first start by deleting this file again.
    settings.save();

    // A collection on disk for the hand-over to open.
    CStorage storage(nullptr, CStorage::settings());
    // Built without a window, since the collection is needed just as bytes. The storage and the
    // settings are declared before the file that receives pointers to them, so they are destroyed
    // after it.
    CDataFile file(&storage, &settings);
    SkCollectionBuilder builder(&file);
    builder.defaultTemplate(QStringLiteral("Handed over"));
    builder.addItem();
    const QString folder = SkTest::homePath() + QStringLiteral("/shelves");
    QDir().mkpath(folder);
    fixturePath = folder + QStringLiteral("/books.zfk");
    QFile out(fixturePath);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(SkCollectionBuilder::save(file));
    out.close();
    // And one that is no collection at all.
    damagedPath = folder + QStringLiteral("/damaged.zfk");
    // 300 equal bytes: enough to be a readable, non-empty file, but nothing the loader accepts.
    // The tests that use it expect an "Error" window and no open collection afterwards.
    QFile damaged(damagedPath);
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write(QByteArray(300, '\x5a'));
    damaged.close();
    // Opening a named pipe for reading blocks until somebody writes to it, so a hand-over that
    // opened this path before looking at its type would hang the program. mkfifo() fails if the
    // name is taken, which means the home folder has to be a new one for each run.
    QVERIFY(::mkfifo(QFile::encodeName(folder + QStringLiteral("/pipe.zfk")).constData(), 0600)
            == 0);
    // A folder with the extension of a collection, to show that the name alone does not qualify a
    // path.
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/folder.zfk")));
    // Relative paths in handOver_data() depend on this: "shelves/books.zfk" becomes the home
    // folder plus "/shelves/books.zfk", which is fixturePath.
    QVERIFY(QDir::setCurrent(SkTest::homePath()));
}

void TestCentralWidget::init()
{
    // The timer has to be stopped before anything runs the event loop, and the wait for the window
    // to be exposed does. Five ticks of 15 ms pass in about 75 ms, so a running timer could open
    // the database manager, a modal window, during that wait.
    window = new FS;
    central = window->mainWidget;
    // The start-up tick opens the database manager; only the tests of the tick let it run.
    central->startupTimer->stop();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

void TestCentralWidget::cleanup()
{
    // Deleting null is allowed, so this also works after a test that has already destroyed its
    // window. The central widget goes with the window and is not deleted separately.
    delete window;
    window = nullptr;
    central = nullptr;
}

// Closes whatever modal window the code under test opens (the database manager of the start-up
// tick, an open command's messages), so that no test waits on one.
static SkTest::ModalScript *makeCloser()
{
    // The caller takes ownership. The tests keep the script in a local unique_ptr, so it lives
    // through the test body and is gone before cleanup() deletes the window. Tests that care about
    // exact windows and their order set up a ModalScript of their own instead.
    auto *script = new SkTest::ModalScript;
    script->graceMs = 300;
    script->warnsOnWindowsLeftOpen = false;
    // Started before it is returned, so it is already at work when the code under test enters a
    // modal window and blocks. Steps can still be added afterwards, as
    // startupTickOpensOnFifthTick() does.
    script->start();
    return script;
}

void TestCentralWidget::openEmptyCollection()
{
    // Puts the widget into the state of having a collection open without reading a file, so there
    // are no messages and no entry in the recent files. No shelf.zfk is written to disk; the name
    // just has to be non-empty and recognisable in later checks.
    SkCollectionBuilder(central->dataFile).defaultTemplate(QStringLiteral("Shelf"));
    central->dataFile->fileName = QStringLiteral("shelf.zfk");
    central->dataFile->folder = SkTest::homePath();
    // Cleared after the template has been built and the names set, so that a later hand-over or
    // exit asks to save only where a test sets the flag itself.
    central->dataFile->modified = false;
    // The fields above are assigned directly and announce nothing, so the controls have to be told
    // to follow the new state.
    central->updateControlStatus(false);
}

void TestCentralWidget::startupTickOpensOnFifthTick()
{
    // init() has stopped the timer but not removed it, so it can be inspected here and started
    // again.
    QVERIFY(central->startupTimer);
    QCOMPARE(central->startupTimer->interval(), 15);
    std::unique_ptr<SkTest::ModalScript> closeAll(makeCloser());
    // The fifth tick shows the database manager.
    closeAll->then(SkTest::ModalScript::closeWindow());
    central->startupTimer->start();
    // The widget clears this pointer when start-up is over, which makes null the sign to wait for.
    // The waiting runs the event loop, and that is what lets the ticks arrive; five of them at 15
    // ms take about 75 ms plus the time the manager is open.
    QTRY_VERIFY(central->startupTimer == nullptr);
    QCOMPARE(central->startupTicks, 5);
    // With no collection open the preview must still show some text after start-up, not a blank
    // page.
    QVERIFY(!central->preview->view->page()->mainFrame()->toPlainText().isEmpty());
}

void TestCentralWidget::viewButtonsAreExclusive_data()
{
    // The names have to be those in the test's button list, and the checked names have to follow
    // that list's order (List, Cards, Details, Stat, Edit), because the result is gathered in that
    // order and compared as a list.
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QStringList>("checked");
    QTest::newRow("opened") << QStringList() << QStringList({"List", "Details"});
    QTest::newRow("cards") << QStringList({"Cards"}) << QStringList({"Cards", "Details"});
    QTest::newRow("cards then list")
            << QStringList({"Cards", "List"}) << QStringList({"List", "Details"});
    // A second click on a pressed button must leave it pressed; a plain checkable button would
    // come up again.
    QTest::newRow("list twice") << QStringList({"List", "List"})
                                << QStringList({"List", "Details"});
    QTest::newRow("stat") << QStringList({"Stat"}) << QStringList({"List", "Stat"});
    // Two groups change independently. Cards gives Cards and Details, Stat gives Cards and Stat,
    // Edit gives Cards and Edit, List gives List and Edit, Details gives List and Details, and the
    // last Edit gives List and Edit.
    QTest::newRow("every one") << QStringList({"Cards", "Stat", "Edit", "List", "Details", "Edit"})
                               << QStringList({"List", "Edit"});
}

// Grid or cards, and item, statistics or editor in the preview: a click shows its own choice
// pressed and releases the others of its group.
void TestCentralWidget::viewButtonsAreExclusive()
{
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, checked);
    std::unique_ptr<SkTest::ModalScript> closeAll(makeCloser());
    openCollectionDirectly(central, fixturePath);
    CTab *r = central->ribbon;
    const QList<QPair<QString, QAbstractButton *>> buttons = {{"List", r->listButton},
                                                              {"Cards", r->cardsSplit->mainButton},
                                                              {"Details",
                                                               r->detailsSplit->mainButton},
                                                              {"Stat", r->statSplit->mainButton},
                                                              {"Edit", r->editButton}};
    // Clicks are made in the order given, each looked up by name. A name that matches no button is
    // passed over, so a misspelt row shows up as a wrong final state.
    for (const QString &click : clicks) {
        for (const auto &button : buttons) {
            if (button.first == click) {
                // Whether the command itself is ready plays no part here.
                button.second->setEnabled(true);
                // click() does nothing on a disabled button, which is why the button is enabled
                // first.
                button.second->click();
            }
        }
    }
    QStringList pressed;
    for (const auto &button : buttons) {
        if (button.second->isChecked())
            pressed << button.first;
    }
    QCOMPARE(pressed, checked);
}

// Every control whose command needs an open collection, by name.
static QList<QPair<QString, QWidget *>> collectionControls(CShelfkeep *c)
{
    CTab *r = c->ribbon;
    // For Import just the main part is listed: its arrow stays usable with nothing open and is
    // checked in controlsNeverDisabled(). The pointers belong to the given widget, so the list has
    // to be fetched anew for each window.
    return {{"listPanel", r->listPanel},
            {"cardsPanel", r->cardsPanel},
            {"detailsPanel", r->detailsPanel},
            {"editPanel", r->editPanel},
            {"statisticPanel", r->statisticPanel},
            {"filterPanel", r->filterPanel},
            {"sortingPanel", r->sortingPanel},
            {"searchBox", r->searchBox},
            {"searchSettingsButton", r->searchSettingsButton},
            {"quickSaveButton", r->quickSaveButton},
            {"saveButton", r->saveButton},
            {"saveAsButton", r->saveAsButton},
            {"saveTemplateButton", r->saveTemplateButton},
            {"passwordButton", r->passwordButton},
            {"exportSplit", r->exportSplit},
            {"importSplit main part", r->importSplit->mainButton},
            {"backupButton", r->backupButton},
            {"reportButton", r->reportButton},
            {"defaultValuesButton", r->defaultValuesButton},
            {"editTemplateButton", r->editTemplateButton},
            {"authorsManagerButton", r->authorsManagerButton},
            {"dbSettingsButton", r->dbSettingsButton},
            {"currencyDateButton", r->currencyDateButton},
            {"refreshDbButton", r->refreshDbButton},
            {"layoutSplit", r->layoutSplit},
            {"styleSplit", r->styleSplit},
            {"userFilesButton", r->userFilesButton},
            {"addButton", c->addButton},
            {"addWebButton", c->addWebButton},
            {"categoryList", c->categoryList}};
}

void TestCentralWidget::controlsFollowCollectionState()
{
    const auto controls = collectionControls(central);
    // The state straight after init(), before anything has been opened. It has to be checked
    // first, because openEmptyCollection() cannot be undone within the test.
    for (const auto &control : controls)
        QVERIFY2(!control.second->isEnabled(),
                 qPrintable(control.first + " enabled with nothing open"));
    // An action and not a widget, so it cannot be in the list above and is checked on its own
    // before and after opening.
    QVERIFY(!central->importCsvAction->isEnabled());

    openEmptyCollection();
    // On with a collection open, unless its command is still to come.
    for (const auto &control : controls)
        QVERIFY2(control.second->isEnabled() != linkedToCome(central, control.second),
                 qPrintable(control.first + " wrong with a collection open"));
    QCOMPARE(central->importCsvAction->isEnabled(),
             !linkedToCome(central, central->importCsvAction));
}

// Until a collection is loaded or saved the image store has no folders: pictures go nowhere,
// least of all into the run's temporary folder.
void TestCentralWidget::imageStoreWaitsForACollection()
{
    // A reference to the live settings of the window's storage. The temporary folder is already
    // set while the image and cache folders are empty, so a store that fell back to the one folder
    // it knows would be caught below.
    const CStorage::settings &store = central->storage->storageSettings;
    QVERIFY(store.imageFolder.isEmpty());
    QVERIFY(store.cacheFolder.isEmpty());
    QCOMPARE(store.tempFolder, getTempPath());
    QImage picture(8, 8, QImage::Format_RGB32);
    // A QImage made from a size has undefined pixels until it is filled.
    picture.fill(Qt::red);
    // An id of -1 is how the store refuses a picture. The look into the temporary folder
    // afterwards is still needed, because a refusal alone would not show that no file was left
    // behind.
    QCOMPARE(central->storage->addImage(picture, QString()).id, -1);
    QVERIFY(QDir(getTempPath()).entryList({QStringLiteral("img*")}, QDir::Files).isEmpty());
}

void TestCentralWidget::controlsNeverDisabled()
{
    CTab *r = central->ribbon;
    // Checked with nothing open, the state in which the collection's own controls are off. The
    // inequality of two booleans asks for exactly one of them: enabled and ready, or disabled and
    // still to come.
    const QList<QPair<QString, QWidget *>> controls
            = {{"quickOpenButton", r->quickOpenButton},
               {"openButton", r->openButton},
               {"newButton", r->newButton},
               {"importSplit arrow", r->importSplit->arrowButton},
               {"backupManagerButton", r->backupManagerButton},
               {"calculateButton", r->calculateButton},
               {"preferencesButton", r->preferencesButton},
               {"updateScriptsButton", r->updateScriptsButton},
               {"checkUpdatesButton", r->checkUpdatesButton},
               {"userGuideButton", r->userGuideButton},
               {"bugReportButton", r->bugReportButton},
               {"searchPanel", r->searchPanel}};
    // Off only when its command is still to come.
    for (const auto &control : controls)
        QVERIFY2(control.second->isEnabled() != linkedToCome(central, control.second),
                 qPrintable(control.first + " wrong with nothing open"));
    // The Search panel stays enabled while its search line is not.
    QVERIFY(!r->searchBox->isEnabled());
    // Asked separately from the box around it, since typing goes to this inner line.
    QVERIFY(!r->searchBox->lineEdit->isEnabled());
}

// Print and Delete follow the grid's selection, once their commands have landed.
void TestCentralWidget::selectionEnablesPrintAndDelete()
{
    QWidget *print = central->ribbon->printButton;
    QWidget *remove = central->deleteButton;
    // Worked out before the state changes. For a command still to come the flag is false, and the
    // comparisons below then demand that the control stays off even with a row selected.
    const bool printReady = !linkedToCome(central, print);
    const bool deleteReady = !linkedToCome(central, remove);
    openEmptyCollection();
    QVERIFY(!print->isEnabled());
    QVERIFY(!remove->isEnabled());
    CDataGrid *grid = central->listWidget->grid;
    // The collection opened here has no items, so rows are put into the grid by hand. The grid
    // takes ownership of the items given to it.
    grid->setColumnCount(1);
    grid->setRowCount(2);
    grid->setItem(0, 0, new QTableWidgetItem(QStringLiteral("one")));
    grid->setItem(1, 0, new QTableWidgetItem(QStringLiteral("two")));
    // From here on nothing calls updateControlStatus(): the buttons have to react to the grid's
    // change of selection by themselves.
    grid->selectRow(1);
    QCOMPARE(print->isEnabled(), printReady);
    QCOMPARE(remove->isEnabled(), deleteReady);
    grid->clearSelection();
    QVERIFY(!print->isEnabled());
    // With true as its argument the call turns Delete on although the grid has no selection at
    // this point, so here the argument decides and not the grid.
    central->updateControlStatus(true);
    QCOMPARE(remove->isEnabled(), deleteReady);
}

void TestCentralWidget::filterButtonsShowState()
{
    CThemeResources *theme = central->settings->theme;
    QVERIFY(theme);
    CTab *r = central->ribbon;
    openEmptyCollection();
    // QIcon has no comparison operator. Copies of an icon share its cache key, so equal keys mean
    // that the button was given this very theme icon, where an icon loaded again from the same
    // picture would have another key.
    QCOMPARE(r->filterToggleButton->icon().cacheKey(),
             theme->icons[CThemeResources::FilterOffIcon].cacheKey());
    QCOMPARE(r->tagsButton->icon().cacheKey(), theme->icons[CThemeResources::TagsIcon].cacheKey());
    // Set directly in the data file, so the icons do not change until updateControlStatus() is
    // called.
    central->dataFile->activeFilter = 2;
    central->dataFile->quickFilterOn = true;
    central->updateControlStatus(false);
    QCOMPARE(r->filterToggleButton->icon().cacheKey(),
             theme->icons[CThemeResources::FilterOnIcon].cacheKey());
    QCOMPARE(r->tagsButton->icon().cacheKey(), theme->icons[CThemeResources::TagsOnIcon].cacheKey());
    // The state is shown by the icon alone; a checkable button would add a pressed look that could
    // disagree with it.
    QVERIFY(!r->filterToggleButton->isCheckable());
}

void TestCentralWidget::placement()
{
    // A maximised window would not take the size asked for, so it is put into its normal state
    // first. Resizing goes through the window system and may arrive later, hence the repeated
    // comparison.
    window->showNormal();
    window->resize(1200, 700);
    QTRY_COMPARE(central->size(), QSize(1200, 700));
    // The numbers follow from 1200 by 700. The ribbon leaves 7 px on both sides: 1200 - 14 = 1186.
    // The item buttons are 80 wide with 10 between them, giving x = 10, 100 and 190, and end 2 px
    // above the bottom: 643 + 55 = 698. The logo is centred: (1200 - 88) / 2 = 556. The splitter
    // starts where the ribbon ends, at 135, and ends at 640, 3 px above the buttons.
    QCOMPARE(central->ribbon->geometry(), QRect(7, 0, 1186, 135));
    QCOMPARE(central->addButton->geometry(), QRect(10, 643, 80, 55));
    QCOMPARE(central->addWebButton->pos(), QPoint(100, 643));
    QCOMPARE(central->deleteButton->pos(), QPoint(190, 643));
    QCOMPARE(central->logoButton->geometry(), QRect(556, 650, 88, 44));
    QCOMPARE(central->statusWidget->geometry(), QRect(800, 650, 600, 44));
    QCOMPARE(central->outerSplitter->geometry(), QRect(7, 135, 1183, 505));
}

void TestCentralWidget::layoutChange_data()
{
    // The columns follow two separate choices. Entries 2 and 3 collapse the tree. The offsets go
    // with the orientation: 7 and 4 for Qt::Horizontal, 0 and -3 for Qt::Vertical. Captions and Qt
    // names run opposite to each other: "Vertical" is Qt::Horizontal, with the panes side by side
    // and an upright divider.
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<bool>("treeCollapsed");
    QTest::addColumn<int>("topInset");
    QTest::addColumn<int>("heightReduction");
    QTest::newRow("Vertical Split") << 0 << int(Qt::Horizontal) << false << 7 << 4;
    QTest::newRow("Combined layout") << 1 << int(Qt::Vertical) << false << 0 << -3;
    QTest::newRow("Vertical") << 2 << int(Qt::Horizontal) << true << 7 << 4;
    QTest::newRow("Horizontal") << 3 << int(Qt::Vertical) << true << 0 << -3;
}

void TestCentralWidget::layoutChange()
{
    QFETCH(int, index);
    QFETCH(int, orientation);
    QFETCH(bool, treeCollapsed);
    QFETCH(int, topInset);
    QFETCH(int, heightReduction);
    // Start from a layout with the tree shown, so collapsing is seen.
    central->layoutActions.at(0)->trigger();
    // A splitter reports size 0 for a collapsed pane. Without this check a tree that was hidden
    // from the beginning would pass for one that the layout collapsed.
    QVERIFY(central->outerSplitter->sizes().at(0) > 0);
    central->layoutActions.at(index)->trigger();
    QCOMPARE(central->settings->layoutIndex, index);
    QCOMPARE(int(central->innerSplitter->orientation()), orientation);
    QCOMPARE(central->outerSplitter->sizes().at(0) == 0, treeCollapsed);
    QCOMPARE(central->preview->topOffset, topInset);
    QCOMPARE(central->preview->bottomReserve, heightReduction);
    // An already checked entry applies again.
    central->preview->topOffset = 99;
    // 99 is a value that no layout sets, so it can disappear only if the layout is applied again.
    // Triggering an entry that is already checked does not toggle it, so the command must hang on
    // the trigger and not on the change of the check mark.
    central->layoutActions.at(index)->trigger();
    QCOMPARE(central->preview->topOffset, topInset);
}

void TestCentralWidget::styleChangeMarksModified()
{
    // The test picks the second theme, so at least two must be installed. Choosing the first would
    // not show a change from index 0.
    QVERIFY(central->styleActions.size() >= 2);
    openEmptyCollection();
    // repaint() paints at once, where update() would wait for the event loop; the title is
    // expected to be current when it returns.
    central->repaint();
    QCOMPARE(window->windowTitle(), QStringLiteral("Books Folio Shelfkeep - Shelf"));
    central->styleActions.at(1)->trigger();
    QCOMPARE(central->settings->currentTheme(), 1);
    // The choice of theme counts as a change to the open collection, so it sets the flag, and the
    // title gains its asterisk at the next repaint.
    QVERIFY(central->dataFile->modified);
    central->repaint();
    QCOMPARE(window->windowTitle(), QStringLiteral("Books Folio Shelfkeep - Shelf*"));
}

void TestCentralWidget::menusAsTabled()
{
    // Separators become "----", so the comparison covers the grouping and the order of entries as
    // well as their captions. A submenu appears as its single caption.
    auto captions = [](QMenu *menu) {
        QStringList list;
        for (QAction *action : menu->actions())
            list << (action->isSeparator() ? QStringLiteral("----") : action->text());
        return list;
    };
    QCOMPARE(captions(central->itemMenu),
             QStringList({"Edit",
                          "Edit Selected",
                          "Update Selected",
                          "Copy",
                          "----",
                          "Print",
                          "Save to PDF",
                          "Save to HTML",
                          "Export Selected Items to .CSV",
                          "Export Visible Items to .CSV",
                          "----",
                          "Calc statistics for selected items",
                          "Calc statistics for visible items",
                          "----",
                          "Delete",
                          "----",
                          "Find on Delcampe",
                          "Find on eBay",
                          "Find on Amazon"}));
    QCOMPARE(central->ebayMenu->actions().size(), 6);
    QCOMPARE(captions(central->exportMenu),
             QStringList({"Export All to .CSV", "Export Visible Items to .CSV", "Send to Dropbox"}));
    QCOMPARE(captions(central->importMenu),
             QStringList({"Import from .CSV", "Import from Dropbox"}));
    QCOMPARE(captions(central->layoutMenu),
             QStringList({"Vertical Split", "Combined layout", "Vertical", "Horizontal"}));
    // One action for each installed theme. The captions are not fixed here, because they depend on
    // the themes found.
    QCOMPARE(central->styleActions.size(), central->settings->theme->themeNames.size());
    // With nothing open the Import popup's CSV entry is off; its cloud entry is not turned off
    // by the collection's state.
    QVERIFY(!central->importMenu->actions().at(0)->isEnabled());
    QAction *cloud = central->importMenu->actions().at(1);
    QCOMPARE(cloud->isEnabled(), !linkedToCome(central, cloud));
}

void TestCentralWidget::commandWiring_data()
{
    QTest::addColumn<Pick>("control");
    QTest::addColumn<QString>("command");
    for (const Wiring &wiring : wirings())
        QTest::newRow(wiring.name) << wiring.pick << QString::fromLatin1(wiring.command);
}

// Each control and menu entry reaches its own command, and one whose command is still to come
// is disabled (with a collection open and an item selected, when everything else is on).
void TestCentralWidget::commandWiring()
{
    QFETCH(Pick, control);
    QFETCH(QString, command);
    openEmptyCollection();
    // Print and Delete need a selected row besides an open collection. With one selected, a
    // control that is still off is off because its command is to come.
    CDataGrid *grid = central->listWidget->grid;
    grid->setColumnCount(1);
    grid->setRowCount(1);
    grid->setItem(0, 0, new QTableWidgetItem(QStringLiteral("one")));
    grid->selectRow(0);
    QObject *target = control(central);
    QVERIFY(target);
    // Compared before the test enables the control itself further down, which would hide the real
    // state.
    QCOMPARE(isEnabled(target), !CShelfkeep::commandsToCome().contains(command));

    QStringList reached;
    // Returning true swallows the command after its name is noted, so the test does not open
    // dialogs or change files. Returning false would let it run, as splitButtonsPopUpMenus() does
    // for the menus.
    central->commandFilter = [&reached](const QString &name) {
        reached << name;
        return true;
    };
    // A disabled control is switched on here only to see where it leads.
    if (auto *action = qobject_cast<QAction *>(target)) {
        action->setEnabled(true);
        action->trigger();
    } else if (auto *combo = qobject_cast<QComboBox *>(target)) {
        combo->setEnabled(true);
        // Two entries make sure that index 1 exists. Adding to an empty combo box selects its
        // first entry and signals a change, so names noted up to here are dropped before the
        // change that counts.
        combo->addItems({QStringLiteral("a"), QStringLiteral("b")});
        reached.clear();
        // Moves to an index that differs from the current one, since setting the same index
        // signals nothing: from 1 to 0, and from anything else to 1.
        combo->setCurrentIndex(combo->currentIndex() == 1 ? 0 : 1);
    } else if (auto *line = qobject_cast<QLineEdit *>(target)) {
        line->setEnabled(true);
        // One key and so one change of text; a second character would note the command twice and
        // fail the comparison at the end.
        QTest::keyClicks(line, QStringLiteral("a"));
    } else {
        auto *button = qobject_cast<QAbstractButton *>(target);
        QVERIFY(button);
        button->setEnabled(true);
        button->click();
    }
    // The filter holds a reference to a local list, so it has to be removed before the list goes
    // out of scope; the widget lives on until cleanup().
    central->commandFilter = nullptr;
    // Compares the whole list, so a control that reaches a second command, or the same one twice,
    // fails too.
    QCOMPARE(reached, QStringList {command});
}

// The table above leaves out no control that the central widget links to a command.
void TestCentralWidget::everyLinkedControlIsTabled()
{
    // Works in the opposite direction to commandWiring(): it starts from the links the widget has
    // made and looks for each in the table, so a newly linked control without a row is noticed.
    QSet<QObject *> tabled;
    for (const Wiring &wiring : wirings())
        tabled.insert(wiring.pick(central));
    // The table has a row for the first style action alone, so the others are added here.
    for (QAction *action : central->styleActions)
        tabled.insert(action);
    for (const auto &link : central->commandControls)
        QVERIFY2(tabled.contains(link.first), qPrintable(link.second));
}

// Every command still to come is a real slot, so none disables nothing by a misspelling.
void TestCentralWidget::commandsToComeNameSlots()
{
    // The classes whose slots may be named as commands. A command of another class fails below
    // until its class is added.
    const QMap<QString, const QMetaObject *> classes
            = {{QStringLiteral("CShelfkeep"), &CShelfkeep::staticMetaObject},
               {QStringLiteral("CListWidget"), &CListWidget::staticMetaObject},
               {QStringLiteral("CItemPreview"), &CItemPreview::staticMetaObject}};
    for (const QString &command : CShelfkeep::commandsToCome()) {
        // "CShelfkeep::OnPrintItem", for example, gives the class in part 0 and the slot in part
        // 1. value() returns an empty string for a missing part, so a malformed name fails a check
        // and does not read past the list.
        const QStringList parts = command.split(QStringLiteral("::"));
        const QMetaObject *meta = classes.value(parts.value(0));
        QVERIFY2(meta, qPrintable(command));
        bool found = false;
        // Starts at methodOffset(), so slots inherited from base classes do not count. Names are
        // compared without parameters, so one overload is enough.
        for (int i = meta->methodOffset(); i < meta->methodCount() && !found; ++i)
            found = meta->method(i).methodType() == QMetaMethod::Slot
                    && meta->method(i).name() == parts.value(1).toLatin1();
        QVERIFY2(found, qPrintable(command));
    }
}

void TestCentralWidget::splitButtonsPopUpMenus_data()
{
    // The tab is the index of the ribbon page that holds the button. An empty menu name means that
    // no menu may appear: the main parts of Export and Import run a command, while both parts of
    // Layout and Style open their menu.
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("split");
    QTest::addColumn<bool>("arrow");
    QTest::addColumn<QString>("menu");
    QTest::newRow("Export arrow") << 1 << QStringLiteral("exportSplit") << true
                                  << QStringLiteral("exportMenu");
    QTest::newRow("Export main part")
            << 1 << QStringLiteral("exportSplit") << false << QStringLiteral("");
    QTest::newRow("Import arrow") << 1 << QStringLiteral("importSplit") << true
                                  << QStringLiteral("importMenu");
    QTest::newRow("Import main part")
            << 1 << QStringLiteral("importSplit") << false << QStringLiteral("");
    QTest::newRow("Layout arrow") << 2 << QStringLiteral("layoutSplit") << true
                                  << QStringLiteral("layoutMenu");
    QTest::newRow("Layout main part")
            << 2 << QStringLiteral("layoutSplit") << false << QStringLiteral("layoutMenu");
    QTest::newRow("Style arrow") << 2 << QStringLiteral("styleSplit") << true
                                 << QStringLiteral("styleMenu");
    QTest::newRow("Style main part")
            << 2 << QStringLiteral("styleSplit") << false << QStringLiteral("styleMenu");
}

void TestCentralWidget::splitButtonsPopUpMenus()
{
    QFETCH(int, tab);
    QFETCH(QString, split);
    QFETCH(bool, arrow);
    QFETCH(QString, menu);
    openEmptyCollection();
    CTab *r = central->ribbon;
    const QMap<QString, CComboButton *> splits = {{"exportSplit", r->exportSplit},
                                                  {"importSplit", r->importSplit},
                                                  {"layoutSplit", r->layoutSplit},
                                                  {"styleSplit", r->styleSplit}};
    const QMap<QString, QMenu *> menus = {{"exportMenu", central->exportMenu},
                                          {"importMenu", central->importMenu},
                                          {"layoutMenu", central->layoutMenu},
                                          {"styleMenu", central->styleMenu}};
    // The button has to be on the visible page, and pending events handled so that the page is
    // laid out, before its position on the screen can be compared with the menu's.
    r->tabWidget->setCurrentIndex(tab);
    QApplication::processEvents();
    CComboButton *button = splits.value(split);
    // The main parts of Export and Import run their command (held back here: it opens a
    // window of its own).
    QStringList ran;
    // Holds back just the two CSV commands. For the rest it returns false, so the commands that
    // open the menus really run.
    central->commandFilter = [&ran](const QString &command) {
        if (!command.contains(QLatin1String("CSV")))
            return false;
        ran << command;
        return true;
    };
    (arrow ? button->arrowButton : button->mainButton)->click();
    central->commandFilter = nullptr;
    // With an empty menu name the lookup gives null, which equals none of the four, so each of
    // them must be hidden.
    for (QMenu *each : menus) {
        if (each != menus.value(menu))
            QVERIFY(!each->isVisible());
    }
    if (menu.isEmpty()) {
        QCOMPARE(ran, QStringList {split == QLatin1String("exportSplit")
                                           ? QStringLiteral("CShelfkeep::OnExportCSV")
                                           : QStringLiteral("CShelfkeep::OnImportCSV")});
        return;
    }
    QMenu *shown = menus.value(menu);
    QTRY_VERIFY(shown->isVisible());
    // Under the arrow part's top-left corner, 17 px lower.
    QCOMPARE(shown->pos(), button->arrowButton->mapToGlobal(QPoint(0, 0)) + QPoint(0, 17));
    // An open popup keeps the mouse and keyboard to itself, so it is closed before the next row
    // starts.
    shown->hide();
}

void TestCentralWidget::handOver_data()
{
    // The lists look like a program's own arguments: the program name first, then the collection.
    // The name in first place is not used to find a file, so a list with that alone opens nothing.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<bool>("opens");
    const QString path = SkTest::homePath() + QStringLiteral("/shelves/books.zfk");
    QTest::newRow("collection") << QStringList {"prog", path} << false << true;
    QTest::newRow("while busy") << QStringList {"prog", path} << true << false;
    QTest::newRow("no argument") << QStringList {"prog"} << false << false;
    QTest::newRow("other file") << QStringList {"prog", "/tmp/books.txt"} << false << false;
    QTest::newRow("upper-case extension")
            << QStringList {"prog", "/tmp/books.ZFK"} << false << false;
    // Resolved against this process's working folder (the home folder here).
    QTest::newRow("relative path") << QStringList {"prog", "shelves/books.zfk"} << false << true;
    // Only existing regular files: nothing else is opened or listed.
    QTest::newRow("named pipe") << QStringList {"prog", "shelves/pipe.zfk"} << false << false;
    QTest::newRow("folder") << QStringList {"prog", "shelves/folder.zfk"} << false << false;
    QTest::newRow("missing file") << QStringList {"prog", "shelves/gone.zfk"} << false << false;
    // 60 * 1024 = 61440 letters plus "/" and ".zfk" make 61445 characters, far beyond what the
    // file system takes for a path. It must be turned down quietly like a missing file.
    QTest::newRow("path of 60 KB")
            << QStringList {"prog", "/" + QString(60 * 1024, QLatin1Char('x')) + ".zfk"} << false
            << false;
}

void TestCentralWidget::handOver()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, busy);
    QFETCH(bool, opens);
    central->busy = busy;
    std::unique_ptr<SkTest::ModalScript> closeAll(makeCloser());
    const QStringList recentBefore = central->settings->recentFiles;
    // Emitted on the receiver directly, without a socket, so the widget's handling is tested apart
    // from the transport. The slot has done its work when emit returns, which is why the results
    // are read without waiting.
    emit central->udpSocket->listReceived(arguments);
    // A refusal has to be silent: no name or folder is taken over, the recent files stay as they
    // were, and no window is shown.
    if (!opens) {
        QVERIFY(central->dataFile->fileName.isEmpty());
        QVERIFY(central->dataFile->folder.isEmpty());
        QCOMPARE(central->settings->recentFiles, recentBefore);
        QVERIFY(closeAll->seen.isEmpty());
        return;
    }
    const QFileInfo info(arguments.at(1));
    // Checks the row itself: an absolute and a relative spelling must both lead to the prepared
    // collection, and both must be listed by the absolute path.
    QCOMPARE(info.absoluteFilePath(), fixturePath);
    QVERIFY(central->settings->recentFiles.contains(info.absoluteFilePath()));
    // Added with saving: the settings file lists it too.
    CAppSettings stored;
    // A second settings object reads the file from disk, so it does not see what the window merely
    // holds in memory.
    stored.load();
    QVERIFY(stored.recentFiles.contains(info.absoluteFilePath()));
}

void TestCentralWidget::handOverAsksToSaveModified()
{
    openEmptyCollection();
    central->dataFile->modified = true;
    SkTest::ModalScript script;
    // "No" gives up the changes but not the request, so the handed-over collection is still
    // expected among the recent files. The script has to be running before the emit, which does
    // not return until the question is answered.
    script.then(SkTest::ModalScript::click(QStringLiteral("No")));
    script.start();
    emit central->udpSocket->listReceived({QStringLiteral("prog"), fixturePath});
    QVERIFY(script.problems.isEmpty());
    // value() gives an empty string when no window was seen, so that case ends as a failed
    // comparison and not as an invalid index.
    QCOMPARE(script.seen.value(0), QStringLiteral("Warning"));
    QVERIFY(central->settings->recentFiles.contains(fixturePath));
}

// A hand-over that arrives while a modal window is open is dropped, not kept for later: the
// window may still work on the collection that is open.
void TestCentralWidget::handOverDroppedWhileModal()
{
    openEmptyCollection();
    // Earlier hand-overs have saved this path in the settings file that each new window can read,
    // so the final check means something only after the list has been emptied.
    central->settings->recentFiles.clear();
    QDialog dialog(central);
    // exec() does not return before the dialog closes, so the request has to come from a timer
    // that fires inside its event loop. The check in it makes sure that the dialog really is the
    // active modal window at that moment.
    QTimer::singleShot(0, &dialog, [&] {
        QVERIFY(QApplication::activeModalWidget() == &dialog);
        emit central->udpSocket->listReceived({QStringLiteral("prog"), fixturePath});
        dialog.accept();
    });
    dialog.exec();
    // Gives a request that was put off, where it should have been dropped, the chance to run
    // before the state is checked.
    QApplication::processEvents();
    QCOMPARE(central->dataFile->fileName, QStringLiteral("shelf.zfk"));
    QVERIFY(!central->settings->recentFiles.contains(fixturePath));
}

// Many starts at once, each naming a file that does not load: one message, then the database
// manager, and nothing for the requests that came while they were open.
void TestCentralWidget::handOverBurstShowsOneMessage()
{
    // The socket path belongs to the local receiver and not to the member's declared type, hence
    // the cast. This test goes through the real socket, unlike those that emit the signal, because
    // the queue of waiting messages is what matters here.
    auto *receiver = qobject_cast<CLocalHandOverReceiver *>(central->udpSocket);
    QVERIFY(receiver);
    QVERIFY(!receiver->socketPath().isEmpty());
    SkTest::ModalScript script;
    // The order is part of the expectation: first the error is confirmed with "Ok", then the
    // manager is closed.
    script.then(SkTest::ModalScript::click(QStringLiteral("Ok")));
    script.then(SkTest::ModalScript::closeWindow());
    script.start();
    // All of them are waiting before the window reads the first.
    for (int i = 0; i < 33; ++i)
        QVERIFY(CLocalHandOverSender(receiver->socketPath())
                        .send({QStringLiteral("prog"), damagedPath}));
    SkTest::verifyFinished(script);
    // Leaves time for the remaining requests to come through the event loop. A message shown for
    // one of them would be added to the list compared next.
    QTest::qWait(1000);
    QCOMPARE(script.seen,
             (QStringList {QStringLiteral("Error"), QStringLiteral("DataBase Manager")}));
    QVERIFY2(script.problems.isEmpty(), qPrintable(script.problems.join(QLatin1Char('\n'))));
    QVERIFY(central->dataFile->isNull());
}

// A collection named at start that does not load leaves nothing open: the database manager
// follows, as on a start without a collection.
void TestCentralWidget::refusedAtStartOpensManager_data()
{
    QTest::addColumn<bool>("commandLine");
    QTest::newRow("command line") << true;
    QTest::newRow("hand-over") << false;
}

void TestCentralWidget::refusedAtStartOpensManager()
{
    QFETCH(bool, commandLine);
    SkTest::ModalScript script;
    script.then(SkTest::ModalScript::click(QStringLiteral("Ok")));
    script.then(SkTest::ModalScript::closeWindow());
    script.start();
    // A collection from the command line is stored as name and folder before the timer runs, and
    // start-up then loads it. Setting the two fields and starting the timer repeats that inside
    // the test.
    if (commandLine) {
        const QFileInfo info(damagedPath);
        central->dataFile->fileName = info.fileName();
        central->dataFile->folder = info.absolutePath();
        central->startupTimer->start();
        QTRY_VERIFY(central->startupTimer == nullptr);
    } else {
        // The same damaged file, arriving after start-up with nothing open. Both ways have to end
        // with the same two windows in the same order.
        emit central->udpSocket->listReceived({QStringLiteral("prog"), damagedPath});
    }
    SkTest::verifyFinished(script);
    QCOMPARE(script.seen,
             (QStringList {QStringLiteral("Error"), QStringLiteral("DataBase Manager")}));
    QVERIFY(central->dataFile->isNull());
}

void TestCentralWidget::exitAsksToSaveModified()
{
    openEmptyCollection();
    central->dataFile->modified = true;
    SkTest::ModalScript script;
    // Closes the question without choosing an answer; what counts is that it was asked once.
    // OnExit() waits inside that window, so the script has to be started first.
    script.then(SkTest::ModalScript::closeWindow());
    script.start();
    central->OnExit();
    QVERIFY(script.problems.isEmpty());
    QCOMPARE(script.seen, QStringList {QStringLiteral("Warning")});
    // Unmodified or nothing open: no question.
    central->dataFile->modified = false;
    // A new script without steps, used just to record windows; the first one still lists its
    // "Warning". An unmodified collection must let the exit pass without a question.
    SkTest::ModalScript none;
    none.start();
    central->OnExit();
    QVERIFY(none.seen.isEmpty());
}

// Backups and restores report from inside the engine; the central widget shows those reports
// and answers its folder questions, and stops doing so once it is gone.
void TestCentralWidget::engineMessagesReachTheUser()
{
    SkTest::ModalScript script;
    script.then(SkTest::ModalScript::click(QStringLiteral("Ok")));
    script.start();
    // A static call that names no window. The central widget built in init() has to have
    // registered itself for it to appear.
    CUiHooks::message(QStringLiteral("Error"), QStringLiteral("Can't create Backup!"));
    QVERIFY2(script.problems.isEmpty(), qPrintable(script.problems.join(QLatin1Char('\n'))));
    QCOMPARE(script.seen.value(0), QStringLiteral("Error"));
    SkTest::ModalScript chooser;
    chooser.then(SkTest::ModalScript::choosePath(SkTest::homePath()));
    chooser.start();
    // The path chosen in the dialog must come back unchanged as the answer to the engine's
    // question.
    QCOMPARE(CUiHooks::chooseFolder(QStringLiteral("Select path to recovery")), SkTest::homePath());
    QVERIFY(chooser.problems.isEmpty());

    // Destroyed in the middle of the test to check that the hooks no longer point to the widget. A
    // hook left behind would call into a deleted object.
    delete window;
    window = nullptr;
    central = nullptr;
    SkTest::ModalScript none;
    none.start();
    CUiHooks::message(QStringLiteral("Error"), QStringLiteral("Can't create Backup!"));
    // Without anyone to ask, the answer is an empty path, which callers have to take as no folder
    // chosen.
    QVERIFY(CUiHooks::chooseFolder(QStringLiteral("Select path to recovery")).isEmpty());
    QVERIFY(none.seen.isEmpty());
}

void TestCentralWidget::firstStartOpensWelcomePage()
{
    // The window from init() was built while a settings file existed, so it cannot count as a
    // first start; the file has to go before another is built.
    delete window;
    window = nullptr;
    CAppSettings settings;
    QFile::remove(settings.dataRoot + QStringLiteral("/zfkset.cfg"));
    // In place before the window is built, so that the address the program opens is noted from the
    // beginning.
    CUrlRecorder recorder;
    std::unique_ptr<SkTest::ModalScript> closeAll(makeCloser());
    window = new FS;
    central = window->mainWidget;
    QVERIFY(central->firstStart);
    window->show();
    // The timer is left running here, unlike in init(), because the page is expected by the time
    // start-up ends. The closer deals with the modal windows that open on the way.
    QTRY_VERIFY(central->startupTimer == nullptr);
    QCOMPARE(recorder.urls, QList<QUrl> {QUrl(CShelfkeep::firstRunPageAddress())});
}

void TestCentralWidget::updateCheckWhenDue_data()
{
    // Intervals are stored as 0 for no checks, 1 daily, 2 weekly and 3 monthly. The rows lie on
    // both sides of each limit: 20 and 25 hours around a day, 5 and 8 days around a week, 20 and
    // 40 days around a month, wide enough for months of different length. With 0 even 400 days do
    // not make a check due.
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("hoursSinceCheck");
    QTest::addColumn<bool>("due");
    QTest::newRow("never checks") << 0 << 24 * 400 << false;
    QTest::newRow("daily, 20 hours") << 1 << 20 << false;
    QTest::newRow("daily, 25 hours") << 1 << 25 << true;
    QTest::newRow("weekly, 5 days") << 2 << 24 * 5 << false;
    QTest::newRow("weekly, 8 days") << 2 << 24 * 8 << true;
    QTest::newRow("monthly, 20 days") << 3 << 24 * 20 << false;
    QTest::newRow("monthly, 40 days") << 3 << 24 * 40 << true;
}

void TestCentralWidget::updateCheckWhenDue()
{
    QFETCH(int, interval);
    QFETCH(int, hoursSinceCheck);
    QFETCH(bool, due);
    // The decision is taken while the window is being built, so the one from init() is of no use
    // and a new one has to read the settings written below.
    delete window;
    window = nullptr;
    {
        CAppSettings settings;
        // Loads first, so that saving changes these two values and keeps the rest of the file.
        settings.load();
        settings.updateCheckInterval = interval;
        // Moves the last check into the past: 25 hours become 90000 seconds before now. UTC keeps
        // a change to or from summer time from shifting the difference by an hour.
        settings.lastUpdateCheck = QDateTime::currentDateTimeUtc().addSecs(-3600 * hoursSinceCheck);
        settings.save();
    }
    window = new FS;
    central = window->mainWidget;
    central->startupTimer->stop();
    // A check started at start-up says nothing when the version is current.
    QCOMPARE(central->silentUpdateCheck, due);
}

void TestCentralWidget::seedFolders_data()
{
    // The rows treat the user's two folders separately: having one of them must not stop the other
    // from being filled.
    QTest::addColumn<bool>("firstStart");
    QTest::addColumn<bool>("userParsers");
    QTest::addColumn<bool>("userTemplate");
    QTest::newRow("first start, nothing there") << true << false << false;
    QTest::newRow("later start, nothing there") << false << false << false;
    QTest::newRow("user's parser package there") << false << true << false;
    QTest::newRow("user's preview template there") << false << false << true;
}

void TestCentralWidget::seedFolders()
{
    QFETCH(bool, firstStart);
    QFETCH(bool, userParsers);
    QFETCH(bool, userTemplate);
    QTemporaryDir root;
    // Creates the parent folders as well, so the order of the calls does not matter. It returns
    // nothing, because QVERIFY leaves the function with a plain return.
    auto write = [](const QString &path, const QByteArray &bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    // Ends with a slash, since the file names below are appended to it directly.
    const QString app = root.path() + QStringLiteral("/fsdata/");
    write(app + QStringLiteral("templates/parsers/parser.prb"), "shipped");
    write(app + QStringLiteral("templates/templatePreview/shipped.html"), "<html/>");
    // The samples: one collection beside its picture folder, one in a folder of its own name.
    const QByteArray collection = SkCollectionBuilder::save(*central->dataFile);
    write(app + QStringLiteral("samples/sample.zfk"), collection);
    write(app + QStringLiteral("samples/sample/img00000001.jpg"), "cover");
    write(app + QStringLiteral("samples/wrapped.zfk/wrapped.zfk"), collection);
    write(app + QStringLiteral("samples/wrapped.zfk/wrapped/img00000002.jpg"), "cover 2");
    const QString data = root.path() + QStringLiteral("/data");
    const QString parser = data + QStringLiteral("/TavrinFS/parser.prb");
    const QString templates = data + QStringLiteral("/TavrinFS/templatePreview.zfk/");
    // Written before the seeding, with other content than the shipped file, so that an overwritten
    // file could be told from a kept one.
    if (userParsers)
        write(parser, "mine");
    // The user's folder holds a file of another name. The shipped template is still not expected
    // beside it: an existing folder is left as it is and not completed.
    if (userTemplate)
        write(templates + QStringLiteral("mine.html"), "<html/>");

    CAppSettings settings;
    settings.appFolder = app;
    settings.templatesFolder = app + QStringLiteral("templates/");
    // Sends the settings file and the user's folders into the temporary root, away from the home
    // folder that the other tests share.
    settings.dataRoot = data;
    settings.recentFiles.clear();
    // A static call on the settings alone; the window plays no part in it beyond the collection
    // bytes saved above.
    CShelfkeep::seedFolders(&settings, firstStart);

    QFile parserFile(parser);
    QVERIFY(parserFile.open(QIODevice::ReadOnly));
    QCOMPARE(parserFile.readAll(), userParsers ? QByteArray("mine") : QByteArray("shipped"));
    QCOMPARE(QFileInfo::exists(templates + QStringLiteral("shipped.html")), !userTemplate);

    // The samples go to the user's documents folder, which lies outside the temporary root and is
    // not removed together with it.
    const QString docsFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                               + QStringLiteral("/Tavrin Folio Shelfkeep Docs/");
    const QString docs = docsFolder + QStringLiteral("sample.zfk");
    // For the sample wrapped in a folder of its own name, the recent files must list the
    // collection inside and not the folder, although both end in .zfk.
    const QString wrapped = docsFolder + QStringLiteral("wrapped.zfk/wrapped.zfk");
    QCOMPARE(QFileInfo::exists(docs), firstStart);
    QCOMPARE(settings.recentFiles.contains(docs), firstStart);
    QCOMPARE(settings.recentFiles.contains(wrapped), firstStart);
    // The collections come with their pictures.
    QCOMPARE(QFileInfo::exists(docsFolder + QStringLiteral("sample/img00000001.jpg")), firstStart);
    QCOMPARE(QFileInfo::exists(docsFolder + QStringLiteral("wrapped.zfk/wrapped/img00000002.jpg")),
             firstStart);
    // The settings are saved as part of a first start; a later one must not write the file.
    QCOMPARE(QFileInfo::exists(data + QStringLiteral("/zfkset.cfg")), firstStart);
    // The documents folder outlasts the row. Samples left by the first row would make the
    // following rows fail, as they expect none to be there.
    QDir(docsFolder).removeRecursively();
}

// The include after this line brings in the code moc generates for the class. It is needed because
// a class with Q_OBJECT is declared in a source file here and not in a header.
SK_TEST_MAIN(TestCentralWidget)
#include "tst_centralwidget.moc"
