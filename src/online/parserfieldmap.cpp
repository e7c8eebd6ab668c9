/*
 * Turns type names from package scripts into codes by exact, case-sensitive comparison.
 */
#include "parserfieldmap.h"

int ParserFieldMap::typeCode(const QString &typeName)
{
    // A year shares code 0 with a number, so the two cannot be told apart once the name is
    // converted.
    if (typeName == QLatin1String("TYPE_NUMBER") || typeName == QLatin1String("TYPE_YEAR"))
        return TYPE_NUMBER;
    if (typeName == QLatin1String("TYPE_RATING"))
        return TYPE_RATING;
    if (typeName == QLatin1String("TYPE_STRING"))
        return TYPE_STRING;
    if (typeName == QLatin1String("TYPE_IMAGE"))
        return TYPE_IMAGE;
    if (typeName == QLatin1String("TYPE_STRING_LIST"))
        return TYPE_STRING_LIST;
    if (typeName == QLatin1String("TYPE_CATEGORY"))
        return TYPE_CATEGORY;
    if (typeName == QLatin1String("TYPE_DATE"))
        return TYPE_DATE;
    return TYPE_UNKNOWN;
}
