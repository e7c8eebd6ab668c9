#pragma once

#include "cdatafile.h"

#include <QImage>
#include <QString>
#include <QStringList>

// The standard book template of new collections: two editor pages, 34 fields with their value
// lists and editor cells, the default item, and the standard preview placement of the fields
// (which the file loader also applies to collections written before fields had one).
class CDefaultTemplate
{
public:
    // Empties `collection` and fills it with the template. `icon` is the collection's icon; a
    // null one is replaced by "ctbook01.png" of `imagesFolder`, where the page icons
    // "grp1.png" and "grp2.png" are found too.
    static void build(CDataFile *collection,
                      const QString &name,
                      const QImage &icon,
                      const QString &imagesFolder);

    // The standard preview area and order of a field key; false for keys without one.
    static bool previewPlacement(const QString &key, int *area, int *order);

    // Gives every field whose key has a standard placement that area and order.
    static void applyPreviewPlacement(QVector<CDataFile::sfielddata> &fields);

    // A random collection id text: 15 random bits in lower-case hexadecimal.
    static QString randomIdText();
    // The value list of the book template's Country field, which also offers the countries of
    // persons.
    static const QStringList &countries();
};
