#pragma once

#include <QByteArray>
#include <QVariantList>

// The messages between the program and its script worker (the process in which package
// scripts run): each is a list of values whose first is the kind, sent as a 32-bit length and
// a data stream of the list.
//
//   program -> worker: Init (method names, readable property names, writable property names),
//                      Evaluate (script text), Return (ok, value or error text)
//   worker -> program: Ready (once, when its engine is set up: whether the worker holds its
//                      memory bound itself), Done (failed, error text, value),
//                      Call (method name, arguments), Get (property name), Set (property name, value)
//
// Either side, while it waits for the answer to its own request, serves the other side's
// requests, so a host call may run a further script and a script may call the host.
class CScriptChannel
{
public:
    enum Kind { Init = 1, Evaluate, Return, Done, Call, Get, Set, Ready };

    static QByteArray encode(const QVariantList &message);
    // Takes one whole message from the front of `buffer`. False while the message is not
    // complete, or when its length is over `maxBytes` (then *tooLarge is set).
    static bool take(QByteArray &buffer, QVariantList &message, qint64 maxBytes, bool *tooLarge);
};
