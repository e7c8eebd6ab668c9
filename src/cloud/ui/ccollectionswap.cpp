/*
 * Performs the swap as a series of renames and records the ones that succeed, so that a failure
 * can play them back. The checks and the preparation of the backup folder come before the first
 * rename, so an early return leaves the live pair untouched. Both directions use the same
 * replaceable mover, and the staging and backup folders are deleted after the new pair is in
 * place.
 */
#include "ccollectionswap.h"

#include "cdatafile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>

namespace {

// QFileInfo::exists follows links and is false for a dangling one, yet such a link still occupies
// the name; hence the second test.
bool present(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

CCollectionSwap::Mover &mover()
{
    static CCollectionSwap::Mover instance;
    return instance;
}

bool moveEntry(const QString &from, const QString &to)
{
    if (mover())
        return mover()(from, to);
    return QDir().rename(from, to);
}

} // namespace

void CCollectionSwap::setMover(const Mover &m)
{
    mover() = m;
}

CCollectionSwap::Result CCollectionSwap::replace(const QString &wrapper,
                                                 const QString &name,
                                                 const QString &staging,
                                                 QString *keptBackup)
{
    const QString liveFile = wrapper + QLatin1Char('/') + name + QStringLiteral(".zfk");
    const QString liveImages = wrapper + QLatin1Char('/') + name;
    const QString newFile = staging + QLatin1Char('/') + name + QStringLiteral(".zfk");
    const QString newImages = staging + QLatin1Char('/') + name;
    const QString backup = backupFolder(wrapper);
    // This is a folder despite its ending: the old file ends up at W/backUp/N.zfk/N.zfk.
    const QString backupInner = backup + QLatin1Char('/') + name + QStringLiteral(".zfk");
    const QString oldFile = backupInner + QLatin1Char('/') + name + QStringLiteral(".zfk");
    const QString oldImages = backupInner + QLatin1Char('/') + name;

    // The staged file is required, its image folder is optional. Testing this first keeps an older
    // backup from being deleted for nothing.
    if (!QFileInfo(newFile).isFile())
        return NothingChanged;
    // A backup copy left by an earlier failed run is replaced.
    if (present(backup) && !CDataFile::removeDirRecursive(backup))
        return NothingChanged;
    if (!QDir().mkpath(backupInner))
        return NothingChanged;

    // Each entry: what was moved where, so it can be moved back.
    QList<QPair<QString, QString>> done;
    auto step = [&done](const QString &from, const QString &to) {
        if (!moveEntry(from, to))
            return false;
        // Recorded after success, so the undo never touches a move that did not happen.
        done.append(qMakePair(from, to));
        return true;
    };

    bool ok = true;
    if (present(liveFile))
        ok = step(liveFile, oldFile);
    if (ok && present(liveImages))
        ok = step(liveImages, oldImages);
    if (ok)
        ok = step(newFile, liveFile);
    if (ok && present(newImages))
        ok = step(newImages, liveImages);
    // A collection without images still gets an empty folder. As the last step, it needs no entry
    // in the undo list.
    if (ok && !present(liveImages))
        ok = QDir().mkdir(liveImages);

    if (ok) {
        CDataFile::removeDirRecursive(staging);
        CDataFile::removeDirRecursive(backup);
        return Replaced;
    }

    bool undone = true;
    // Reverse order frees the live names first: the new file returns to staging before the old one
    // takes its place. The move stands left of the && so that one failed undo does not skip the
    // rest.
    for (int i = done.size() - 1; i >= 0; --i)
        undone = moveEntry(done.at(i).second, done.at(i).first) && undone;
    if (!undone) {
        if (keptBackup)
            *keptBackup = backupInner;
        return BackupKept;
    }
    CDataFile::removeDirRecursive(backup);
    return NothingChanged;
}
