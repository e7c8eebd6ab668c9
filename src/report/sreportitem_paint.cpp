#include "sreportitem.h"

#include <QPainter>

void sReportItem::paint(QPainter *painter,
                        const sReportRenderFlags *flags,
                        const sEditorPictures *pictures,
                        const CDataFile::sfiltercond *searchCondition,
                        bool highlight)
{
    Q_UNUSED(painter)
    Q_UNUSED(flags)
    Q_UNUSED(pictures)
    Q_UNUSED(searchCondition)
    Q_UNUSED(highlight)
}

void sReportItem::paintSelection(QPainter *painter, const sEditorPictures *pictures) const
{
    Q_UNUSED(painter)
    Q_UNUSED(pictures)
}

void sReportItem::paintPicture(QPainter *painter, const QImage &image, bool fitOnly) const
{
    Q_UNUSED(painter)
    Q_UNUSED(image)
    Q_UNUSED(fitOnly)
}
