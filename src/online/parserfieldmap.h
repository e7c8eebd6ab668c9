#pragma once

#include <QString>

// One row of a field mapping: the output label `name` of a found value and the key `idName`
// of the collection field that receives it (empty: none).
struct ParserFieldMap
{
    // Type codes by the names that package scripts write.
    enum TYPE_CODE {
        TYPE_NUMBER = 0,
        TYPE_RATING = 1,
        TYPE_STRING = 2,
        TYPE_IMAGE = 3,
        TYPE_STRING_LIST = 4,
        TYPE_CATEGORY = 5,
        TYPE_YEAR = 0,
        TYPE_DATE = 7,
        TYPE_UNKNOWN = -1
    };

    int type = TYPE_UNKNOWN;
    QString idName;
    QString name;
    bool isHide = false;

    // The code of a type name as scripts write it ("TYPE_YEAR" is 0); -1 for anything else.
    static int typeCode(const QString &typeName);

    bool operator==(const ParserFieldMap &other) const
    {
        return type == other.type && idName == other.idName && name == other.name
               && isHide == other.isHide;
    }
};
