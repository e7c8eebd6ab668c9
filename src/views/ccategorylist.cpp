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

// An item row: the item's title (column 0) and id text (column 2) are those of the position
// in the list's item order that the row's place in the list of item rows shows; the value and
// its key (columns 1 and 3) are those of the value row it sits in. A rebuild places tens of
// thousands of item rows: writing one number per row into one array costs a fraction of what
// writing into every row, let alone copying texts or the rows' stored display values (one
// variant per column, compared before every change), would.
class CCategoryItemRow : public CCategoryRow
{
public:
    CCategoryItemRow(const QVector<QString> *titles,
                     const QVector<QString> *idTexts,
                     const QVector<int> *positions,
                     int place)
        : CCategoryRow(QTreeWidgetItem::Type)
        , titles(titles)
        , idTexts(idTexts)
        , positions(positions)
        , place(place)
    { }
    QVariant data(int column, int role) const override
    {
        if (role == Qt::DisplayRole || role == Qt::EditRole) {
            const int position = positions->value(place, -1);
            switch (column) {
            case 0:
                return titles->value(position);
            case 2:
                return idTexts->value(position);
            case 1:
            case 3:
                return parent() ? parent()->data(column, role) : QVariant(QString());
            default:
                break;
            }
        }
        return CCategoryRow::data(column, role);
    }

private:
    const QVector<QString> *titles;
    const QVector<QString> *idTexts;
    const QVector<int> *positions;
    const int place;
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
    releaseTree();
    qDeleteAll(itemRows);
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
    // The item rows of the tree being replaced are written again: a rebuild then allocates
    // and frees next to nothing per item.
    releaseTree();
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
        qDeleteAll(itemRows);
        itemRows.clear();
        tree->addTopLevelItem(root);
        root->setExpanded(true);
        return;
    }

    const CDataFile::sfielddata &field = dataFile->fields.at(fieldIndex);
    const int type = field.type;
    // One pass over the items finds which pass the filters (that does not change while the
    // tree is built), each one's value of the grouping field (a slot among the distinct values,
    // one lookup per item, or its tags), and whether the item order of the last rebuild still
    // holds (the same items with the same titles). Over a large collection a rebuild spends
    // its time waiting for the items' data, so each item is reached once, and the next items
    // are asked for ahead of time.
    const QVector<CDataFile::slinedata *> &records = dataFile->records;
    const int titleType = dataFile->fields.at(0).type;
    const bool textTitle = titleType == CDataFile::FT_STRING || titleType == CDataFile::FT_TEXT
                           || titleType == CDataFile::FT_CATEGORY
                           || titleType == CDataFile::FT_FIXEDCATEGORY;
    QVector<CDataFile::slinedata *> passing;
    passing.reserve(records.size());
    QVector<int> slotOfItem;
    QVector<const QList<int> *> tagsOfItem;
    (type == CDataFile::FT_TAGS ? tagsOfItem.reserve(records.size())
                                : slotOfItem.reserve(records.size()));
    QStringList slotTexts;
    QHash<QString, int> slotOf;
    bool known = true;
    // An item's data are asked for in steps ahead of its turn: the item, then its values.
    const int ahead = 8;
    for (int i = 0; i < records.size(); ++i) {
        if (i + 2 * ahead < records.size())
            __builtin_prefetch(records.at(i + 2 * ahead));
        if (i + ahead < records.size()) {
            if (const CDataFile::slinedata *next = records.at(i + ahead)) {
                const QVector<void *> &nextValues = next->values;
                if (nextValues.size() > fieldIndex) {
                    __builtin_prefetch(nextValues.at(fieldIndex));
                    __builtin_prefetch(nextValues.at(0));
                }
            }
        }
        CDataFile::slinedata *record = records.at(i);
        if (!record || !dataFile->passesFilters(record->values))
            continue;
        const int k = passing.size();
        passing << record;
        const void *value = CGridCells::typedValue(dataFile, record->values, fieldIndex, type);
        if (type == CDataFile::FT_TAGS) {
            tagsOfItem << static_cast<const QList<int> *>(value);
        } else {
            const auto *text = static_cast<const QString *>(value);
            if (!text || text->isEmpty()) {
                slotOfItem << -1;
            } else {
                auto found = slotOf.find(*text);
                if (found == slotOf.end()) {
                    found = slotOf.insert(*text, slotTexts.size());
                    slotTexts << *text;
                }
                slotOfItem << found.value();
            }
        }
        if (!known)
            continue;
        known = k < itemOrder.items.size() && itemOrder.items.at(k) == record
                && itemOrder.ids.at(k) == record->itemId;
        if (!known)
            continue;
        // The stored title holds a reference to the text it was made from, so the same
        // shared text is the same title, with no need to read it.
        const QString &title = itemOrder.titles.at(k);
        if (textTitle) {
            const auto *now = static_cast<const QString *>(
                    CGridCells::typedValue(dataFile, record->values, 0, titleType));
            known = now ? title.isSharedWith(*now) || title == *now : title.isEmpty();
        } else {
            known = title == dataFile->getValueText(record->values, 0, false);
        }
    }
    known = known && itemOrder.items.size() == passing.size();
    total = passing.size();
    QStringList values = field.values.toList();
    if (type == CDataFile::FT_CATEGORY) {
        values += slotTexts;
        std::sort(values.begin(), values.end());
        values.erase(std::unique(values.begin(), values.end()), values.end());
    }
    const QString uncategorized = translate(table, Uncategorized);
    values << uncategorized;

    // The rows sort by their text at every level. The item rows of all value rows are put in
    // order once, by title among all passing items; while the items and their titles stay the
    // same (another grouping, a refresh) the order and the id texts of the last rebuild hold.
    if (!known) {
        QVector<QString> titles(passing.size());
        for (int k = 0; k < passing.size(); ++k)
            titles[k] = dataFile->getValueText(passing.at(k)->values, 0, false);
        itemOrder.items = passing;
        itemOrder.titles = titles;
        itemOrder.ids.resize(passing.size());
        itemOrder.idTexts.resize(passing.size());
        for (int k = 0; k < passing.size(); ++k) {
            itemOrder.ids[k] = passing.at(k)->itemId;
            itemOrder.idTexts[k] = QString::number(passing.at(k)->itemId);
        }
        itemOrder.order = localeOrder(titles);
    }

    // The value rows of each passing item, as positions in `values` (an item with tags can sit
    // in several rows, an item with a value the field does not list, such as a fixed
    // category's stray text, in none).
    const int uncategorizedRow = values.size() - 1;
    QVector<int> firstEntry(passing.size() + 1);
    QVector<int> entries;
    entries.reserve(passing.size());
    QVector<int> count(values.size(), 0);
    if (type != CDataFile::FT_TAGS) {
        QHash<QString, int> rowOfText;
        for (int p = uncategorizedRow - 1; p >= 0; --p)
            rowOfText.insert(values.at(p), p);
        QVector<int> rowOfSlot(slotTexts.size());
        for (int slot = 0; slot < slotTexts.size(); ++slot)
            rowOfSlot[slot] = rowOfText.value(slotTexts.at(slot), -1);
        for (int k = 0; k < passing.size(); ++k) {
            firstEntry[k] = entries.size();
            const int slot = slotOfItem.at(k);
            const int row = slot < 0 ? uncategorizedRow : rowOfSlot.at(slot);
            if (row >= 0) {
                entries << row;
                ++count[row];
            }
        }
    } else {
        QVector<bool> seen(uncategorizedRow, false);
        const QList<int> none;
        for (int k = 0; k < passing.size(); ++k) {
            firstEntry[k] = entries.size();
            const QList<int> &tags = tagsOfItem.at(k) ? *tagsOfItem.at(k) : none;
            if (tags.isEmpty()) {
                entries << uncategorizedRow;
                ++count[uncategorizedRow];
                continue;
            }
            seen.fill(false);
            for (const int tag : tags) {
                if (tag >= 0 && tag < uncategorizedRow && !seen.at(tag)) {
                    seen[tag] = true;
                    entries << tag;
                    ++count[tag];
                }
            }
        }
    }
    firstEntry[passing.size()] = entries.size();

    // The ids of each value row's items in item order, and its items by title.
    QVector<QList<int> *> idsOfRow(values.size(), nullptr);
    QVector<QVector<int>> members(values.size());
    for (int p = 0; p < values.size(); ++p) {
        if (count.at(p) == 0)
            continue;
        idsOfRow[p] = new QList<int>;
        idsOfRow[p]->reserve(count.at(p));
        valueItemLists << idsOfRow.at(p);
        members[p].reserve(count.at(p));
    }
    for (int k = 0; k < passing.size(); ++k) {
        for (int e = firstEntry.at(k); e < firstEntry.at(k + 1); ++e)
            idsOfRow.at(entries.at(e))->append(itemOrder.ids.at(k));
    }
    for (const int k : qAsConst(itemOrder.order)) {
        for (int e = firstEntry.at(k); e < firstEntry.at(k + 1); ++e)
            members[entries.at(e)] << k;
    }

    // The value rows in the order they show, each with its item rows; the item rows are handed
    // out in the order the tree shows them, each showing the item position written for it.
    QVector<int> shownValues;
    QVector<QString> rowTexts;
    for (int p = 0; p < values.size(); ++p) {
        if (count.at(p) == 0)
            continue;
        shownValues << p;
        rowTexts << values.at(p) + QStringLiteral(" (") + QString::number(count.at(p))
                        + QLatin1Char(')');
    }
    QList<QTreeWidgetItem *> rows;
    rows.reserve(shownValues.size());
    QVector<QList<QTreeWidgetItem *>> childrenOfRow;
    childrenOfRow.reserve(shownValues.size());
    const int used = entries.size();
    while (itemRows.size() < used) {
        itemRows << new CCategoryItemRow(&itemOrder.titles, &itemOrder.idTexts, &rowPositions,
                                         itemRows.size());
    }
    rowPositions.resize(used);
    int next = 0;
    for (const int r : localeOrder(rowTexts)) {
        const int p = shownValues.at(r);
        const QString &v = values.at(p);
        auto *row = new CCategoryRow(
                QStringList {rowTexts.at(r), v, QString(), p == uncategorizedRow ? QString() : v});
        const int first = next;
        for (const int k : members.at(p))
            rowPositions[next++] = k;
        childrenOfRow << itemRows.mid(first, next - first);
        rows << row;
    }
    // Rows this tree does not show stay for the next, up to as many as the collection has items.
    const int keep = qMax(used, dataFile->records.size());
    while (itemRows.size() > keep)
        delete itemRows.takeLast();
    // The item rows go in once their value rows are in the view: a row joining the view is
    // walked once, while one joining a row outside it is walked again when that row joins.
    root->addChildren(rows);
    root->setText(0, all + QStringLiteral(" (") + QString::number(total) + QLatin1Char(')'));
    tree->addTopLevelItem(root);
    root->setExpanded(true);
    for (int r = 0; r < rows.size(); ++r)
        rows.at(r)->addChildren(childrenOfRow.at(r));
    for (QTreeWidgetItem *row : qAsConst(rows)) {
        if (expandState.value(row->text(1)) == QLatin1String("expand"))
            row->setExpanded(true);
    }
    tree->header()->setSortIndicator(0, Qt::AscendingOrder);
}

void CCategoryList::releaseTree()
{
    // The item rows leave while their value rows are in the view, for the same reason.
    while (tree->topLevelItemCount() > 0) {
        QTreeWidgetItem *top = tree->topLevelItem(0);
        for (int i = 0; i < top->childCount(); ++i)
            top->child(i)->takeChildren();
        delete tree->takeTopLevelItem(0);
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
