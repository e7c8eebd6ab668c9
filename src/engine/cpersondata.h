#pragma once

#include "cimageitem.h"

#include <QList>
#include <QString>

// One person (author) known to a collection.
struct CPersonData
{
    QString firstName;
    QString lastName;
    QString pseudonym;
    QString links;
    QString biography;
    QString additionalInfo;
    int born = 0; // packed partial date: year << 16 | month << 8 | day
    int died = 0;
    int gender = -1; // -1 not given, 0 female, 1 male
    QString extra1;
    QList<CImageItem> photos;
    QString extra2;
    QString country; // null until set
    bool isNew = false; // memory only
};
