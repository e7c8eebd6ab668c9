#pragma once

#include <QDialog>

// Base of every dialog window that hosts one content widget. Enter and Return are consumed, so
// a dialog is confirmed only through its own buttons; Escape closes it as its title bar's
// close button does (which every caller takes as a cancel), so a window can always be left,
// even where no window manager draws a title bar.
class CDialogWin : public QDialog
{
    Q_OBJECT
public:
    explicit CDialogWin(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // The shared key handling, for windows that cannot derive from this class: true for the
    // keys a dialog consumes without acting on them.
    static bool swallowsKey(const QKeyEvent *event);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // Buttons of a dialog would otherwise click themselves on Return when they have focus.
    void showEvent(QShowEvent *event) override;
};
