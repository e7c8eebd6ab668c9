/*
 * Reads the collection grid for the list outputs. Numbers travel under Qt::UserRole: a column
 * header holds an index into the collection's fields and a row's first cell holds an item id, and
 * each counts only when it converts to an integer. No state is kept, and a null grid gives an
 * empty list, -1 or false.
 */
#include "coutputgrid.h"

#include "cdatafile.h"

#include <QHeaderView>
#include <QTableWidget>

#include <algorithm>

QList<int> COutputGrid::shownColumns(const QTableWidget *grid)
{
    QList<int> columns;
    if (!grid)
        return columns;
    const QHeaderView *header = grid->horizontalHeader();
    for (int c = 0; c < grid->columnCount(); ++c) {
        if (!grid->isColumnHidden(c))
            columns.append(c);
    }
    // If the user has dragged column 2 to the front, the logical columns 0, 1, 2 come out as 2, 0,
    // 1.
    std::stable_sort(columns.begin(), columns.end(), [header](int a, int b) {
        return header->visualIndex(a) < header->visualIndex(b);
    });
    return columns;
}

int COutputGrid::thumbColumn(const QTableWidget *grid, const CDataFile *collection)
{
    if (!grid || !collection)
        return -1;
    int found = -1;
    for (int c = 0; c < grid->columnCount(); ++c) {
        if (grid->isColumnHidden(c))
            continue;
        const QTableWidgetItem *header = grid->horizontalHeaderItem(c);
        if (!header)
            continue;
        bool ok = false;
        const int field = header->data(Qt::UserRole).toInt(&ok);
        if (ok && field >= 0 && field < collection->fields.size()
            && collection->fields.at(field).key == QLatin1String("thumb"))
            found = c;
    }
    return found;
}

bool COutputGrid::itemIdOfRow(const QTableWidget *grid, int row, int *itemId)
{
    const QTableWidgetItem *cell = grid ? grid->item(row, 0) : nullptr;
    if (!cell)
        return false;
    bool ok = false;
    const int id = cell->data(Qt::UserRole).toInt(&ok);
    if (ok && itemId)
        *itemId = id;
    return ok;
}

QString COutputGrid::cellHtml(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("&nbsp;");
    // Escaping comes first, as it would turn the "&" of the star's entity into "&amp;".
    QString html = text.toHtmlEscaped();
    html.replace(QChar(0x2605), QLatin1String("&#9734;"));
    return html;
}
