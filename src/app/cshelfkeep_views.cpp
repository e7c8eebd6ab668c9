/*
 * Keeps the grid in step with the collection: which records it admits, which columns hold cells,
 * how the rows are sorted, and how header changes flow back into the fields. The category, search,
 * filter and tag commands change their state first and then have refillGrid rebuild the rows,
 * after which the card view and category list follow. Hidden columns mostly go without cells;
 * fillGridColumn and dropHiddenCells adjust that when columns or sorting change. The header's sort
 * signal is cut or blocked while code moves the indicator itself, or OnGridMouseClicked would run
 * again.
 */
#include "cshelfkeep.h"

#include "cappsettings.h"
#include "ccategorylist.h"
#include "ccombobutton.h"
#include "cdatafilterdlg.h"
#include "cdatagrid.h"
#include "cdrawbutton.h"
#include "cfastsearch.h"
#include "cgridcells.h"
#include "cinfodlg.h"
#include "cinfodlgwin.h"
#include "citempreview.h"
#include "clistview.h"
#include "clistwidget.h"
#include "ctab.h"
#include "ctagfilterstate.h"
#include "ctagsdlg.h"
#include "cthemeresources.h"
#include "mytablewidgetitem.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimerEvent>

// The central widget's commands of the collection views: the grid and its columns, sorting,
// the category choice, the quick search, the filter editor and the tag filter.

namespace {

// Joins the field keys of a multi-field search in one option string. readSearchFields takes its
// presence as the sign of a key list, so changing it would leave choices already stored unreadable
// as keys.
const QString KeySeparator = QStringLiteral("[,]");
// Item data role under which a cell carries its field key; cellColumn and setGridCell both write
// it.
const int FieldKeyRole = 44;

// Packs the sort state into one number: the low 16 bits hold the column and bit 16 is set for
// descending. Column 3 ascending gives 3, column 3 descending gives 0x10003. refillGrid keeps the
// word in dataFile->sortKey and unpacks it with the same masks.
int sortStateWord(const QHeaderView *header)
{
    int word = header->sortIndicatorSection() & 0xFFFF;
    if (header->sortIndicatorOrder() == Qt::DescendingOrder)
        word |= 0x10000;
    return word;
}

// Reads the quick-search field choice as the options keep it: keys joined by "[,]", or one
// decimal field index. An index that names no field (the template lost fields since) falls
// back to the first searchable field, so no search ever reads outside the field list.
void readSearchFields(const CDataFile *dataFile,
                      const QString &stored,
                      CDataFile::sfiltercond &param)
{
    // The 0 in fieldIndex is a placeholder here: slotOnSearch goes by searchFields whenever that
    // list is not empty.
    if (stored.contains(KeySeparator)) {
        param.fieldIndex = 0;
        param.searchFields = stored.split(KeySeparator);
        return;
    }
    // An empty key list marks the single-field form, so keys left from an earlier choice have to
    // go.
    param.searchFields.clear();
    bool ok = false;
    int index = stored.toInt(&ok);
    // An empty or non-numeric string fails toInt and takes the fallback too. When no field has a
    // text value the index stays 0.
    if (!ok || index < 0 || index >= dataFile->fields.size()) {
        index = 0;
        for (int i = 0; i < dataFile->fields.size(); ++i) {
            if (CDataFile::hasTextValue(dataFile->fields.at(i).type)) {
                index = i;
                break;
            }
        }
    }
    param.fieldIndex = index;
}

// What every cell of one grid column carries besides its content: the alignment, the flags
// and the field key, kept in a model cell that every new cell of the column copies.
struct CellColumn
{
    // The grid column the model was built for; makeCell compares it with 0 to decide whether a
    // cell needs the item id.
    int column = 0;
    MyTableWidgetItem model;
};

// Builds the model once per column, so that makeCell has only to copy it for each row. A column
// whose fieldIndex names no field keeps the default alignment and takes its key from the grid
// column instead. An alignment code outside 0 to 2 also leaves the default in place.
CellColumn cellColumn(const CDataFile *dataFile, int column)
{
    CellColumn cells;
    cells.column = column;
    const CDataFile::sgridcolumn &gridColumn = dataFile->gridColumns.at(column);
    const int field = gridColumn.fieldIndex;
    const bool known = field >= 0 && field < dataFile->fields.size();
    const int alignment = known ? dataFile->fields.at(field).gridAlignment : -1;
    if (alignment == 0)
        cells.model.setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    else if (alignment == 1)
        cells.model.setTextAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    else if (alignment == 2)
        cells.model.setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Qt::ItemIsEditable is left out, so a cell cannot be edited in place.
    cells.model.setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    cells.model.setData(FieldKeyRole, known ? dataFile->fields.at(field).key : gridColumn.key);
    return cells;
}

// A new cell (or a spare one of the grid) holding one item's value in one grid column.
MyTableWidgetItem *makeCell(CDataGrid *grid,
                            const CellColumn &cells,
                            const QString &text,
                            const QVariant &sortKey,
                            int itemId)
{
    // Copying the model cell replaces whatever a spare cell held.
    QTableWidgetItem *spare = grid->spareCell(false);
    // A spare of another class cannot take the copy, so it is deleted and a fresh cell made. When
    // there is no spare, the delete of a null pointer does nothing.
    auto *cell = dynamic_cast<MyTableWidgetItem *>(spare);
    if (!cell) {
        delete spare;
        cell = new MyTableWidgetItem;
    }
    // The copy has to come before the text, the sort key and the id, since it would overwrite
    // them.
    cell->copyContentOf(cells.model);
    cell->setText(text);
    cell->setData(MyTableWidgetItem::SortKeyRole, sortKey);
    // Rows move when the grid is sorted, so a row number says nothing lasting about its item. The
    // id in column 0 is what fillGridColumn and OnCatItemSelected use to tell which item a row
    // shows.
    if (cells.column == 0)
        cell->setData(Qt::UserRole, itemId);
    // The cell belongs to the caller until setItem hands it to the grid.
    return cell;
}

// The grid columns that hold cells: the first (its cells carry the item ids), every shown
// one and the one the grid is sorted by. Cells of the other hidden columns would cost memory
// and time for every row and never be seen.
QVector<int> cellColumns(const CDataGrid *grid, int sortColumn)
{
    // With columns 0 to 4, of which 2 and 3 are hidden, and a sort by 3, the result is 0, 1, 3, 4.
    // A sortColumn of -1 matches no column.
    QVector<int> columns;
    for (int j = 0; j < grid->columnCount(); ++j) {
        if (j == 0 || j == sortColumn || !grid->isColumnHidden(j))
            columns << j;
    }
    return columns;
}

// Gives a column that holds no cells (a hidden one being shown or sorted by) the cells of
// every row, each from the item its row shows. True when it made any.
bool fillGridColumn(CShelfkeep *shelf, int column)
{
    CDataFile *dataFile = shelf->dataFile;
    CDataGrid *grid = shelf->listWidget->grid;
    // Column 0 is refused because refillGrid gives it cells in any case, and because its cells
    // supply the ids needed below.
    if (column <= 0 || column >= grid->columnCount() || column >= dataFile->gridColumns.size())
        return false;
    // Looks for the first row without a cell. Reaching the end means that the column is complete
    // or the grid has no rows, and false tells the caller that nothing changed.
    int row = 0;
    while (row < grid->rowCount() && grid->item(row, column))
        ++row;
    if (row == grid->rowCount())
        return false;
    // The rows may stand in another order than the records, so a row's record is found through its
    // id. The table saves searching the records again for each row.
    QHash<int, const CDataFile::slinedata *> recordOfId;
    recordOfId.reserve(dataFile->records.size());
    for (const CDataFile::slinedata *record : qAsConst(dataFile->records)) {
        if (record)
            recordOfId.insert(record->itemId, record);
    }
    QHeaderView *header = grid->horizontalHeader();
    const int sortSection = header->sortIndicatorSection();
    const Qt::SortOrder sortOrder = header->sortIndicatorOrder();
    // A cell put into the column the grid is sorted by would move its row at once.
    const bool moveIndicator = sortSection == column;
    // The indicator leaves the column and returns to it with the header quiet, so neither step
    // sorts. The rows keep their places, and a caller that needs the new cells in sorted order has
    // to sort after a true result, as OnGridMouseClicked does.
    if (moveIndicator) {
        const QSignalBlocker quietHeader(header);
        header->setSortIndicator(-1, sortOrder);
    }
    const CellColumn cells = cellColumn(dataFile, column);
    const CDataFile::sgridcolumn &gridColumn = dataFile->gridColumns.at(column);
    {
        // With the model's signals blocked the view hears nothing of the new cells, which is why
        // the viewport is repainted by hand at the end.
        const QSignalBlocker quiet(grid->model());
        QString text;
        QVariant key;
        for (; row < grid->rowCount(); ++row) {
            if (grid->item(row, column))
                continue;
            const QTableWidgetItem *first = grid->item(row, 0);
            const CDataFile::slinedata *record = first ? recordOfId.value(
                                                         first->data(Qt::UserRole).toInt())
                                                       : nullptr;
            // An id that matches no record leaves the row without a cell in this column; the other
            // rows are still filled.
            if (!record)
                continue;
            CGridCells::cellContent(dataFile,
                                    record->values,
                                    gridColumn,
                                    shelf->reverseAuthorNames,
                                    &text,
                                    &key);
            grid->setItem(row, column, makeCell(grid, cells, text, key, record->itemId));
        }
    }
    if (moveIndicator) {
        const QSignalBlocker quietHeader(header);
        header->setSortIndicator(sortSection, sortOrder);
    }
    grid->viewport()->update();
    return true;
}

// Lets go of the cells of the hidden columns the grid no longer sorts by.
void dropHiddenCells(CShelfkeep *shelf)
{
    // Column 0 is passed over because the item ids live there. A hidden sub-sort column is not
    // spared: its cells go after the sort, and fillGridColumn makes them again for the next one.
    CDataGrid *grid = shelf->listWidget->grid;
    const int sortColumn = grid->horizontalHeader()->sortIndicatorSection();
    for (int j = 1; j < grid->columnCount(); ++j) {
        if (j != sortColumn && grid->isColumnHidden(j) && grid->columnHasCells(j))
            grid->dropColumnCells(j);
    }
}

} // namespace

