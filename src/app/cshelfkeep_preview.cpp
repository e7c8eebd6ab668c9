// The central widget's commands of the preview pane: the item page, the statistics page and
// fast edit (the item editor embedded in the pane for the grid's current row), and the grid's
// current row driving the preview.
#include "cshelfkeep.h"

#include "ccategorylist.h"
#include "ccombobutton.h"
#include "cdrawbutton.h"
#include "cdatagrid.h"
#include "centrydlg.h"
#include "centrydlgwin.h"
#include "ccamwidget.h"
#include "citempreview.h"
#include "clistview.h"
#include "clistwidget.h"
#include "ctab.h"

#include <QHeaderView>
#include <QPushButton>
#include <QToolButton>

namespace {

void checkOnly(QAbstractButton *chosen, std::initializer_list<QAbstractButton *> group)
{
    for (QAbstractButton *button : group) {
        if (button)
            button->setChecked(button == chosen);
    }
}

} // namespace

void CShelfkeep::checkPreviewButton(QAbstractButton *chosen)
{
    if (ribbon)
        checkOnly(chosen,
                  {ribbon->detailsSplit->mainButton, ribbon->statSplit->mainButton,
                   ribbon->editButton});
}

// --- fast edit --------------------------------------------------------------------------------

CEntryDlg *CShelfkeep::fastEditEditor() const
{
    if (!entryDlgWin || !preview || !preview->isFastEditActive() || entryDlgWin->isVisible())
        return nullptr;
    CEntryDlg *editor = entryDlgWin->content;
    return preview->currentFastEditor() == editor ? editor : nullptr;
}

bool CShelfkeep::saveFastEdit()
{
    CEntryDlg *editor = fastEditEditor();
    // The item must still be one of the collection's (a reload or a delete may have freed it).
    if (!editor || !editor->item || !dataFile->records.contains(editor->item))
        return false;
    // Browsing rows writes nothing: only an item whose editors show a change is saved.
    if (!editor->hasChanges())
        return false;
    CDataFile::slinedata *saved = editor->item;
    editor->OnOk(true);
    if (editor->refused())
        return false;
    dataFile->modified = true;
    const int record = dataFile->findRecordIndex(saved->itemId);
    if (record < 0)
        return true;
    CDataGrid *grid = listWidget->grid;
    const bool sorting = grid->isSortingEnabled();
    grid->setSortingEnabled(false);
    for (int row = 0; row < grid->rowCount(); ++row) {
        const QTableWidgetItem *cell = grid->item(row, 0);
        bool ok = false;
        if (cell && cell->data(Qt::UserRole).toInt(&ok) == saved->itemId && ok) {
            fillGridRow(row, record);
            categoryList->setDataFile(dataFile);
            if (listWidget->cardView->isVisible())
                OnThumb();
            statsDataChanged();
            break;
        }
    }
    if (sorting) {
        // Sorting again must not run the row-change command inside this one.
        const QSignalBlocker quiet(grid);
        grid->setSortingEnabled(true);
    }
    return true;
}

void CShelfkeep::leaveFastEdit()
{
    saveFastEdit();
    if (CEntryDlg *editor = fastEditEditor())
        editor->releaseItem();
}

