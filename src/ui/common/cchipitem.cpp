#include "cchipitem.h"

#include "cappsettings.h"
#include "cthemeresources.h"

#include <QPainter>
#include <QPixmap>
#include <QTimerEvent>

CChipItem::CChipItem(CAppSettings *settings, QWidget *parent)
    : QWidget(parent)
    , settings(settings)
{ }

CChipItem::~CChipItem()
{
    if (slideTimer != -1)
        killTimer(slideTimer);
}

void CChipItem::slideTo(int x, int y)
{
    tx = x;
    ty = y;
    if (slideTimer == -1) {
        move(x, y);
        slideTimer = startTimer(30);
    }
}

namespace {

// Half the remaining distance, at least one pixel, never past the target.
int slideStep(int c, int t)
{
    const int d = t - c;
    return d > 0 ? c + (d + 1) / 2 : c + (d - 1) / 2;
}

} // namespace

void CChipItem::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != slideTimer) {
        QWidget::timerEvent(event);
        return;
    }
    if (parked)
        return;
    const int nx = x() == tx ? tx : slideStep(x(), tx);
    const int ny = y() == ty ? ty : slideStep(y(), ty);
    if (nx != x() || ny != y())
        move(nx, ny);
    else if (isTemplate)
        parked = true;
}

void CChipItem::mousePressEvent(QMouseEvent *event)
{
    emit itemSel(this);
    QWidget::mousePressEvent(event);
}

void CChipItem::paintChip(QPainter *painter, bool withBackground) const
{
    painter->setPen(selected ? QColor(255, 50, 50) : QColor(0, 93, 179));
    if (withBackground && settings && settings->theme)
        painter->drawPixmap(0, 0, settings->theme->layoutPictures[facePicture()]);
    painter->setFont(font());
    paintContent(painter);
}

void CChipItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintChip(&painter, true);
}

void CChipItem::dragPixmap(QPixmap *out) const
{
    const QPixmap face = settings && settings->theme
                                 ? settings->theme->layoutPictures[facePicture()]
                                 : QPixmap();
    *out = face.isNull() ? QPixmap(size()) : face;
    if (face.isNull())
        out->fill(Qt::white);
    QPainter painter(out);
    paintChip(&painter, false);
}