// --- the grid --------------------------------------------------------------------------------

bool CShelfkeep::isFilteredOut(CDataFile::slinedata *item)
{
    // A record must pass both the filters and the category choice. A null record counts as
    // filtered out, so its values are not touched.
    if (!item)
        return true;
    return !dataFile->passesFilters(item->values)
           || !CGridCells::categoryAdmits(dataFile,
                                          item->values,
                                          categoryList->selectedField,
                                          categoryList->selectedValue);
}

// Rebuilds the grid from nothing: the sort state is taken, the old cells and columns go, the
// admitted records are chosen, headers and visual order are restored, cells are filled, and the
// rows are sorted once at the end. With keepSort the header's sort is stored and applied again;
// without it dataFile->sortKey is left as it was and the indicator is put back.
void CShelfkeep::refillGrid(bool keepSort)
{
    CDataGrid *grid = listWidget->grid;
    QHeaderView *header = grid->horizontalHeader();
    // The option is text, and a missing entry or another word than "true" gives false. The flag is
    // a member because fillGridRow and fillGridColumn hand it to cellContent later, and their
    // cells must match the ones made here.
    reverseAuthorNames = dataFile->options.value(QStringLiteral("rew_author_name"))
                         == QLatin1String("true");
    // The link is cut for the whole refill. Otherwise an indicator moved here could reach
    // OnGridMouseClicked, which writes options, sorts, and marks the collection as modified.
    disconnect(header, &QHeaderView::sortIndicatorChanged, this, &CShelfkeep::OnGridMouseClicked);
    // The header is read now, before its columns are removed below. A groupIndex under zero is
    // stored as 0.
    if (keepSort) {
        dataFile->categoryIndex = qMax(0, categoryList->groupIndex);
        dataFile->sortKey = sortStateWord(header);
    }

    const double scale = settings ? settings->uiScale : 1.0;
    // A rowHeight of 20 at a scale of 1.5 gives 30 pixels; a very small scale still gives 1 and
    // never 0.
    const int rowPixels = qMax(1, int(rowHeight * scale));
    const int n = dataFile->gridColumns.size();
    grid->setSortingEnabled(false);
    grid->setWholeColumns(true);
    // The cells go to the grid's pool of spares and come back row by row below.
    grid->recycleCells();
    grid->clear();
    grid->setColumnCount(0);
    grid->setRowCount(0);
    grid->setColumnCount(n);
    // Sorting goes on while the grid is empty, so that switching it on sorts nothing; the
    // indicator steps aside while the rows are filled (a cell put into the sorted column
    // would move its row at once) and the rows are sorted once at the end.
    const int indicatorSection = header->sortIndicatorSection();
    const Qt::SortOrder indicatorOrder = header->sortIndicatorOrder();
    {
        const QSignalBlocker quietHeader(header);
        header->setSortIndicator(-1, indicatorOrder);
        grid->setSortingEnabled(true);
    }
    // Every row takes the same height: the header's default is cheaper than one call per row.
    grid->verticalHeader()->setMinimumSectionSize(1);
    grid->verticalHeader()->setDefaultSectionSize(rowPixels);
    // The rows the grid admits are known before it gets rows: a narrow search then never
    // makes a row for every item only to remove most of them again.
    QVector<CDataFile::slinedata *> admitted;
    admitted.reserve(dataFile->records.size());
    // Null records are dropped here, so the cell loop below can use the pointers unchecked.
    for (CDataFile::slinedata *record : qAsConst(dataFile->records)) {
        if (record && !isFilteredOut(record))
            admitted << record;
    }
    grid->setRowCount(admitted.size());
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);

    // The header item carries the field index under Qt::UserRole, and OnSectionMoved,
    // OnSectionResized and the visual order below go by it. It is set after the width on purpose
    // of order: OnSectionResized returns when it finds no header item, so this width cannot come
    // back as a change and rebuild gridColumns while `column` still refers into it.
    for (int j = 0; j < n; ++j) {
        const CDataFile::sgridcolumn &column = dataFile->gridColumns.at(j);
        grid->setColumnWidth(j, column.width);
        auto *item = new QTableWidgetItem(column.title);
        item->setData(Qt::UserRole, column.fieldIndex);
        grid->setHorizontalHeaderItem(j, item);
        // Position 0 means hidden; the positions of shown columns start at 1.
        if (column.gridPosition == 0)
            grid->setColumnHidden(j, true);
    }
    grid->clearSelection();
    header->setSortIndicatorShown(true);
    header->setSectionsClickable(true);
    header->setSectionsMovable(true);

    // Restore the stored visual order among the visible columns' own sectionSlots.
    QList<int> sectionSlots;
    // Runs parallel to sectionSlots: entry s is the stored position of the column now standing in
    // slot s. Hidden sections are in neither list, so they are not moved directly.
    QList<int> positions;
    for (int k = 0; k < header->count(); ++k) {
        if (header->isSectionHidden(k))
            continue;
        const QTableWidgetItem *item = grid->horizontalHeaderItem(k);
        const int field = item ? item->data(Qt::UserRole).toInt() : -1;
        // A column that finds no match keeps 0 and so goes before those with a stored position.
        int position = 0;
        for (const CDataFile::sgridcolumn &column : qAsConst(dataFile->gridColumns)) {
            if (column.fieldIndex == field) {
                position = column.gridPosition;
                break;
            }
        }
        sectionSlots << header->visualIndex(k);
        positions << position;
    }
    // A bubble sort that swaps the header sections along with the list. Positions 3, 1, 2 become
    // 1, 3, 2 and then 1, 2, 3 in the first pass, which leaves the logical columns in the order 1,
    // 2, 0. Equal positions are not swapped, so such columns keep their order.
    const int m = sectionSlots.size();
    for (int pass = 0; pass < m; ++pass) {
        for (int s = 0; s + 1 < m; ++s) {
            if (positions.at(s + 1) < positions.at(s)) {
                header->swapSections(sectionSlots.at(s), sectionSlots.at(s + 1));
                positions.swapItemsAt(s, s + 1);
            }
        }
    }

    // The stored sort (with keepSort the one just taken from the header; without it the one
    // the caller applies next) needs the cells of its column even when that column is hidden.
    const int sortColumn = n > 0 ? qMin(dataFile->sortKey & 0xFFFF, n - 1) : -1;
    // The sort column was held to the last one there is: a stored 9 with 5 columns gives 4. Each
    // model is built before the rows, so the work per cell is a copy and the content.
    QVector<CellColumn> columns;
    for (const int j : cellColumns(grid, sortColumn))
        columns << cellColumn(dataFile, j);
    int r = 0;
    {
        // Nobody needs to hear of each new cell: the grid is repainted once below.
        const QSignalBlocker quiet(grid->model());
        QString text;
        QVariant key;
        for (CDataFile::slinedata *record : qAsConst(admitted)) {
            for (const CellColumn &cells : qAsConst(columns)) {
                CGridCells::cellContent(dataFile,
                                        record->values,
                                        dataFile->gridColumns.at(cells.column),
                                        reverseAuthorNames,
                                        &text,
                                        &key);
                // Rows are filled in the order of the admitted records, whatever the sort;
                // sortRows puts them in their final places.
                grid->setItem(r, cells.column, makeCell(grid, cells, text, key, record->itemId));
            }
            ++r;
        }
    }
    grid->setRowCount(r);
    grid->viewport()->update();
    // Spares beyond what the collection's hidden rows could need are let go.
    grid->trimSpareCells(qint64(dataFile->records.size() - r) * columns.size());
    // The width allows 80 pixels for each unit of previewCount less 2, so 3 gives 238. The height
    // follows the scaled row height, also less 2.
    grid->setIconSize(QSize(dataFile->previewCount * 80 - 2, int(rowHeight * scale - 2)));

    // With keepSort the stored sort, otherwise the indicator as it was.
    int section = indicatorSection;
    Qt::SortOrder order = indicatorOrder;
    if (keepSort && sortColumn >= 0) {
        section = sortColumn;
        // Undoes the packing of sortStateWord: 0x10003 means column 3, descending.
        order = (dataFile->sortKey & 0x10000) ? Qt::DescendingOrder : Qt::AscendingOrder;
    }
    {
        const QSignalBlocker quietHeader(header);
        header->setSortIndicator(section, order);
    }
    grid->sortRows(section, order);
    // Tied again last, when the indicator and the rows have settled.
    connect(header, &QHeaderView::sortIndicatorChanged, this, &CShelfkeep::OnGridMouseClicked);
}

