#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM and SIGHUP (a shutdown, a logout, a closed terminal, `kill`) arrive as the signal
// quitRequested on the event loop. The handler does nothing but write the signal's number
// into a socket pair: only that is safe inside a signal handler. One object at a time.
class CQuitSignals : public QObject
{
    Q_OBJECT
public:
    explicit CQuitSignals(QObject *parent = nullptr);
    // Puts the previous handlers back.
    ~CQuitSignals() override;

    // False when the socket pair or a handler could not be set up; the program then ends on
    // these signals as it would without this object.
    bool install();

signals:
    void quitRequested(int signalNumber);

private slots:
    void readSignal();

private:
    static void handler(int signalNumber);
    void restore();

    int sockets[2] = {-1, -1};
    QSocketNotifier *notifier = nullptr;
    bool installed = false;
};
