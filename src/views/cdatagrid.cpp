#include "cdatagrid.h"

#include "mytablewidgetitem.h"

#include <QHash>
#include <QHeaderView>
#include <QSet>

#include <QMouseEvent>
#include <QSignalBlocker>

#include <algorithm>
#include <numeric>
#include <typeinfo>

namespace {

// Reaches the model's bookkeeping of persistent indexes (the selection, the current cell),
// which a sort must carry along to the rows' new places.
struct PersistentIndexes : QAbstractItemModel
{
    using QAbstractItemModel::changePersistentIndexList;
    using QAbstractItemModel::persistentIndexList;
};

// Whole-number ranks for the texts at the positions `rows`, equal texts ranked alike and
// ranks ordered as the texts are, and the rank of `extra` among them; for keys that repeat
// much (authors, publishers, categories). A sort then compares numbers side by side instead
// of texts spread over memory, which in a large collection costs a fraction. False, with
// nothing ranked, when an even sample of the texts shows them mostly different (titles):
// ranking would add work there without saving any.
bool rankTexts(const QVector<QString> &texts,
               const QVector<int> &rows,
               const QString &extra,
               QVector<int> &ranks,
               int &extraRank)
{
    const int samples = qMin(rows.size(), 1000);
    if (samples == 0)
        return false;
    QSet<QString> seen;
    for (int i = 0; i < samples; ++i)
        seen.insert(texts.at(rows.at(int(qint64(i) * rows.size() / samples))));
    if (seen.size() * 10 > samples * 9)
        return false;

    QHash<QString, int> slotOf;
    QVector<QString> distinct;
    auto slot = [&slotOf, &distinct](const QString &text) {
        auto found = slotOf.find(text);
        if (found == slotOf.end()) {
            found = slotOf.insert(text, distinct.size());
            distinct << text;
        }
        return found.value();
    };
    ranks.resize(texts.size());
    for (const int row : rows)
        ranks[row] = slot(texts.at(row));
    const int extraSlot = slot(extra);
    QVector<int> order(distinct.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&distinct](int a, int b) {
        return distinct.at(a) < distinct.at(b);
    });
    QVector<int> rankOfSlot(distinct.size());
    for (int i = 0; i < order.size(); ++i)
        rankOfSlot[order.at(i)] = i;
    for (const int row : rows)
        ranks[row] = rankOfSlot.at(ranks.at(row));
    extraRank = rankOfSlot.at(extraSlot);
    return true;
}

} // namespace

CCustomHeaderView::CCustomHeaderView(Qt::Orientation orientation, QWidget *parent)
    : QHeaderView(orientation, parent)
{ }

void CCustomHeaderView::mousePressEvent(QMouseEvent *event)
{
    QHeaderView::mousePressEvent(event);
    emit mousePressEventSignal(event);
}

CDataGrid::CDataGrid(QWidget *parent)
    : QTableWidget(parent)
    , customHeader(new CCustomHeaderView(Qt::Horizontal))
{
    setHorizontalHeader(customHeader);
    customHeader->setSectionsMovable(true);
    customHeader->setSectionsClickable(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
}

CDataGrid::~CDataGrid()
{
    qDeleteAll(spareCells);
}

void CDataGrid::recycleCells()
{
    const int rows = rowCount();
    const int columns = columnCount();
    spareCells.reserve(spareCells.size() + rows * columns);
    {
        // Taking a cell reports one change per cell; nobody needs those here, since every
        // caller refills the grid right after and the views are told of that.
        const QSignalBlocker blocker(model());
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                if (QTableWidgetItem *cell = takeItem(row, column))
                    spareCells.append(cell);
            }
        }
    }
    viewport()->update();
}