// Brings one row up to date from one record without a refill. `row` is a place in the grid and
// `record` an index into dataFile->records; the two differ once the grid is sorted or filtered, so
// the caller has to pair them. An index out of range or a null record changes nothing.
void CShelfkeep::fillGridRow(int row, int record)
{
    if (record < 0 || record >= dataFile->records.size() || !dataFile->records.at(record))
        return;
    CDataGrid *grid = listWidget->grid;
    const QVector<void *> &values = dataFile->records.at(record)->values;
    const int sortColumn = grid->horizontalHeader()->sortIndicatorSection();
    QString text;
    QVariant key;
    for (int j = 0; j < dataFile->gridColumns.size(); ++j) {
        // A cell that exists is kept current even in a column that holds no others.
        if (j != 0 && j != sortColumn && grid->isColumnHidden(j) && !grid->item(row, j))
            continue;
        CGridCells::cellContent(dataFile,
                                values,
                                dataFile->gridColumns.at(j),
                                reverseAuthorNames,
                                &text,
                                &key);
        setGridCell(row, j, record, text, key);
    }
}

// Updates a cell in place, leaving its alignment and flags alone, or makes a missing one from the
// column's model. `record` is used unchecked, so it must be a valid index with a record behind it;
// fillGridRow tests that before it calls.
void CShelfkeep::setGridCell(
        int row, int column, int record, const QString &text, const QVariant &sortKey)
{
    CDataGrid *grid = listWidget->grid;
    QTableWidgetItem *cell = grid->item(row, column);
    if (!cell) {
        const CellColumn cells = cellColumn(dataFile, column);
        grid->setItem(row,
                      column,
                      makeCell(grid, cells, text, sortKey, dataFile->records.at(record)->itemId));
        return;
    }
    const CDataFile::sgridcolumn &gridColumn = dataFile->gridColumns.at(column);
    const int field = gridColumn.fieldIndex;
    // The same fallback as in cellColumn, so an updated cell and a new one carry the same key.
    const QString key = field >= 0 && field < dataFile->fields.size()
                                ? dataFile->fields.at(field).key
                                : gridColumn.key;
    cell->setText(text);
    cell->setData(MyTableWidgetItem::SortKeyRole, sortKey);
    cell->setData(FieldKeyRole, key);
    if (column == 0)
        cell->setData(Qt::UserRole, dataFile->records.at(record)->itemId);
}

