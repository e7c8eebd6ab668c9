#pragma once

#include <QDialog>

// Base of every dialog window that hosts one content widget. Enter, Return and Escape are
// consumed, so a dialog closes only through its own buttons or its title bar.
class CDialogWin : public QDialog
{
    Q_OBJECT
public:
    explicit CDialogWin(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // The shared key handling, for windows that cannot derive from this class.
    static bool swallowsKey(const QKeyEvent *event);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // Buttons of a dialog would otherwise click themselves on Return when they have focus.
    void showEvent(QShowEvent *event) override;
};
