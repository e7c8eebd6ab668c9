#pragma once

#include <QMainWindow>

class CQuitSignals;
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

    // From now on SIGTERM and SIGHUP end the program as Close does, and the end of the desktop
    // session saves as Close does, both without the question: nobody may be there to answer
    // it. main() calls this once.
    void quitOnSessionEnd();
    // The Close command's saving without its question, then the end of the event loop.
    void quitWithoutQuestion();

private:
    CQuitSignals *quitSignals = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
};