// Ignores which section moved and writes the positions of the columns afresh, since one move also
// shifts the sections between the old place and the new. Columns without a valid field have
// nowhere to store a position and are passed over.
void CShelfkeep::OnSectionMoved(int, int, int)
{
    const QHeaderView *header = listWidget->grid->horizontalHeader();
    for (int k = 0; k < header->count(); ++k) {
        const QTableWidgetItem *item = listWidget->grid->horizontalHeaderItem(k);
        if (!item)
            continue;
        bool ok = false;
        const int field = item->data(Qt::UserRole).toInt(&ok);
        if (!ok || field < 0 || field >= dataFile->fields.size())
            continue;
        // Visual indexes count from 0, but a stored 0 means hidden, hence the added 1: visual
        // index 2 is stored as 3.
        dataFile->fields[field].gridPosition = header->isSectionHidden(k)
                                                       ? 0
                                                       : header->visualIndex(k) + 1;
    }
    // The positions were written to the fields, so the grid columns derived from them have to be
    // brought up to date before other code reads them.
    dataFile->updateGridColumns();
    dataFile->modified = true;
}

// Keeps a new column width in its field. Hiding a section reports the size 0; storing that would
// lose the width the column needs when it is shown again, so it is ignored.
void CShelfkeep::OnSectionResized(int logicalIndex, int, int newSize)
{
    const QTableWidgetItem *item = listWidget->grid->horizontalHeaderItem(logicalIndex);
    if (!item || newSize == 0 || listWidget->grid->isColumnHidden(logicalIndex))
        return;
    bool ok = false;
    const int field = item->data(Qt::UserRole).toInt(&ok);
    if (!ok || field < 0 || field >= dataFile->fields.size())
        return;
    // Narrower widths are stored as 8: a column squeezed to 3 pixels comes back at 8 after the
    // next refill.
    dataFile->fields[field].gridWidth = qMax(8, newSize);
    dataFile->updateGridColumns();
    dataFile->modified = true;
}

// Compares the ticks of the header menu with the columns and applies the differences, whichever
// action was triggered. Action j belongs to grid column j because OnGridMouseClick adds them in
// that order, and the loop stops at the shorter of the two lists.
void CShelfkeep::OnGridRowListChange()
{
    // A column being shown goes behind the last positioned one: positions 1, 0 and 3 give 4 as the
    // next.
    int next = 1;
    for (const CDataFile::sgridcolumn &column : qAsConst(dataFile->gridColumns))
        next = qMax(next, column.gridPosition + 1);
    for (int j = 0; j < fieldsActions.size() && j < dataFile->gridColumns.size(); ++j) {
        CDataFile::sgridcolumn &column = dataFile->gridColumns[j];
        const int field = column.fieldIndex;
        if (field < 0 || field >= dataFile->fields.size())
            continue;
        const bool checked = fieldsActions.at(j)->isChecked();
        if (checked && column.gridPosition == 0) {
            column.gridPosition = next;
            // The field gets the position before the column is shown, because the grid columns are
            // rebuilt during that call and a position kept just in the column would be lost.
            dataFile->fields[field].gridPosition = next;
            ++next;
            // Showing the column reports a resize, which rebuilds the grid columns: `column`
            // must not be used after it.
            const int width = column.width;
            listWidget->grid->setColumnHidden(j, false);
            listWidget->grid->setColumnWidth(j, width);
            // A hidden column usually has no cells, so without this call it would appear empty.
            fillGridColumn(this, j);
        } else if (!checked && column.gridPosition != 0) {
            column.gridPosition = 0;
            dataFile->fields[field].gridPosition = 0;
            listWidget->grid->setColumnHidden(j, true);
        }
    }
    // Done once after the loop. A column just hidden keeps its cells if the grid is sorted by it.
    dropHiddenCells(this);
    updateControlStatus(false);
    slotSubSortingList();
}

// Opens a bulk selection: with both links cut, the handlers do not run for each step of it.
// selectAllEnd has to follow to tie them again. The cast picks the overload of OnThumbItemChanged
// without arguments, as there is also one that takes a bool.
void CShelfkeep::selectAllStart()
{
    disconnect(listWidget->grid,
               &QTableWidget::currentItemChanged,
               this,
               &CShelfkeep::OnGridItemChanged);
    if (QItemSelectionModel *selection = listWidget->cardView->selectionModel())
        disconnect(selection,
                   &QItemSelectionModel::selectionChanged,
                   this,
                   static_cast<void (CShelfkeep::*)()>(&CShelfkeep::OnThumbItemChanged));
}

// Closes what selectAllStart opened. Each link is cut before it is tied, so a call without a
// matching start cannot leave a handler connected twice. While the card view is visible its
// handler is run once by hand, standing in for the calls that were held back, and its link is
// renewed.
void CShelfkeep::selectAllEnd()
{
    if (listWidget->cardView->isVisible()) {
        OnThumbItemChanged(true);
        if (QItemSelectionModel *selection = listWidget->cardView->selectionModel()) {
            disconnect(selection,
                       &QItemSelectionModel::selectionChanged,
                       this,
                       static_cast<void (CShelfkeep::*)()>(&CShelfkeep::OnThumbItemChanged));
            connect(selection,
                    &QItemSelectionModel::selectionChanged,
                    this,
                    static_cast<void (CShelfkeep::*)()>(&CShelfkeep::OnThumbItemChanged));
        }
    }
    disconnect(listWidget->grid,
               &QTableWidget::currentItemChanged,
               this,
               &CShelfkeep::OnGridItemChanged);
    connect(listWidget->grid,
            &QTableWidget::currentItemChanged,
            this,
            &CShelfkeep::OnGridItemChanged);
}

// --- the header menu --------------------------------------------------------------------------

