#pragma once

#include "cdatafile.h"
#include "founditem.h"
#include "parserfieldmap.h"

#include <QList>
#include <QString>

// Turns the values found online for one item into a new item of the open collection, through
// the collection's field mapping: each found text goes to the field that the mapping ties to
// its output label, read by that field's type; the pictures become image files of the
// collection. The new item is not appended to the collection.
class CFoundValueWriter
{
public:
    // A new item made from the collection's default item and the found values; `found` is
    // emptied. The caller owns the item.
    static CDataFile::slinedata *makeItem(CDataFile *file,
                                          FoundItem &found,
                                          const QList<ParserFieldMap> &mapping);
    // Writes the found values into an existing item's values by the same rules.
    static void writeValues(CDataFile *file,
                            QVector<void *> &values,
                            const FoundItem &found,
                            const QList<ParserFieldMap> &mapping);

    // Readings of found texts. Each gives false when the text holds no number or date, and
    // the field then keeps its value.
    // A number as shops and catalogues write it: "$ 12.50", "1,234.56", "12,50", "1.234,5".
    static bool readNumber(const QString &text, double *value);
    // The leading number of a text ("4.9 stars" is 4.9).
    static bool readLeadingNumber(const QString &text, double *value);
    // "1998", "1998-07" or "1998-07-15" packed as year << 16 | month << 8 | day, with zero
    // for a month or day the text does not give.
    static bool readDate(const QString &text, int *packed);
};

// The field key that a mapping ties to an output label; empty when none.
QString labelToFieldKey(const QList<ParserFieldMap> &mapping, const QString &label);
