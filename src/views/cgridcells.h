#pragma once

#include "cdatafile.h"

#include <QString>
#include <QVariant>

// What the collection grid shows and sorts by: the display text and typed sort key of every
// cell, and which items the grid admits under the category panel's choice.
namespace CGridCells {

// Text and sort key of the cell of grid column `column` for one item. An item whose value
// does not match its field's type (or is missing) gives an empty text and no key.
void cellContent(const CDataFile *dataFile,
                 const QVector<void *> &values,
                 const CDataFile::sgridcolumn &column,
                 bool reverseAuthorNames,
                 QString *text,
                 QVariant *sortKey);

// An author list as the grid shows it, and the key it sorts by (from the first name only).
QString authorsText(const QStringList &names, bool reverse);
QString authorSortKey(const QStringList &names);

// True when the category panel's choice (field index, value; -1 for none) admits the item.
// A Tags field admits by the value's position in the field's value list, never by a part of
// the shown text; the empty value stands for items without a value.
bool categoryAdmits(const CDataFile *dataFile,
                    const QVector<void *> &values,
                    int field,
                    const QString &value);

// The value object of field `index` when the item has one of the kind the field's type holds.
const void *typedValue(const CDataFile *dataFile,
                       const QVector<void *> &values,
                       int index,
                       int type);

} // namespace CGridCells
