#pragma once

#include <QObject>
#include <QStringList>

// Receives the argument lists of later starts of the program. Whether a request is acted on
// (the window may be busy, the open collection may need saving) is the receiver's owner's
// decision.
class CHandOverReceiver : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Drops every message that has arrived but is not delivered yet (the owner calls it when it
    // ends work during which requests were not welcome, so that none of them is acted on
    // afterwards).
    virtual void dropWaiting() { }

signals:
    // Every list received, whatever it holds.
    void listReceived(const QStringList &arguments);
    // The list asks to open this collection (an absolute path ending in ".zfk").
    void collectionRequested(const QString &path);

protected:
    void deliver(const QStringList &arguments);
};
