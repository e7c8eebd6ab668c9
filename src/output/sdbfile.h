#pragma once

#include <QImage>
#include <QString>

// One report or card template as the choosers list it: its name, its report file (empty for
// a card template kept inside the collection) and the preview picture of its first page.
struct sDBFile
{
    QString name;
    QString file;
    QImage preview;
};
