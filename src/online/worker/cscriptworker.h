#pragma once

#include <QByteArray>
#include <QScriptEngine>
#include <QScriptValue>
#include <QString>
#include <QVariantList>

// The worker side of the package scripts: a process of its own that holds the script engine,
// under limits on its address space and processor time, so that a script that loops, builds
// without end or crashes the engine takes only this process down. The global "PTools" is a
// stand-in whose methods and properties are answered by the program's host object over the
// pipe (CScriptChannel); scripts see the same calls as before.
class CScriptWorker
{
public:
    // Runs on standard input and output until the program closes the pipe. Arguments:
    // --memory-mb N (address space), --cpu-seconds N.
    static int run(int argc, char *argv[]);

private:
    CScriptWorker() = default;
    int serve();
    void setUpHost(const QVariantList &message);
    void evaluate(const QString &script);
    // Sends a request to the program and serves its requests until the answer comes.
    QVariantList request(const QVariantList &message);
    bool readMessage(QVariantList &message);
    bool send(const QVariantList &message);

    static QScriptValue callHost(QScriptContext *context, QScriptEngine *engine);
    static QScriptValue getHost(QScriptContext *context, QScriptEngine *engine);
    static QScriptValue setHost(QScriptContext *context, QScriptEngine *engine);
    QScriptValue answer(QScriptContext *context, const QVariantList &reply);

    QScriptEngine engine;
    QByteArray buffer;
};
