#pragma once

#include <QMap>
#include <QObject>
#include <QScriptValue>
#include <QString>

#include <memory>

class CDataFile;
class QScriptEngine;

// What a user script sees of the open collection: the global object "DB" with three methods
// that read item values and hand one number back, the "f_" + key names of the fields and
// "db_total". Every run starts from a clean engine, so nothing an earlier script defined, and
// no value it reported, leaks into the next one. A script that runs longer than the time
// limit is stopped with an error; while it runs, the windows keep painting but take no input,
// so no other command can start in the middle of it.
class CInterfaceScriptDB : public QObject
{
    Q_OBJECT
public:
    explicit CInterfaceScriptDB(CDataFile *dataFile, QObject *parent = nullptr);
    ~CInterfaceScriptDB() override;

    // Runs one script over the collection. Returns the number the script gave to DB.outRes
    // during this run (0 when it gave none); `error` tells whether the script failed (syntax
    // error, unknown name, thrown error, time limit, or a run while another one is going on).
    double runScript(const QString &script, bool *error);

    // The value of the last run's last expression; for a failed run the error, whose text
    // names what went wrong.
    QScriptValue lastValue() const { return lastResult; }
    QString lastErrorText() const { return lastError; }
    bool isRunning() const { return running; }

    // Longest time a script may run, in milliseconds; a new host takes the standard limit.
    void setTimeLimit(int milliseconds) { timeLimitMs = milliseconds; }
    int timeLimit() const { return timeLimitMs; }
    static int standardTimeLimitMs;

    // The globals every run defines besides the engine's built-in objects: "DB", "db_total"
    // and one "f_" name per field.
    QStringList scriptGlobals() const;

protected:
    Q_INVOKABLE void outRes(qreal value);
    Q_INVOKABLE qreal getItemNumber(QString key, int row);
    Q_INVOKABLE QString getItemString(QString key, int row);

private:
    // The field index a key names in this run, or -1.
    int fieldOfKey(const QString &key) const;
    void prepareEngine();

    QScriptValue lastResult;
    QMap<QString, int> keyTable;
    CDataFile *dataFile;
    // Made afresh for every run and kept until the next one, so that the last value stays
    // readable.
    std::unique_ptr<QScriptEngine> engine;
    double result = 0.0;
    QString lastError;
    int timeLimitMs = standardTimeLimitMs;
    bool running = false;
};
