#pragma once

#include "cdatafile.h"

#include <QDataStream>
#include <QFile>
#include <QString>
#include <QStringList>

// The collections the benchmarks open.

// Writes the collection as "bench.zfk" in `folder` and returns its path.
inline QString benchSaveCollection(CDataFile &file, const QString &folder)
{
    const QString path = folder + QStringLiteral("/bench.zfk");
    QFile target(path);
    if (target.open(QIODevice::WriteOnly)) {
        QDataStream stream(&target);
        file.save(stream, folder + QLatin1Char('/'), QStringLiteral("bench.zfk"), false, true);
    }
    return path;
}

inline bool benchShownColumn(int field)
{
    // title, thumbnail, authors, publisher, year, rating
    return field <= 4 || field == 6;
}

// `columns` grid columns over every common field type: a category of 300 values, tags, and
// ten more grouping fields (categories and fixed categories) among the extra columns.
inline QString benchWriteCollection(const QString &folder, int items, int columns)
{
    CDataFile file(nullptr, nullptr);
    file.clear();
    file.name = QStringLiteral("Bench");
    file.idText = QStringLiteral("bench");
    int shown = 0;
    auto addField = [&](int type, const QString &key, const QStringList &values = {}) {
        CDataFile::sfielddata field;
        field.type = type;
        field.key = key;
        field.title = key;
        field.values = values.toVector();
        field.gridFlag = 1;
        field.gridPosition = benchShownColumn(file.fields.size()) ? ++shown : 0;
        file.fields.append(field);
        if (file.defaultRecord)
            file.defaultRecord->values.append(file.newValue(type));
    };
    addField(CDataFile::FT_STRING, QStringLiteral("title"));
    addField(CDataFile::FT_ICON, QStringLiteral("thumb"));
    addField(CDataFile::FT_AUTHORS, QStringLiteral("authors"));
    addField(CDataFile::FT_CATEGORY, QStringLiteral("publisher"));
    addField(CDataFile::FT_INTEGER, QStringLiteral("year"));
    addField(CDataFile::FT_TAGS, QStringLiteral("tags"), {"a", "b", "c", "d"});
    addField(CDataFile::FT_RATING, QStringLiteral("rating"));
    addField(CDataFile::FT_NUMBER, QStringLiteral("price"));
    addField(CDataFile::FT_DATE, QStringLiteral("bought"));
    QStringList fixedValues;
    for (int v = 0; v < 20; ++v)
        fixedValues << QStringLiteral("Fixed %1").arg(v);
    for (int i = file.fields.size(); i < columns; ++i) {
        const int k = i - 9;
        if (k < 10 && k % 2 == 0)
            addField(CDataFile::FT_CATEGORY, QStringLiteral("group%1").arg(i));
        else if (k < 10)
            addField(CDataFile::FT_FIXEDCATEGORY, QStringLiteral("group%1").arg(i), fixedValues);
        else
            addField(CDataFile::FT_STRING, QStringLiteral("text%1").arg(i));
    }

    for (int n = 0; n < items; ++n) {
        auto *item = new CDataFile::slinedata;
        file.initRecord(item);
        file.copyRecord(file.defaultRecord->values, item->values);
        QVector<void *> &v = item->values;
        *static_cast<QString *>(v[0]) = QStringLiteral("Title number %1 of the bench").arg(n);
        // About one author for every book and a half to two, as in a real catalogue.
        *static_cast<QStringList *>(v[2]) = QStringList {
                QStringLiteral("Author Person%1").arg(n % qMax(1, items * 3 / 5))};
        *static_cast<QString *>(v[3]) = QStringLiteral("Publisher %1").arg(n % 300);
        *static_cast<int *>(v[4]) = 1900 + n % 120;
        *static_cast<QList<int> *>(v[5]) = {n % 4};
        *static_cast<int *>(v[6]) = n % 6;
        *static_cast<double *>(v[7]) = n * 0.25;
        *static_cast<int *>(v[8]) = ((2000 + n % 20) << 16) | (1 + n % 12) << 8 | (1 + n % 28);
        for (int i = 9; i < columns; ++i) {
            const int k = i - 9;
            QString &text = *static_cast<QString *>(v[i]);
            if (k < 10 && k % 2 == 0)
                text = QStringLiteral("Group value %1").arg(n % (20 * (k + 1)));
            else if (k < 10)
                text = n % 21 == 20 ? QString() : fixedValues.at(n % 21);
            else
                text = QStringLiteral("value %1 %2").arg(i).arg(n % 50);
        }
        file.records.append(item);
    }
    return benchSaveCollection(file, folder);
}

