#include "cfastedit.h"

#include <QMoveEvent>

CFastEdit::CFastEdit(QWidget *parent)
    : QLabel(parent)
{
}

void CFastEdit::moveEvent(QMoveEvent *event)
{
    QLabel::moveEvent(event);
    if (parentWidget() && event->pos().x() > 0)
        move(0, event->pos().y());
}
