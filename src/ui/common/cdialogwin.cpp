#include "cdialogwin.h"

#include "uihelpers.h"

#include <QKeyEvent>
#include <QPushButton>

CDialogWin::CDialogWin(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setupDialogWindow(this);
}

bool CDialogWin::swallowsKey(const QKeyEvent *event)
{
    const int key = event->key();
    return key == Qt::Key_Enter || key == Qt::Key_Return;
}

void CDialogWin::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        close();
        return;
    }
    if (swallowsKey(event)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CDialogWin::showEvent(QShowEvent *event)
{
    for (QPushButton *button : findChildren<QPushButton *>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    QDialog::showEvent(event);
}
