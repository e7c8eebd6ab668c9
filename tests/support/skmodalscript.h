#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace SkTest {

// Scripted answers for the modal dialogs and file choosers that the code under test opens.
// Each step acts on the active modal window when one is showing, in order; a step that leaves
// the window open lets the next step act on the same window. Progress windows are passed over:
// they close by themselves. From start() until the script goes, a modal window that shows when
// the steps have run out is closed after a grace period and noted in `problems`, so that a test
// fails instead of hanging, however fast the machine gets to it; problems that verifyFinished
// did not report are printed as a warning when the script goes.
class ModalScript : public QObject
{
    Q_OBJECT
public:
    using Step = std::function<void(QWidget *dialog)>;

    explicit ModalScript(QObject *parent = nullptr);
    ~ModalScript() override;

    ModalScript &then(Step step);
    // Starts watching; call before the code that opens the dialogs.
    void start();
    bool finished() const { return steps.isEmpty() && !pending; }

    // Clicks the visible button whose text is `text`.
    static Step click(const QString &text);
    // Presses a Qt message box's standard button; any other window is left open for the next
    // step, with a warning that names it, as click() warns of a missing button.
    static Step press(QMessageBox::StandardButton button);
    // Sends a key press to the focused widget of the dialog (the dialog itself if none).
    static Step key(int key);
    // Types text into the visible line edit number `index`, in creation order.
    static Step type(int index, const QString &text);
    // Ticks or clears the visible check box number `index`.
    static Step tick(int index, bool on);
    // Closes the window as its title-bar button does.
    static Step closeWindow();
    // Answers a file or folder chooser with a path (an empty path cancels it).
    static Step choosePath(const QString &path);
    // Checks that the window has the title and a label that contains the text, then clicks
    // the button.
    static Step expectMessage(const QString &title, const QString &text, const QString &button);

    // The windows the script acted on, by title, and what went wrong.
    QStringList seen;
    QStringList problems;
    // How many of the problems were reported already.
    int reported = 0;
    // Off for a script whose purpose is to close whatever window opens.
    bool warnsOnWindowsLeftOpen = true;
    int graceMs = 5000;

private:
    void poll();

    QList<Step> steps;
    QTimer timer;
    int idleMs = 0;
    bool pending = false;
    // The windows earlier steps acted on. When one is active again, the code under test may
    // only be on its way to the next window (a message it is still building), so it must stay
    // active for settleMs before the next step takes it.
    QList<QPointer<QWidget>> earlierTargets;
    int settledMs = 0;
    int settleMs = 400;
};

// Fails the running test unless every step ran and nothing went wrong; waits up to timeoutMs
// for the last steps.
void verifyFinished(ModalScript &script, int timeoutMs = 5000);

} // namespace SkTest
