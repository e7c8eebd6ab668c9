#include "clockfileinstance.h"

#include "cruntimefolder.h"

CLockFileInstance::CLockFileInstance(const QString &lockPath)
    : path(lockPath.isEmpty() ? defaultLockPath() : lockPath)
{
    if (!path.isEmpty()) {
        lock = std::make_unique<QLockFile>(path);
        // A lock whose holder process is gone is stale at once. One that names no living
        // process of this host (empty after a crash while it was written, or written under
        // another host name) is stale after this time. A living holder never loses its lock
        // to age: it keeps the file natively locked, and a stale lock is only removed when
        // that native lock can be taken.
        lock->setStaleLockTime(30 * 1000);
    }
}

CLockFileInstance::~CLockFileInstance() = default;

QString CLockFileInstance::defaultLockPath()
{
    const QString folder = CRuntimeFolder::path();
    if (folder.isEmpty())
        return QString();
    return folder + QStringLiteral("/shelfkeep-instance.lock");
}

CSingleInstance::Outcome CLockFileInstance::tryAcquire()
{
    if (!lock)
        return Unavailable;
    if (lock->isLocked())
        return Acquired;
    if (lock->tryLock(0))
        return Acquired;
    return lock->error() == QLockFile::LockFailedError ? AnotherInstance : Unavailable;
}

void CLockFileInstance::release()
{
    if (lock)
        lock->unlock();
}

bool CLockFileInstance::isHeld() const
{
    return lock && lock->isLocked();
}