QTableWidgetItem *CDataGrid::spareCell(bool blank)
{
    if (spareCells.isEmpty())
        return nullptr;
    QTableWidgetItem *cell = spareCells.takeLast();
    if (!blank)
        return cell;
    // Drops every role and flag the cell carried in its former row.
    if (auto *typed = dynamic_cast<MyTableWidgetItem *>(cell)) {
        typed->clear();
    } else {
        static const QTableWidgetItem empty;
        *cell = empty;
    }
    return cell;
}

void CDataGrid::dropColumnCells(int column)
{
    if (column < 0 || column >= columnCount())
        return;
    {
        const QSignalBlocker blocker(model());
        for (int row = 0; row < rowCount(); ++row)
            delete takeItem(row, column);
    }
    viewport()->update();
}

bool CDataGrid::columnHasCells(int column) const
{
    if (wholeColumns)
        return rowCount() > 0 && item(0, column);
    for (int row = 0; row < rowCount(); ++row) {
        if (item(row, column))
            return true;
    }
    return false;
}

void CDataGrid::sortRows(int column, Qt::SortOrder order)
{
    sortRows(column, order, -1, Qt::AscendingOrder);
}

void CDataGrid::sortRows(int column, Qt::SortOrder order, int subColumn, Qt::SortOrder subOrder)
{
    lastSortByHeader = false;
    const int rows = rowCount();
    const int columns = columnCount();
    const bool primary = column >= 0 && column < columns;
    const bool secondary = subColumn >= 0 && subColumn < columns;
    if ((!primary && !secondary) || rows < 2)
        return;
    QVector<int> sorted(rows);
    std::iota(sorted.begin(), sorted.end(), 0);
    if (secondary)
        orderRows(subColumn, subOrder, sorted);
    if (primary)
        orderRows(column, order, sorted);
    moveRows(sorted);
}

void CDataGrid::sortByHeader(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= columnCount()) {
        sortRows(column, order);
        return;
    }
    SortKeys keys = headerSubSort ? headerSubSort() : SortKeys();
    keys.column = column;
    keys.order = order;
    if (keys.subColumn < 0 || keys.subColumn >= columnCount()) {
        keys.subColumn = -1;
        keys.subOrder = Qt::AscendingOrder;
    }
    sortRows(keys.column, keys.order, keys.subColumn, keys.subOrder);
    lastHeaderSort = keys;
    lastSortByHeader = true;
}

bool CDataGrid::headerSortDone(const SortKeys &keys)
{
    const bool done = lastSortByHeader && lastHeaderSort == keys;
    lastSortByHeader = false;
    return done;
}