void CShelfkeep::OnGridMouseClick(QMouseEvent *event)
{
    // Another button than the right one, or a null event, skips the menu and goes straight to the
    // status update.
    if (event && event->button() == Qt::RightButton) {
        // The column under the pointer is matched to its field by key. A click beyond the last
        // column gives the index -1, then f is -1, and no menu is built.
        const int c = listWidget->grid->horizontalHeader()->logicalIndexAt(event->pos().x());
        const int f = c >= 0 && c < dataFile->gridColumns.size()
                              ? dataFile->findFieldByKey(dataFile->gridColumns.at(c).key)
                              : -1;
        if (f < 0)
            return;
        const int a = dataFile->fields.at(f).gridAlignment;
        // The text size follows the scale: 12 at a scale of 1.5 gives 18px.
        const QString sheet = QStringLiteral("font-size: ")
                              + QString::number(12 * (settings ? settings->uiScale : 1.0), 'g', 6)
                              + QStringLiteral("px;");
        // The column actions are owned by the old menu and die with it, so the list of pointers is
        // emptied before the delete.
        if (fieldsMenu) {
            for (QAction *action : qAsConst(fieldsActions))
                disconnect(action, &QAction::triggered, this, &CShelfkeep::OnGridRowListChange);
            fieldsActions.clear();
            delete fieldsMenu;
        }
        fieldsMenu = new QMenu(QStringLiteral("Fields"), this);
        // This menu is a child of the central widget, and addMenu does not take ownership, so
        // deleting fieldsMenu leaves it alive and it needs a delete of its own.
        delete alignMenu;
        alignMenu = new QMenu(translate(langTable, QStringLiteral("Alignment")), this);
        alignMenu->setStyleSheet(sheet);
        // The group is the parent of the alignment actions, so deleting it removes the old ones as
        // well.
        delete alignGroup;
        alignGroup = new QActionGroup(this);
        alignGroup->setExclusive(true);
        // The place in this array is the stored alignment code, 0, 1 or 2, which cellColumn turns
        // into a Qt alignment. A field with another code shows none of the three checked.
        const char *names[] = {"Left", "Center", "Right"};
        for (int i = 0; i < 3; ++i) {
            auto *action = new QAction(translate(langTable, QString::fromLatin1(names[i])),
                                       alignGroup);
            action->setCheckable(true);
            action->setChecked(a == i);
            // The field index travels with the action, because OnClickColumnAlign is not told
            // which column was clicked.
            action->setData(f);
            alignMenu->addAction(action);
            connect(action, &QAction::triggered, this, &CShelfkeep::OnClickColumnAlign);
        }
        fieldsMenu->addMenu(alignMenu);
        fieldsMenu->addSeparator();
        for (int j = 0; j < dataFile->gridColumns.size(); ++j) {
            const CDataFile::sgridcolumn &column = dataFile->gridColumns.at(j);
            QAction *action = fieldsMenu->addAction(column.title);
            action->setCheckable(true);
            action->setChecked(column.gridPosition >= 1);
            // The first column cannot be hidden.
            action->setEnabled(j != 0);
            // The order of this list must stay that of gridColumns; OnGridRowListChange pairs the
            // two by index.
            fieldsActions << action;
            connect(action, &QAction::triggered, this, &CShelfkeep::OnGridRowListChange);
        }
        if (!fieldsActions.isEmpty()) {
            fieldsMenu->setStyleSheet(sheet);
            // popup returns at once while the menu is still open, so the menus must be members
            // that outlive this call. They are replaced at the next right click on a column.
            fieldsMenu->popup(event->globalPos());
        }
    }
    updateControlStatus(false);
}

// The group is exclusive, so at most one action is checked, and its index is the alignment code:
// Center stands at index 1 and stores 1. The refill then builds the column models anew, which is
// how the cells get the new alignment.
void CShelfkeep::OnClickColumnAlign()
{
    if (!alignGroup)
        return;
    const QList<QAction *> actions = alignGroup->actions();
    for (int i = 0; i < actions.size(); ++i) {
        if (!actions.at(i)->isChecked())
            continue;
        bool ok = false;
        const int f = actions.at(i)->data().toInt(&ok);
        if (ok && f >= 0 && f < dataFile->fields.size()) {
            dataFile->fields[f].gridAlignment = char(i);
            // The alignment is kept with the collection: it must reach the file.
            dataFile->modified = true;
        }
        refillGrid(true);
        return;
    }
}

// --- the category choice ---------------------------------------------------------------------

void CShelfkeep::OnCatItemSelected(int itemId)
{
    // The value and the field together identify a category choice. Comparing them with the last
    // pair saves a full refill when the same choice is reported again, for instance with another
    // item.
    const QPair<QString, int> choice(categoryList->selectedValue, categoryList->selectedField);
    if (choice != lastCategorySelection) {
        lastCategorySelection = choice;
        refillGrid(true);
        listWidget->setDataFile(dataFile);
        updateControlStatus(false);
    }
    // -1 means that no item is to be made current. The search comes after the refill, as the rows
    // may just have changed, and an item kept out of the grid leaves the current cell alone.
    if (itemId != -1) {
        CDataGrid *grid = listWidget->grid;
        for (int row = 0; row < grid->rowCount(); ++row) {
            const QTableWidgetItem *cell = grid->item(row, 0);
            if (cell && cell->data(Qt::UserRole).toInt() == itemId) {
                grid->setCurrentCell(row, 0);
                break;
            }
        }
        selectCardOfItem(itemId);
    }
    showCurrentItem();
}

// --- sorting ---------------------------------------------------------------------------------

void CShelfkeep::OnGridMouseClicked(int column, Qt::SortOrder order)
{
    CDataGrid *grid = listWidget->grid;
    QHeaderView *header = grid->horizontalHeader();
    // The link is cut here and tied again near the end. An early return added in between would
    // leave the header without its handler.
    disconnect(header, &QHeaderView::sortIndicatorChanged, this, &CShelfkeep::OnGridMouseClicked);

    // The combos code column and direction in one number: column 2 is 3 ascending and -3
    // descending. The shift by one keeps 0 free to mean no sorting, which column 0 would otherwise
    // claim.
    const int code = order == Qt::AscendingOrder ? column + 1 : ~column;
    QComboBox *sortCombo = ribbon->sortCombo;
    {
        // The combo follows the header without sorting again: its command link stays quiet.
        const QSignalBlocker quiet(sortCombo);
        const int entry = sortCombo->findData(code);
        if (entry >= 0)
            sortCombo->setCurrentIndex(entry);
    }

    const int v = ribbon->subSortCombo->currentData().toInt();
    QMap<QString, QString> &options = dataFile->options;
    // A hidden column sorted by gets its cells first.
    bool filled = fillGridColumn(this, column);
    CDataGrid::SortKeys keys;
    headerSubSort(&keys.subColumn, &keys.subOrder);
    // headerSubSort answers descending when there is no sub-sort. Setting ascending gives that
    // case one fixed form before the keys go to headerSortDone.
    if (keys.subColumn < 0)
        keys.subOrder = Qt::AscendingOrder;
    keys.column = column;
    keys.order = order;
    // The sub-sort is stored by column key and not by index, so slotSubSortingList can find it
    // again when the columns stand at other indexes.
    if (v != 0) {
        const int subColumn = keys.subColumn;
        const Qt::SortOrder subOrder = keys.subOrder;
        if (subColumn >= 0) {
            // The call stands before `filled` for a reason: the other way round, a true value
            // would skip it and leave a hidden sub-sort column without cells.
            filled = fillGridColumn(this, subColumn) || filled;
            // An empty string stands for descending, as slotSubSortingList compares the entry with
            // "true".
            options.insert(QStringLiteral("subSortingIdAZ"),
                           subOrder == Qt::AscendingOrder ? QStringLiteral("true") : QString());
            const QTableWidgetItem *item = grid->horizontalHeaderItem(subColumn);
            const int field = item ? item->data(Qt::UserRole).toInt() : -1;
            for (const CDataFile::sgridcolumn &gridColumn : qAsConst(dataFile->gridColumns)) {
                if (gridColumn.fieldIndex == field) {
                    options.insert(QStringLiteral("subSortingId"), gridColumn.key);
                    break;
                }
            }
        }
    } else {
        options.insert(QStringLiteral("subSortingId"), QString());
        options.insert(QStringLiteral("subSortingIdAZ"), QString());
    }
    // Sort once, by the column and the sub-sort under it (the order sorting by the sub-sort
    // and then stably by the column gives), and show the indicator; with the header quiet the
    // grid does not sort again. A change of the header's indicator may have had the grid sort
    // by both already, with the cells of both there all along: then that sort stands.
    const bool gridSorted = grid->headerSortDone(keys);
    // The sender is not the header when the command came from elsewhere, such as a combo, and
    // freshly made cells were not there for an earlier sort. In either case the rows are sorted
    // here.
    if (sender() != header || filled || !gridSorted)
        grid->sortRows(column, order, keys.subColumn, keys.subOrder);
    {
        const QSignalBlocker quiet(header);
        header->setSortIndicator(column, order);
    }
    header->viewport()->update();
    // Has to follow both the sort, which still needs the sub-sort cells, and the move of the
    // indicator, which tells dropHiddenCells which column to keep.
    dropHiddenCells(this);
    connect(header, &QHeaderView::sortIndicatorChanged, this, &CShelfkeep::OnGridMouseClicked);
    if (listWidget->cardView->isVisible())
        OnThumb();
    dataFile->modified = true;
}

