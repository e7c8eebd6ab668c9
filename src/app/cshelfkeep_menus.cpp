/*
 * Builds the popup menus of the central widget and ties menu entries, ribbon controls and view
 * signals to the slots that do the work. Menu actions and ribbon controls are recorded in
 * commandControls under their command's name as they are linked, and that name is checked again on
 * every trigger, before the command runs. The same list later lets disableCommandsToCome grey out
 * controls by command name, so it has to run after the linking. The ribbon, the preview, the list
 * widget and the item buttons must already exist when the connecting methods run. The short
 * methods at the end only pop up menus that buildMenus has made.
 */
#include "cshelfkeep.h"

#include "cappsettings.h"
#include "ccategorylist.h"
#include "ccombobutton.h"
#include "cdatagrid.h"
#include "cdrawbutton.h"
#include "cfastsearch.h"
#include "citempreview.h"
#include "clistview.h"
#include "clistwidget.h"
#include "ctab.h"
#include "cthemeresources.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>

// The popup menus of the central widget, entry by entry. Captions are translated once, here;
// a caption written as text + suffix keeps the suffix untranslated.
void CShelfkeep::buildMenus()
{
    // Hides QObject::tr inside this function, so captions come from langTable and not from Qt's
    // own translators. The source text is read as UTF-8.
    auto tr = [this](const char *text) { return translate(langTable, QString::fromUtf8(text)); };
    auto add = [this](QMenu *menu,
                      const QString &caption,
                      QObject *receiver,
                      const std::function<void()> &run,
                      const char *name) {
        // The action belongs to this widget, not to the menu: QMenu::addAction takes no ownership,
        // so clearing a menu removes the entry without deleting the action. The pointer recorded
        // in commandControls therefore stays good.
        auto *action = new QAction(caption, this);
        linkCommand(action, receiver, run, name);
        menu->addAction(action);
        return action;
    };

    itemMenu = new QMenu(tr("Item"), this);
    // SK_COMMAND fills three parameters at once: the receiver, the function to run and the
    // command's name. That is why add is called with what looks like three arguments though it
    // takes five.
    add(itemMenu, tr("Edit"), SK_COMMAND(CShelfkeep, this, OnEditItem));
    add(itemMenu, tr("Edit Selected"), SK_COMMAND(CShelfkeep, this, OnEditItems));
    add(itemMenu, tr("Update Selected"), SK_COMMAND(CShelfkeep, this, OnBookUpdater));
    add(itemMenu, tr("Copy"), SK_COMMAND(CShelfkeep, this, OnCopyItem));
    itemMenu->addSeparator();
    add(itemMenu, tr("Print"), SK_COMMAND(CShelfkeep, this, OnPrintItem));
    add(itemMenu, tr("Save to PDF"), SK_COMMAND(CShelfkeep, this, OnSavePDFItem));
    add(itemMenu, tr("Save to HTML"), SK_COMMAND(CShelfkeep, this, OnSaveHTMLItem));
    add(itemMenu,
        tr("Export Selected Items to") + QStringLiteral(" .CSV"),
        SK_COMMAND(CShelfkeep, this, OnExportCSVSel));
    // The same command is also in the export menu. Both entries are recorded under one name, so a
    // filter or a disabling by name reaches both.
    add(itemMenu,
        tr("Export Visible Items to") + QStringLiteral(" .CSV"),
        SK_COMMAND(CShelfkeep, this, OnExportCSVVisible));
    itemMenu->addSeparator();
    add(itemMenu,
        tr("Calc statistics for selected items"),
        SK_COMMAND(CShelfkeep, this, OnCalcSelectedItemsStat));
    add(itemMenu,
        tr("Calc statistics for visible items"),
        SK_COMMAND(CShelfkeep, this, OnCalcVisibleItemsStat));
    itemMenu->addSeparator();
    add(itemMenu, tr("Delete"), SK_COMMAND(CShelfkeep, this, OnDelItem));
    itemMenu->addSeparator();
    add(itemMenu, tr("Find on Delcampe"), SK_COMMAND(CShelfkeep, this, OnLookDelcampe));
    // QMenu::addMenu takes no ownership either, hence the parent given here. The submenu's place
    // in the item menu is set by the addMenu call further down, between the Delcampe and Amazon
    // entries.
    ebayMenu = new QMenu(tr("Find on eBay"), this);
    add(ebayMenu, QStringLiteral("ebay.com"), SK_COMMAND(CShelfkeep, this, OnLookEBayCom));
    add(ebayMenu, QStringLiteral("ebay.co.uk"), SK_COMMAND(CShelfkeep, this, OnLookEBayCoUk));
    add(ebayMenu, QStringLiteral("ebay.fr"), SK_COMMAND(CShelfkeep, this, OnLookEBayFr));
    add(ebayMenu, QStringLiteral("ebay.de"), SK_COMMAND(CShelfkeep, this, OnLookEBayDe));
    add(ebayMenu, QStringLiteral("ebay.es"), SK_COMMAND(CShelfkeep, this, OnLookEBayEs));
    add(ebayMenu, QStringLiteral("ebay.it"), SK_COMMAND(CShelfkeep, this, OnLookEBayIt));
    itemMenu->addMenu(ebayMenu);
    add(itemMenu, tr("Find on Amazon"), SK_COMMAND(CShelfkeep, this, OnLookAmazon));

    // Two menus bear the caption "Style": this one is for the preview templates, the later
    // styleMenu for the themes. The group starts empty, as no template entry is made here.
    templateMenu = new QMenu(tr("Style"), this);
    templateGroup = new QActionGroup(this);
    templateGroup->setExclusive(true);
    // The templates are listed above the line; the add-on command that brings new ones stays
    // below it whenever the list is rebuilt.
    templateMenuEnd = templateMenu->addSeparator();
    add(templateMenu, tr("Update Add-ons"), SK_COMMAND(CShelfkeep, this, onForcedUpdate));

    exportMenu = new QMenu(tr("Export") + QStringLiteral("..."), this);
    add(exportMenu,
        tr("Export All to") + QStringLiteral(" .CSV"),
        SK_COMMAND(CShelfkeep, this, OnExportCSV));
    add(exportMenu,
        tr("Export Visible Items to") + QStringLiteral(" .CSV"),
        SK_COMMAND(CShelfkeep, this, OnExportCSVVisible));
    add(exportMenu, tr("Send to Dropbox"), SK_COMMAND(CShelfkeep, this, OnSendDropBox));

    importMenu = new QMenu(tr("Import") + QStringLiteral("..."), this);
    importCsvAction = add(importMenu,
                          tr("Import from") + QStringLiteral(" .CSV"),
                          SK_COMMAND(CShelfkeep, this, OnImportCSV));
    add(importMenu, tr("Import from Dropbox"), SK_COMMAND(CShelfkeep, this, onSyncDropBox));

    layoutMenu = new QMenu(tr("Layout"), this);
    layoutGroup = new QActionGroup(this);
    layoutGroup->setExclusive(true);
    // The order matters: layoutActions is filled in step with this list, so a position in one is
    // the position in the other. "Vertical", for example, is index 2 in both.
    const QStringList layoutNames = {tr("Vertical Split"),
                                     tr("Combined layout"),
                                     tr("Vertical"),
                                     tr("Horizontal")};
    for (const QString &name : layoutNames) {
        // All layout entries share one command, and the run function carries no argument telling
        // which was picked. The exclusive group leaves the picked action as the only checked one.
        QAction *action = add(layoutMenu, name, SK_COMMAND(CShelfkeep, this, OnLayoutChange));
        action->setCheckable(true);
        layoutGroup->addAction(action);
        layoutActions.append(action);
    }

    styleMenu = new QMenu(tr("Style"), this);
    styleGroup = new QActionGroup(this);
    styleGroup->setExclusive(true);
    // Without a theme the list is empty, and the menu is still created but has no entries, so
    // popping it up needs no null check.
    const QStringList themeNames = settings->theme ? settings->theme->themeNames : QStringList();
    for (const QString &name : themeNames) {
        // Only the caption is translated. The theme's own name is not stored in the action, but
        // styleActions runs parallel to themeNames, so the index leads back to it.
        QAction *action = add(styleMenu,
                              translate(langTable, name),
                              SK_COMMAND(CShelfkeep, this, OnStyleChange));
        action->setCheckable(true);
        styleGroup->addAction(action);
        styleActions.append(action);
    }
}

