#pragma once

#include "csingleinstance.h"

#include <QLockFile>
#include <QString>

#include <memory>

// The single-instance test through a lock file in the user's runtime folder. The lock
// records the holder's process id: a lock left behind by a process that crashed is found
// stale and taken over by the next start.
class CLockFileInstance : public CSingleInstance
{
public:
    // An empty path uses defaultLockPath().
    explicit CLockFileInstance(const QString &lockPath = QString());
    ~CLockFileInstance() override;

    // The lock file in the per-user runtime folder; empty when there is no such folder.
    static QString defaultLockPath();

    Outcome tryAcquire() override;
    void release() override;
    bool isHeld() const override;

    QString lockPath() const { return path; }

private:
    QString path;
    std::unique_ptr<QLockFile> lock;
};
