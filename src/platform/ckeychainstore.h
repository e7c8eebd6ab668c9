#pragma once

#include "ccredentialstore.h"

namespace QKeychain {
class Job;
}

// The desktop's secret service (through qtkeychain). Calls wait for the service, bounded by a
// time limit so that a hanging service never freezes the program.
class CKeychainStore : public CCredentialStore
{
public:
    explicit CKeychainStore(const QString &service, int timeoutMs = 5000);

    Result read(const QString &name, QString *secret) override;
    Result write(const QString &name, const QString &secret) override;
    Result remove(const QString &name) override;

private:
    Result run(QKeychain::Job *job, const QString &name);

    QString m_service;
    int m_timeoutMs;
    bool m_unavailable = false; // once the service failed, do not ask it again this run
};
