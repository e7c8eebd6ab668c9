#include "cdatafile.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScriptContext>
#include <QTimer>

#include <cmath>
#include <limits>

namespace {

// A formula that runs longer than this is stopped with an error value.
const int formulaTimeLimitMs = 1000;
// While a formula runs, pending events are looked at this often, so the time limit can fire.
const int formulaEventsIntervalMs = 100;

using Variables = QVector<QPair<QString, QScriptValue>>;

// The engine lets pending events run during a long formula; user input must not start
// another command in the middle of one, so it is dropped for that time.
class InputBlocker : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::Close:
            return true;
        default:
            return false;
        }
    }
};

// Evaluates one formula in a scope of its own: the variables live on a fresh global object
// whose prototype is the engine's own, so nothing a formula or an earlier item set is seen
// by the next evaluation, while the built-in objects (Math, Date, ...) stay available.
QScriptValue runFormula(QScriptEngine &engine,
                        const Variables &variables,
                        const QString &code,
                        bool *failed = nullptr)
{
    // Events handled in the middle of a long formula must not start another one on the same
    // engine: it would take over the scope of the one running.
    if (engine.isEvaluating()) {
        if (failed)
            *failed = true;
        return QScriptValue(qQNaN());
    }
    QScriptValue shared = engine.globalObject();
    // The engine's own additions to the standard objects: a formula has no business writing
    // to the program's output or steering its memory management.
    for (const char *name : {"print", "gc", "version"}) {
        if (shared.property(QLatin1String(name)).isValid())
            shared.setProperty(QLatin1String(name), QScriptValue());
    }
    QScriptValue scope = engine.newObject();
    scope.setPrototype(shared);
    for (const auto &variable : variables)
        scope.setProperty(variable.first, variable.second);
    engine.setGlobalObject(scope);

    InputBlocker blocker;
    QCoreApplication *app = QCoreApplication::instance();
    if (app)
        app->installEventFilter(&blocker);
    engine.setProcessEventsInterval(formulaEventsIntervalMs);
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &watchdog, [&engine] {
        if (engine.isEvaluating())
            engine.abortEvaluation(engine.currentContext()->throwError(
                    QStringLiteral("The formula was stopped: it ran too long")));
    });
    watchdog.start(formulaTimeLimitMs);

    const QScriptValue result = engine.evaluate(code, QString(), 1);

    watchdog.stop();
    if (app)
        app->removeEventFilter(&blocker);
    if (failed)
        *failed = engine.hasUncaughtException() || result.isError();
    engine.clearExceptions();
    engine.setGlobalObject(shared);
    return result;
}

// A date value as the script sees it: that day at midnight, local time.
QScriptValue scriptDate(QScriptEngine &engine, int packed)
{
    const QDate day(packed >> 16, (packed >> 8) & 0xff, packed & 0xff);
    return engine.newDate(QDateTime(day, QTime(0, 0), Qt::LocalTime));
}

// Whole numbers for Integer and Rating fields: a result that is not a number gives 0 and
// one outside the integer range the nearest end, never an undefined conversion.
int toInteger(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(std::trunc(value));
}

} // namespace

// The script value of one field's value; invalid for types that define no variable.
// `localeNumbers` reads texts as the user writes numbers, otherwise in the standard form.
static QScriptValue formulaVariable(const CDataFile &file,
                                    QScriptEngine &engine,
                                    int type,
                                    const void *value,
                                    bool localeNumbers)
{
    if (!value)
        return QScriptValue();
    switch (type) {
    case CDataFile::FT_NUMBER:
        return QScriptValue(*static_cast<const double *>(value));
    case CDataFile::FT_INTEGER:
    case CDataFile::FT_RATING:
        return QScriptValue(*static_cast<const int *>(value));
    case CDataFile::FT_STRING:
    case CDataFile::FT_CATEGORY: {
        const QString &text = *static_cast<const QString *>(value);
        float number;
        if (localeNumbers) {
            number = float(file.parseNumber(text));
        } else {
            bool ok = false;
            number = text.toFloat(&ok);
            if (!ok)
                number = 0.0f;
        }
        return QScriptValue(double(number));
    }
    case CDataFile::FT_DATE:
        return scriptDate(engine, *static_cast<const int *>(value));
    default:
        return QScriptValue();
    }
}