void CDataGrid::orderRows(int column, Qt::SortOrder order, QVector<int> &sequence) const
{
    const int rows = rowCount();
    QVector<QTableWidgetItem *> keys(rows);
    QVector<int> sorted;
    QVector<int> unsortable;
    sorted.reserve(sequence.size());
    // When every cell is one of the grid's own with a key of one kind, the keys are copied
    // out side by side and compared there, as the cells would compare them.
    int kind = -1;
    for (const int row : qAsConst(sequence)) {
        QTableWidgetItem *cell = item(row, column);
        keys[row] = cell;
        (cell ? sorted : unsortable) << row;
        if (!cell || kind == MyTableWidgetItem::NoKey)
            continue;
        const auto *typed = typeid(*cell) == typeid(MyTableWidgetItem)
                                    ? static_cast<const MyTableWidgetItem *>(cell)
                                    : nullptr;
        const int cellKind = typed ? typed->keyKind() : MyTableWidgetItem::NoKey;
        if ((kind >= 0 && cellKind != kind)
            || (cellKind == MyTableWidgetItem::TextKey && typed->textKeyIsNull())
            || cellKind == MyTableWidgetItem::OtherKey)
            kind = MyTableWidgetItem::NoKey;
        else
            kind = cellKind;
    }
    // Rows already in order stay as they are, as the stable sort would leave them; that is
    // the usual case when a collection opens sorted as it was saved, or is refilled.
    auto sortBy = [&sorted, order](auto less) {
        auto before = [&less, order](int a, int b) {
            return order == Qt::AscendingOrder ? less(a, b) : less(b, a);
        };
        if (!std::is_sorted(sorted.begin(), sorted.end(), before))
            std::stable_sort(sorted.begin(), sorted.end(), before);
    };
    auto own = [&keys](int row) { return static_cast<const MyTableWidgetItem *>(keys.at(row)); };
    if (kind == MyTableWidgetItem::WholeKey || kind == MyTableWidgetItem::DateKey) {
        QVector<qint64> whole(rows);
        for (const int row : qAsConst(sorted))
            whole[row] = own(row)->wholeKey();
        sortBy([&whole](int a, int b) { return whole.at(a) < whole.at(b); });
    } else if (kind == MyTableWidgetItem::NumberKey) {
        QVector<double> number(rows);
        for (const int row : qAsConst(sorted))
            number[row] = own(row)->numberKey();
        sortBy([&number](int a, int b) { return number.at(b) > number.at(a); });
    } else if (kind == MyTableWidgetItem::TextKey) {
        QVector<QString> text(rows);
        for (const int row : qAsConst(sorted))
            text[row] = own(row)->textKey();
        QVector<int> rank;
        int unused = 0;
        if (rankTexts(text, sorted, QString(), rank, unused))
            sortBy([&rank](int a, int b) { return rank.at(a) < rank.at(b); });
        else
            sortBy([&text](int a, int b) { return text.at(a) < text.at(b); });
    } else if (kind == MyTableWidgetItem::ListKey) {
        // A list compares its first entry with the other cell's entry when that list has one,
        // and with an empty text otherwise.
        QVector<QString> first(rows);
        for (const int row : qAsConst(sorted))
            first[row] = own(row)->textKey();
        QVector<int> rank;
        int emptyRank = 0;
        if (rankTexts(first, sorted, QString(), rank, emptyRank)) {
            QVector<int> asOther(rows);
            for (const int row : qAsConst(sorted))
                asOther[row] = own(row)->listKeySize() == 1 ? rank.at(row) : emptyRank;
            sortBy([&rank, &asOther](int a, int b) { return rank.at(a) < asOther.at(b); });
        } else {
            QVector<QString> asOther(rows);
            for (const int row : qAsConst(sorted)) {
                if (own(row)->listKeySize() == 1)
                    asOther[row] = first.at(row);
            }
            sortBy([&first, &asOther](int a, int b) { return first.at(a) < asOther.at(b); });
        }
    } else {
        sortBy([&keys](int a, int b) { return *keys.at(a) < *keys.at(b); });
    }
    sorted += unsortable;
    sequence = sorted;
}