// Decodes the sub-sort combo: 3 is column 2 ascending, -3 is column 2 descending. The column is -1
// when nothing is chosen, when there is no ribbon, or when the grid has no such column; the order
// means nothing then.
void CShelfkeep::headerSubSort(int *column, Qt::SortOrder *order) const
{
    const int v = ribbon ? ribbon->subSortCombo->currentData().toInt() : 0;
    const int subColumn = v > 0 ? v - 1 : -v - 1;
    *column = v != 0 && subColumn < listWidget->grid->columnCount() ? subColumn : -1;
    *order = v > 0 ? Qt::AscendingOrder : Qt::DescendingOrder;
}

// Sorts again by the choice in the sort combo, using the coding of OnGridMouseClicked. The value
// 0, which an empty combo yields, sorts nothing. The sub-sort needs no passing on, because
// OnGridMouseClicked reads its combo itself.
void CShelfkeep::slotSubSorting()
{
    const int v = ribbon->sortCombo->currentData().toInt();
    if (v > 0)
        OnGridMouseClicked(v - 1, Qt::AscendingOrder);
    else if (v < 0)
        OnGridMouseClicked(-v - 1, Qt::DescendingOrder);
}

// Rebuilds both sort combos from the grid columns and restores their choices, the main one from
// the header and the sub-sort from the options. It has to run after the set or order of columns
// changes, since the entries code column indexes.
void CShelfkeep::slotSubSortingList()
{
    const QString subKey = dataFile->options.value(QStringLiteral("subSortingId"));
    const QString ascending = dataFile->options.value(QStringLiteral("subSortingIdAZ"));
    QComboBox *sortCombo = ribbon->sortCombo;
    QComboBox *subSortCombo = ribbon->subSortCombo;
    // Refilling the combos must not sort: every entry added or chosen here would reach the
    // sort command through the combos' command links.
    const QSignalBlocker quietSort(sortCombo);
    const QSignalBlocker quietSubSort(subSortCombo);
    sortCombo->clear();
    subSortCombo->clear();
    subSortCombo->addItem(translate(langTable, QStringLiteral("sub sorting")), 0);
    const QString az = QLatin1Char(' ') + translate(langTable, QStringLiteral("(A-Z)"));
    const QString za = QLatin1Char(' ') + translate(langTable, QStringLiteral("(Z-A)"));
    const QHeaderView *header = listWidget->grid->horizontalHeader();
    int sortEntry = 0;
    int subEntry = 0;
    for (int s = 0; s < dataFile->gridColumns.size(); ++s) {
        const CDataFile::sgridcolumn &column = dataFile->gridColumns.at(s);
        // Column 2 gets the data 3 for A-Z and -3 for Z-A; ~s equals -s - 1.
        for (QComboBox *combo : {sortCombo, subSortCombo}) {
            combo->addItem(column.title + az, s + 1);
            combo->addItem(column.title + za, ~s);
        }
        // Each column has two entries, so column 2 descending is entry 5 here. The sub-sort combo
        // has one more entry in front, which puts column 2 at 5 ascending and 6 descending. A
        // stored key that no column has leaves entry 0 chosen.
        if (s == header->sortIndicatorSection())
            sortEntry = header->sortIndicatorOrder() == Qt::DescendingOrder ? 2 * s + 1 : 2 * s;
        if (!subKey.isEmpty() && column.key == subKey)
            subEntry = ascending == QLatin1String("true") ? 2 * s + 1 : 2 * s + 2;
    }
    // Without grid columns the sort combo is empty and has no entry 0 to choose.
    sortCombo->setCurrentIndex(sortCombo->count() > 0 ? sortEntry : -1);
    subSortCombo->setCurrentIndex(subEntry);
    dataFile->modified = true;
}

// --- quick search ----------------------------------------------------------------------------

void CShelfkeep::slotOnSearch(QString text)
{
    // Filter 0 stands for no filter and filter 1 for the search, whose conditions are kept in
    // searchFilter. An empty text just switches back to 0 and leaves the old conditions where they
    // are.
    if (text.isEmpty()) {
        dataFile->activeFilter = 0;
    } else {
        fastSearchParam.value = text;
        QVector<CDataFile::sfiltercond> &conditions = dataFile->searchFilter.conditions;
        conditions.clear();
        // Without keys the parameter itself is the one condition and its fieldIndex counts. With
        // keys each gets its own condition with the same text, operator and link, so two keys give
        // two conditions.
        if (fastSearchParam.searchFields.isEmpty()) {
            conditions.append(fastSearchParam);
        } else {
            for (const QString &key : qAsConst(fastSearchParam.searchFields)) {
                CDataFile::sfiltercond condition;
                condition.link = fastSearchParam.link;
                condition.op = fastSearchParam.op;
                condition.value = fastSearchParam.value;
                condition.caseSensitive = fastSearchParam.caseSensitive;
                condition.fieldIndex = dataFile->findFieldByKey(key);
                conditions.append(condition);
            }
        }
        dataFile->activeFilter = 1;
    }
    // A new text restarts the pause instead of adding a second timer. Changes at 0, 200 and 400 ms
    // lead to one refill at about 900 ms.
    if (fastSearchTimer != -1)
        killTimer(fastSearchTimer);
    // A precise timer: a coarse one may end the pause up to 25 ms late.
    fastSearchTimer = startTimer(500, Qt::PreciseTimer);
    updateControlStatus(false);
}

