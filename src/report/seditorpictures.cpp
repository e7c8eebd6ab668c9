/*
 * Maps picture numbers to file names and fills the picture array from a folder, using the same
 * index for both.
 */
#include "seditorpictures.h"

QString sEditorPictures::fileName(int picture)
{
    // Indexed by the Picture enum, so both orders must match: RotateS is 1 and gives
    // "rotate-s.png".
    static const char *const names[PictureCount] = {"scale-s.png",
                                                    "rotate-s.png",
                                                    "move-s.png",
                                                    "scale-i.png",
                                                    "scale-res-i.png",
                                                    "datafield-i.png",
                                                    "datafieldtitle-i.png",
                                                    "repimage.png"};
    if (picture < 0 || picture >= PictureCount)
        return QString();
    return QLatin1String(names[picture]);
}

void sEditorPictures::loadFrom(const QString &folder)
{
    QString base = folder;
    if (!base.isEmpty() && !base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    for (int i = 0; i < PictureCount; ++i) {
        // Cleared first, so that an empty folder name drops the earlier pictures instead of
        // keeping them.
        pictures[i] = QImage();
        if (!base.isEmpty())
            pictures[i].load(base + fileName(i));
    }
}
