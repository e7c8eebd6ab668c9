#include "sreportpage.h"

#include <QPainter>

void sReportPage::bindRecord() {}

void sReportPage::paint(QPainter *painter,
                        const sReportRenderFlags *flags,
                        const sEditorPictures *pictures,
                        bool fillWhite)
{
    Q_UNUSED(painter)
    Q_UNUSED(flags)
    Q_UNUSED(pictures)
    Q_UNUSED(fillWhite)
}

void sReportPage::render(QPainter *painter,
                         const QRectF &target,
                         const sReportRenderFlags *flags,
                         const sEditorPictures *pictures,
                         bool fillWhite)
{
    Q_UNUSED(painter)
    Q_UNUSED(target)
    Q_UNUSED(flags)
    Q_UNUSED(pictures)
    Q_UNUSED(fillWhite)
}

void sReportPage::updatePreview(bool border)
{
    Q_UNUSED(border)
}
