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
    // A finished text ("Saving database...done") takes the place of the line that announced
    // its start while that line still stands, whichever line it is: commands that run others
    // inside them would otherwise leave stale "..." lines piled up above the finished ones.
    for (int i = messages.size() - 1; i >= 0; --i) {
        const sStatusMessage &start = messages.at(i);
        if (start.age > 999 || start.text.isEmpty() || start.text.size() >= text.size()
            || !text.startsWith(start.text))
            continue;
        int same = -1;
        for (int j = 0; j < messages.size() && same < 0; ++j) {
            if (j != i && messages.at(j).text == text && messages.at(j).age <= 999)
                same = j;
        }
        if (same >= 0) {
            // The same finished text already stands: no second copy of it.
            messages[same].age = 0;
            messages.remove(i);
        } else {
            messages[i].text = text;
            messages[i].age = 0;
        }
        return;
    }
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
    // Lines stand a full text line apart, so that they neither overlap nor reach below the
    // strip, and the lowest keeps its descenders off the edge; the rise of an ageing message
    // stays as it is.
    const int pitch = qMax(lineHeight, painter.fontMetrics().height());
    const int bottom = h - 2;
    for (int i = 0; i < messages.size(); ++i) {
        const sStatusMessage &message = messages.at(i);
        const int rise = messageOffset(message.age) - lineHeight;
        painter.setPen(QColor(0, 0, 0, messageAlpha(message.age)));
        painter.drawText(QRect(3, bottom - pitch - rise - i * pitch, w - 6, pitch),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         message.text);
    }
}
