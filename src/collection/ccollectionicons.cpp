/*
 * Makes square collection icons by stretching a picture to the edge length and multiplying its
 * alpha by an outline mask. The constructor loads the mask once from the images folder, and
 * addBuiltIn() sends the numbered book pictures through masked(). Without settings or a readable
 * outline the mask stays null, and masked() then just scales.
 */
#include "ccollectionicons.h"

#include "cappsettings.h"

#include <QIcon>
#include <QListWidget>
#include <QPixmap>

CCollectionIcons::CCollectionIcons(const CAppSettings *settings)
    : settings(settings)
{
    if (!settings)
        return;
    const QImage outline(settings->imagesFolder + QStringLiteral("aimg.png"));
    if (!outline.isNull())
        mask = outline.convertToFormat(QImage::Format_Alpha8)
                       .scaled(Edge, Edge, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage CCollectionIcons::masked(const QImage &image) const
{
    QImage icon = image.size() == QSize(Edge, Edge) ? image
                                                    : image.scaled(Edge,
                                                                   Edge,
                                                                   Qt::IgnoreAspectRatio,
                                                                   Qt::SmoothTransformation);
    // Alpha is not premultiplied in this format, so the loop can change it alone and leave the
    // colours. Alpha 128 under mask 128 becomes 128 * 128 / 255 = 64.
    icon = icon.convertToFormat(QImage::Format_ARGB32);
    if (mask.isNull())
        return icon;
    for (int y = 0; y < Edge; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(icon.scanLine(y));
        const uchar *alpha = mask.constScanLine(y);
        for (int x = 0; x < Edge; ++x)
            line[x] = qRgba(qRed(line[x]),
                            qGreen(line[x]),
                            qBlue(line[x]),
                            qAlpha(line[x]) * alpha[x] / 255);
    }
    return icon;
}

void CCollectionIcons::addBuiltIn(QListWidget *list, const QString &prefix) const
{
    if (!settings)
        return;
    for (int n = 1; n <= 16; ++n) {
        const QImage image(settings->imagesFolder
                           + QStringLiteral("ctbook%1.png").arg(n, 2, 10, QLatin1Char('0')));
        if (image.isNull())
            continue;
        // The name counts the rows of the list, not the pictures tried, so a missing file leaves
        // no gap in the numbering.
        list->addItem(new QListWidgetItem(QIcon(QPixmap::fromImage(masked(image))),
                                          prefix + QString::number(list->count() + 1)));
    }
}
