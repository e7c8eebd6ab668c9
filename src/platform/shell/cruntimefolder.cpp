#include "cruntimefolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

bool CRuntimeFolder::isPrivate(const QString &folder, bool narrow)
{
    if (folder.isEmpty())
        return false;
    const QByteArray name = QFile::encodeName(folder);
    struct stat info;
    if (::lstat(name.constData(), &info) != 0 || !S_ISDIR(info.st_mode)
        || info.st_uid != ::geteuid())
        return false;
    if ((info.st_mode & 077) == 0)
        return true;
    return narrow && ::chmod(name.constData(), 0700) == 0;
}

QString CRuntimeFolder::path()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && isPrivate(runtime))
        return QDir::cleanPath(runtime);

    // Named by the user id, so that each user of the machine has a folder of their own; a
    // folder of that name that someone else made is refused, never used.
    const QString own = QDir::tempPath() + QStringLiteral("/shelfkeep-runtime-")
                        + QString::number(::geteuid());
    const QByteArray name = QFile::encodeName(own);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    return isPrivate(own, true) ? own : QString();
}
