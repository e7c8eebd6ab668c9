/*
 * Keeps two displays of one collection, a table and a set of cards, showing the same choice of
 * items and the same view settings. The view choice, the zooms and the card template are written
 * to the open collection, whose modified flag is then set so that they count as changes to save. A
 * template choice goes from OnThumbSelSet through OnCatChange to OnThumb, which shows the cards
 * and ends by copying the grid's selection onto them. Selection travels both ways, so each
 * direction disconnects a selection signal while it writes. Most slots use listWidget and dataFile
 * unchecked, so both must exist before they run.
 */
#include "cshelfkeep.h"

#include "cappsettings.h"
#include "ccmanagerthumbnaildlgwin.h"
#include "ccombobutton.h"
#include "cdatagrid.h"
#include "cdrawbutton.h"
#include "clistview.h"
#include "clistwidget.h"
#include "cmanagerthumbnaildlg.h"
#include "ctab.h"
#include "itemview.h"

#include <QAction>
#include <QActionGroup>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSlider>

// The grid and the wall of cards: switching between them, their zooms, the card template menu,
// the Cards Manager and the cards following the grid's selection.

namespace {

// Sets both buttons explicitly, so they always show opposite states. setChecked does not emit
// clicked, so a command linked to a button's click is not run again from here.
void checkViewButton(CTab *ribbon, bool cards)
{
    if (!ribbon)
        return;
    if (ribbon->listButton)
        ribbon->listButton->setChecked(!cards);
    if (ribbon->cardsSplit && ribbon->cardsSplit->mainButton)
        ribbon->cardsSplit->mainButton->setChecked(cards);
}

} // namespace

void CShelfkeep::OnList()
{
    listWidget->grid->setFocus();
    dataFile->options.insert(QStringLiteral("dataViewer"), QStringLiteral("List"));
    checkViewButton(ribbon, false);
    listWidget->grid->show();
    listWidget->gridFrame->show();
    listWidget->cardView->hide();
    dataFile->modified = true;
}

void CShelfkeep::OnThumb()
{
    dataFile->options.insert(QStringLiteral("dataViewer"), QStringLiteral("Thumb"));
    checkViewButton(ribbon, true);
    listWidget->cardView->show();
    listWidget->setDataFile(dataFile);
    listWidget->grid->clearFocus();
    listWidget->grid->hide();
    listWidget->gridFrame->hide();
    // Runs after setDataFile so that the grid's selection is laid over the cards of the current
    // data.
    slotUpdateThumbsSelect();
    dataFile->modified = true;
}

// Applies the unscaled rowHeight to the grid; the bool is ignored. With rowHeight 64 and uiScale
// 1.5, rows become 96 pixels high and icons 94.
void CShelfkeep::OnRowList(bool)
{
    if (!listWidget || !listWidget->grid)
        return;
    CDataGrid *grid = listWidget->grid;
    const double scale = settings ? settings->uiScale : 1.0;
    const int rowPixels = qMax(1, int(rowHeight * scale));
    // The default size covers rows added later; the loop below resizes those already there.
    grid->verticalHeader()->setDefaultSectionSize(rowPixels);
    for (int row = 0; row < grid->rowCount(); ++row)
        grid->setRowHeight(row, rowPixels);
    if (dataFile) {
        // Each preview gets 80 pixels of width, less 2 in total: two previews give 158. The
        // interface scale affects only the height.
        grid->setIconSize(QSize(dataFile->previewCount * 80 - 2, int(rowHeight * scale - 2)));
        dataFile->modified = true;
    }
}

void CShelfkeep::OnRowList()
{
    OnRowList(false);
}

void CShelfkeep::slotScaledGrid(int value)
{
    rowHeight = value;
    OnRowList();
    listWidget->rowHeightLabel->setText(listWidget->rowHeightText(value));
    dataFile->modified = true;
}

