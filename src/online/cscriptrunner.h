#pragma once

#include <QScriptValue>
#include <QString>

class QObject;
class QScriptEngine;

// Runs package scripts: downloaded code that may loop for ever. Every run has a time limit;
// a run over it is aborted and counts as a script error. Errors go to the debug output only
// ("Script error:" and the engine's text); the flow goes on.
class CScriptRunner
{
public:
    // Prepares an engine: process-events interval, and `host` as the global "PTools",
    // wrapped so that scripts see only the host's own invokable methods and properties (no
    // deleteLater, no child objects, nothing of QObject).
    static void prepare(QScriptEngine &engine, QObject *host);
    // Evaluates a script with the time limit. Returns the result; *failed (when given) tells
    // whether it ended in an error or was aborted.
    static QScriptValue run(QScriptEngine &engine, const QString &script, bool *failed = nullptr);

    // Limits for every engine of the lookup; tests shorten them.
    static int timeLimit();
    static void setTimeLimit(int ms);
    static int processEventsInterval();
    static void setProcessEventsInterval(int ms);
};
