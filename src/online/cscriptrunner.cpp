#include "cscriptrunner.h"
#include "onlinelog.h"

#include <QDebug>
#include <QObject>
#include <QScriptEngine>
#include <QTimer>

namespace {
int limitMs = 20000;
int eventsMs = 5000;
} // namespace

void CScriptRunner::prepare(QScriptEngine &engine, QObject *host)
{
    const QScriptEngine::QObjectWrapOptions options = QScriptEngine::ExcludeSuperClassContents
                                                      | QScriptEngine::ExcludeDeleteLater
                                                      | QScriptEngine::ExcludeChildObjects;
    engine.globalObject().setProperty(QStringLiteral("PTools"),
                                      engine.newQObject(host, QScriptEngine::QtOwnership, options),
                                      QScriptValue::KeepExistingFlags);
    engine.setProcessEventsInterval(eventsMs);
}

QScriptValue CScriptRunner::run(QScriptEngine &engine, const QString &script, bool *failed)
{
    // The engine lets the event loop run at its process-events interval; the timer stops a
    // script that runs past the limit at the next of those moments.
    QTimer limit;
    limit.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&limit, &QTimer::timeout, [&engine, &timedOut] {
        if (engine.isEvaluating()) {
            timedOut = true;
            engine.abortEvaluation(engine.currentContext()->throwError(
                    QStringLiteral("the script ran longer than its time limit")));
        }
    });
    limit.start(limitMs);
    const QScriptValue result = engine.evaluate(script, QString(), 1);
    limit.stop();
    const bool error = timedOut || result.isError() || engine.hasUncaughtException();
    if (error) {
        qCDebug(lcOnline) << "Script error:" << (timedOut ? QStringLiteral("time limit") : result.toString());
        engine.clearExceptions();
    }
    if (failed)
        *failed = error;
    return result;
}

int CScriptRunner::timeLimit()
{
    return limitMs;
}

void CScriptRunner::setTimeLimit(int ms)
{
    limitMs = ms;
}

int CScriptRunner::processEventsInterval()
{
    return eventsMs;
}

void CScriptRunner::setProcessEventsInterval(int ms)
{
    eventsMs = ms;
}