// The signals of the views, besides the category panel's (connected where it is made).
void CShelfkeep::connectViews()
{
    CDataGrid *grid = listWidget->grid;
    // The grid gets a function, not a value: each call fills fresh keys through headerSubSort, so
    // the grid does not keep a stale sub-sort after the user changes it.
    grid->setHeaderSubSort([this] {
        CDataGrid::SortKeys keys;
        headerSubSort(&keys.subColumn, &keys.subOrder);
        return keys;
    });
    // updateControlStatus is overloaded, with another form taking a bool. The cast picks the one
    // without arguments; a bare member pointer would be ambiguous and not compile.
    connect(grid,
            &QTableWidget::itemSelectionChanged,
            this,
            static_cast<void (CShelfkeep::*)()>(&CShelfkeep::updateControlStatus));
    connect(grid, &QTableWidget::itemDoubleClicked, this, &CShelfkeep::OnGridItemDoubleClicked);
    connect(grid, &CDataGrid::mousePressEventSignal, this, &CShelfkeep::OnGridListMouseClick);
    // The header has a signal of the same name as the grid's. Presses on cells go to
    // OnGridListMouseClick, presses on the header to OnGridMouseClick; keep the two apart.
    connect(grid->customHeader,
            &CCustomHeaderView::mousePressEventSignal,
            this,
            &CShelfkeep::OnGridMouseClick);
    connect(grid->customHeader, &QHeaderView::sectionMoved, this, &CShelfkeep::OnSectionMoved);
    connect(grid->customHeader, &QHeaderView::sectionResized, this, &CShelfkeep::OnSectionResized);
    connect(grid, &QTableWidget::currentItemChanged, this, &CShelfkeep::OnGridItemChanged);
    connect(grid, &CDataGrid::signalSelectAllStart, this, &CShelfkeep::selectAllStart);
    connect(grid, &CDataGrid::signalSelectAllEnd, this, &CShelfkeep::selectAllEnd);
    CListView *cards = listWidget->cardView;
    // The table and the cards report the start and end of a select-all to the same pair of slots,
    // so those slots can't assume which view is the source.
    connect(cards, &CListView::signalSelectAllStart, this, &CShelfkeep::selectAllStart);
    connect(cards, &CListView::signalSelectAllEnd, this, &CShelfkeep::selectAllEnd);
    connect(cards, &QListView::doubleClicked, this, &CShelfkeep::OnThumbItemDoubleClicked);
    // Qt emits this signal only while the view's context menu policy is Qt::CustomContextMenu;
    // with another policy the slot stays silent.
    connect(cards, &QListView::customContextMenuRequested, this, &CShelfkeep::OnThumbMouseContext);
    slotUpdateThumbsSelect();
    connect(preview, &CItemPreview::signalLoadTemplate, this, &CShelfkeep::OnUpdateTemplatesSet);
}