double CDataFile::evaluateFormula(const QVector<void *> &values,
                                  const QString &formula,
                                  int itemCount,
                                  bool *notANumber,
                                  int position,
                                  bool *failed)
{
    Variables variables;
    for (int i = 0; i < fields.size() && i < values.size(); ++i) {
        const QString name = QStringLiteral("f_") + fields.at(i).key;
        if (!formula.contains(name))
            continue;
        const QScriptValue v = formulaVariable(*this,
                                               scriptEngine,
                                               fields.at(i).type,
                                               values.at(i),
                                               true);
        if (v.isValid())
            variables.append({name, v});
    }
    variables.append({QStringLiteral("item_id"), QScriptValue(position)});
    if (formula.contains(QStringLiteral("db_total")))
        variables.append({QStringLiteral("db_total"), QScriptValue(itemCount)});

    const double result = runFormula(scriptEngine, variables, formula, failed).toNumber();
    if (notANumber)
        *notANumber = std::isnan(result);
    return result;
}

bool CDataFile::recalcField(const QString &formula, const QString &fieldKey)
{
    const int index = findFieldByKey(fieldKey);
    if (index < 0)
        return false;
    const int type = fields.at(index).type;
    if (type != FT_NUMBER && type != FT_INTEGER && type != FT_RATING)
        return false;
    // Every result first: a formula that fails for one item (a script error, or stopped for
    // running too long) must not leave the field half rewritten.
    QVector<double> results(records.size(), 0.0);
    for (int i = 0; i < records.size(); ++i) {
        const QVector<void *> &values = records.at(i)->values;
        if (index >= values.size() || !values.at(index))
            continue;
        bool nan = false;
        bool failed = false;
        results[i] = evaluateFormula(values, formula, records.size(), &nan, i, &failed);
        if (failed)
            return false;
    }
    for (int i = 0; i < records.size(); ++i) {
        QVector<void *> &values = records[i]->values;
        if (index >= values.size() || !values[index])
            continue;
        const double v = results.at(i);
        if (type == FT_NUMBER)
            *static_cast<double *>(values[index]) = v;
        else if (type == FT_INTEGER)
            *static_cast<int *>(values[index]) = toInteger(v);
        else
            *static_cast<int *>(values[index]) = v < 0 ? 0 : v > 5 ? 5 : toInteger(v);
    }
    return true;
}

void CDataFile::computeFormulaField(QVector<void *> &values, int fieldIndex, int position)
{
    if (fieldIndex < 0 || fieldIndex >= fields.size() || fieldIndex >= values.size())
        return;
    const sfielddata &field = fields.at(fieldIndex);
    auto *result = static_cast<sformulavalue *>(values[fieldIndex]);
    if (field.type != FT_FORMULA || !result)
        return;
    QString expression = result->expression;
    if (expression.isEmpty() && !field.values.isEmpty())
        expression = field.values.first();

    Variables variables;
    for (int i = 0; i < fields.size() && i < values.size(); ++i) {
        const QScriptValue v = formulaVariable(*this,
                                               scriptEngine,
                                               fields.at(i).type,
                                               values.at(i),
                                               false);
        if (v.isValid())
            variables.append({QStringLiteral("f_") + fields.at(i).key, v});
    }
    variables.append({QStringLiteral("item_id"), QScriptValue(position)});

    const QScriptValue value = runFormula(scriptEngine, variables, expression);
    if (field.flags & 2)
        result->text = value.toString();
    else
        result->number = value.toNumber();
}

int CDataFile::updateFormulas(QVector<void *> &values, int position)
{
    int count = 0;
    for (int i = 0; i < fields.size(); ++i) {
        if (fields.at(i).type != FT_FORMULA)
            continue;
        computeFormulaField(values, i, position);
        ++count;
    }
    return count;
}
