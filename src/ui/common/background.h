#pragma once

#include <QColor>
#include <QImage>

// A page background: a colour and an optional picture with its placement.
struct background
{
    enum Mode : qint8 {
        Cancelled = -1,
        Unchosen = 0,
        PictureOneToOne = 1,
        PictureFitted = 2,
        ColourOneToOne = 3,
        ColourFitted = 4
    };

    QColor color;
    QImage image;
    qint8 mode = Cancelled;
};
