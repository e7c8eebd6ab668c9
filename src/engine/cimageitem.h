#pragma once

#include <QString>

// One picture of an image list or of a person: the id of its file in the image store and
// its caption.
struct CImageItem
{
    int id = -1;
    QString caption;
};
