#include "cstatuswidget.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>

CStatusWidget::CStatusWidget(QWidget *parent)
    : QWidget(parent)
    , timer(new QTimer(this))
{
    connect(timer, &QTimer::timeout, this, &CStatusWidget::OnPTmr);
    timer->start(tick);
}

void CStatusWidget::showMessage(const QString &text)
{
    sStatusMessage message;
    message.text = text;
    messages.append(message);
}

void CStatusWidget::postMessage(const QString &text)
{
    if (messages.isEmpty() || messages.first().age > 999) {
        showMessage(text);
        return;
    }
    messages.first().text = text;
    messages.first().age = 0;
}

int CStatusWidget::messageOffset(int age)
{
    int offset = 11;
    if (age > 1000)
        offset += (age - 1000) / 15;
    return offset;
}

int CStatusWidget::messageAlpha(int age)
{
    const int alpha = 255 - (messageOffset(age) - 11) * 6;
    return alpha < 0 ? 0 : alpha;
}

void CStatusWidget::OnPTmr()
{
    for (sStatusMessage &message : messages)
        message.age += tick;
    for (int i = messages.size() - 1; i >= 0; --i) {
        if (messages.at(i).age > 2000)
            messages.remove(i);
    }
    if (!messages.isEmpty())
        repaint();
}

void CStatusWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);

    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    painter.setFont(font);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const int w = width();
    const int h = height();
    for (int i = 0; i < messages.size(); ++i) {
        const sStatusMessage &message = messages.at(i);
        painter.setPen(QColor(0, 0, 0, messageAlpha(message.age)));
        painter.drawText(QRect(3, h - messageOffset(message.age) - i * lineHeight, w - 6, lineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         message.text);
    }
}