// Every ribbon control and item button to the command it triggers. The ribbon itself runs
// none.
void CShelfkeep::connectRibbon()
{
    CTab *r = ribbon;
    // A shorthand that drops linkCommand's return value, since nothing below needs the control
    // back.
    auto link = [this](QObject *control,
                       QObject *receiver,
                       const std::function<void()> &run,
                       const char *name) { linkCommand(control, receiver, run, name); };

    link(r->quickOpenButton, SK_COMMAND(CShelfkeep, this, OnOpenDoc));
    link(r->quickSaveButton, SK_COMMAND(CShelfkeep, this, OnSaveDoc));

    link(r->listButton, SK_COMMAND(CShelfkeep, this, OnList));
    // Here the receiver is the list widget, not this object. It is the context of the connection,
    // so Qt drops the link if that widget is destroyed first.
    link(r->heightButton, SK_COMMAND(CListWidget, listWidget, slotPopupScaleGrid));
    link(r->cardsSplit->mainButton, SK_COMMAND(CShelfkeep, this, OnThumb));
    link(r->cardsSplit->arrowButton, SK_COMMAND(CShelfkeep, this, OnThumbSelSet));
    link(r->cardsManagerButton, SK_COMMAND(CShelfkeep, this, slotOnThumbSet));
    link(r->scaleButton, SK_COMMAND(CListWidget, listWidget, slotPopupScaleThumbs));
    link(r->detailsSplit->mainButton, SK_COMMAND(CShelfkeep, this, OnDetails));
    link(r->detailsSplit->arrowButton, SK_COMMAND(CShelfkeep, this, OnLayoutSettings));
    link(r->detailsManagerButton, SK_COMMAND(CShelfkeep, this, OnLayoutManager));
    link(r->templateStyleButton, SK_COMMAND(CShelfkeep, this, OnPopupTemplates));
    link(r->printButton, SK_COMMAND(CShelfkeep, this, OnPrintPreview));
    link(r->editButton, SK_COMMAND(CShelfkeep, this, OnFastEditButton));
    link(r->statSplit->mainButton, SK_COMMAND(CShelfkeep, this, OnStat));
    link(r->statSplit->arrowButton, SK_COMMAND(CItemPreview, preview, slotStatSettings));
    link(r->statManagerButton, SK_COMMAND(CItemPreview, preview, slotStatsDialog));
    link(r->statRefreshButton, SK_COMMAND(CItemPreview, preview, slotStatsRefresh));
    // The command behind the arrow button passes no control along, so the preview is handed the
    // button itself.
    preview->statMenuAnchor = r->statSplit->arrowButton;
    link(r->filterButton, SK_COMMAND(CShelfkeep, this, OnFilter));
    link(r->filterToggleButton, SK_COMMAND(CShelfkeep, this, OnFilterTrig));
    link(r->tagsButton, SK_COMMAND(CShelfkeep, this, OnTagsTrig));
    // Both combo boxes run one command, and the new index is not passed on. A change made by code
    // counts too: currentIndexChanged is also emitted when a combo is filled or set, so the
    // command can run without a user's choice.
    link(r->sortCombo, SK_COMMAND(CShelfkeep, this, slotSubSorting));
    link(r->subSortCombo, SK_COMMAND(CShelfkeep, this, slotSubSorting));
    // The search line hands its text on, so it is linked by hand under the same rules.
    commandControls.append(qMakePair(static_cast<QObject *>(r->searchBox->lineEdit),
                                     QStringLiteral("CShelfkeep::slotOnSearch")));
    // textEdited is emitted for typing but not for setText, so code can clear or fill the line
    // without starting a search. linkCommand can't serve here: it knows no line edits, and its run
    // function takes no text.
    connect(r->searchBox->lineEdit, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (commandAllowed(QStringLiteral("CShelfkeep::slotOnSearch")))
            slotOnSearch(text);
    });
    link(r->searchSettingsButton, SK_COMMAND(CShelfkeep, this, slotOnSearchSetting));

    // Open and save are linked twice, here and on the quick buttons, under the same command names,
    // so both pairs are filtered and disabled together.
    link(r->openButton, SK_COMMAND(CShelfkeep, this, OnOpenDoc));
    link(r->newButton, SK_COMMAND(CShelfkeep, this, slotCreatDBDialog));
    link(r->saveButton, SK_COMMAND(CShelfkeep, this, OnSaveDoc));
    link(r->saveAsButton, SK_COMMAND(CShelfkeep, this, OnSaveCopy));
    link(r->saveTemplateButton, SK_COMMAND(CShelfkeep, this, OnSaveTemplate));
    link(r->passwordButton, SK_COMMAND(CShelfkeep, this, OnSetPassword));
    link(r->importSplit->mainButton, SK_COMMAND(CShelfkeep, this, OnImportCSV));
    link(r->importSplit->arrowButton, SK_COMMAND(CShelfkeep, this, onImport));
    link(r->exportSplit->mainButton, SK_COMMAND(CShelfkeep, this, OnExportCSV));
    link(r->exportSplit->arrowButton, SK_COMMAND(CShelfkeep, this, onExport));
    link(r->backupButton, SK_COMMAND(CShelfkeep, this, manualBackupNow));
    link(r->backupManagerButton, SK_COMMAND(CShelfkeep, this, OnBackupManager));

    link(r->reportButton, SK_COMMAND(CShelfkeep, this, OnReport));
    link(r->defaultValuesButton, SK_COMMAND(CShelfkeep, this, OnDataDefValues));
    link(r->editTemplateButton, SK_COMMAND(CShelfkeep, this, OnEditTemplate));
    link(r->authorsManagerButton, SK_COMMAND(CShelfkeep, this, OnAuthorsMgr));
    link(r->dbSettingsButton, SK_COMMAND(CShelfkeep, this, OnChangeStructure));
    link(r->currencyDateButton, SK_COMMAND(CShelfkeep, this, OnCurSettings));
    link(r->refreshDbButton, SK_COMMAND(CShelfkeep, this, OnRefreshAll));
    link(r->calculateButton, SK_COMMAND(CShelfkeep, this, OnFieldCalculator));
    // Both halves of the layout and style buttons open the menu. The import and export buttons
    // differ: their main half runs the CSV command at once, and only the arrow opens the menu.
    link(r->layoutSplit->mainButton, SK_COMMAND(CShelfkeep, this, onLayout));
    link(r->layoutSplit->arrowButton, SK_COMMAND(CShelfkeep, this, onLayout));
    link(r->styleSplit->mainButton, SK_COMMAND(CShelfkeep, this, onStyle));
    link(r->styleSplit->arrowButton, SK_COMMAND(CShelfkeep, this, onStyle));
    link(r->preferencesButton, SK_COMMAND(CShelfkeep, this, OnPreferences));
    link(r->userFilesButton, SK_COMMAND(CShelfkeep, this, OnShowUserFiles));
    link(r->updateScriptsButton, SK_COMMAND(CShelfkeep, this, onForcedUpdate));
    link(r->checkUpdatesButton, SK_COMMAND(CShelfkeep, this, onUpdate));

    link(r->userGuideButton, SK_COMMAND(CShelfkeep, this, OnManual));
    link(r->aboutButton, SK_COMMAND(CShelfkeep, this, OnAbout));
    link(r->contactButton, SK_COMMAND(CShelfkeep, this, OnContact));
    link(r->featureRequestButton, SK_COMMAND(CShelfkeep, this, OnRequest));
    link(r->bugReportButton, SK_COMMAND(CShelfkeep, this, OnSupport));

    // The three item buttons under the panes.
    link(addButton, SK_COMMAND(CShelfkeep, this, OnAddItemNoWeb));
    link(addWebButton, SK_COMMAND(CShelfkeep, this, OnAddItemWeb));
    link(deleteButton, SK_COMMAND(CShelfkeep, this, OnDelItem));
}

