#pragma once

#include <QString>

// The platform's protected store for secrets (account tokens). Secrets never go into our own
// files; when no store is reachable the caller keeps them for the running session only.
class CCredentialStore
{
public:
    enum Result {
        Ok, // done; for read: the secret was found
        NotFound, // read only: the store works but holds nothing under that name
        Unavailable, // no store reachable (no secret service running, access refused, ...)
    };

    virtual ~CCredentialStore() = default;

    virtual Result read(const QString &name, QString *secret) = 0;
    virtual Result write(const QString &name, const QString &secret) = 0;
    // Removing a secret that is not there counts as done.
    virtual Result remove(const QString &name) = 0;
};
