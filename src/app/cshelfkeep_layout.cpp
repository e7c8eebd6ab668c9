/*
 * Places the main window's controls, handles its keys and applies the chosen theme and pane
 * layout. Controls outside the splitters are positioned by hand on each resize, with fixed
 * distances from the edges. A style choice passes through OnApplyStyle, which switches the theme
 * first and then lets applyInterfaceStyle restyle and scale the widgets. A layout choice only
 * turns and resizes the splitters and adjusts the preview. The code follows settings, dataFile and
 * the preview, and treats the theme as optional, but expects the widgets themselves to exist.
 */
#include "cshelfkeep.h"

#include "cappsettings.h"
#include "ccategorylist.h"
#include "ccombobutton.h"
#include "cdatagrid.h"
#include "cdrawbutton.h"
#include "cfastsearch.h"
#include "cfastedit.h"
#include "citempreview.h"
#include "clistview.h"
#include "clistwidget.h"
#include "cprogressdialog.h"
#include "cribbonpanel.h"
#include "cstatuswidget.h"
#include "ctab.h"
#include "cthemeresources.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>

namespace {
// Replaces the font-size marker of a sheet by the scaled size.
QString scaleFontMarker(QString sheet, double scale)
{
    // With scale 1.5 the marker becomes "font-size: 18px;". A sheet without the marker comes back
    // unchanged, and so does one already scaled, so a new scale needs a fresh sheet from the
    // theme.
    return sheet.replace(QStringLiteral("/*FONT_SCALE_12PX*/"),
                         QStringLiteral("font-size: ") + QString::number(12 * scale)
                                 + QStringLiteral("px;"));
}
} // namespace

// The offsets depend on each other: in a window 700 high the splitter runs from 135 to 640 and the
// item buttons start at 643. A change to the ribbon height of 135 must also be made in the
// splitter's top and height.
void CShelfkeep::resizeEvent(QResizeEvent *event)
{
    const int w = event->size().width();
    const int h = event->size().height();
    ribbon->resize(width() - 14, 135);
    addButton->move(10, h - 57);
    addWebButton->move(100, h - 57);
    deleteButton->move(190, h - 57);
    logoButton->move((w - logoButton->width()) / 2, h - 50);
    statusWidget->setGeometry(w - 400, h - 50, w - 600, 44);
    outerSplitter->setGeometry(7, 135, w - 17, h - 195);
}

// Besides the background this keeps the window title current, so a change of title, name or
// modified flag shows at the next repaint.
void CShelfkeep::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (settings->theme)
        settings->theme->paintBackground(&painter, this, 0, false);
    if (!dataFile->isNull()) {
        QString text = title + QStringLiteral(" - ") + dbHeader->name;
        if (dataFile->modified)
            text += QLatin1Char('*');
        // Compared first, so that ordinary repaints do not set the same title again and again.
        if (mainWindow()->windowTitle() != text)
            mainWindow()->setWindowTitle(text);
    }
}

void CShelfkeep::showEvent(QShowEvent *) { }

void CShelfkeep::OnHide() { }

void CShelfkeep::OnMaximize()
{
    // indexOf gives -1 for a screen that is not in the list; qMax turns that into 0, the first
    // screen.
    settings->screenNumber = qMax(0, QGuiApplication::screens().indexOf(mainWindow()->screen()));
}

void CShelfkeep::mouseReleaseEvent(QMouseEvent *)
{
    OnMaximize();
}

// Remembers Alt and A separately, so the pair adds an item whichever key goes down first. Delete,
// Backspace and Enter on the grid are tested before the pair and win over it. Whatever is not used
// goes to QWidget, which lets the parents have it.
void CShelfkeep::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Alt)
        altDown = true;
    if (event->key() == Qt::Key_A)
        aDown = true;
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)
        OnDelItem();
    else if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
             && listWidget->grid->hasFocus())
        // The grid leaves Enter to its parents: on a row it edits the row's item.
        OnEditItem();
    else if (altDown && aDown)
        OnAddItem(false, nullptr, false);
    else
        QWidget::keyPressEvent(event);
}

// Each release clears only its own key, so holding Alt and pressing A again adds another item.
void CShelfkeep::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Alt)
        altDown = false;
    if (event->key() == Qt::Key_A)
        aDown = false;
}

