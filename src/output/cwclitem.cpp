#include "cwclitem.h"

#include "cappsettings.h"
#include "cthemeresources.h"

#include <QPainter>
#include <QPixmap>
#include <QTimerEvent>

CWCLItem::CWCLItem(CAppSettings *settings, QWidget *parent)
    : QWidget(parent)
    , settings(settings)
{}

CWCLItem::~CWCLItem()
{
    if (slideTimer != -1)
        killTimer(slideTimer);
}

void CWCLItem::slideTo(int x, int y)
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

void CWCLItem::timerEvent(QTimerEvent *event)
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

void CWCLItem::mousePressEvent(QMouseEvent *event)
{
    emit itemSel(this);
    QWidget::mousePressEvent(event);
}

void CWCLItem::paintChip(QPainter *painter, bool withBackground) const
{
    painter->setPen(selected ? QColor(255, 50, 50) : QColor(0, 93, 179));
    if (withBackground && settings && settings->theme)
        painter->drawPixmap(0, 0, settings->theme->layoutPictures[CThemeResources::LmItem]);
    painter->setFont(font());
    painter->drawText(QRect(1, 1, width() - 2, height() - 5), Qt::AlignCenter, text);
}

void CWCLItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintChip(&painter, true);
}

void CWCLItem::dragPixmap(QPixmap *out) const
{
    const QPixmap face = settings && settings->theme
                                 ? settings->theme->layoutPictures[CThemeResources::LmItem]
                                 : QPixmap();
    *out = face.isNull() ? QPixmap(size()) : face;
    if (face.isNull())
        out->fill(Qt::white);
    QPainter painter(out);
    paintChip(&painter, false);
}