void CDataGrid::moveRows(const QVector<int> &sorted)
{
    const int rows = rowCount();
    const int columns = columnCount();
    bool moved = false;
    for (int row = 0; row < rows && !moved; ++row)
        moved = sorted.at(row) != row;
    if (!moved)
        return;

    QAbstractItemModel *table = model();
    emit table->layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    QVector<int> newRow(rows);
    for (int row = 0; row < rows; ++row)
        newRow[sorted.at(row)] = row;
    QVector<int> filled;
    for (int c = 0; c < columns; ++c) {
        if (columnHasCells(c))
            filled << c;
    }
    // Columns of the grid's own cells keep their cells in place and move the contents, which
    // costs a fraction of taking every cell out and putting it back; other columns move
    // their cells.
    QVector<int> moveCells;
    {
        const QSignalBlocker quiet(table);
        QVector<MyTableWidgetItem *> cells(rows);
        MyTableWidgetItem spare;
        QVector<bool> done(rows);
        for (const int c : qAsConst(filled)) {
            bool own = true;
            for (int row = 0; row < rows && own; ++row) {
                QTableWidgetItem *cell = item(row, c);
                own = cell && typeid(*cell) == typeid(MyTableWidgetItem);
                cells[row] = own ? static_cast<MyTableWidgetItem *>(cell) : nullptr;
            }
            if (!own) {
                moveCells << c;
                continue;
            }
            // Row r receives the content of row sorted[r]: one cycle of the permutation at a
            // time, through one spare cell.
            done.fill(false);
            for (int start = 0; start < rows; ++start) {
                if (done.at(start) || sorted.at(start) == start)
                    continue;
                // Each cell's content is replaced right after it is taken, so its text key
                // moves on rather than being copied.
                spare.takeContentOf(*cells.at(start));
                int row = start;
                // A cycle jumps between cells all over memory: the cells some steps further
                // along it are asked for ahead of their turn.
                int ahead = sorted.at(start);
                for (int k = 1; k < 6 && ahead != start; ++k)
                    ahead = sorted.at(ahead);
                while (true) {
                    done[row] = true;
                    const int from = sorted.at(row);
                    if (from == start) {
                        cells.at(row)->takeContentOf(spare);
                        break;
                    }
                    if (ahead != start) {
                        ahead = sorted.at(ahead);
                        __builtin_prefetch(cells.at(ahead));
                    }
                    cells.at(row)->takeContentOf(*cells.at(from));
                    row = from;
                }
            }
        }
    }
    if (!moveCells.isEmpty()) {
        // The table would move a cell put into the column of the indicator to its sorted
        // place at once: the indicator steps aside while the cells move.
        QHeaderView *header = horizontalHeader();
        const QSignalBlocker quietHeader(header);
        const int section = header->sortIndicatorSection();
        const Qt::SortOrder indicatorOrder = header->sortIndicatorOrder();
        header->setSortIndicator(-1, indicatorOrder);
        const QSignalBlocker quiet(table);
        QVector<QTableWidgetItem *> cells(rows);
        for (const int c : qAsConst(moveCells)) {
            for (int row = 0; row < rows; ++row)
                cells[newRow.at(row)] = takeItem(row, c);
            for (int row = 0; row < rows; ++row) {
                if (cells.at(row))
                    setItem(row, c, cells.at(row));
            }
        }
        header->setSortIndicator(section, indicatorOrder);
    }
    auto *access = static_cast<QAbstractItemModel *>(table);
    const QModelIndexList from = (access->*(&PersistentIndexes::persistentIndexList))();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex &index : from)
        to << table->index(newRow.value(index.row(), index.row()), index.column());
    (access->*(&PersistentIndexes::changePersistentIndexList))(from, to);
    emit table->layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void CDataGrid::setSortingEnabled(bool enable)
{
    QTableWidget::setSortingEnabled(enable);
    QHeaderView *header = horizontalHeader();
    if (!enable) {
        disconnect(header, &QHeaderView::sortIndicatorChanged, this, &CDataGrid::sortByHeader);
        return;
    }
    disconnect(header,
               SIGNAL(sortIndicatorChanged(int, Qt::SortOrder)),
               this,
               SLOT(_q_sortIndicatorChanged(int, Qt::SortOrder)));
    connect(header,
            &QHeaderView::sortIndicatorChanged,
            this,
            &CDataGrid::sortByHeader,
            Qt::UniqueConnection);
}

void CDataGrid::sortItems(int column, Qt::SortOrder order)
{
    sortRows(column, order);
    horizontalHeader()->setSortIndicator(column, order);
}

void CDataGrid::trimSpareCells(qint64 keep)
{
    keep = qMax<qint64>(0, keep);
    while (spareCells.size() > keep)
        delete spareCells.takeLast();
    if (spareCells.isEmpty())
        spareCells.squeeze();
}

void CDataGrid::selectAll()
{
    emit signalSelectAllStart();
    QTableWidget::selectAll();
    emit signalSelectAllEnd();
}

void CDataGrid::mousePressEvent(QMouseEvent *event)
{
    QTableWidget::mousePressEvent(event);
    emit mousePressEventSignal(event);
}