void CShelfkeep::updateControlStatus()
{
    // Judges by the grid's selection alone.
    updateControlStatus(false);
}

// Enables the controls by the collection's state (nothing open, or open) and by the grid's
// selection, and shows the filter and tag-filter state on their ribbon buttons.
void CShelfkeep::updateControlStatus(bool selectionAnyway)
{
    // The dataFile object exists even with no collection open; isNull tells the two states apart.
    const bool open = !dataFile->isNull();
    CTab *r = ribbon;

    importCsvAction->setEnabled(open);
    addButton->setEnabled(open);
    addWebButton->setEnabled(open);
    categoryList->setEnabled(open);
    // The casts give the braced list one element type, which the loop needs. Of importSplit only
    // the main button is switched, while the export, layout and style splits are switched whole. A
    // new control that needs an open collection belongs in this list.
    for (QWidget *widget : {static_cast<QWidget *>(r->listPanel),
                            static_cast<QWidget *>(r->cardsPanel),
                            static_cast<QWidget *>(r->detailsPanel),
                            static_cast<QWidget *>(r->editPanel),
                            static_cast<QWidget *>(r->statisticPanel),
                            static_cast<QWidget *>(r->filterPanel),
                            static_cast<QWidget *>(r->sortingPanel),
                            static_cast<QWidget *>(r->searchBox),
                            static_cast<QWidget *>(r->searchSettingsButton),
                            static_cast<QWidget *>(r->quickSaveButton),
                            static_cast<QWidget *>(r->saveButton),
                            static_cast<QWidget *>(r->saveAsButton),
                            static_cast<QWidget *>(r->saveTemplateButton),
                            static_cast<QWidget *>(r->passwordButton),
                            static_cast<QWidget *>(r->exportSplit),
                            static_cast<QWidget *>(r->importSplit->mainButton),
                            static_cast<QWidget *>(r->backupButton),
                            static_cast<QWidget *>(r->reportButton),
                            static_cast<QWidget *>(r->defaultValuesButton),
                            static_cast<QWidget *>(r->editTemplateButton),
                            static_cast<QWidget *>(r->authorsManagerButton),
                            static_cast<QWidget *>(r->dbSettingsButton),
                            static_cast<QWidget *>(r->currencyDateButton),
                            static_cast<QWidget *>(r->refreshDbButton),
                            static_cast<QWidget *>(r->layoutSplit),
                            static_cast<QWidget *>(r->styleSplit),
                            static_cast<QWidget *>(r->userFilesButton)})
        widget->setEnabled(open);

    // selectionAnyway lets a caller have the item commands enabled although the grid reports no
    // selected cells.
    const bool selected = !listWidget->grid->selectedItems().isEmpty() || selectionAnyway;
    r->printButton->setEnabled(selected);
    deleteButton->setEnabled(selected);
    // With nothing selected the quick editor has no item to show, so its picture is cleared and
    // the editor hidden.
    if (!selected) {
        preview->fastEditLabel->setPixmap(QPixmap());
        if (preview->fastEditor && entryDlgWin)
            preview->fastEditor->hide();
    }

    const bool filterOn = dataFile->activeFilter != 0;
    const bool tagsOn = dataFile->quickFilterOn;
    // Only the icons need the theme; the checked state below is set without one as well.
    if (CThemeResources *theme = settings->theme) {
        r->filterToggleButton->setIcon(theme->icons[filterOn ? CThemeResources::FilterOnIcon
                                                             : CThemeResources::FilterOffIcon]);
        r->tagsButton->setIcon(
                theme->icons[tagsOn ? CThemeResources::TagsOnIcon : CThemeResources::TagsIcon]);
    }
    r->filterToggleButton->setChecked(filterOn);
    r->tagsButton->setChecked(tagsOn);
    // Comes last so that its changes are not undone by the enabling above.
    disableCommandsToCome();
}

// The position of the checked action is also the theme number. With none checked nothing happens.
void CShelfkeep::OnStyleChange()
{
    for (int i = 0; i < styleActions.size(); ++i) {
        if (styleActions.at(i)->isChecked()) {
            OnApplyStyle(i);
            return;
        }
    }
}

