#include "csdlitem.h"

#include "cappsettings.h"
#include "cthemeresources.h"
#include "statrecords.h"

#include <QPainter>
#include <QPixmap>
#include <QTimerEvent>

CSDLItem::CSDLItem(CAppSettings *settings, QWidget *parent)
    : QWidget(parent)
    , settings(settings)
{}

CSDLItem::~CSDLItem()
{
    if (slideTimer != -1)
        killTimer(slideTimer);
}

StatDataSet CSDLItem::dataSet() const
{
    StatDataSet d;
    d.name = text;
    d.kind = kind;
    d.chartFlag = chartFlag;
    d.colorScheme = colorScheme;
    d.sourceKey = sourceKey;
    d.width = chipWidth;
    d.quantityKey = quantityKey;
    d.secondQuantityKey = secondQuantityKey;
    d.outputFormat = outputFormat;
    d.script = script;
    d.style = style;
    d.sorting = sorting;
    return d;
}

void CSDLItem::setDataSet(const StatDataSet &d)
{
    text = d.name;
    kind = d.kind;
    chartFlag = d.chartFlag;
    colorScheme = d.colorScheme;
    sourceKey = d.sourceKey;
    chipWidth = d.width;
    quantityKey = d.quantityKey;
    secondQuantityKey = d.secondQuantityKey;
    outputFormat = d.outputFormat;
    script = d.script;
    style = d.style;
    sorting = d.sorting;
}

void CSDLItem::slideTo(int x, int y)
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

void CSDLItem::timerEvent(QTimerEvent *event)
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

void CSDLItem::mousePressEvent(QMouseEvent *event)
{
    emit itemSel(this);
    QWidget::mousePressEvent(event);
}

void CSDLItem::paintChip(QPainter *painter, bool withBackground) const
{
    painter->setPen(selected ? QColor(255, 50, 50) : QColor(0, 93, 179));
    if (withBackground && settings && settings->theme)
        painter->drawPixmap(0, 0, settings->theme->layoutPictures[CThemeResources::LmItemBig]);
    painter->setFont(font());
    painter->drawText(QRect(42, 1, width() - 50, height() - 5), Qt::AlignLeft | Qt::AlignVCenter,
                      text);
    // A chip without a valid kind has no icon rather than reading past the list.
    if (settings && settings->theme && kind >= 0 && kind < settings->theme->statPictures.size())
        painter->drawPixmap(5, 5, settings->theme->statPictures.at(kind));
}

void CSDLItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintChip(&painter, true);
}

void CSDLItem::dragPixmap(QPixmap *out) const
{
    const QPixmap face = settings && settings->theme
                                 ? settings->theme->layoutPictures[CThemeResources::LmItemBig]
                                 : QPixmap();
    *out = face.isNull() ? QPixmap(size()) : face;
    if (face.isNull())
        out->fill(Qt::white);
    QPainter painter(out);
    paintChip(&painter, false);
}
