#include "ccategorylist.h"

#include "cappsettings.h"
#include "cdatafile.h"
#include "cgridcells.h"
#include "ctranslate.h"

#include <QAction>
#include <QActionGroup>
#include <QCollator>
#include <QHash>
#include <QHeaderView>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QStyleOption>
#include <QTreeWidget>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

const QString Uncategorized = QStringLiteral("Uncategorized");

bool isGroupType(int type)
{
    return type == CDataFile::FT_CATEGORY || type == CDataFile::FT_FIXEDCATEGORY
           || type == CDataFile::FT_TAGS;
}

// Orders rows by their displayed text with the locale-aware comparison.
class CCategoryRow : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem &other) const override
    {
        return QString::localeAwareCompare(text(0), other.text(0)) < 0;
    }
};

// An item row: the item's title (column 0) and id text (column 2) are its own; the value and
// its key (columns 1 and 3) are those of the value row it sits in. A rebuild writes tens of
// thousands of item rows, and plain strings cost a fraction of what the rows' stored display
// values (one variant per column, compared before every change) would.
class CCategoryItemRow : public CCategoryRow
{
public:
    // The row stores no display values of its own (data() gives them), which keeps an item
    // row to a fraction of the memory four stored columns take.
    CCategoryItemRow()
        : CCategoryRow(QTreeWidgetItem::Type)
    { }
    void show(const QString &itemTitle, const QString &itemId)
    {
        title = itemTitle;
        idText = itemId;
    }
    QVariant data(int column, int role) const override
    {
        if (role == Qt::DisplayRole || role == Qt::EditRole) {
            switch (column) {
            case 0:
                return title;
            case 2:
                return idText;
            case 1:
            case 3:
                return parent() ? parent()->data(column, role) : QVariant(QString());
            default:
                break;
            }
        }
        return CCategoryRow::data(column, role);
    }
    void setData(int column, int role, const QVariant &value) override
    {
        if ((role == Qt::DisplayRole || role == Qt::EditRole) && (column == 0 || column == 2))
            (column == 0 ? title : idText) = value.toString();
        CCategoryRow::setData(column, role, value);
    }

private:
    QString title;
    QString idText;
};

// The positions of `texts` in the order the rows sort in: the locale-aware comparison, stable
// (equal texts keep their order). Each text gets its collation key once, so that a sort
// compares keys rather than collating every pair. In the C locale that comparison is plain
// UTF-16 order, which the texts themselves give.
QVector<int> localeOrder(const QVector<QString> &texts)
{
    QVector<int> order(texts.size());
    std::iota(order.begin(), order.end(), 0);
    if (QLocale().language() == QLocale::C) {
        std::stable_sort(order.begin(), order.end(), [&texts](int a, int b) {
            return texts.at(a) < texts.at(b);
        });
        return order;
    }
    const QCollator collator;
    std::vector<QCollatorSortKey> keys;
    keys.reserve(size_t(texts.size()));
    for (const QString &text : texts)
        keys.push_back(collator.sortKey(text));
    std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) {
        return keys[size_t(a)].compare(keys[size_t(b)]) < 0;
    });
    return order;
}

} // namespace

CCategoryList::CCategoryList(CAppSettings *settings, QWidget *parent)
    : QWidget(parent)
    , settings(settings)
    , tree(new QTreeWidget(this))
    , sortButton(new QPushButton(this))
    , expandButton(new QPushButton(this))
    , collapseButton(new QPushButton(this))
    , sortMenu(new QMenu(QStringLiteral("Sort")))
{
    CTranslationTable *table = settings ? settings->translations : nullptr;
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    sortButton->move(0, 7);
    sortButton->setToolTip(translate(table, QStringLiteral("Category")));
    expandButton->setToolTip(translate(table, QStringLiteral("Expand All")));
    collapseButton->setToolTip(translate(table, QStringLiteral("Collapse All")));
    connect(tree, &QTreeWidget::itemClicked, this, &CCategoryList::OnItemChanged);
    connect(tree, &QTreeWidget::itemDoubleClicked, this, [this] { emit signalItemDoubleClicked(); });
    connect(tree, &QTreeWidget::itemExpanded, this, &CCategoryList::slotSaveExpandState);
    connect(tree, &QTreeWidget::itemCollapsed, this, &CCategoryList::slotSaveCollapseState);
    connect(sortButton, &QPushButton::clicked, this, &CCategoryList::OnSort);
    connect(expandButton, &QPushButton::clicked, this, &CCategoryList::slotExpandAll);
    connect(collapseButton, &QPushButton::clicked, this, &CCategoryList::slotCollapseAll);
}

