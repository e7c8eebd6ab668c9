#pragma once

#include "ccredentialstore.h"

#include <QMap>

// A credential store kept in memory. `available` false plays a machine without a secret
// service; `calls` counts every request so tests can see that nothing was asked needlessly.
class CMemoryCredentialStore : public CCredentialStore
{
public:
    QMap<QString, QString> secrets;
    bool available = true;
    int calls = 0;

    Result read(const QString &name, QString *secret) override
    {
        ++calls;
        if (!available)
            return Unavailable;
        if (!secrets.contains(name))
            return NotFound;
        *secret = secrets.value(name);
        return Ok;
    }
    Result write(const QString &name, const QString &secret) override
    {
        ++calls;
        if (!available)
            return Unavailable;
        secrets.insert(name, secret);
        return Ok;
    }
    Result remove(const QString &name) override
    {
        ++calls;
        if (!available)
            return Unavailable;
        secrets.remove(name);
        return Ok;
    }
};
