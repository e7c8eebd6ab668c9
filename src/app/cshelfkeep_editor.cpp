// The central widget's item commands: adding an item, editing one item or a batch of items in
// the item editor window, stepping through the grid from inside the editor, copying and
// deleting items, and giving every item its unique id.
#include "cshelfkeep.h"

#include "cappsettings.h"
#include "cbatchedit.h"
#include "ccategorylist.h"
#include "cdatagrid.h"
#include "centrydlg.h"
#include "centrydlgwin.h"
#include "cgridcells.h"
#include "cinfodlgwin.h"
#include "citempreview.h"
#include "clistview.h"
#include "clistwidget.h"
#include "cprogressdialog.h"
#include "cstatuswidget.h"
#include "cthemeresources.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QHash>
#include <QCursor>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSet>

#include <algorithm>

namespace {

const QString AskDeleteKey = QStringLiteral("askDeleteItemDB");
// A cell role nothing reads: changing it makes the grid place the row by its current sort key.
const int ResortRole = Qt::UserRole + 100;
const QString SkipAsk = QStringLiteral("skip_ask");

// Record index by item id, for commands that map many rows at once.
QHash<int, int> recordsById(const CDataFile *dataFile)
{
    QHash<int, int> map;
    map.reserve(dataFile->records.size());
    for (int i = 0; i < dataFile->records.size(); ++i) {
        if (dataFile->records.at(i))
            map.insert(dataFile->records.at(i)->itemId, i);
    }
    return map;
}

// The first Image List value of a record, or null.
const CDataFile::ImageList *firstImageList(const CDataFile *dataFile,
                                           const CDataFile::slinedata *record)
{
    const int f = dataFile->findFieldByType(CDataFile::FT_IMAGELIST);
    if (f < 0 || f >= record->values.size() || !record->values.at(f))
        return nullptr;
    return static_cast<const CDataFile::ImageList *>(record->values.at(f));
}

void freeRecord(CDataFile *dataFile, CDataFile::slinedata *record)
{
    if (!record)
        return;
    dataFile->clearRecord(record->values);
    delete record;
}

} // namespace

// --- the editor window ------------------------------------------------------------------------

CEntryDlg *CShelfkeep::itemEditor()
{
    // Everything the builder reads: the template's pages and fields, the date format, the
    // look and the scale. A change of any of them gets a freshly built window.
    QByteArray description;
    {
        QDataStream out(&description, QIODevice::WriteOnly);
        out << dataFile->folder << dataFile->fileName << dataFile->dateFormat
            << (settings ? settings->uiScale : 1.0) << (settings ? settings->currentTheme() : 0)
            << qint32(dataFile->pages.size());
        for (const CDataFile::spage &page : qAsConst(dataFile->pages))
            out << page.name << page.icon.cacheKey();
        for (const CDataFile::sfielddata &field : qAsConst(dataFile->fields)) {
            out << qint32(field.type) << field.title << field.key << qint32(field.page);
            for (int c = 0; c < 2; ++c)
                out << qint32(field.cells[c]) << qint32(field.cellSizes[c]);
            out << field.options;
        }
    }
    const QByteArray builtFor = QCryptographicHash::hash(description, QCryptographicHash::Sha1);
    if (entryDlgWin && builtFor == entryDlgBuiltFor)
        return entryDlgWin->content;
    if (entryDlgWin) {
        if (preview && preview->fastEditor == entryDlgWin->content)
            preview->fastEditor = nullptr;
        delete entryDlgWin;
        entryDlgWin = nullptr;
    }
    entryDlgWin = new CEntryDlgWin(this, storage, settings);
    entryDlgWin->content->updateLayout(dataFile);
    // Polished now, while the collection opens, rather than when the user asks for an item.
    entryDlgWin->ensurePolished();
    entryDlgBuiltFor = builtFor;
    return entryDlgWin->content;
}

// --- rows and records -------------------------------------------------------------------------

int CShelfkeep::gridRowRecord(int row) const
{
    const QTableWidgetItem *cell = listWidget->grid->item(row, 0);
    if (!cell)
        return -1;
    bool ok = false;
    const int id = cell->data(Qt::UserRole).toInt(&ok);
    if (!ok)
        return -1;
    const int record = dataFile->findRecordIndex(id);
    return record >= 0 && record < dataFile->records.size() ? record : -1;
}