CCategoryList::~CCategoryList()
{
    freeValueLists();
    keepSpareRows(0);
    delete sortMenu;
}

void CCategoryList::freeValueLists()
{
    qDeleteAll(valueItemLists);
    valueItemLists.clear();
}

void CCategoryList::setDataFile(CDataFile *data)
{
    setDataFile(data, -1);
}

void CCategoryList::setDataFile(CDataFile *data, int groupEntry)
{
    dataFile = data;
    QString checkedText;
    int checkedPosition = -1;
    for (int i = 0; i < sortActions.size(); ++i) {
        if (sortActions.at(i)->isChecked()) {
            checkedText = sortActions.at(i)->text();
            checkedPosition = i;
            break;
        }
    }
    for (QAction *action : qAsConst(sortActions)) {
        disconnect(action, nullptr, this, nullptr);
        sortMenu->removeAction(action);
        delete action;
    }
    sortActions.clear();
    groupTitles.clear();
    groupKeys.clear();
    delete sortGroup;

    if (dataFile) {
        for (const CDataFile::sfielddata &field : qAsConst(dataFile->fields)) {
            if (isGroupType(field.type)) {
                groupTitles << field.title;
                groupKeys << field.key;
            }
        }
    }
    sortGroup = new QActionGroup(this);
    sortGroup->setExclusive(true);
    for (const QString &title : qAsConst(groupTitles)) {
        auto *action = new QAction(title, sortGroup);
        action->setCheckable(true);
        sortMenu->addAction(action);
        sortActions << action;
        connect(action, &QAction::triggered, this, &CCategoryList::OnCatChange);
    }

    QAction *chosen = nullptr;
    if (groupEntry >= 0 && !sortActions.isEmpty())
        chosen = sortActions.at(qMin(groupEntry, sortActions.size() - 1));
    else if (checkedPosition >= 0 && checkedPosition < sortActions.size()
        && sortActions.at(checkedPosition)->text() == checkedText)
        chosen = sortActions.at(checkedPosition);
    else if (!sortActions.isEmpty())
        chosen = sortActions.first();
    // Checking the entry chooses the grouping; the one rebuild below shows it.
    if (chosen)
        chosen->setChecked(true);
    OnCatChange();
}

