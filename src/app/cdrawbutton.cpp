#include "cdrawbutton.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTextOption>

CDrawButton::CDrawButton(QWidget *parent)
    : QToolButton(parent)
{
    hovered = false;
    setIcon(QIcon(QPixmap::fromImage(defaultIcon())));
}

QImage CDrawButton::defaultIcon()
{
    QImage image(5, 3, QImage::Format_ARGB32);
    image.fill(QColor(255, 255, 255, 0));
    const QRgb black = qRgba(0, 0, 0, 255);
    for (int x = 0; x < 5; ++x)
        image.setPixel(x, 0, black);
    for (int x = 1; x < 4; ++x)
        image.setPixel(x, 1, black);
    image.setPixel(2, 2, black);
    return image;
}

QSize CDrawButton::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    const int textWidth = text().isEmpty() ? 0 : metrics.horizontalAdvance(text());
    const QSize iconArea = iconSize();
    if (toolButtonStyle() == Qt::ToolButtonTextUnderIcon) {
        const int textHeight = text().isEmpty() ? 0 : metrics.height();
        return QSize(qMax(iconArea.width() + 10, textWidth + 10),
                     iconArea.height() + 6 + textHeight + 4);
    }
    return QSize(iconArea.width() + 8 + textWidth + 8,
                 qMax(iconArea.height() + 6, metrics.height() + 6));
}

void CDrawButton::enterEvent(QEvent *)
{
    hovered = true;
}

void CDrawButton::leaveEvent(QEvent *)
{
    hovered = false;
}

void CDrawButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int w = width();
    const int h = height();
    const bool pressedLook = isDown() || isChecked();
    const bool hoverLook = hovered && isEnabled() && !pressedLook;
    const int offset = (!hoverLook && pressedLook) ? 1 : 0;

    if (hoverLook || pressedLook) {
        const QColor base = hoverLook ? QColor(255, 255, 255) : QColor(0, 0, 0);
        const int stops[4] = {hoverLook ? 150 : 100, hoverLook ? 50 : 30, hoverLook ? 10 : 20, 0};
        QLinearGradient gradient(0, 0, 0, h);
        auto colour = [&base](int a) {
            QColor c = base;
            c.setAlpha(a);
            return c;
        };
        const qreal hh = qMax(1, h);
        gradient.setColorAt(0, colour(stops[0]));
        gradient.setColorAt(qMin<qreal>(1, 6 / hh), colour(stops[1]));
        gradient.setColorAt(qMin<qreal>(1, 10 / hh), colour(stops[1]));
        gradient.setColorAt(qMin<qreal>(1, 10 / hh + 0.001), colour(stops[2]));
        gradient.setColorAt(1, colour(stops[3]));

        const QRect outer(0, 0, w - 1, h - 1);
        const QRect inner(1, 1, w - 3, h - 3);
        const QPen light(QColor(190, 190, 190, 150), 1, Qt::SolidLine);
        const QPen dark(QColor(0, 0, 0, 70), 1, Qt::SolidLine);
        painter.setRenderHint(QPainter::Antialiasing, false);
        // The light and the dark edge change places between the two looks.
        painter.setPen(light);
        painter.setBrush(gradient);
        painter.drawRoundedRect(hoverLook ? inner : outer, 3, 3, Qt::AbsoluteSize);
        painter.setPen(dark);
        painter.setBrush(Qt::transparent);
        painter.drawRoundedRect(hoverLook ? outer : inner, 3, 3, Qt::AbsoluteSize);
    }

    painter.setPen(isEnabled() ? QColor(0, 0, 0) : QColor(128, 128, 128));
    const QSize iconArea = iconSize();
    // A disabled command shows its picture greyed like its caption, so that a glance tells
    // which commands are available.
    const QPixmap pixmap = icon().pixmap(iconArea,
                                         isEnabled() ? QIcon::Normal : QIcon::Disabled,
                                         QIcon::Off);
    QTextOption option;
    if (toolButtonStyle() == Qt::ToolButtonTextUnderIcon) {
        painter.drawPixmap(int(w / 2.0 - iconArea.width() / 2.0 + offset), offset + 5, pixmap);
        option.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        painter.drawText(QRectF(offset, iconArea.height() + offset + 6, w, h - iconArea.height()),
                         text(),
                         option);
    } else {
        painter.drawPixmap(offset + 5, int(h / 2.0 - iconArea.height() / 2.0 + offset), pixmap);
        option.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        painter.drawText(QRectF(iconArea.width() + offset + 8, offset, w - iconArea.width(), h),
                         text(),
                         option);
    }
    hovered = false;
}
