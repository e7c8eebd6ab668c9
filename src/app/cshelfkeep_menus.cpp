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
    auto tr = [this](const char *text) { return translate(langTable, QString::fromUtf8(text)); };
    auto add = [this](QMenu *menu, const QString &caption, void (CShelfkeep::*slot)()) {
        auto *action = new QAction(caption, this);
        connect(action, &QAction::triggered, this, slot);
        menu->addAction(action);
        return action;
    };

    itemMenu = new QMenu(tr("Item"), this);
    add(itemMenu, tr("Edit"), &CShelfkeep::OnEditItem);
    add(itemMenu, tr("Edit Selected"), &CShelfkeep::OnEditItems);
    add(itemMenu, tr("Update Selected"), &CShelfkeep::OnBookUpdater);
    add(itemMenu, tr("Copy"), &CShelfkeep::OnCopyItem);
    itemMenu->addSeparator();
    add(itemMenu, tr("Print"), &CShelfkeep::OnPrintItem);
    add(itemMenu, tr("Save to PDF"), &CShelfkeep::OnSavePDFItem);
    add(itemMenu, tr("Save to HTML"), &CShelfkeep::OnSaveHTMLItem);
    add(itemMenu,
        tr("Export Selected Items to") + QStringLiteral(" .CSV"),
        static_cast<void (CShelfkeep::*)()>(&CShelfkeep::OnExportCSVSel));
    add(itemMenu,
        tr("Export Visible Items to") + QStringLiteral(" .CSV"),
        &CShelfkeep::OnExportCSVVisible);
    itemMenu->addSeparator();
    add(itemMenu,
        tr("Calc statistics for selected items"),
        static_cast<void (CShelfkeep::*)()>(&CShelfkeep::OnCalcSelectedItemsStat));
    add(itemMenu, tr("Calc statistics for visible items"), &CShelfkeep::OnCalcVisibleItemsStat);
    itemMenu->addSeparator();
    add(itemMenu, tr("Delete"), &CShelfkeep::OnDelItem);
    itemMenu->addSeparator();
    add(itemMenu, tr("Find on Delcampe"), &CShelfkeep::OnLookDelcampe);
    ebayMenu = new QMenu(tr("Find on eBay"), this);
    add(ebayMenu, QStringLiteral("ebay.com"), &CShelfkeep::OnLookEBayCom);
    add(ebayMenu, QStringLiteral("ebay.co.uk"), &CShelfkeep::OnLookEBayCoUk);
    add(ebayMenu, QStringLiteral("ebay.fr"), &CShelfkeep::OnLookEBayFr);
    add(ebayMenu, QStringLiteral("ebay.de"), &CShelfkeep::OnLookEBayDe);
    add(ebayMenu, QStringLiteral("ebay.es"), &CShelfkeep::OnLookEBayEs);
    add(ebayMenu, QStringLiteral("ebay.it"), &CShelfkeep::OnLookEBayIt);
    itemMenu->addMenu(ebayMenu);
    add(itemMenu, tr("Find on Amazon"), &CShelfkeep::OnLookAmazon);

    templateMenu = new QMenu(tr("Style"), this);
    templateGroup = new QActionGroup(this);
    templateGroup->setExclusive(true);

    exportMenu = new QMenu(tr("Export") + QStringLiteral("..."), this);
    add(exportMenu, tr("Export All to") + QStringLiteral(" .CSV"), &CShelfkeep::OnExportCSV);
    add(exportMenu,
        tr("Export Visible Items to") + QStringLiteral(" .CSV"),
        &CShelfkeep::OnExportCSVVisible);
    add(exportMenu, tr("Send to Dropbox"), &CShelfkeep::OnSendDropBox);

    importMenu = new QMenu(tr("Import") + QStringLiteral("..."), this);
    importCsvAction = add(importMenu,
                          tr("Import from") + QStringLiteral(" .CSV"),
                          &CShelfkeep::OnImportCSV);
    add(importMenu, tr("Import from Dropbox"), &CShelfkeep::onSyncDropBox);

    layoutMenu = new QMenu(tr("Layout"), this);
    layoutGroup = new QActionGroup(this);
    layoutGroup->setExclusive(true);
    const QStringList layoutNames = {tr("Vertical Split"),
                                     tr("Combined layout"),
                                     tr("Vertical"),
                                     tr("Horizontal")};
    for (const QString &name : layoutNames) {
        QAction *action = add(layoutMenu, name, &CShelfkeep::OnLayoutChange);
        action->setCheckable(true);
        layoutGroup->addAction(action);
        layoutActions.append(action);
    }

    styleMenu = new QMenu(tr("Style"), this);
    styleGroup = new QActionGroup(this);
    styleGroup->setExclusive(true);
    const QStringList themeNames = settings->theme ? settings->theme->themeNames : QStringList();
    for (const QString &name : themeNames) {
        QAction *action = add(styleMenu, translate(langTable, name), &CShelfkeep::OnStyleChange);
        action->setCheckable(true);
        styleGroup->addAction(action);
        styleActions.append(action);
    }
}