void CCategoryList::OnCatChange()
{
    CTranslationTable *table = settings ? settings->translations : nullptr;
    const QString all = translate(table, QStringLiteral("All"));
    if (dataFile)
        dataFile->modified = true;
    // The value rows of the tree being replaced, with their item rows, are kept to be
    // written again: a rebuild then allocates and frees next to nothing per item.
    while (tree->topLevelItemCount() > 0) {
        QTreeWidgetItem *top = tree->takeTopLevelItem(0);
        spareValueRows += top->takeChildren().toVector();
        delete top;
    }
    tree->clear();
    tree->setColumnCount(1);
    // The tree is built away from the view and handed to it whole.
    auto *root = new CCategoryRow(QStringList {all});
    int total = 0;

    for (int j = 0; j < sortActions.size(); ++j) {
        if (sortActions.at(j)->isChecked()) {
            sortTitle = sortActions.at(j)->text();
            showSortTitle();
            groupKey = groupKeys.value(j);
            groupIndex = j;
            break;
        }
    }

    freeValueLists();
    int fieldIndex = -1;
    if (dataFile && groupIndex >= 0) {
        int position = 0;
        for (int i = 0; i < dataFile->fields.size(); ++i) {
            if (!isGroupType(dataFile->fields.at(i).type))
                continue;
            if (position++ == groupIndex) {
                fieldIndex = i;
                break;
            }
        }
    }
    if (fieldIndex < 0) {
        keepSpareRows(0);
        tree->addTopLevelItem(root);
        root->setExpanded(true);
        return;
    }

    const CDataFile::sfielddata &field = dataFile->fields.at(fieldIndex);
    const int type = field.type;
    // Which items pass the filters does not change while the tree is built.
    QVector<CDataFile::slinedata *> passing;
    passing.reserve(dataFile->records.size());
    for (CDataFile::slinedata *record : qAsConst(dataFile->records)) {
        if (record && dataFile->passesFilters(record->values))
            passing << record;
    }
    total = passing.size();

    // One pass over the items finds each item's value among the distinct values (one lookup
    // per item); the value rows are known once those are.
    QStringList values = field.values.toList();
    QVector<int> slotOfItem;
    QStringList slotTexts;
    if (type != CDataFile::FT_TAGS) {
        slotOfItem.resize(passing.size());
        QHash<QString, int> slotOf;
        for (int k = 0; k < passing.size(); ++k) {
            const auto *value = static_cast<const QString *>(
                    CGridCells::typedValue(dataFile, passing.at(k)->values, fieldIndex, type));
            if (!value || value->isEmpty()) {
                slotOfItem[k] = -1;
                continue;
            }
            auto found = slotOf.find(*value);
            if (found == slotOf.end()) {
                found = slotOf.insert(*value, slotTexts.size());
                slotTexts << *value;
            }
            slotOfItem[k] = found.value();
        }
    }
    if (type == CDataFile::FT_CATEGORY) {
        values += slotTexts;
        std::sort(values.begin(), values.end());
        values.erase(std::unique(values.begin(), values.end()), values.end());
    }
    const QString uncategorized = translate(table, Uncategorized);
    values << uncategorized;

    // The items go into their value rows, in item order; each holds positions in `passing`.
    QVector<QVector<int>> members(values.size());
    const int uncategorizedRow = values.size() - 1;
    if (type != CDataFile::FT_TAGS) {
        QHash<QString, int> rowOfText;
        for (int p = uncategorizedRow - 1; p >= 0; --p)
            rowOfText.insert(values.at(p), p);
        // A value the field does not list (a fixed category's stray text) has no row.
        QVector<int> rowOfSlot(slotTexts.size());
        for (int slot = 0; slot < slotTexts.size(); ++slot)
            rowOfSlot[slot] = rowOfText.value(slotTexts.at(slot), -1);
        for (int k = 0; k < passing.size(); ++k) {
            const int slot = slotOfItem.at(k);
            const int row = slot < 0 ? uncategorizedRow : rowOfSlot.at(slot);
            if (row >= 0)
                members[row] << k;
        }
    } else {
        QVector<bool> seen(uncategorizedRow, false);
        for (int k = 0; k < passing.size(); ++k) {
            const void *value = CGridCells::typedValue(dataFile,
                                                       passing.at(k)->values,
                                                       fieldIndex,
                                                       type);
            const QList<int> tags = value ? *static_cast<const QList<int> *>(value) : QList<int>();
            if (tags.isEmpty()) {
                members[uncategorizedRow] << k;
                continue;
            }
            seen.fill(false);
            for (const int tag : tags) {
                if (tag >= 0 && tag < uncategorizedRow && !seen.at(tag)) {
                    seen[tag] = true;
                    members[tag] << k;
                }
            }
        }
    }

    // The rows sort by their text at every level. The item rows of all value rows are put in
    // order once, by rank among all passing items; while the items and their texts stay the
    // same (another grouping, a refresh) the order and the id texts of the last rebuild hold.
    QVector<QString> titles(passing.size());
    for (int k = 0; k < passing.size(); ++k)
        titles[k] = dataFile->getValueText(passing.at(k)->values, 0, false);
    bool known = itemOrder.items.size() == passing.size();
    for (int k = 0; k < passing.size() && known; ++k) {
        known = itemOrder.items.at(k) == passing.at(k)
                && itemOrder.ids.at(k) == passing.at(k)->itemId
                && (itemOrder.titles.at(k).isSharedWith(titles.at(k))
                    || itemOrder.titles.at(k) == titles.at(k));
    }
    if (!known) {
        itemOrder.items = passing;
        itemOrder.titles = titles;
        itemOrder.ids.resize(passing.size());
        itemOrder.idTexts.resize(passing.size());
        for (int k = 0; k < passing.size(); ++k) {
            itemOrder.ids[k] = passing.at(k)->itemId;
            itemOrder.idTexts[k] = QString::number(passing.at(k)->itemId);
        }
        itemOrder.rank.resize(passing.size());
        const QVector<int> order = localeOrder(titles);
        for (int position = 0; position < order.size(); ++position)
            itemOrder.rank[order.at(position)] = position;
    }
    const QVector<int> &rank = itemOrder.rank;
    const QVector<QString> &idTexts = itemOrder.idTexts;

    // Spare value rows: by the value they showed, and whether this tree shows that value.
    QHash<QString, int> spareOfValue;
    QVector<bool> taken(spareValueRows.size(), false);
    QVector<bool> unshown(spareValueRows.size(), true);
    {
        QSet<QString> shown;
        for (int p = 0; p < values.size(); ++p) {
            if (!members.at(p).isEmpty())
                shown.insert(values.at(p));
        }
        for (int i = 0; i < spareValueRows.size(); ++i) {
            const QString value = spareValueRows.at(i)->text(1);
            spareOfValue.insert(value, i);
            unshown[i] = !shown.contains(value);
        }
    }
    // An item row to write again: a loose one, else one of a spare value row this tree does
    // not show, else one of any spare value row not in use, else a new one. A spare value row
    // gives up all its item rows at once, which costs far less than taking them one by one.
    int stealFrom = 0;
    bool stealShown = false;
    auto takeItemRow = [&]() -> QTreeWidgetItem * {
        if (!spareItemRows.isEmpty())
            return spareItemRows.takeLast();
        while (stealFrom < spareValueRows.size()) {
            QTreeWidgetItem *spare = spareValueRows.at(stealFrom);
            if (!taken.at(stealFrom) && (stealShown || unshown.at(stealFrom))
                && spare->childCount() > 0) {
                spareItemRows += spare->takeChildren().toVector();
                return spareItemRows.takeLast();
            }
            if (++stealFrom == spareValueRows.size() && !stealShown) {
                stealShown = true;
                stealFrom = 0;
            }
        }
        return new CCategoryItemRow;
    };

    QVector<QTreeWidgetItem *> rows;
    QVector<QString> rowTexts;
    QVector<int> rowValue;
    for (int p = 0; p < values.size(); ++p) {
        QVector<int> &items = members[p];
        if (items.isEmpty())
            continue;
        const QString &v = values.at(p);
        const QString key = p == uncategorizedRow ? QString() : v;
        auto *ids = new QList<int>;
        ids->reserve(items.size());
        for (const int k : qAsConst(items))
            ids->append(passing.at(k)->itemId);
        valueItemLists << ids;
        std::sort(items.begin(), items.end(), [&rank](int a, int b) {
            return rank.at(a) < rank.at(b);
        });

        // The spare row that showed this value serves again, unless it holds far more item
        // rows than needed (a narrowed search): then a new row takes what it needs from it
        // and the spare stays for a later tree.
        int spare = spareOfValue.value(v, -1);
        if (spare >= 0 && taken.at(spare))
            spare = -1;
        QTreeWidgetItem *row = nullptr;
        QList<QTreeWidgetItem *> more;
        if (spare >= 0 && spareValueRows.at(spare)->childCount() <= 2 * items.size()) {
            taken[spare] = true;
            row = spareValueRows.at(spare);
            int count = row->childCount();
            while (count > items.size())
                spareItemRows << row->takeChild(--count);
        } else {
            row = new CCategoryRow(QStringList {v, v, QString(), key});
            if (spare >= 0) {
                QTreeWidgetItem *source = spareValueRows.at(spare);
                while (more.size() < items.size() && source->childCount() > 0)
                    more << source->takeChild(source->childCount() - 1);
            }
        }
        row->setText(0, v);
        row->setText(1, v);
        row->setText(2, QString());
        row->setText(3, key);
        while (row->childCount() + more.size() < items.size())
            more << takeItemRow();
        row->addChildren(more);
        for (int i = 0; i < items.size(); ++i) {
            const int k = items.at(i);
            static_cast<CCategoryItemRow *>(row->child(i))->show(titles.at(k), idTexts.at(k));
        }
        row->setText(0, v + QStringLiteral(" (") + QString::number(ids->size()) + QLatin1Char(')'));
        rows << row;
        rowTexts << row->text(0);
        rowValue << p;
    }
    // What was not written again stays for the next tree, up to as many item rows as the
    // collection has items.
    QVector<QTreeWidgetItem *> stillSpare;
    for (int i = 0; i < spareValueRows.size(); ++i) {
        if (!taken.at(i))
            stillSpare << spareValueRows.at(i);
    }
    spareValueRows = stillSpare;
    keepSpareRows(dataFile->records.size());
    QList<QTreeWidgetItem *> sortedRows;
    sortedRows.reserve(rows.size());
    for (const int r : localeOrder(rowTexts))
        sortedRows << rows.at(r);
    root->addChildren(sortedRows);
    root->setText(0, all + QStringLiteral(" (") + QString::number(total) + QLatin1Char(')'));
    tree->addTopLevelItem(root);
    root->setExpanded(true);
    for (int r = 0; r < rows.size(); ++r) {
        const QString &v = values.at(rowValue.at(r));
        if (expandState.value(v) == QLatin1String("expand"))
            rows.at(r)->setExpanded(true);
    }
    tree->header()->setSortIndicator(0, Qt::AscendingOrder);
}