void CShelfkeep::slotScaledThumbs(int value)
{
    QSlider *slider = listWidget->cardScaleSlider;
    // The zoom snaps to 100 near the middle: 91 to 109 all become 100, while 90 and 110 stay as
    // they are.
    if (value > 90 && value < 110) {
        if (value != 100) {
            // Without the blocker, moving the slider here would emit valueChanged and could enter
            // this slot a second time.
            const QSignalBlocker mute(slider);
            slider->setValue(100);
        }
        value = 100;
    }
    *listWidget->cardZoom = value / 100.0;
    // Resetting the view drops its selection, which is why the grid's selection is mirrored again
    // at the end when the cards are visible.
    listWidget->cardView->reset();
    // Stays -2 when the collection has no stored card choice, which keeps that case apart from -1,
    // the menu's Default entry.
    int index = -2;
    if (!dataFile->cardViewState.isEmpty())
        index = dataFile->cardViewState.at(0).toInt();
    CListWidget::storeViewState(index, value, dataFile);
    listWidget->cardScaleLabel->setText(QString::number(value) + QStringLiteral("%"));
    dataFile->modified = true;
    if (listWidget->cardView->isVisible())
        slotUpdateThumbsSelect();
}

void CShelfkeep::OnThumbSelSet()
{
    QList<int> positions;
    const QList<sDBFile> templates = CManagerThumbnailDlg::getThimbSet(dataFile, &positions);
    // A stored choice that is not a number or lies outside cardTemplates leaves -1, so Default is
    // checked.
    int current = -1;
    if (!dataFile->cardViewState.isEmpty()) {
        bool ok = false;
        const int c = dataFile->cardViewState.at(0).toInt(&ok);
        if (ok && c >= 0 && c < dataFile->cardTemplates.size())
            current = c;
    }

    // The old actions are deleted, which also takes them out of the menu, and the list is cleared
    // so that no dangling pointer remains for OnCatChange or slotOnThumbSet.
    for (QAction *action : qAsConst(cardSetActions)) {
        disconnect(action, &QAction::triggered, this, &CShelfkeep::OnCatChange);
        delete action;
    }
    cardSetActions.clear();
    delete cardSetGroup;
    cardSetGroup = new QActionGroup(this);
    cardSetGroup->setExclusive(true);

    // Each entry carries the position of its template in the collection, so that a template
    // left out of the menu (its header does not read) shifts no other entry's choice.
    auto addEntry = [this](const QString &text, int position, bool checked) {
        auto *action = new QAction(text, cardSetGroup);
        action->setCheckable(true);
        action->setChecked(checked);
        action->setData(position);
        cardSetMenu->addAction(action);
        cardSetActions.append(action);
        connect(action, &QAction::triggered, this, &CShelfkeep::OnCatChange);
    };
    addEntry(translate(langTable, QStringLiteral("Default")), -1, current == -1);
    // With three templates of which the second is left out, the entries carry -1, 0 and 2, not -1,
    // 0 and 1.
    for (int i = 0; i < templates.size(); ++i)
        addEntry(templates.at(i).name, positions.at(i), positions.at(i) == current);

    if (ribbon && ribbon->cardsSplit && ribbon->cardsSplit->arrowButton) {
        QWidget *arrow = ribbon->cardsSplit->arrowButton;
        cardSetMenu->popup(arrow->mapToGlobal(arrow->pos()) - QPoint(0, 39));
    } else {
        cardSetMenu->popup(mapToGlobal(QPoint(0, 0)));
    }
}

// With no checked entry, for instance before the menu was first built, the stored choice stays and
// the cards are simply shown.
void CShelfkeep::OnCatChange()
{
    QAction *checked = nullptr;
    for (QAction *action : qAsConst(cardSetActions)) {
        if (action->isChecked()) {
            checked = action;
            break;
        }
    }
    if (checked) {
        // The menu built before a template was deleted may name one that is gone: the cards
        // then fall back to the built-in card.
        int position = checked->data().toInt();
        if (position >= dataFile->cardTemplates.size())
            position = -1;
        const QString index = QString::number(position);
        if (dataFile->cardViewState.isEmpty())
            dataFile->cardViewState.append(index);
        else
            dataFile->cardViewState[0] = index;
    }
    OnThumb();
}

