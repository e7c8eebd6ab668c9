#include "cinterfacescriptdb.h"

#include "cdatafile.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScriptContext>
#include <QScriptEngine>
#include <QTimer>

namespace {

// While a script runs, pending events are looked at this often: the windows repaint and the
// time limit can fire.
const int eventsIntervalMs = 100;

// User input must not start another command while a script runs, since that command could
// change or close the collection the script is reading; it is dropped for that time.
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
        case QEvent::DragEnter:
        case QEvent::Drop:
            return true;
        default:
            return false;
        }
    }
};

// The engine's own additions to the standard objects: a script has no business writing to the
// program's output or steering its memory management.
const char *const removedGlobals[] = {"print", "gc", "version"};

} // namespace

// Long enough for a script that walks a large collection a few times.
int CInterfaceScriptDB::standardTimeLimitMs = 10000;

CInterfaceScriptDB::CInterfaceScriptDB(CDataFile *dataFile, QObject *parent)
    : QObject(parent)
    , dataFile(dataFile)
{
    result = 0.0;
}

CInterfaceScriptDB::~CInterfaceScriptDB() = default;

void CInterfaceScriptDB::prepareEngine()
{
    // The previous engine goes only now, so that its last value stayed readable until here.
    lastResult = QScriptValue();
    engine.reset(new QScriptEngine);
    engine->setProcessEventsInterval(eventsIntervalMs);
    QScriptValue global = engine->globalObject();
    for (const char *name : removedGlobals)
        global.setProperty(QLatin1String(name), QScriptValue());

    // Only the three reading and reporting methods: the object's inherited slots (deleteLater
    // above all) and its children stay out of a script's reach.
    const QScriptEngine::QObjectWrapOptions options = QScriptEngine::ExcludeSuperClassContents
                                                      | QScriptEngine::ExcludeDeleteLater
                                                      | QScriptEngine::ExcludeChildObjects;
    QScriptValue db = engine->newQObject(this, QScriptEngine::QtOwnership, options);
    // Nor the object searches that every wrapped object inherits (findChild, findChildren).
    db.setPrototype(engine->newObject());
    global.setProperty(QStringLiteral("DB"), db, QScriptValue::KeepExistingFlags);

    keyTable.clear();
    if (!dataFile)
        return;
    for (int i = 0; i < dataFile->fields.size(); ++i) {
        const QString &key = dataFile->fields.at(i).key;
        keyTable.insert(key, i);
        global.setProperty(QStringLiteral("f_") + key, QScriptValue(key),
                           QScriptValue::KeepExistingFlags);
    }
    global.setProperty(QStringLiteral("db_total"), QScriptValue(dataFile->records.size()),
                       QScriptValue::KeepExistingFlags);
}

double CInterfaceScriptDB::runScript(const QString &script, bool *error)
{
    if (running) {
        // A script may not start while another one is still running on this host.
        if (error)
            *error = true;
        return 0.0;
    }
    running = true;
    result = 0.0;
    lastError.clear();
    prepareEngine();

    InputBlocker blocker;
    QCoreApplication *app = QCoreApplication::instance();
    if (app)
        app->installEventFilter(&blocker);
    bool timedOut = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QScriptEngine *evaluating = engine.get();
    connect(&watchdog, &QTimer::timeout, &watchdog, [evaluating, &timedOut, this] {
        if (!evaluating->isEvaluating())
            return;
        timedOut = true;
        evaluating->abortEvaluation(evaluating->currentContext()->throwError(
                QStringLiteral("The script was stopped: it ran longer than %1 s")
                        .arg(timeLimitMs / 1000.0)));
    });
    watchdog.start(timeLimitMs);

    lastResult = engine->evaluate(script, QString(), 1);

    watchdog.stop();
    if (app)
        app->removeEventFilter(&blocker);

    // A thrown value that is no error object is a failure all the same.
    const bool failed = timedOut || engine->hasUncaughtException() || lastResult.isError();
    if (failed)
        lastError = lastResult.toString();
    engine->clearExceptions();
    if (error)
        *error = failed;
    running = false;
    return result;
}

QStringList CInterfaceScriptDB::scriptGlobals() const
{
    QStringList names {QStringLiteral("DB"), QStringLiteral("db_total")};
    if (dataFile) {
        for (const CDataFile::sfielddata &field : dataFile->fields) {
            const QString name = QStringLiteral("f_") + field.key;
            if (!names.contains(name))
                names.append(name);
        }
    }
    return names;
}

void CInterfaceScriptDB::outRes(qreal value)
{
    result = value;
}

int CInterfaceScriptDB::fieldOfKey(const QString &key) const
{
    const auto found = keyTable.constFind(key);
    if (found == keyTable.constEnd() || !dataFile || found.value() >= dataFile->fields.size())
        return -1;
    return found.value();
}

qreal CInterfaceScriptDB::getItemNumber(QString key, int row)
{
    if (!dataFile || row < 0 || row >= dataFile->records.size())
        return 0;
    const int index = fieldOfKey(key);
    if (index < 0)
        return 0;
    const QVector<void *> &values = dataFile->records.at(row)->values;
    if (index >= values.size() || !values.at(index))
        return 0;
    const void *value = values.at(index);
    switch (dataFile->fields.at(index).type) {
    case CDataFile::FT_NUMBER:
        return *static_cast<const double *>(value);
    case CDataFile::FT_INTEGER:
        return *static_cast<const int *>(value);
    case CDataFile::FT_FORMULA:
        return static_cast<const CDataFile::sformulavalue *>(value)->number;
    case CDataFile::FT_TIME: {
        const int packed = *static_cast<const int *>(value);
        return (packed >> 16) * 3600 + ((packed >> 8) & 0xff) * 60 + (packed & 0xff);
    }
    default:
        return 0;
    }
}

QString CInterfaceScriptDB::getItemString(QString key, int row)
{
    const int index = fieldOfKey(key);
    if (index < 0)
        return QString();
    const int type = dataFile->fields.at(index).type;
    if (type != CDataFile::FT_STRING && type != CDataFile::FT_CATEGORY
        && type != CDataFile::FT_FIXEDCATEGORY)
        return QString();
    if (row < 0 || row >= dataFile->records.size())
        return QString();
    const QVector<void *> &values = dataFile->records.at(row)->values;
    if (index >= values.size() || !values.at(index))
        return QString();
    return dataFile->getValueText(values, index, false);
}