// The theme is switched before applyInterfaceStyle, which takes its sheets from the current theme.
// Checking the action keeps the menu right when this is called with an index directly.
void CShelfkeep::OnApplyStyle(int index)
{
    if (index >= 0 && index < styleActions.size())
        styleActions.at(index)->setChecked(true);
    if (settings->theme)
        settings->theme->setTheme(index);
    applyInterfaceStyle();
    update();
    // The item editor window is rebuilt from the template for the new theme when it exists;
    // what the user typed into it in the preview pane is kept first.
    saveFastEdit();
    preview->fastEditor = nullptr;
    preview->OnTemplateChange(nullptr);
    ribbon->updateBackground();
    // A style change counts as a change to the collection, so an open one gets the asterisk in its
    // title.
    dataFile->modified = true;
    // The editor pointer was dropped above, so an active quick edit is started again.
    if (preview->isFastEditActive())
        OnFastEdit();
}

// Runs again on each style change, so every step must bear repeating. The order matters: first
// properties, then theme sheets, then the replacement of size markers within those sheets.
void CShelfkeep::applyInterfaceStyle()
{
    const double scale = settings->uiScale;
    // Style sheets can select widgets by such properties, but Qt does not re-evaluate them when a
    // property changes later, so they are set before the sheets are applied.
    for (QWidget *widget : {static_cast<QWidget *>(listWidget),
                            static_cast<QWidget *>(categoryList),
                            static_cast<QWidget *>(preview),
                            preview->viewBackdrop,
                            static_cast<QWidget *>(preview->statsArea),
                            static_cast<QWidget *>(listWidget->cardView),
                            static_cast<QWidget *>(listWidget->grid),
                            listWidget->gridFrame,
                            static_cast<QWidget *>(categoryList->tree)})
        widget->setProperty("isPLayout", true);
    for (QWidget *button :
         {categoryList->sortButton, categoryList->expandButton, categoryList->collapseButton})
        button->setProperty("isRectButton", true);

    CThemeResources *theme = settings->theme;
    if (theme) {
        progressDlg->bar()->setStyleSheet(theme->progressStyle);
        progressDlg->button()->setText(translate(langTable, QStringLiteral("Cancel")));
        progressDlg->button()->setGeometry(160, 55, 80, 20);
        theme->applyStyle(progressDlg->button(), CThemeResources::CancelButtonRole);
        // UniqueConnection keeps repeated calls from adding connections; otherwise one click after
        // three style changes would call the slot three times or more.
        connect(progressDlg->button(),
                &QPushButton::clicked,
                this,
                &CShelfkeep::slotDownloadDataClose,
                Qt::UniqueConnection);
        progressDlg->setFixedSize(250, 80);

        theme->applyStyle(this, CThemeResources::BodyRole);
        theme->applyStyle(outerSplitter, CThemeResources::WhitePanelRole);
        theme->applyStyle(innerSplitter, CThemeResources::WhitePanelRole);
        theme->applyStyle(listWidget, CThemeResources::WhitePanelRole);
        theme->applyStyle(categoryList, CThemeResources::WhiteListRole);
        theme->applyStyle(preview, CThemeResources::WhiteTextRole);
        theme->applyStyle(ribbon, CThemeResources::TabBarRole);
        theme->applyStyle(addButton, CThemeResources::MainRole);
        theme->applyStyle(addWebButton, CThemeResources::MainRole);
    }
    const QString itemButtonSheet = QStringLiteral(
            "QToolButton { background: transparent; border: none; color: #111111; font-size: 12px; "
            "}"
            "            QToolButton:disabled {color: #888888;}            QToolButton:hover "
            "{color: #dddddd;}");
    // setStyleSheet replaces a widget's whole sheet, so this has to follow the theme calls for the
    // two add buttons above.
    for (QToolButton *button : {addButton, addWebButton, deleteButton})
        button->setStyleSheet(itemButtonSheet);

    if (theme) {
        theme->applyStyle(preview->viewBackdrop, 21);
        theme->applyStyle(preview->statsArea, CThemeResources::KeepStyle);
        theme->applyStyle(listWidget->cardView, CThemeResources::KeepStyle);
        theme->applyStyle(listWidget->grid, CThemeResources::KeepStyle);
    }
    listWidget->grid->setStyleSheet(QStringLiteral("font-size: ") + QString::number(12 * scale)
                                    + QStringLiteral("px;"));
    // The product is cut to a whole number: scale 1.5 gives 37, not 37.5.
    listWidget->grid->horizontalHeader()->setMinimumHeight(int(25 * scale));
    if (theme) {
        theme->applyStyle(listWidget->gridFrame, 21);
        theme->applyStyle(categoryList->sortButton, 2);
        theme->applyStyle(categoryList->expandButton, 2);
        theme->applyStyle(categoryList->collapseButton, 2);
        theme->applyStyle(categoryList->tree, CThemeResources::TreeRole);
    }
    // Reads back the sheet the widget now has, fills in the size and sets it again. Doing this
    // before applyStyle would lose the scaled size.
    categoryList->sortButton->setStyleSheet(
            scaleFontMarker(categoryList->sortButton->styleSheet(), scale));
    const QSize iconSize(int(16 * scale), int(16 * scale));
    categoryList->expandButton->setIcon(
            QIcon(settings->imagesFolder + QStringLiteral("expand.png")));
    categoryList->collapseButton->setIcon(
            QIcon(settings->imagesFolder + QStringLiteral("collapse.png")));
    categoryList->expandButton->setIconSize(iconSize);
    categoryList->collapseButton->setIconSize(iconSize);
    // The tree's sheet carries a second marker for the row height, which becomes 33px at scale
    // 1.5. Both are replaced before the sheet is set once.
    QString treeSheet = scaleFontMarker(categoryList->tree->styleSheet(), scale);
    treeSheet.replace(QStringLiteral("/*TREE_ITEM_HEIGHT_22PX*/"),
                      QStringLiteral("height: ") + QString::number(22 * scale)
                              + QStringLiteral("px;"));
    categoryList->tree->setStyleSheet(treeSheet);
    // The panel's buttons take the height of the scaled text.
    categoryList->sizeUpdate();
    setStyleSheet(scaleFontMarker(styleSheet(), scale));
    // Passes the grey through the theme so that the area behind the editor matches it; without a
    // theme the grey is used as it is.
    const QString areaTint = theme ? theme->themeStyleSheet(QStringLiteral("#9f9f9f"))
                                   : QStringLiteral("#9f9f9f");
    preview->fastEditArea->setStyleSheet(QStringLiteral("QScrollArea {background: ") + areaTint
                                         + QStringLiteral(";}"));
    OnRowList(true);
}

