#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>

class QObject;
class QProcess;

// The program's side of a script engine whose scripts run in a worker process (see
// CScriptWorker): a package script can then loop, build without end or crash the engine and
// cost only the worker, which is ended at the deadline and started again for the next script.
// The host object is the global "PTools": its own invokable methods, public slots and
// properties (nothing of its base classes) are what scripts can call; the calls run here, on
// the host, while the worker waits.
class CScriptSandbox
{
public:
    enum Outcome { Finished, ScriptError, TimedOut, WorkerFailed, Refused };
    struct Result
    {
        Outcome outcome = Finished;
        QString error;
        QVariant value;
        bool failed() const { return outcome != Finished; }
    };

    CScriptSandbox();
    ~CScriptSandbox();
    CScriptSandbox(const CScriptSandbox &) = delete;
    CScriptSandbox &operator=(const CScriptSandbox &) = delete;

    void setHost(QObject *host);
    // Every `ms` milliseconds of a wait the program's events are handled (0: never).
    void setProcessEventsInterval(int ms) { eventsMs = ms; }
    // Runs a script; it is stopped when it is still running at `deadline` (a point of now()).
    Result evaluate(const QString &script, qint64 deadline);
    bool isEvaluating() const { return !waits.isEmpty(); }
    // The clock of the deadlines, in milliseconds.
    static qint64 now();

    // The worker program and its limits; tests and the benchmark change them.
    static QString workerPath();
    static void setWorkerPath(const QString &path);
    static int memoryLimitMb();
    static void setMemoryLimitMb(int mb);
    // The most a worker may send in one message, and in all while one script runs.
    static qint64 maxTransferBytes();
    static void setMaxTransferBytes(qint64 bytes);
    // The peak resident memory of the workers this program has started and that have ended,
    // in kilobytes (for the benchmark).
    static qint64 peakWorkerKb();

private:
    bool start();
    // Waits until a started worker has its engine ready; false when it never gets there.
    bool waitUntilReady();
    void stop();
    bool send(const QVariantList &message);
    // Waits for the Done of the innermost script, serving the worker's calls meanwhile.
    Result wait(qint64 deadline);
    QVariantList serve(const QVariantList &message);
    // Whether a worker that holds no memory bound of its own has gone past the one the program
    // keeps for it.
    bool overMemoryBound();
    QVariantList call(const QString &name, const QVariantList &arguments);

    QPointer<QObject> host;
    QProcess *worker = nullptr;
    QByteArray buffer;
    QList<qint64> waits;
    int generation = 0;
    bool ready = false;
    int callDepth = 0;
    int eventsMs = 5000;
    // The memory bound the worker started with, and the resident size (in kilobytes) at which
    // the program ends a worker that holds none itself (0: the worker holds its own).
    int workerMemoryMb = 0;
    qint64 residentBoundKb = 0;
    qint64 nextResidentCheck = 0;
    qint64 transferred = 0;
};