void CCategoryList::keepSpareRows(int itemRows)
{
    int count = spareItemRows.size();
    for (const QTreeWidgetItem *row : qAsConst(spareValueRows))
        count += row->childCount();
    while (count > itemRows && !spareValueRows.isEmpty()) {
        QTreeWidgetItem *row = spareValueRows.takeLast();
        count -= row->childCount();
        delete row;
    }
    while (count > itemRows && !spareItemRows.isEmpty()) {
        delete spareItemRows.takeLast();
        --count;
    }
    if (itemRows == 0) {
        qDeleteAll(spareValueRows);
        spareValueRows.clear();
    }
}

void CCategoryList::OnItemChanged(QTreeWidgetItem *row, int)
{
    if (!row) {
        selectedField = -1;
        selectedValue.clear();
        emit itemSelected(-1);
        return;
    }
    int id = -1;
    if (row->parent() && row->parent()->parent())
        id = row->text(2).toInt();
    if (row->parent()) {
        selectedField = dataFile ? dataFile->findFieldByKey(groupKey) : -1;
        // Column 3 holds the value itself, empty for the row of items without a value.
        selectedValue = row->text(3);
    } else {
        selectedField = -1;
        selectedValue.clear();
    }
    emit itemSelected(id);
}

void CCategoryList::OnSort()
{
    if (sortMenu->actions().isEmpty())
        return;
    sortMenu->popup(sortButton->mapToGlobal(QPoint(0, 0)) + QPoint(0, 31));
    expandState.clear();
}

