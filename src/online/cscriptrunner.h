#pragma once

#include <QString>
#include <QVariant>

class CScriptSandbox;
class QObject;

// Runs package scripts: downloaded code that may loop for ever, build without end or crash the
// script engine. Scripts run in a worker process (CScriptSandbox) under a memory bound; every
// run has a time limit, and every lookup (one search, one item, one declaration) a wall-clock
// budget that all its scripts share, however many elements or reply nodes they are run on.
// A script over its own limit counts as a script error: errors go to the debug output only
// ("Script error:" and the engine's text) and the flow goes on. A lookup over its budget, or
// whose worker ran out of memory, is stopped: no further script of it runs, and stopReason()
// says why for the user.
class CScriptRunner
{
public:
    // Prepares an engine: `host` as the global "PTools"; scripts see only the host's own
    // invokable methods, public slots and properties.
    static void prepare(CScriptSandbox &engine, QObject *host);
    // Evaluates a script within the limits. Returns the result when it is a plain value;
    // *failed (when given) tells whether it ended in an error or was stopped.
    static QVariant run(CScriptSandbox &engine, const QString &script, bool *failed = nullptr);

    // Starts the budget of a new lookup; a script that is running (a host call that starts
    // a lookup) does not start another.
    static void beginLookup();
    static QString stopReason();
    static bool lookupStopped() { return !stopReason().isEmpty(); }

    // Limits for every engine of the lookup; tests shorten them.
    static int timeLimit();
    static void setTimeLimit(int ms);
    static int lookupBudget();
    static void setLookupBudget(int ms);
    static int processEventsInterval();
    static void setProcessEventsInterval(int ms);
};
