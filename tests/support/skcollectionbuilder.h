#pragma once

#include "cdatafile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

// Makes fixture collections through the engine itself: templates, items and values, and the
// collection file bytes of a collection.
class SkCollectionBuilder
{
public:
    explicit SkCollectionBuilder(CDataFile *file);

    // Fills the collection with the default book template and marks it open.
    SkCollectionBuilder &defaultTemplate(const QString &name = QStringLiteral("Books"));
    // Empties the collection and marks it open with no fields yet.
    SkCollectionBuilder &emptyTemplate(const QString &name = QStringLiteral("Fixture"));
    // Appends a field; returns its index. Call before adding items.
    int addField(int type,
                 const QString &key,
                 const QStringList &values = QStringList(),
                 int flags = 0);
    // A new item with default values, appended to the collection.
    CDataFile::slinedata *addItem();
    // Sets the value of field `key`: numbers for Number, Integer, Date, Rating, Time and
    // Formula (its number); text for String, Text and categories; a string list for Authors;
    // a list of ints for Tags; a QPointF (latitude, longitude) for Location; a list of
    // "id:caption" texts for Image Lists.
    void set(CDataFile::slinedata *item, const QString &key, const QVariant &value);

    // The value object of field `index` of an item, as its field type keeps it.
    template<class T>
    static T &value(CDataFile::slinedata *item, int index)
    {
        return *static_cast<T *>(item->values[index]);
    }

    static int packDate(int year, int month, int day) { return CDataFile::packDate(year, month, day); }
    static int packTime(int hour, int minute, int second = 0)
    {
        return (hour << 16) | (minute << 8) | second;
    }

    // The bytes of the collection file, and loading from bytes (the load result code).
    static QByteArray save(CDataFile &file, bool structureOnly = false);
    static int load(CDataFile &file, const QByteArray &bytes);

private:
    CDataFile *file;
};
