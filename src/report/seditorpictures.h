#pragma once

#include <QColor>
#include <QImage>
#include <QString>

// The boundary colour and the pictures the report painters and the designer's canvas draw:
// selection marks, picture buttons, design icons and the picture placeholder. A document
// owns one and lends it to its pages.
struct sEditorPictures
{
    enum Picture {
        ScaleS,          // resize mark
        RotateS,         // rotate mark
        MoveS,           // move mark
        ScaleI,          // picture button: fit
        ScaleResI,       // picture button: natural size
        DataFieldI,      // field icon
        DataFieldTitleI, // caption icon
        RepImage,        // picture placeholder
        PictureCount
    };

    QColor boundaryColor = QColor(180, 180, 180);
    QImage pictures[PictureCount];

    // The file name of one picture, as the theme's picture folder holds it.
    static QString fileName(int picture);
    // Loads every picture from a folder (with or without a trailing "/"); a missing file
    // leaves a null picture.
    void loadFrom(const QString &folder);
};
