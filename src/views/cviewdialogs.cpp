#include "cviewdialogs.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void centreViewDialog(QWidget *window, int width, int height)
{
    QRect frame;
    if (QWidget *parent = window->parentWidget())
        frame = parent->window()->geometry();
    else if (QScreen *screen = QGuiApplication::primaryScreen())
        frame = QRect(QPoint(0, 0), screen->size());
    window->move(qMax(0, frame.x() + (frame.width() - width) / 2),
                 qMax(0, frame.y() + (frame.height() - height) / 2));
}
