#pragma once

#include <QMainWindow>

class CShelfkeep;

// The main window: it holds the one central widget for the program's whole life and keeps it
// at the window's full size. The central widget is a plain child, not the main window's
// central widget, because the ribbon (also a child of this window) overlaps it.
class FS : public QMainWindow
{
    Q_OBJECT
public:
    explicit FS(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    CShelfkeep *mainWidget = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
};
