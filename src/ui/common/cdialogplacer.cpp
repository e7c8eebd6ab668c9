#include "cdialogplacer.h"

#include "uihelpers.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>

void CDialogPlacer::install()
{
    static CDialogPlacer *placer = nullptr;
    if (placer || !qApp)
        return;
    placer = new CDialogPlacer(qApp);
    qApp->installEventFilter(placer);
}

bool CDialogPlacer::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Show || !watched->isWidgetType())
        return false;
    auto *dialog = qobject_cast<QDialog *>(watched);
    // Qt's own file choosers open too narrow for their dates and place names; the places
    // are known only once the chooser shows.
    if (dialog && dialog->inherits("QFileDialog"))
        fitFileChooser(dialog);
    // Qt clears WA_Moved again after placing a dialog by itself; a dialog moved by its own
    // code keeps it and stays where it was put.
    if (!dialog || !dialog->isWindow() || dialog->testAttribute(Qt::WA_Moved) || !dialog->parentWidget())
        return false;
    QWidget *over = dialog->parentWidget()->window();
    if (!over->isVisible())
        return false;
    centreWindowOver(dialog, over, dialog->size());
    // The move marks the dialog as placed: shown again, it stays where it was last.
    fitWindowToScreen(dialog);
    return false;
}