void CShelfkeep::slotOnThumbSet()
{
    suspendAutoSave();
    bool changed = false;
    {
        CCManagerThumbnailDlgWin window(dataFile, dataFile->settings, this);
        window.exec();
        // Read inside the block because the window and its content are gone once it closes.
        changed = window.content->changed;
    }
    if (changed) {
        // Entries of the template menu built before may name templates that moved: the menu
        // is rebuilt from the collection's current choice.
        for (QAction *action : qAsConst(cardSetActions)) {
            const int position = action->data().toInt();
            // setChecked emits toggled but not triggered, so this loop does not start OnCatChange;
            // the call below does so once, and only while the cards are visible.
            action->setChecked(dataFile->cardViewState.isEmpty()
                                       ? position == -1
                                       : QString::number(position) == dataFile->cardViewState.at(0));
        }
        if (listWidget->cardView->isVisible())
            OnCatChange();
    }
    resumeAutoSave();
}

void CShelfkeep::slotUpdateThumbsSelect()
{
    QItemSelectionModel *selection = listWidget->cardView->selectionModel();
    if (!selection)
        return;
    auto handler = static_cast<void (CShelfkeep::*)()>(&CShelfkeep::OnThumbItemChanged);
    // Disconnected while the cards are written, otherwise the mirrored selection would come back
    // through OnThumbItemChanged and rewrite the grid.
    disconnect(selection, &QItemSelectionModel::selectionChanged, this, handler);
    listWidget->mirrorGridToCards();
    connect(selection, &QItemSelectionModel::selectionChanged, this, handler, Qt::UniqueConnection);
}

// The card selection is mirrored into the grid: the matching rows are selected and the last of
// them, in grid order, becomes current, so the preview shows it. An emptied card selection takes
// the grid's selection back onto the cards instead.
void CShelfkeep::OnThumbItemChanged(bool fromSelectAll)
{
    QItemSelectionModel *cardSelection = listWidget->cardView->selectionModel();
    if (!cardSelection)
        return;
    const QModelIndexList picked = cardSelection->selectedIndexes();
    if (picked.isEmpty()) {
        // A call with fromSelectAll set leaves the cards empty instead of restoring the grid's
        // selection.
        if (!fromSelectAll)
            slotUpdateThumbsSelect();
        updateControlStatus(false);
        return;
    }
    CDataGrid *grid = listWidget->grid;
    auto status = static_cast<void (CShelfkeep::*)()>(&CShelfkeep::updateControlStatus);
    // Clearing and selecting would each trigger a status update; with the signal off, a single one
    // follows at the end.
    disconnect(grid, &QTableWidget::itemSelectionChanged, this, status);
    const QItemSelection rows = listWidget->gridRowsOfCards(picked);
    QItemSelectionModel *gridSelection = grid->selectionModel();
    gridSelection->clearSelection();
    if (!rows.isEmpty()) {
        gridSelection->select(rows, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        const QModelIndex last = grid->model()->index(rows.last().bottom(), 0);
        // NoUpdate moves the current row without altering the rows just selected.
        gridSelection->setCurrentIndex(last, QItemSelectionModel::NoUpdate);
    }
    connect(grid, &QTableWidget::itemSelectionChanged, this, status);
    updateControlStatus(false);
}

void CShelfkeep::OnThumbItemChanged()
{
    OnThumbItemChanged(false);
}

// Makes the card of an item current; none is when no card shows the item.
void CShelfkeep::selectCardOfItem(int itemId)
{
    CListView *cards = listWidget->cardView;
    QAbstractItemModel *model = cards->model();
    if (!model || !cards->isVisible())
        return;
    const int count = model->rowCount();
    int row = 0;
    for (; row < count; ++row) {
        const itemView *entry = model->index(row, 0).data(Qt::DisplayRole).value<itemView *>();
        if (entry && entry->itemId == itemId)
            break;
    }
    // Without a match row equals count, one past the last card, so no existing card is made
    // current.
    cards->setCurrentIndex(model->index(row, 0));
}