void CShelfkeep::OnFastEdit()
{
    checkPreviewButton(ribbon ? ribbon->editButton : nullptr);
    if (!deleteButton->isEnabled()) {
        // Nothing selected: the pane shows the fast-edit area without an editor.
        saveFastEdit();
        preview->OnFastEdit(nullptr);
        return;
    }
    if (dataFile->isNull())
        return;
    saveFastEdit();
    CDataGrid *grid = listWidget->grid;
    const int record = grid->currentRow() >= 0 ? gridRowRecord(grid->currentRow()) : -1;
    if (record < 0)
        return;
    suspendForFastEdit();
    CEntryDlg *editor = itemEditor();
    CDataFile::slinedata *item = dataFile->records.at(record);
    editor->itemIndex = record;
    editor->updateLayout(dataFile, item, false, record, false, false);
    // In the pane the editor saves by moving on: its own buttons have no place there.
    for (QPushButton *button : {editor->okButton,
                                editor->cancelButton,
                                editor->applyButton,
                                editor->leftButton,
                                editor->rightButton,
                                editor->editTemplateButton})
        button->hide();
    // The item keeps its unique id and the collection is not marked modified: loading an
    // item into the editor changes nothing.
    const int iconField = dataFile->findFieldByType(CDataFile::FT_ICON);
    const int imagesField = dataFile->findFieldByType(CDataFile::FT_IMAGELIST);
    if (storage && iconField >= 0 && imagesField >= 0 && imagesField < item->values.size()
        && item->values.at(imagesField))
        storage->loadPreviews(record,
                              *static_cast<const CDataFile::ImageList *>(item->values.at(imagesField)),
                              false,
                              false);
    preview->OnFastEdit(editor);
}

void CShelfkeep::OnFastEditButton()
{
    if (!preview->isFastEditActive()) {
        OnFastEdit();
        return;
    }
    if (dataFile->options.value(QStringLiteral("details")) == QLatin1String("Stat"))
        OnStat();
    else
        OnDetails();
    // Leaving fast edit saved what was typed there: the page shows it.
    showCurrentItem();
}

// --- the item page and the statistics page -----------------------------------------------------

// The item editor's webcam is switched off when the pane leaves the editor.
void CShelfkeep::stopEditorCamera()
{
    if (entryDlgWin && entryDlgWin->content && entryDlgWin->content->camera)
        entryDlgWin->content->camera->OnStopCam();
}

void CShelfkeep::OnDetails()
{
    stopEditorCamera();
    leaveFastEdit();
    dataFile->options.insert(QStringLiteral("details"), QStringLiteral("Details"));
    checkPreviewButton(ribbon ? ribbon->detailsSplit->mainButton : nullptr);
    preview->OnDetails();
    dataFile->modified = true;
    endFastEditSuspension();
}

void CShelfkeep::OnStat()
{
    stopEditorCamera();
    leaveFastEdit();
    dataFile->options.insert(QStringLiteral("details"), QStringLiteral("Stat"));
    checkPreviewButton(ribbon ? ribbon->statSplit->mainButton : nullptr);
    preview->OnStat();
    dataFile->modified = true;
    endFastEditSuspension();
}

void CShelfkeep::showCurrentItem()
{
    CDataGrid *grid = listWidget->grid;
    int record = grid->currentRow() >= 0 ? gridRowRecord(grid->currentRow()) : -1;
    // A deleted item is no longer the collection's: its row is not looked for.
    if (record < 0 && preview->item && dataFile->records.contains(preview->item)) {
        const int id = preview->item->itemId;
        for (int row = 0; row < grid->rowCount(); ++row) {
            const QTableWidgetItem *cell = grid->item(row, 0);
            bool ok = false;
            if (cell && cell->data(Qt::UserRole).toInt(&ok) == id && ok) {
                // The row change renders nothing: the page is rendered once below.
                dataFile->shownRecord = gridRowRecord(row);
                grid->setCurrentCell(row, 0);
                record = gridRowRecord(row);
                break;
            }
        }
    }
    if (record < 0) {
        dataFile->shownRecord = -1;
        if (preview->item)
            preview->setItem(dataFile, nullptr);
        return;
    }
    dataFile->shownRecord = record;
    preview->setItem(dataFile, dataFile->records.at(record));
}

// --- the current row --------------------------------------------------------------------------

void CShelfkeep::OnGridItemChanged(QTableWidgetItem *current, QTableWidgetItem *)
{
    if (!current)
        return;
    const int record = gridRowRecord(current->row());
    if (record < 0)
        return;
    if (record != dataFile->shownRecord) {
        dataFile->shownRecord = record;
        preview->setItem(dataFile, dataFile->records.at(record));
    }
    updateControlStatus(true);
    if (preview->isFastEditActive() && !(entryDlgWin && entryDlgWin->isVisible()))
        OnFastEdit();
}
