#pragma once

#include <QList>
#include <QString>

// The records of the statistics panel. A data set says what to compute and how to show it; a
// setting is a named, ordered list of data sets; a value is what the computation hands to the
// painter. Member order is also the order of the stored text.

struct StatDataSet
{
    QString name;
    int kind = 0;
    int chartFlag = 0;
    int colorScheme = 0;
    QString sourceKey;
    int width = 0;
    QString quantityKey;
    QString secondQuantityKey;
    int outputFormat = 0;
    QString script;
    int style = 0;
    int sorting = 0;
};

struct StatSetting
{
    QList<StatDataSet> dataSets;
    QString name;
};

struct StatCategory
{
    QString name;
    int value = 0;
};

struct StatValue
{
    int chartFlag = 0;
    int kind = 0;
    double barLength = 0.0;
    // The number a value line shows (its bar is drawn in proportion to it).
    double number = 0.0;
    QString text;
    QString name;
    int colorScheme = 0;
    QList<StatCategory> categories;
    int width = 0;
    int total = 0;
    int maximum = 0;
    int style = 0;
    int sorting = 0;
};

struct StatCacheEntry
{
    StatDataSet dataSet;
    StatValue value;
    // The item subset the entry was computed over (empty: all items); a result over some
    // items must never stand in for one over the whole collection.
    QList<int> subset;
};
