#pragma once

#include "filesizelimit.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

// A folder whose disk runs full. The super-user gets a small file system of its own (tmpfs)
// mounted on a temporary folder, filled up to what fill() leaves; anyone else gets a plain
// temporary folder and a file-size limit on this process, under which writes fail as they do
// on a full disk, only with another reason.
class SmallVolume
{
public:
    explicit SmallVolume(qint64 size = 4 << 20)
    {
        const QByteArray options = "size=" + QByteArray::number(size) + ",mode=0700";
        mounted = geteuid() == 0
                  && ::mount("tmpfs", QFile::encodeName(dir.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                             options.constData())
                             == 0;
    }
    ~SmallVolume()
    {
        release();
        if (mounted)
            ::umount2(QFile::encodeName(dir.path()).constData(), MNT_DETACH);
    }
    SmallVolume(const SmallVolume &) = delete;
    SmallVolume &operator=(const SmallVolume &) = delete;

    QString path() const { return dir.path(); }
    QString filePath(const QString &name) const { return dir.filePath(name); }

    // Whether the folder has a file system of its own (else a file-size limit stands in).
    bool isMounted() const { return mounted; }

    // The bytes still free on the folder's file system.
    qint64 freeSpace() const
    {
        struct statvfs volume;
        if (::statvfs(QFile::encodeName(dir.path()).constData(), &volume) != 0)
            return 0;
        return qint64(volume.f_bavail) * qint64(volume.f_frsize);
    }

    // Leaves about `room` bytes for what is written next.
    void fill(qint64 room)
    {
        if (!mounted) {
            limit = std::make_unique<FileSizeLimit>(rlim_t(room));
            return;
        }
        qint64 left = freeSpace() - room;
        QFile filler(fillerPath());
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return;
        const QByteArray block(64 * 1024, '\0');
        while (left > 0) {
            const qint64 written = filler.write(block.constData(), qMin<qint64>(left, block.size()));
            if (written <= 0)
                break;
            left -= written;
        }
    }
    // Gives the space back.
    void release()
    {
        limit.reset();
        if (mounted)
            QFile::remove(fillerPath());
    }

    // What the system says when a write finds no room.
    QString reason() const
    {
        return mounted ? QStringLiteral("No space left on device") : QStringLiteral("File too large");
    }

    // Every file below the folder (hidden ones too) but the filler, relative to it.
    QStringList files() const
    {
        QStringList found;
        QDirIterator it(dir.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = QDir(dir.path()).relativeFilePath(it.next());
            if (file != fillerName())
                found << file;
        }
        found.sort();
        return found;
    }

private:
    static QString fillerName() { return QStringLiteral(".filler"); }
    QString fillerPath() const { return dir.filePath(fillerName()); }

    QTemporaryDir dir;
    bool mounted = false;
    std::unique_ptr<FileSizeLimit> limit;
};
