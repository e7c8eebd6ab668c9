/*
 * Draws a small labelled chip and moves it in steps towards a target position. glideTo stores the
 * target and, on its first call, starts the timer whose ticks run timerEvent; that timer runs
 * until destruction, so later calls need only change the target. paintEvent and renderDragPixmap
 * share paintChip, one for the screen and one for a separate picture of the chip.
 */
#include "clmitem.h"

#include "cappsettings.h"
#include "cthemeresources.h"

#include <QPainter>
#include <QPixmap>
#include <QTimerEvent>

CLMItem::CLMItem(CAppSettings *settings, QWidget *parent)
    : QWidget(parent)
    , settings(settings)
{
    resize(ChipWidth, ChipHeight);
}

CLMItem::~CLMItem()
{
    if (glideTimer != -1)
        killTimer(glideTimer);
}

void CLMItem::glideTo(int x, int y)
{
    tx = x;
    ty = y;
    if (glideTimer == -1) {
        move(x, y);
        glideTimer = startTimer(30);
    }
}

namespace {

// Half the remaining distance, at least one pixel, never past the target.
int glideStep(int c, int t)
{
    // Rounding away from zero lets the last pixel be covered: from 0 to 5 the positions are 3, 4,
    // 5, and from 5 to 0 they are 2, 1, 0.
    return t > c ? c + (t - c + 1) / 2 : c + (t - c - 1) / 2;
}

} // namespace

void CLMItem::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != glideTimer) {
        QWidget::timerEvent(event);
        return;
    }
    const int nx = x() == tx ? tx : glideStep(x(), tx);
    const int ny = y() == ty ? ty : glideStep(y(), ty);
    if (nx != x() || ny != y())
        move(nx, ny);
}

void CLMItem::mousePressEvent(QMouseEvent *event)
{
    emit itemSel(this);
    QWidget::mousePressEvent(event);
}

void CLMItem::paintChip(QPainter *painter, bool background) const
{
    painter->setPen(selected ? QColor(255, 50, 50) : QColor(0, 93, 179));
    if (background && settings && settings->theme)
        painter->drawPixmap(0, 0, settings->theme->layoutPictures[CThemeResources::LmItem]);
    painter->setFont(font());
    // A title longer than the chip ends in an ellipsis rather than running out at both ends.
    const QRect room(1, 1, width() - 2, height() - 5);
    painter->drawText(room, Qt::AlignCenter,
                      painter->fontMetrics().elidedText(text, Qt::ElideRight, room.width()));
}

void CLMItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintChip(&painter, true);
}

void CLMItem::renderDragPixmap(QPixmap *out) const
{
    // Without a theme picture a white pixmap of the widget's size is used, because QPainter cannot
    // paint on a null pixmap.
    const QPixmap face = settings && settings->theme
                                 ? settings->theme->layoutPictures[CThemeResources::LmItem]
                                 : QPixmap();
    *out = face.isNull() ? QPixmap(size()) : face;
    if (face.isNull())
        out->fill(Qt::white);
    QPainter painter(out);
    // The face is already in the pixmap, so the background is left out here.
    paintChip(&painter, false);
}