void CShelfkeep::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != fastSearchTimer)
        return;
    // Qt timers repeat until they are killed, and one search needs one refill. The -1 tells
    // slotOnSearch that there is nothing left to kill.
    killTimer(fastSearchTimer);
    fastSearchTimer = -1;
    refillGrid(true);
    if (listWidget->grid->rowCount() == 0)
        categoryList->OnItemChanged(nullptr, 0);
    if (listWidget->cardView->isVisible())
        OnThumb();
    // The category list and the current item follow last, when the grid already holds the rows of
    // the new search.
    categoryList->setDataFile(dataFile);
    showCurrentItem();
}

// Takes the quick-search choice from the collection's options. If either entry is missing or
// empty, the present choice is written there instead, so that both entries exist afterwards and
// slotSearchSetting finds them.
void CShelfkeep::restoreSearchSettings()
{
    QMap<QString, QString> &options = dataFile->options;
    const QString fieldKey = QStringLiteral("fastSearchParam.fieldid");
    const QString opKey = QStringLiteral("fastSearchParam.op");
    if (!options.value(fieldKey).isEmpty() && !options.value(opKey).isEmpty()) {
        readSearchFields(dataFile, options.value(fieldKey), fastSearchParam);
        fastSearchParam.op = options.value(opKey).toInt();
        return;
    }
    options.insert(fieldKey,
                   fastSearchParam.searchFields.isEmpty()
                           ? QString::number(fastSearchParam.fieldIndex)
                           : fastSearchParam.searchFields.join(KeySeparator));
    options.insert(opKey, QString::number(fastSearchParam.op));
}

// The counterpart of the store call in OnTagsTrig, working on the same options.
void CShelfkeep::restoreTagFilter()
{
    CTagFilterState::restore(dataFile, dataFile->options);
}

// Shows the search settings and returns the dialog's result, of which slotOnSearchSetting accepts
// 0. Both `fields` and `op` are filled whatever the result, so a caller has to check it before
// using them.
int CShelfkeep::slotSearchSetting(QStringList &fields, CDataFile::FILTERS_OP &op)
{
    QMap<QString, QString> &options = dataFile->options;
    // The stored choice is read again, so the dialog opens with what the options hold and not with
    // a value changed since.
    readSearchFields(dataFile,
                     options.value(QStringLiteral("fastSearchParam.fieldid")),
                     fastSearchParam);
    fastSearchParam.op = options.value(QStringLiteral("fastSearchParam.op")).toInt();

    CInfoDlgWin window(settings, this, 1.0, 400);
    CInfoDlg *content = window.content;
    CThemeResources *theme = settings ? settings->theme : nullptr;
    window.setWindowTitle(translate(langTable, QStringLiteral("Search Settings")));
    content->textLabel->setGeometry(20, 5, 380, 40);
    content->textLabel->setAlignment(Qt::AlignVCenter);
    content->textLabel->setText(translate(langTable, QStringLiteral("Field (s):")));

    // Kept in a member so that the slots of the two buttons can reach it. The content widget is
    // its parent and deletes it.
    searchFieldList = new QListWidget(content);
    searchFieldList->setMovement(QListView::Static);
    searchFieldList->setFlow(QListView::TopToBottom);
    searchFieldList->setViewMode(QListView::ListMode);
    searchFieldList->setSelectionMode(QAbstractItemView::SingleSelection);
    searchFieldList->setGeometry(185, 10, 200, 175);
    auto *allButton = new QPushButton(translate(langTable, QStringLiteral("All")), content);
    allButton->setGeometry(15, 70, 70, 25);
    // Go by the effect of the slots and not by their names: OnClearSelSearchFiled ticks the fields
    // and belongs to All, while OnSelAllSearchFiled unticks them and belongs to None.
    connect(allButton, &QPushButton::clicked, this, &CShelfkeep::OnClearSelSearchFiled);
    auto *noneButton = new QPushButton(translate(langTable, QStringLiteral("None")), content);
    noneButton->setGeometry(95, 70, 70, 25);
    connect(noneButton, &QPushButton::clicked, this, &CShelfkeep::OnSelAllSearchFiled);
    if (theme) {
        theme->applyStyle(searchFieldList, 12);
        theme->applyStyle(allButton, 1);
        theme->applyStyle(noneButton, 1);
    }

    QListWidgetItem *matchByIndex = nullptr;
    for (int i = 0; i < dataFile->fields.size(); ++i) {
        const CDataFile::sfielddata &field = dataFile->fields.at(i);
        if (!CDataFile::hasTextValue(field.type))
            continue;
        auto *item = new QListWidgetItem(field.title, searchFieldList);
        // The key in the tooltip role does two jobs: it appears as the tip, and it is what is read
        // back into `fields` after the dialog.
        item->setData(Qt::ToolTipRole, field.key);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setCheckState(fastSearchParam.searchFields.contains(field.key) ? Qt::Checked
                                                                             : Qt::Unchecked);
        if (i == fastSearchParam.fieldIndex)
            matchByIndex = item;
    }
    // An empty key list means a single-field search, so the field at fieldIndex gets the tick. If
    // that field is not in the list, having no text value, the first listed one gets it.
    if (fastSearchParam.searchFields.isEmpty() && searchFieldList->count() > 0)
        (matchByIndex ? matchByIndex : searchFieldList->item(0))->setCheckState(Qt::Checked);

    // The order of these entries must match operatorToIndex and indexToOperator of CDataFilterDlg,
    // because the choice is translated by its position alone.
    auto *operatorCombo = new QComboBox(content);
    operatorCombo->setGeometry(15, 40, 150, 22);
    operatorCombo->addItems({translate(langTable, QStringLiteral("Equal")),
                             translate(langTable, QStringLiteral("Not Equal")),
                             translate(langTable, QStringLiteral("Contains")),
                             translate(langTable, QStringLiteral("Not Contains")),
                             QStringLiteral(">"),
                             QStringLiteral(">="),
                             QStringLiteral("<"),
                             QStringLiteral("<="),
                             translate(langTable, QStringLiteral("Starts with")),
                             translate(langTable, QStringLiteral("Ends with"))});
    operatorCombo->setCurrentIndex(CDataFilterDlg::operatorToIndex(fastSearchParam.op));
    if (theme)
        theme->applyStyle(operatorCombo, 14);

    window.exec();
    const int result = content->result;
    // The ticks are read while the window still exists, since the list goes with it. The keys come
    // out in the order of the collection's fields.
    fields.clear();
    for (int i = 0; i < searchFieldList->count(); ++i) {
        if (searchFieldList->item(i)->checkState() == Qt::Checked)
            fields << searchFieldList->item(i)->data(Qt::ToolTipRole).toString();
    }
    op = CDataFile::FILTERS_OP(CDataFilterDlg::indexToOperator(operatorCombo->currentIndex()));
    // The list is deleted with the window on return; the null makes the button slots do nothing
    // instead of using a dead pointer.
    searchFieldList = nullptr;
    return result;
}

