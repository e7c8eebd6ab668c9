#pragma once

#include "cdatafile.h"

// Builds collections in memory through the members of CDataFile, for tests that need a
// template and items without a collection file.
class CollectionBuilder
{
public:
    explicit CollectionBuilder(CDataFile &file)
        : file(file)
    { }

    // Appends a field; returns its index.
    int field(int type, const QString &key, const QVector<QString> &values = {})
    {
        CDataFile::sfielddata f;
        f.type = type;
        f.key = key;
        f.title = key;
        f.values = values;
        file.fields.append(f);
        return file.fields.size() - 1;
    }

    // Appends an item whose values are the defaults of their types; returns it.
    CDataFile::slinedata *item()
    {
        auto *record = new CDataFile::slinedata;
        for (const auto &f : qAsConst(file.fields))
            record->values.append(makeValue(f.type));
        record->itemId = ++file.nextItemId;
        file.records.append(record);
        return record;
    }

    static void *makeValue(int type)
    {
        switch (type) {
        case CDataFile::FT_NUMBER:
            return new double(0.0);
        case CDataFile::FT_INTEGER:
        case CDataFile::FT_NOEDITOR:
        case CDataFile::FT_TIME:
            return new int(0);
        case CDataFile::FT_DATE:
            return new int(2000 << 16 | 1 << 8 | 1);
        case CDataFile::FT_RATING:
            return new int(1);
        case CDataFile::FT_STRING:
        case CDataFile::FT_TEXT:
        case CDataFile::FT_CATEGORY:
        case CDataFile::FT_FIXEDCATEGORY:
            return new QString;
        case CDataFile::FT_IMAGELIST:
            return new CDataFile::ImageList;
        case CDataFile::FT_TAGS:
            return new QList<int>;
        case CDataFile::FT_ICON:
            return new CDataFile::siconvalue;
        case CDataFile::FT_AUTHORS:
            return new QStringList;
        case CDataFile::FT_FORMULA:
            return new CDataFile::sformulavalue;
        case CDataFile::FT_LOCATION:
            return new CDataFile::slocationvalue;
        default:
            return nullptr;
        }
    }

    template<class T>
    static T &value(CDataFile::slinedata *record, int index)
    {
        return *static_cast<T *>(record->values[index]);
    }

private:
    CDataFile &file;
};