QList<int> CShelfkeep::selectedGridRecords() const
{
    CDataGrid *grid = listWidget->grid;
    QVector<int> rows;
    if (QItemSelectionModel *selection = grid->selectionModel()) {
        for (const QItemSelectionRange &range : selection->selection()) {
            if (range.left() > 0 || range.right() < 0)
                continue;
            for (int row = range.top(); row <= range.bottom(); ++row)
                rows << row;
        }
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    const QHash<int, int> byId = recordsById(dataFile);
    QList<int> records;
    records.reserve(rows.size());
    for (int row : qAsConst(rows)) {
        const QTableWidgetItem *cell = grid->item(row, 0);
        if (!cell)
            continue;
        bool ok = false;
        const int id = cell->data(Qt::UserRole).toInt(&ok);
        const int record = ok ? byId.value(id, -1) : -1;
        if (record >= 0)
            records << record;
    }
    return records;
}

void CShelfkeep::onSelectItem(int record)
{
    if (record < 0 || record >= dataFile->records.size() || !dataFile->records.at(record))
        return;
    const int id = dataFile->records.at(record)->itemId;
    CDataGrid *grid = listWidget->grid;
    if (id != -1) {
        for (int row = 0; row < grid->rowCount(); ++row) {
            const QTableWidgetItem *cell = grid->item(row, 0);
            bool ok = false;
            if (cell && cell->data(Qt::UserRole).toInt(&ok) == id && ok) {
                grid->setCurrentCell(row, 0);
                grid->scrollToItem(cell, QAbstractItemView::EnsureVisible);
                break;
            }
        }
        selectCardOfItem(id);
    }
    showCurrentItem();
    if (preview->isFastEditActive() && !(entryDlgWin && entryDlgWin->isVisible()))
        OnFastEdit();
}

void CShelfkeep::OnUpdateCellData(CDataFile::slinedata *)
{
    CDataGrid *grid = listWidget->grid;
    const int row = grid->currentRow();
    if (row < 0)
        return;
    const int record = gridRowRecord(row);
    if (record < 0)
        return;
    if (!grid->isSortingEnabled()) {
        fillGridRow(row, record);
        return;
    }
    // The row keeps its place while its cells are written; the sort column comes last, and
    // only then the grid moves this one row to where it now sorts. Switching sorting off and
    // on again would sort every row of the grid instead.
    const int sortColumn = grid->horizontalHeader()->sortIndicatorSection();
    const QVector<void *> &values = dataFile->records.at(record)->values;
    QString text;
    QVariant key;
    auto write = [&](int column) {
        CGridCells::cellContent(dataFile,
                                values,
                                dataFile->gridColumns.at(column),
                                reverseAuthorNames,
                                &text,
                                &key);
        setGridCell(row, column, record, text, key);
    };
    for (int column = 0; column < dataFile->gridColumns.size(); ++column) {
        if (column != sortColumn)
            write(column);
    }
    if (sortColumn < 0 || sortColumn >= dataFile->gridColumns.size())
        return;
    QTableWidgetItem *sortCell = grid->item(row, sortColumn);
    write(sortColumn);
    // A cell takes its new sort key only after announcing the change, and an unchanged text
    // announces nothing: one more change, once the key is in place, lets the grid move the row.
    if (sortCell)
        sortCell->setData(ResortRole, sortCell->data(ResortRole).toInt() + 1);
}

void CShelfkeep::rewriteGridRows(const QList<int> &records, const QSet<int> &fields)
{
    // The changed columns of the changed rows are written where they stand, and the grid sorts
    // once, only when its sort column changed: far less work than rebuilding a grid of tens of
    // thousands of rows for the few thousand that changed.
    CDataGrid *grid = listWidget->grid;
    QHeaderView *header = grid->horizontalHeader();
    QList<int> columns;
    for (int column = 0; column < dataFile->gridColumns.size(); ++column) {
        if (fields.contains(dataFile->gridColumns.at(column).fieldIndex))
            columns << column;
    }
    if (columns.isEmpty())
        return;
    const int sortColumn = header->sortIndicatorSection();
    const bool resort = grid->isSortingEnabled() && columns.contains(sortColumn);
    QHash<int, int> rowById;
    rowById.reserve(grid->rowCount());
    for (int row = 0; row < grid->rowCount(); ++row) {
        if (const QTableWidgetItem *cell = grid->item(row, 0))
            rowById.insert(cell->data(Qt::UserRole).toInt(), row);
    }
    disconnect(header, &QHeaderView::sortIndicatorChanged, this, &CShelfkeep::OnGridMouseClicked);
    if (resort)
        grid->setSortingEnabled(false);
    QString text;
    QVariant key;
    for (int record : records) {
        const int row = rowById.value(dataFile->records.at(record)->itemId, -1);
        if (row < 0)
            continue;
        const QVector<void *> &values = dataFile->records.at(record)->values;
        for (int column : qAsConst(columns)) {
            CGridCells::cellContent(dataFile,
                                    values,
                                    dataFile->gridColumns.at(column),
                                    reverseAuthorNames,
                                    &text,
                                    &key);
            setGridCell(row, column, record, text, key);
        }
    }
    if (resort)
        grid->setSortingEnabled(true);
    connect(header, &QHeaderView::sortIndicatorChanged, this, &CShelfkeep::OnGridMouseClicked);
}

// --- adding and batch editing -----------------------------------------------------------------

void CShelfkeep::OnAddItem(bool batch, QList<int> *records, bool online)
{
    altDown = false;
    aDown = false;
    if (dataFile->isNull())
        return;
    suspendAutoSave();
    CDataFile::slinedata *record = nullptr;
    const bool fromWeb = online && !batch;
    if (fromWeb) {
        // The editor opens on the item the add window built from what was found, or from
        // what was typed.
        record = itemFromWeb();
        if (!record) {
            resumeAutoSave();
            return;
        }
    }
    CEntryDlg *editor = itemEditor();

    if (!record) {
        record = new CDataFile::slinedata;
        dataFile->initRecord(record);
    }
    QList<int> targets;
    if (batch && records) {
        for (int index : qAsConst(*records)) {
            if (index >= 0 && index < dataFile->records.size() && dataFile->records.at(index))
                targets << index;
        }
    }
    for (int i = 0; i < targets.size(); ++i)
        CBatchEdit::merge(dataFile, record, dataFile->records.at(targets.at(i)), i == 0);

    // An item from the web is shown with its own values, not the collection's defaults.
    editor->updateLayout(dataFile, record, !batch && !fromWeb, dataFile->records.size(), batch, true);
    entryDlgWin->exec();
    const int result = editor->result;
    // The record may be freed below: nothing in the editor may point at it afterwards.
    editor->releaseItem();

    if (result == 10) {
        freeRecord(dataFile, record);
        resumeAutoSave();
        OnEditTemplate(false);
        return;
    }
    int selectRecord = -1;
    // Whether every edited item keeps its grid row (the filters still admit it).
    bool rowsStay = batch;
    // The fields a batch edit wrote.
    QSet<int> touched;
    if (result == 0 && !batch) {
        record->uniqueId = 0;
        dataFile->records.append(record);
        selectRecord = dataFile->records.size() - 1;
        dataFile->modified = true;
        statusWidget->postMessage(translate(langTable, QStringLiteral("New item added")));
        if (storage) {
            if (const CDataFile::ImageList *images = firstImageList(dataFile, record))
                storage->loadPreviews(selectRecord, *images, true, false);
        }
        record = nullptr;
        OnChectDBToUStaticID();
    } else if (result == 0) {
        for (int f = 0; f < record->values.size(); ++f) {
            if (record->values.at(f))
                touched.insert(f);
        }
        // Formulas are computed again from the written values: their cells change with them.
        for (int f = 0; f < dataFile->fields.size(); ++f) {
            if (dataFile->fields.at(f).type == CDataFile::FT_FORMULA)
                touched.insert(f);
        }
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (int index : qAsConst(targets)) {
            CDataFile::slinedata *target = dataFile->records.at(index);
            if (!CBatchEdit::apply(dataFile, record, target))
                continue;
            dataFile->updateFormulas(target->values, index);
            target->modified = now;
            if (isFilteredOut(target))
                rowsStay = false;
        }
        dataFile->modified = true;
    }
    freeRecord(dataFile, record);
    if (result == 0 && dataFile->recalcAllFormulas) {
        // A new default formula was computed for every item: every view is refreshed.
        dataFile->recalcAllFormulas = 0;
        rowsStay = false;
        touched.insert(0);
    }
    statsDataChanged();

    if (result != 0) {
        resumeAutoSave();
        return;
    }
    if (rowsStay)
        rewriteGridRows(targets, touched);
    else
        refillGrid(true);
    // The category tree groups the items by the value of one field and names them by their
    // first field: a batch edit that touched neither leaves it as it is.
    const int grouped = dataFile->findFieldByKey(categoryList->groupKey);
    if (!rowsStay || grouped < 0 || touched.contains(grouped) || touched.contains(0))
        categoryList->setDataFile(dataFile);
    if (listWidget->cardView->isVisible())
        OnThumb();
    updateControlStatus(false);
    resumeAutoSave();
    onSelectItem(selectRecord);
    // A batch edit selects nothing new, and may have changed the item shown.
    if (batch)
        showCurrentItem();
    if (preview->isFastEditActive() && !entryDlgWin->isVisible())
        OnFastEdit();
}

void CShelfkeep::OnAddItem(bool batch, QList<int> *records)
{
    OnAddItem(batch, records, false);
}

void CShelfkeep::OnAddItem(bool batch)
{
    OnAddItem(batch, nullptr, false);
}

void CShelfkeep::OnAddItem()
{
    OnAddItem(false, nullptr, false);
}

void CShelfkeep::OnAddItemNoWeb()
{
    OnAddItem(false, nullptr, false);
}

void CShelfkeep::OnAddItemWeb()
{
    // The add window's barcode reader takes over the camera.
    stopEditorCamera();
    OnAddItem(false, nullptr, true);
}

void CShelfkeep::OnEditItems()
{
    if (dataFile->isNull())
        return;
    QList<int> records = selectedGridRecords();
    if (records.size() == 1) {
        // One item is edited as by a double click on its own row.
        const int id = dataFile->records.at(records.first())->itemId;
        CDataGrid *grid = listWidget->grid;
        for (int row = 0; row < grid->rowCount(); ++row) {
            QTableWidgetItem *cell = grid->item(row, 0);
            if (cell && cell->data(Qt::UserRole).toInt() == id) {
                OnGridItemDoubleClicked(cell);
                break;
            }
        }
    } else {
        OnAddItem(true, &records, false);
    }
    if (entryDlgWin)
        entryDlgWin->content->massEdit = false;
}

void CShelfkeep::OnEditItem()
{
    CDataGrid *grid = listWidget->grid;
    OnGridItemDoubleClicked(grid->currentRow() >= 0 ? grid->item(grid->currentRow(), 0) : nullptr);
}

// --- editing one item -------------------------------------------------------------------------

void CShelfkeep::OnGridItemDoubleClicked(QTableWidgetItem *item)
{
    if (!item || dataFile->isNull())
        return;
    int record = gridRowRecord(item->row());
    if (record < 0)
        return;
    // Stepping to the previous or next item starts from the current row.
    if (listWidget->grid->currentRow() != item->row())
        listWidget->grid->setCurrentCell(item->row(), 0);
    if (CEntryDlg *inPane = fastEditEditor()) {
        // The item is open in the pane's editor already: a window with a second editor on it
        // would leave two pictures of one item that disagree. The pane's editor takes the keys.
        if (inPane->item == dataFile->records.at(record)) {
            inPane->setFocus();
            return;
        }
    }
    // What the pane's editor holds for another item is kept before the window takes it over.
    saveFastEdit();
    suspendAutoSave();
    CEntryDlg *editor = itemEditor();
    editor->itemIndex = record;
    editor->updateLayout(dataFile, dataFile->records.at(record), false, record, false, true);
    disconnect(editor, &CEntryDlg::moveLeft, this, nullptr);
    disconnect(editor, &CEntryDlg::moveRight, this, nullptr);
    connect(editor, &CEntryDlg::moveLeft, this, static_cast<void (CShelfkeep::*)()>(&CShelfkeep::OnMoveLeft));
    connect(editor, &CEntryDlg::moveRight, this, &CShelfkeep::OnMoveRight);
    // The category tree groups items by the value of one field and names them by their first
    // field; it is rebuilt after the edit only when one of the two may have changed.
    const int grouped = dataFile->findFieldByKey(categoryList->groupKey);
    const CDataFile::slinedata *started = dataFile->records.at(record);
    auto treeText = [this, grouped](const CDataFile::slinedata *item) {
        return dataFile->getValueText(item->values, 0, false) + QLatin1Char('\n')
               + dataFile->getValueText(item->values, grouped, false);
    };
    const QString treeBefore = grouped >= 0 ? treeText(started) : QString();
    entryDlgWin->exec();
    const int result = editor->result;

    CDataGrid *grid = listWidget->grid;
    if (result == 0) {
        // Stepping may have moved the editor on to other items: the current row tells which.
        const int current = gridRowRecord(grid->currentRow());
        if (current >= 0)
            record = current;
        CDataFile::slinedata *edited = dataFile->records.value(record);
        if (edited && isFilteredOut(edited))
            editor->refillNeeded = true;
        if (dataFile->recalcAllFormulas) {
            // A new default formula was computed for every item: every view is refreshed.
            dataFile->recalcAllFormulas = 0;
            editor->refillNeeded = true;
        }
        const int gridScroll = grid->verticalScrollBar()->value();
        const int cardScroll = listWidget->cardView->verticalScrollBar()->value();
        if (editor->refillNeeded) {
            refillGrid(true);
            categoryList->setDataFile(dataFile);
            if (listWidget->cardView->isVisible())
                OnThumb();
            updateControlStatus(false);
            editor->refillNeeded = false;
            onSelectItem(record);
            grid->verticalScrollBar()->setValue(gridScroll);
            listWidget->cardView->verticalScrollBar()->setValue(cardScroll);
        } else {
            OnUpdateCellData(edited);
            if (edited != started || grouped < 0 || treeText(edited) != treeBefore)
                categoryList->setDataFile(dataFile);
            if (listWidget->cardView->isVisible())
                OnThumb();
        }
        statsDataChanged();
        preview->setItem(dataFile, dataFile->records.value(record));
        dataFile->modified = true;
    }
    // Pictures changed in the editor show in the grid at once, even after Cancel (they were
    // stored when they were added).
    if (storage && record < dataFile->records.size()
        && dataFile->findFieldByType(CDataFile::FT_ICON) >= 0) {
        if (const CDataFile::ImageList *images = firstImageList(dataFile, dataFile->records.at(record)))
            storage->loadPreviews(record, *images, true, false);
    }
    if (result == 10) {
        resumeAutoSave();
        OnEditTemplate(false);
        updateControlStatus(false);
        return;
    }
    updateControlStatus(false);
    resumeAutoSave();
    if (preview->isFastEditActive() && !entryDlgWin->isVisible())
        OnFastEdit();
}

void CShelfkeep::OnThumbItemDoubleClicked()
{
    CDataGrid *grid = listWidget->grid;
    if (grid->currentRow() >= 0)
        OnGridItemDoubleClicked(grid->item(grid->currentRow(), 0));
}

// --- stepping through the grid ----------------------------------------------------------------

void CShelfkeep::OnMoveLeft(bool forward)
{
    OnUpdateCellData(nullptr);
    if (entryDlgWin)
        entryDlgWin->content->refillNeeded = true;
    // The grid's rows are its visible order: sorted, and only the items the filters admit.
    CDataGrid *grid = listWidget->grid;
    const int row = grid->currentRow() + (forward ? 1 : -1);
    if (row < 0 || row >= grid->rowCount())
        return;
    const int target = gridRowRecord(row);
    if (target < 0)
        return;
    onSelectItem(target);
    dataFile->modified = true;
    if (!entryDlgWin)
        return;
    const int current = gridRowRecord(grid->currentRow());
    if (current < 0)
        return;
    CEntryDlg *editor = entryDlgWin->content;
    editor->itemIndex = current;
    editor->updateLayout(dataFile, dataFile->records.at(current), false, current, false, false);
}

void CShelfkeep::OnMoveLeft()
{
    OnMoveLeft(false);
}

void CShelfkeep::OnMoveRight()
{
    OnMoveLeft(true);
}

// --- the item context menu --------------------------------------------------------------------

void CShelfkeep::OnGridListMouseClick(QMouseEvent *event)
{
    const double scale = settings ? settings->uiScale : 1.0;
    itemMenu->setStyleSheet(QStringLiteral("font-size: ") + QString::number(12 * scale, 'g', 6)
                            + QStringLiteral("px;"));
    CDataGrid *grid = listWidget->grid;
    if (!event || event->button() != Qt::RightButton || !grid->selectionModel()
        || !grid->selectionModel()->hasSelection())
        return;
    if (grid->currentRow() >= 0 && grid->item(grid->currentRow(), 0))
        itemMenu->popup(event->globalPos());
    updateControlStatus(false);
}

void CShelfkeep::OnThumbMouseContext(QPoint point)
{
    QMouseEvent event(QEvent::MouseButtonPress, point, QCursor::pos(), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    OnGridListMouseClick(&event);
}

void CShelfkeep::OnThreeMouseContext(QPoint point)
{
    OnThumbMouseContext(point);
}

// --- copying and deleting ---------------------------------------------------------------------

void CShelfkeep::OnCopyItem()
{
    if (dataFile->isNull())
        return;
    const QList<int> sources = selectedGridRecords();
    if (sources.isEmpty())
        return;
    const int firstCopy = dataFile->records.size();
    CProgressDialog progress(translate(langTable, QStringLiteral("Copy Item")),
                             translate(langTable, QStringLiteral("Cancel")),
                             0,
                             100,
                             this);
    if (settings->theme)
        progress.bar()->setStyleSheet(settings->theme->progressStyle);
    progress.hideCancel();
    progress.setWindowModality(Qt::WindowModal);
    progress.setFixedSize(250, 80);
    progress.show();
    progress.setValue(25);

    const int iconField = dataFile->fields.size() > 1
                                          && dataFile->fields.at(1).type == CDataFile::FT_ICON
                                  ? 1
                                  : -1;
    const int imagesField = dataFile->findFieldByKey(QStringLiteral("images"));
    const QString suffix = QLatin1Char(' ') + translate(langTable, QStringLiteral("(Copy)"));
    for (int source : sources) {
        auto *copy = new CDataFile::slinedata;
        dataFile->initRecord(copy);
        dataFile->copyRecord(dataFile->records.at(source)->values, copy->values);
        // Only a text can take the mark; other kinds of first field stay as they are.
        if (!dataFile->fields.isEmpty()
            && CDataFile::valueKind(dataFile->fields.at(0).type) == CDataFile::VK_TEXT
            && copy->values.value(0))
            *static_cast<QString *>(copy->values[0]) += suffix;
        // The copy's pictures are files of its own: its thumbnail follows its own first one.
        if (iconField >= 0 && imagesField >= 0
            && dataFile->fields.at(imagesField).type == CDataFile::FT_IMAGELIST
            && copy->values.value(iconField) && copy->values.value(imagesField)) {
            const auto *images = static_cast<const CDataFile::ImageList *>(copy->values.at(imagesField));
            auto *icon = static_cast<CDataFile::siconvalue *>(copy->values[iconField]);
            icon->number = images->isEmpty() ? 0 : images->first().id;
            icon->previews.clear();
        }
        copy->modified = QDateTime::currentDateTimeUtc();
        copy->uniqueId = 0;
        dataFile->records.append(copy);
        dataFile->modified = true;
        if (storage) {
            if (const CDataFile::ImageList *images = firstImageList(dataFile, copy))
                storage->loadPreviews(dataFile->records.size() - 1, *images, true, false);
        }
    }
    OnChectDBToUStaticID();
    refillGrid(true);
    categoryList->setDataFile(dataFile);
    listWidget->setDataFile(dataFile);
    updateControlStatus(false);
    statusWidget->postMessage(translate(langTable, QStringLiteral("Item copied")));
    onSelectItem(firstCopy);
    preview->slotStatsRefresh();
    progress.setValue(100);
    progress.close();
}

void CShelfkeep::OnDelItem()
{
    CDataGrid *grid = listWidget->grid;
    if (dataFile->isNull() || !grid->selectionModel() || !grid->selectionModel()->hasSelection())
        return;
    if (dataFile->options.value(AskDeleteKey) != SkipAsk) {
        bool dontAsk = false;
        suspendAutoSave();
        const int answer = CInfoDlgWin::question(
                translate(langTable, QStringLiteral("Question")),
                translate(langTable, QStringLiteral("Are You sure?")) + QStringLiteral("\r\n")
                        + translate(langTable,
                                    QStringLiteral("Do You want to delete selected item?")),
                settings,
                this,
                &dontAsk);
        resumeAutoSave();
        if (answer != 0) {
            preview->item = nullptr;
            return;
        }
        dataFile->options.insert(AskDeleteKey, dontAsk ? SkipAsk : QString());
    }

    QList<int> doomed = selectedGridRecords();
    int lastRow = -1;
    if (QItemSelectionModel *selection = grid->selectionModel()) {
        for (const QItemSelectionRange &range : selection->selection())
            lastRow = qMax(lastRow, range.bottom());
    }
    std::sort(doomed.begin(), doomed.end());
    doomed.erase(std::unique(doomed.begin(), doomed.end()), doomed.end());
    QSet<const CDataFile::slinedata *> gone;
    for (int index : qAsConst(doomed))
        gone.insert(dataFile->records.at(index));

    // Nothing may keep pointing at an item about to go: the editor (also when the preview
    // hosts it for fast editing) and the preview let go of it first.
    if (entryDlgWin) {
        CEntryDlg *editor = entryDlgWin->content;
        if (gone.contains(editor->item))
            editor->releaseItem();
        editor->massEdit = false;
    }
    if (gone.contains(preview->item))
        preview->setItem(dataFile, nullptr);

    // From the last record to the first: the image store's previews are kept by record
    // position and move up as each record leaves.
    for (int i = doomed.size() - 1; i >= 0; --i) {
        if (storage)
            storage->removeRecordPreviews(doomed.at(i));
    }
    QVector<CDataFile::slinedata *> kept;
    kept.reserve(dataFile->records.size() - doomed.size());
    for (CDataFile::slinedata *record : qAsConst(dataFile->records)) {
        if (gone.contains(record))
            freeRecord(dataFile, record);
        else
            kept.append(record);
    }
    dataFile->records = kept;
    for (int i = 0; i < dataFile->records.size(); ++i)
        dataFile->updateFormulas(dataFile->records[i]->values, i);

    refillGrid(true);
    if (preview->isFastEditActive() && !(entryDlgWin && entryDlgWin->isVisible()))
        OnFastEdit();
    categoryList->setDataFile(dataFile);
    listWidget->setDataFile(dataFile);
    statusWidget->postMessage(QStringLiteral("Item deleted"));
    dataFile->modified = true;
    if (dataFile->records.isEmpty())
        preview->showWelcome();
    else
        preview->setItem(dataFile, nullptr);
    statsDataChanged();
    updateControlStatus(false);
    if (grid->rowCount() > 0 && lastRow >= 0) {
        const int record = gridRowRecord(qMin(lastRow, grid->rowCount() - 1));
        if (record >= 0)
            onSelectItem(record);
    }
    preview->item = nullptr;
}

// --- unique ids -------------------------------------------------------------------------------

quint64 CShelfkeep::OnGenerateStaticID(int k)
{
    const qint64 t = QDateTime::currentMSecsSinceEpoch();
    if (k <= 0)
        k = 2;
    QRandomGenerator *random = QRandomGenerator::global();
    const quint32 q1 = random->bounded(32768);
    const quint32 q2 = random->bounded(32768);
    const quint32 q3 = random->bounded(32768);
    // Signed 32-bit products with wrap-around: unsigned arithmetic wraps the same bits.
    const quint32 product = (q1 * q2) * (q3 * quint32(k));
    const qint64 p = qint32(product);
    return quint64(t + p);
}

void CShelfkeep::OnChectDBToUStaticID()
{
    // One pass: the ids in use are gathered once, then every item without an id, from the
    // last to the first, draws until it gets one that is neither 0 nor in use.
    QSet<quint64> used;
    used.reserve(dataFile->records.size());
    for (const CDataFile::slinedata *record : qAsConst(dataFile->records)) {
        if (record && record->uniqueId != 0)
            used.insert(record->uniqueId);
    }
    for (int i = dataFile->records.size() - 1; i >= 0; --i) {
        CDataFile::slinedata *record = dataFile->records.at(i);
        if (!record || record->uniqueId != 0)
            continue;
        quint64 id = 0;
        do {
            id = OnGenerateStaticID(0);
        } while (id == 0 || used.contains(id));
        used.insert(id);
        record->uniqueId = id;
    }
}
