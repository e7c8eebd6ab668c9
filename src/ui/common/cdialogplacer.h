#pragma once

#include <QObject>

// Centres every dialog that the code opening it does not place (Qt's choosers, print windows
// and message boxes among them) over its parent window when it shows. Qt places such dialogs
// itself, allowing for a window-manager frame it guesses, so without a window manager they
// stand off centre.
class CDialogPlacer : public QObject
{
    Q_OBJECT
public:
    // Watches the application's windows from now on; further calls do nothing.
    static void install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