void CCategoryList::slotExpandAll()
{
    QTreeWidgetItem *root = tree->topLevelItem(0);
    if (root && root->childCount() > 0) {
        for (int i = 0; i < root->childCount(); ++i)
            expandState.insert(root->child(i)->text(1), QStringLiteral("expand"));
    }
    tree->expandAll();
}

void CCategoryList::slotCollapseAll()
{
    QTreeWidgetItem *root = tree->topLevelItem(0);
    if (!root || root->childCount() == 0)
        return;
    tree->collapseAll();
    root->setExpanded(true);
    expandState.clear();
}

void CCategoryList::slotSaveExpandState(QTreeWidgetItem *row)
{
    expandState.insert(row->text(1), QStringLiteral("expand"));
}

void CCategoryList::slotSaveCollapseState(QTreeWidgetItem *row)
{
    expandState.insert(row->text(1), QStringLiteral("collapse"));
}

void CCategoryList::sizeUpdate()
{
    const double s = settings ? settings->uiScale : 1.0;
    const int w = width();
    const int h = height();
    sortMenu->setStyleSheet(QStringLiteral("font-size: ") + QString::number(12 * s, 'g', 6)
                            + QStringLiteral("px;"));
    tree->setGeometry(0, int(22 * s + 13), w, int(h - 22 * s - 4 - 10));
    sortButton->resize(int(w - 44 * s - 8 + 2), int(22 * s));
    expandButton->resize(int(22 * s), int(22 * s));
    collapseButton->resize(int(22 * s), int(22 * s));
    expandButton->move(sortButton->width() + 3, 7);
    collapseButton->move(int(sortButton->width() + 2 + 22 * s + 4), 7);
    showSortTitle();
}

void CCategoryList::showSortTitle()
{
    sortButton->ensurePolished();
    // The side padding and borders of the button's sheet.
    const int room = qMax(0, sortButton->width() - 8);
    sortButton->setText(sortButton->fontMetrics().elidedText(sortTitle, Qt::ElideRight, room));
}

void CCategoryList::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void CCategoryList::resizeEvent(QResizeEvent *)
{
    sizeUpdate();
}