// The signals of the views, besides the category panel's (connected where it is made).
void CShelfkeep::connectViews()
{
    CDataGrid *grid = listWidget->grid;
    connect(grid,
            &QTableWidget::itemSelectionChanged,
            this,
            static_cast<void (CShelfkeep::*)()>(&CShelfkeep::updateControlStatus));
    connect(grid, &QTableWidget::itemDoubleClicked, this, &CShelfkeep::OnGridItemDoubleClicked);
    connect(grid, &CDataGrid::mousePressEventSignal, this, &CShelfkeep::OnGridListMouseClick);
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
    connect(cards, &CListView::signalSelectAllStart, this, &CShelfkeep::selectAllStart);
    connect(cards, &CListView::signalSelectAllEnd, this, &CShelfkeep::selectAllEnd);
    connect(cards, &QListView::doubleClicked, this, &CShelfkeep::OnThumbItemDoubleClicked);
    connect(cards, &QListView::customContextMenuRequested, this, &CShelfkeep::OnThumbMouseContext);
    slotUpdateThumbsSelect();
    connect(preview, &CItemPreview::signalLoadTemplate, this, &CShelfkeep::OnUpdateTemplatesSet);
}

// Every ribbon control to the command it triggers. The ribbon itself runs none.
void CShelfkeep::connectRibbon()
{
    CTab *r = ribbon;
    auto click = [this](QAbstractButton *button, void (CShelfkeep::*slot)()) {
        connect(button, &QAbstractButton::clicked, this, slot);
    };
    using Plain = void (CShelfkeep::*)();

    click(r->quickOpenButton, static_cast<Plain>(&CShelfkeep::OnOpenDoc));
    click(r->quickSaveButton, &CShelfkeep::OnSaveDoc);

    click(r->listButton, &CShelfkeep::OnList);
    connect(r->heightButton,
            &QAbstractButton::clicked,
            listWidget,
            &CListWidget::slotPopupScaleGrid);
    click(r->cardsSplit->mainButton, &CShelfkeep::OnThumb);
    click(r->cardsSplit->arrowButton, &CShelfkeep::OnThumbSelSet);
    click(r->cardsManagerButton, &CShelfkeep::slotOnThumbSet);
    connect(r->scaleButton,
            &QAbstractButton::clicked,
            listWidget,
            &CListWidget::slotPopupScaleThumbs);
    click(r->detailsSplit->mainButton, &CShelfkeep::OnDetails);
    click(r->detailsSplit->arrowButton, &CShelfkeep::OnLayoutSettings);
    click(r->detailsManagerButton, &CShelfkeep::OnLayoutManager);
    click(r->templateStyleButton, &CShelfkeep::OnPopupTemplates);
    click(r->printButton, &CShelfkeep::OnPrintPreview);
    click(r->editButton, &CShelfkeep::OnFastEdit);
    click(r->statSplit->mainButton, &CShelfkeep::OnStat);
    connect(r->statSplit->arrowButton,
            &QAbstractButton::clicked,
            preview,
            &CItemPreview::slotStatSettings);
    connect(r->statManagerButton,
            &QAbstractButton::clicked,
            preview,
            &CItemPreview::slotStatsDialog);
    connect(r->statRefreshButton,
            &QAbstractButton::clicked,
            preview,
            &CItemPreview::slotStatsRefresh);
    click(r->filterButton, &CShelfkeep::OnFilter);
    click(r->filterToggleButton, &CShelfkeep::OnFilterTrig);
    click(r->tagsButton, &CShelfkeep::OnTagsTrig);
    connect(r->sortCombo,
            QOverload<int>::of(&QComboBox::currentIndexChanged),
            this,
            &CShelfkeep::slotSubSorting);
    connect(r->subSortCombo,
            QOverload<int>::of(&QComboBox::currentIndexChanged),
            this,
            &CShelfkeep::slotSubSorting);
    connect(r->searchBox->lineEdit, &QLineEdit::textEdited, this, &CShelfkeep::slotOnSearch);
    click(r->searchSettingsButton, &CShelfkeep::slotOnSearchSetting);

    click(r->openButton, static_cast<Plain>(&CShelfkeep::OnOpenDoc));
    click(r->newButton, &CShelfkeep::slotCreatDBDialog);
    click(r->saveButton, &CShelfkeep::OnSaveDoc);
    click(r->saveAsButton, static_cast<Plain>(&CShelfkeep::OnSaveCopy));
    click(r->saveTemplateButton, &CShelfkeep::OnSaveTemplate);
    click(r->passwordButton, &CShelfkeep::OnSetPassword);
    click(r->importSplit->mainButton, &CShelfkeep::OnImportCSV);
    click(r->importSplit->arrowButton, &CShelfkeep::onImport);
    click(r->exportSplit->mainButton, &CShelfkeep::OnExportCSV);
    click(r->exportSplit->arrowButton, &CShelfkeep::onExport);
    click(r->backupButton, &CShelfkeep::manualBackupNow);
    click(r->backupManagerButton, &CShelfkeep::OnBackupManager);

    click(r->reportButton, &CShelfkeep::OnReport);
    click(r->defaultValuesButton, &CShelfkeep::OnDataDefValues);
    click(r->editTemplateButton, static_cast<Plain>(&CShelfkeep::OnEditTemplate));
    click(r->authorsManagerButton, &CShelfkeep::OnAuthorsMgr);
    click(r->dbSettingsButton, static_cast<Plain>(&CShelfkeep::OnChangeStructure));
    click(r->currencyDateButton, &CShelfkeep::OnCurSettings);
    click(r->refreshDbButton, &CShelfkeep::OnRefreshAll);
    click(r->calculateButton, &CShelfkeep::OnFieldCalculator);
    click(r->layoutSplit->mainButton, &CShelfkeep::onLayout);
    click(r->layoutSplit->arrowButton, &CShelfkeep::onLayout);
    click(r->styleSplit->mainButton, &CShelfkeep::onStyle);
    click(r->styleSplit->arrowButton, &CShelfkeep::onStyle);
    click(r->preferencesButton, &CShelfkeep::OnPreferences);
    click(r->userFilesButton, &CShelfkeep::OnShowUserFiles);
    click(r->updateScriptsButton, &CShelfkeep::onForcedUpdate);
    click(r->checkUpdatesButton, &CShelfkeep::onUpdate);

    click(r->userGuideButton, &CShelfkeep::OnManual);
    click(r->aboutButton, &CShelfkeep::OnAbout);
    click(r->contactButton, &CShelfkeep::OnContact);
    click(r->featureRequestButton, static_cast<Plain>(&CShelfkeep::OnRequest));
    click(r->bugReportButton, &CShelfkeep::OnSupport);
}

// Pops a menu up at the top-left corner of a split button's arrow part, `down` pixels lower.
static void popUnder(QMenu *menu, CComboButton *split, int down)
{
    menu->popup(split->arrowButton->mapToGlobal(QPoint(0, 0)) + QPoint(0, down));
}

void CShelfkeep::onExport()
{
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

void CShelfkeep::slotUpdateThumbsSelect()
{
    if (QItemSelectionModel *selection = listWidget->cardView->selectionModel())
        connect(selection,
                &QItemSelectionModel::selectionChanged,
                this,
                static_cast<void (CShelfkeep::*)()>(&CShelfkeep::OnThumbItemChanged),
                Qt::UniqueConnection);
}