// Applies the checked layout: the inner splitter's direction, the share of each pane and the
// preview's spacing. The index is stored in the settings, so the order of layoutActions must stay
// in step with the cases below.
void CShelfkeep::OnLayoutChange()
{
    int index = -1;
    for (int i = 0; i < layoutActions.size(); ++i) {
        if (layoutActions.at(i)->isChecked()) {
            index = i;
            break;
        }
    }
    if (index < 0)
        return;
    settings->layoutIndex = index;
    // Layouts 1 and 3 stack the inner panes; 0 and 2 put them side by side.
    const bool verticalInner = index == 1 || index == 3;
    innerSplitter->setOrientation(verticalInner ? Qt::Vertical : Qt::Horizontal);
    // QSplitter shares out its real space in proportion to these numbers, so equal values mean two
    // halves, not 300 pixels each. By the same rule 100 to 600 gives the first outer pane about a
    // seventh.
    innerSplitter->setSizes({300, 300});
    switch (index) {
    case 0:
        outerSplitter->setSizes({100, 600});
        break;
    case 1:
        outerSplitter->setSizes({150, 600});
        break;
    // Gives the first pane's space to the second: sizes 200 and 500 become 0 and 700. A total of 0
    // would leave no proportion to share by, so 300 stands in.
    case 2: {
        const QList<int> sizes = outerSplitter->sizes();
        int total = 0;
        for (int size : sizes)
            total += size;
        outerSplitter->setSizes({0, total == 0 ? 300 : total});
        break;
    }
    default:
        outerSplitter->setSizes({0, 300});
        break;
    }
    // Both values are set before updateSize, so that the preview is sized for the new layout and
    // not the previous one.
    preview->topOffset = verticalInner ? 0 : 7;
    preview->bottomReserve = verticalInner ? -3 : 4;
    preview->updateSize();
    if (index >= 2)
        preview->update();
    update();
}
