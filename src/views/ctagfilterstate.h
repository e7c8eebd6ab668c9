#pragma once

#include "cdatafile.h"

#include <QString>

// The tag filter's choice as it travels in the collection's option map: the switch in
// "tagFilterEna" and every field's part in "filterEnaAndVal" ("true[|]A[,]B#false[|]#...").
// Values are written with "%", "#" and "[" percent-escaped, which "filterEnaAndVal.escaped"
// records, so a value such as "C#" comes back whole; a map without that mark is read as the
// plain form.
namespace CTagFilterState {

void store(const CDataFile *dataFile, QMap<QString, QString> &options);
// Sets the collection's switch and the fields' choices from the options; does nothing when
// either key is missing or empty, and leaves the fields alone when the number of entries
// differs from the number of fields.
void restore(CDataFile *dataFile, const QMap<QString, QString> &options);

QString escape(const QString &value);
QString unescape(const QString &value);

} // namespace CTagFilterState
