/*
 * Applies the time rules of a lookup around CScriptSandbox::evaluate(). beginLookup() sets a
 * deadline that later scripts share, and run() gives each script the nearer of that deadline and
 * its own limit. A stop reason, once set, makes run() turn scripts away until the next
 * beginLookup() clears it. This state is global to the program, so all engines share one budget.
 */
#include "cscriptrunner.h"

#include "cscriptsandbox.h"
#include "onlinelog.h"

#include <QDebug>
#include <QObject>

#include <limits>

namespace {
int limitMs = 20000;
int budgetMs = 30000;
int eventsMs = 5000;
int running = 0;
// No lookup has begun: only the limit of each script applies.
qint64 lookupDeadline = std::numeric_limits<qint64>::max();
QString reason;

} // namespace

void CScriptRunner::prepare(CScriptSandbox &engine, QObject *host)
{
    engine.setHost(host);
    engine.setProcessEventsInterval(eventsMs);
}

void CScriptRunner::beginLookup()
{
    // Without this, a script could renew its own budget through a host call that begins a lookup.
    if (running > 0)
        return;
    lookupDeadline = CScriptSandbox::now() + budgetMs;
    reason.clear();
}

QString CScriptRunner::stopReason()
{
    return reason;
}

QVariant CScriptRunner::run(CScriptSandbox &engine, const QString &script, bool *failed)
{
    if (failed)
        *failed = true;
    if (!reason.isEmpty()) {
        qCDebug(lcOnline) << "Script not run:" << reason;
        return QVariant();
    }
    const qint64 start = CScriptSandbox::now();
    if (start >= lookupDeadline) {
        reason = QStringLiteral("The lookup was stopped: the parser scripts took too long.");
        qCDebug(lcOnline) << "Script not run:" << reason;
        return QVariant();
    }
    // With the default limits, a lookup begun at 1000 ends at 31000. A script started at 5000 has
    // 26000 ms left and gets its own limit, until 25000; one started at 15000 has 16000 ms left
    // and gets the budget's end, 31000.
    const bool budgetFirst = lookupDeadline - start <= limitMs;
    const qint64 deadline = budgetFirst ? lookupDeadline : start + limitMs;
    // Set again on each run so that a changed interval reaches engines prepared earlier.
    engine.setProcessEventsInterval(eventsMs);
    ++running;
    const CScriptSandbox::Result result = engine.evaluate(script, deadline);
    --running;
    switch (result.outcome) {
    case CScriptSandbox::Finished:
        if (failed)
            *failed = false;
        return result.value;
    case CScriptSandbox::ScriptError:
        qCDebug(lcOnline) << "Script error:" << result.error;
        break;
    case CScriptSandbox::TimedOut:
        qCDebug(lcOnline) << "Script error: time limit";
        if (budgetFirst)
            reason = QStringLiteral("The lookup was stopped: the parser scripts took too long.");
        break;
    case CScriptSandbox::WorkerFailed:
        qCDebug(lcOnline) << "Script error:" << result.error;
        // Unlike a script error, a lost worker ends the whole lookup, whichever limit was nearer.
        reason = QStringLiteral("The lookup was stopped: the parser scripts used too much memory or failed.");
        break;
    case CScriptSandbox::Refused:
        qCDebug(lcOnline) << "Script not run:" << result.error;
        break;
    }
    return QVariant();
}

int CScriptRunner::timeLimit()
{
    return limitMs;
}

void CScriptRunner::setTimeLimit(int ms)
{
    limitMs = ms;
}

int CScriptRunner::lookupBudget()
{
    return budgetMs;
}

void CScriptRunner::setLookupBudget(int ms)
{
    budgetMs = ms;
}

int CScriptRunner::processEventsInterval()
{
    return eventsMs;
}

void CScriptRunner::setProcessEventsInterval(int ms)
{
    eventsMs = ms;
}