void CShelfkeep::OnClearSelSearchFiled()
{
    if (!searchFieldList)
        return;
    for (int i = 0; i < searchFieldList->count(); ++i)
        searchFieldList->item(i)->setCheckState(Qt::Checked);
}

void CShelfkeep::OnSelAllSearchFiled()
{
    if (!searchFieldList)
        return;
    for (int i = 0; i < searchFieldList->count(); ++i)
        searchFieldList->item(i)->setCheckState(Qt::Unchecked);
}

// Turns the ticked keys into the two forms that readSearchFields knows: no key gives field 0, one
// key gives its field index, and two or more are kept as a key list. A dialog result other than 0
// leaves the parameter and the options as they are after the dialog.
void CShelfkeep::slotOnSearchSetting()
{
    QStringList keys;
    CDataFile::FILTERS_OP op = CDataFile::OP_CONTAINS;
    if (slotSearchSetting(keys, op) != 0)
        return;
    if (keys.isEmpty()) {
        fastSearchParam.fieldIndex = 0;
        fastSearchParam.searchFields.clear();
    } else if (keys.size() == 1) {
        fastSearchParam.searchFields.clear();
        // A key that is not found as a field, reported below zero, becomes field 0.
        fastSearchParam.fieldIndex = qMax(0, dataFile->findFieldByKey(keys.first()));
    } else {
        fastSearchParam.fieldIndex = 0;
        fastSearchParam.searchFields = keys;
    }
    fastSearchParam.op = op;
    // Stored as "3" for a single field or as "title[,]id" for several. One key alone must not be
    // written as a key: without a separator readSearchFields would try to read it as a number.
    dataFile->options.insert(QStringLiteral("fastSearchParam.fieldid"),
                             fastSearchParam.searchFields.isEmpty()
                                     ? QString::number(fastSearchParam.fieldIndex)
                                     : fastSearchParam.searchFields.join(KeySeparator));
    dataFile->options.insert(QStringLiteral("fastSearchParam.op"), QString::number(op));
    // Runs the present search text again, so that the conditions are rebuilt with the new fields
    // and operator. The grid follows after the usual pause.
    slotOnSearch(ribbon->searchBox->lineEdit->text());
    dataFile->modified = true;
}

// Asks for a text and one field and searches at once, without the pause of the quick search. It
// shares searchFilter with the quick search, so each replaces the conditions of the other.
void CShelfkeep::OnSearch()
{
    QStringList titles;
    QList<int> indexes;
    for (int i = 0; i < dataFile->fields.size(); ++i) {
        if (CDataFile::hasTextValue(dataFile->fields.at(i).type)) {
            titles << dataFile->fields.at(i).title;
            // The dialog answers with a place in `titles`, which leaves out fields without text;
            // `indexes` leads back to the real field. If fields 0 and 2 are listed, the choice 1
            // means field 2.
            indexes << i;
        }
    }
    QString text;
    int chosen = 0;
    // A cancelled dialog, an empty text or a choice outside the list ends here, with the present
    // filter untouched.
    if (CInfoDlgWin::searchText(settings, &text, titles, &chosen, this) != 0 || text.isEmpty()
        || chosen < 0 || chosen >= indexes.size())
        return;
    CDataFile::sfiltercond condition;
    condition.fieldIndex = indexes.at(chosen);
    condition.link = CDataFile::LINK_OR;
    condition.op = CDataFile::OP_CONTAINS;
    condition.value = text;
    condition.caseSensitive = false;
    dataFile->searchFilter.conditions.clear();
    dataFile->searchFilter.conditions.append(condition);
    dataFile->activeFilter = 1;
    refillGrid(true);
    if (listWidget->cardView->isVisible())
        OnThumb();
    categoryList->setDataFile(dataFile);
    updateControlStatus(false);
}

// --- filters ---------------------------------------------------------------------------------

void CShelfkeep::refreshAfterFilterChange()
{
    // The grid goes first because it decides which rows are admitted; the card view, the category
    // list and the controls are brought up to date after it.
    refillGrid(true);
    if (listWidget->cardView->isVisible())
        OnThumb();
    categoryList->setDataFile(dataFile);
    updateControlStatus(false);
}

// Opens the filter editor and makes the row selected there the active filter. Autosave rests while
// the editor works on the collection, and the refresh waits until it has resumed.
void CShelfkeep::OnFilter()
{
    suspendAutoSave();
    auto *window = new CDataFilterDlgWin(dataFile, settings, this);
    window->content->filterList->setCurrentRow(dataFile->activeFilter);
    window->exec();
    // The row in the list is the filter number itself. With no row selected currentRow gives -1,
    // which becomes 0.
    dataFile->activeFilter = qMax(0, window->content->filterList->currentRow());
    // Choosing row 0 clears the remembered filter too, so OnFilterTrig then has nothing to switch
    // back on.
    dataFile->lastFilter = dataFile->activeFilter;
    dataFile->options.insert(QStringLiteral("filterId"), QString::number(dataFile->activeFilter));
    dataFile->options.insert(QStringLiteral("lastFilterId"),
                             QString::number(dataFile->activeFilter));
    // Deleted only now, after its content has been read for the chosen row.
    delete window;
    dataFile->modified = true;
    resumeAutoSave();
    refreshAfterFilterChange();
}

// Switches between the active filter and none. With filter 3 active the first call remembers 3 and
// sets 0, and the second sets 3 again. When both numbers are 0 nothing changes but the views are
// still refreshed.
void CShelfkeep::OnFilterTrig()
{
    if (dataFile->activeFilter != 0) {
        dataFile->lastFilter = dataFile->activeFilter;
        dataFile->activeFilter = 0;
        dataFile->options.insert(QStringLiteral("lastFilterId"),
                                 QString::number(dataFile->lastFilter));
        dataFile->options.insert(QStringLiteral("filterId"),
                                 QString::number(dataFile->activeFilter));
    } else if (dataFile->lastFilter != 0) {
        dataFile->activeFilter = dataFile->lastFilter;
        dataFile->options.insert(QStringLiteral("filterId"),
                                 QString::number(dataFile->activeFilter));
    }
    refreshAfterFilterChange();
    preview->refresh();
}

void CShelfkeep::OnTagsTrig()
{
    suspendAutoSave();
    {
        CTagsDlgWin window(dataFile, settings, this);
        window.exec();
    }
    // The tag choice is copied into the options after the window has closed and before autosave
    // resumes, so a save that follows already finds it there.
    CTagFilterState::store(dataFile, dataFile->options);
    resumeAutoSave();
    refreshAfterFilterChange();
}