// Records the control under its command name and connects its natural signal, chosen by type:
// clicked, triggered or currentIndexChanged. A null or unsupported control is still recorded but
// only gives a warning. Returns the control it was given.
QObject *CShelfkeep::linkCommand(QObject *control,
                                 QObject *receiver,
                                 const std::function<void()> &run,
                                 const char *name)
{
    const QString command = QString::fromLatin1(name);
    commandControls.append(qMakePair(control, command));
    // The check happens at the moment of the trigger, so a filter set or changed after linking
    // still counts. Taking no parameters, the lambda lets Qt drop the checked flag or index the
    // signal carries.
    auto guarded = [this, run, command] {
        if (commandAllowed(command))
            run();
    };
    if (auto *button = qobject_cast<QAbstractButton *>(control))
        connect(button, &QAbstractButton::clicked, receiver, guarded);
    else if (auto *action = qobject_cast<QAction *>(control))
        connect(action, &QAction::triggered, receiver, guarded);
    else if (auto *combo = qobject_cast<QComboBox *>(control))
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), receiver, guarded);
    else
        qWarning("linkCommand: %s has no control to link", name);
    return control;
}

// The filter answers in the opposite sense: true from commandFilter means the command must not run
// here. With no filter set, every command is allowed.
bool CShelfkeep::commandAllowed(const QString &command) const
{
    return !commandFilter || !commandFilter(command);
}

