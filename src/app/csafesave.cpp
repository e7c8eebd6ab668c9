#include "csafesave.h"

#include "cdatafile.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

CSafeSave::CSafeSave(const QString &path)
    : targetPath(CDataFile::followLinks(path))
    , tempFile(targetPath + tempSuffix())
{ }

CSafeSave::~CSafeSave()
{
    if (!committed)
        cancel();
}

bool CSafeSave::open()
{
    error.clear();
    committed = false;
    contentComplete = false;
    const QString folder = QFileInfo(targetPath).absolutePath();
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("cannot create the folder ") + folder);
    if (!tempFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(tempFile.errorString());
    // The new file takes the permissions of the one it replaces, before any content reaches
    // it: a collection readable by its owner only stays so.
    struct stat previous;
    if (::stat(QFile::encodeName(targetPath).constData(), &previous) == 0
        && ::fchmod(tempFile.handle(), previous.st_mode & 0777) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        cancel();
        return fail(QStringLiteral("cannot set the permissions of ") + tempPath()
                    + QStringLiteral(": ") + reason);
    }
    return true;
}

bool CSafeSave::fail(const QString &message)
{
    if (error.isEmpty())
        error = message;
    return false;
}

void CSafeSave::cancel()
{
    if (tempFile.isOpen())
        tempFile.close();
    // Complete new content is kept only while it is the one whole copy: when a failed rename
    // left no file under the path. Otherwise the collection in memory still holds it.
    if (!committed && (!contentComplete || QFileInfo::exists(targetPath)))
        QFile::remove(tempFile.fileName());
}

QString CSafeSave::writeError()
{
    // A write that fills the disk is cut short without an error of its own, and Qt then
    // reports "Unknown error". Writing one byte more at the end shows the system's reason;
    // the working file is dropped afterwards anyway. A size limit would raise SIGXFSZ for
    // it, which must not end the program.
    if (tempFile.isOpen() && tempFile.handle() >= 0) {
        struct stat info;
        if (::fstat(tempFile.handle(), &info) == 0) {
            struct sigaction ignore = {}, previous = {};
            ignore.sa_handler = SIG_IGN;
            sigemptyset(&ignore.sa_mask);
            ::sigaction(SIGXFSZ, &ignore, &previous);
            const char zero = 0;
            const ssize_t written = ::pwrite(tempFile.handle(), &zero, 1, info.st_size);
            const int code = errno;
            ::sigaction(SIGXFSZ, &previous, nullptr);
            if (written < 0)
                return QString::fromLocal8Bit(std::strerror(code));
        }
    }
    if (tempFile.error() != QFileDevice::NoError)
        return tempFile.errorString();
    return QString::fromLocal8Bit(std::strerror(errno));
}

// rename(2) replaces the target in one step; QFile::rename refuses an existing target.
bool CSafeSave::renameOver(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

void CSafeSave::syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool CSafeSave::commit()
{
    if (!tempFile.isOpen())
        return fail(QStringLiteral("nothing was written"));
    // Errors of buffered writes (a full disk, a size limit) surface here at the latest.
    bool written = tempFile.error() == QFileDevice::NoError && tempFile.flush();
    if (written && ::fsync(tempFile.handle()) != 0)
        written = false;
    if (!written) {
        fail(writeError());
        cancel();
        return false;
    }
    tempFile.close();
    if (tempFile.error() != QFileDevice::NoError) {
        fail(tempFile.errorString());
        cancel();
        return false;
    }

    // From here on ".tmp" holds the whole new content: it stays when a rename fails.
    contentComplete = true;
    const QString temp = tempPath();
    const QString previous = previousPath();
    const bool hadFile = QFileInfo::exists(targetPath);
    // The previous generation becomes a second name of the current file, and the new content
    // then replaces the file's name in one step: at no moment, not even after a crash, is the
    // collection missing under its own name. Where hard links are not available the file is
    // renamed aside first.
    bool linked = false;
    if (hadFile) {
        QFile::remove(previous);
        linked = ::link(QFile::encodeName(targetPath).constData(),
                        QFile::encodeName(previous).constData())
                 == 0;
        if (!linked && !renameOver(targetPath, previous)) {
            // The file stays where it was; the complete new content stays in ".tmp".
            return fail(QStringLiteral("cannot rename ") + targetPath + QStringLiteral(": ")
                        + QString::fromLocal8Bit(std::strerror(errno)));
        }
    }
    if (!renameOver(temp, targetPath)) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        // Put the previous generation back under the file's name.
        if (hadFile && !linked)
            renameOver(previous, targetPath);
        return fail(QStringLiteral("cannot rename ") + temp + QStringLiteral(": ") + reason);
    }
    committed = true;
    syncFolder(QFileInfo(targetPath).absolutePath());
    return true;
}
