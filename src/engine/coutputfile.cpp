#include "coutputfile.h"

#include "cdatafile.h"

#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemReason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace

COutputFile::COutputFile(const QString &target, SYNC sync)
    : targetPath(CDataFile::followLinks(target))
    , sync(sync)
{
    // A hidden name in the same folder, so that the final rename stays on one file system.
    const QFileInfo info(targetPath);
    const QString base = info.absolutePath() + QStringLiteral("/.") + info.fileName();
    working = base + QStringLiteral(".part");
    for (int n = 1; QFileInfo::exists(working) && n < 1000; ++n)
        working = base + QStringLiteral(".") + QString::number(n) + QStringLiteral(".part");
    file.setFileName(working);
}

COutputFile::~COutputFile()
{
    if (!committed)
        discard();
}

bool COutputFile::fail(const QString &reason)
{
    if (error.isEmpty())
        error = reason;
    discard();
    return false;
}

bool COutputFile::open()
{
    error.clear();
    finished = false;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(file.errorString());
    return true;
}

bool COutputFile::write(const QByteArray &bytes)
{
    if (!file.isOpen())
        return fail(error.isEmpty() ? QStringLiteral("the file is not open") : error);
    if (file.write(bytes) != bytes.size())
        return fail(writeReason(file.errorString()));
    return true;
}

bool COutputFile::writeCopyOf(const QString &source)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return fail(in.errorString());
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 16);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            return fail(in.errorString());
        if (!write(chunk))
            return false;
    }
    return true;
}

qint64 COutputFile::WorkFile::writeData(const char *data, qint64 length)
{
    qint64 done = 0;
    while (done < length) {
        const qint64 written = QFile::writeData(data + done, length - done);
        if (written <= 0)
            return -1;
        done += written;
    }
    return done;
}

// Why writing failed. Writers and even QFile drop the system's reason on the way (a write cut
// short carries none), so the system is asked again by writing on at the end of the working
// file, which fails for the same reason while it lasts. The file is removed afterwards.
QString COutputFile::writeReason(const QString &known) const
{
    const int fd = ::open(QFile::encodeName(working).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd >= 0) {
        static const char zeros[64 * 1024] = {};
        int code = 0;
        if (::write(fd, zeros, sizeof zeros) != qint64(sizeof zeros) || ::fsync(fd) != 0)
            code = errno;
        ::close(fd);
        if (code != 0)
            return systemReason(code);
    }
    return known.isEmpty() ? QStringLiteral("the file was not written completely") : known;
}

bool COutputFile::finish()
{
    if (finished)
        return true;
    if (file.isOpen()) {
        // Errors of earlier buffered writes are read before closing: close() forgets them.
        if (file.error() != QFileDevice::NoError || !file.flush())
            return fail(writeReason(file.errorString()));
        if (sync == SYNC_FILE && ::fsync(file.handle()) != 0)
            return fail(systemReason(errno));
        file.close();
        if (file.error() != QFileDevice::NoError)
            return fail(writeReason(file.errorString()));
    } else {
        const int fd = ::open(QFile::encodeName(working).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return fail(systemReason(errno));
        const bool synced = sync != SYNC_FILE || ::fsync(fd) == 0;
        const int code = errno;
        ::close(fd);
        if (!synced)
            return fail(systemReason(code));
    }
    if (check) {
        const QString problem = check(working);
        if (!problem.isEmpty())
            return fail(writeReason(problem));
    }
    // The new file keeps the permissions of the one it replaces.
    struct stat previous;
    if (::stat(QFile::encodeName(targetPath).constData(), &previous) == 0 && S_ISREG(previous.st_mode))
        ::chmod(QFile::encodeName(working).constData(), previous.st_mode & 0777);
    finished = true;
    return true;
}

bool COutputFile::commit()
{
    if (committed)
        return true;
    if (!finish())
        return false;
    // rename(2) replaces the earlier file in one step: the name never shows half a file.
    if (std::rename(QFile::encodeName(working).constData(), QFile::encodeName(targetPath).constData()) != 0)
        return fail(systemReason(errno));
    committed = true;
    if (sync == SYNC_FILE) {
        const int fd = ::open(QFile::encodeName(QFileInfo(targetPath).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }
    return true;
}

void COutputFile::discard()
{
    if (file.isOpen())
        file.close();
    if (!committed)
        ::unlink(QFile::encodeName(working).constData());
    finished = false;
}

bool COutputFile::writeFile(const QString &target, const QByteArray &bytes, QString *error)
{
    COutputFile out(target);
    const bool ok = out.open() && out.write(bytes) && out.commit();
    if (!ok && error)
        *error = out.errorString();
    return ok;
}

bool COutputFile::copyFile(const QString &source, const QString &target, QString *error)
{
    COutputFile out(target);
    const bool ok = out.open() && out.writeCopyOf(source) && out.commit();
    if (!ok && error)
        *error = out.errorString();
    return ok;
}

bool COutputFile::syncVolume(const QString &folder, QString *error)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::syncfs(fd) != 0) {
        const int code = errno;
        if (fd >= 0)
            ::close(fd);
        if (error)
            *error = systemReason(code);
        return false;
    }
    ::close(fd);
    return true;
}