// Call it once the controls are linked: one added to commandControls later is not reached. It only
// disables and does not enable anything again.
void CShelfkeep::disableCommandsToCome()
{
    const QStringList &toCome = commandsToCome();
    for (const auto &link : qAsConst(commandControls)) {
        if (!toCome.contains(link.second))
            continue;
        // Buttons, combo boxes and the search line are widgets, while menu entries are QActions,
        // which are not; so both casts are needed. A null entry fails both and is passed over.
        if (auto *widget = qobject_cast<QWidget *>(link.first))
            widget->setEnabled(false);
        else if (auto *action = qobject_cast<QAction *>(link.first))
            action->setEnabled(false);
    }
}

// Pops a menu up at the top-left corner of a split button's arrow part, `down` pixels lower.
static void popUnder(QMenu *menu, CComboButton *split, int down)
{
    // mapToGlobal turns the arrow's own corner into screen coordinates, which popup expects. With
    // the arrow at (400, 120) and down at 17, the menu opens at (400, 137). popup returns at once,
    // without waiting for a choice.
    menu->popup(split->arrowButton->mapToGlobal(QPoint(0, 0)) + QPoint(0, down));
}

void CShelfkeep::onExport()
{
    // Uses the menu made in buildMenus, so that must have run before the arrow can be clicked.
    popUnder(exportMenu, ribbon->exportSplit, 17);
}

void CShelfkeep::onImport()
{
    popUnder(importMenu, ribbon->importSplit, 17);
}

void CShelfkeep::onLayout()
{
    popUnder(layoutMenu, ribbon->layoutSplit, 17);
}

void CShelfkeep::onStyle()
{
    popUnder(styleMenu, ribbon->styleSplit, 17);
}

