#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>

// What the header of a collection file says, read without loading the items.
struct CollectionInfo
{
    int headerValue = 0;
    QString name;
    QString path;
    QImage icon;
    QString idText;
    int passwordFlag = 0;
    int itemCount = 0;
    QString storedPassword; // as stored: scrambled, only handed back to the password check
    QDateTime modified;
};
