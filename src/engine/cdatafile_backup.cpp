/*
 * Writes a collection and its pictures out as backup folders, restores such a backup, and holds
 * the folder copying, deleting and picture cleanup around that work. Automatic and manual backups
 * both end in writeBackup, which fills a staging folder and renames it into place; restoring
 * follows the same pattern, with a rollback if a rename fails. A finished backup is a folder
 * holding the picture folder and the .zfk file side by side under the same base name, and
 * restoreBackup relies on that layout. isBackupDue adds the closing slash to the backup folder
 * setting that makeAutoBackup then builds its paths on.
 */
#include "cdatafile.h"

#include "cappsettings.h"
#include "collectioninfo.h"
#include "cprogress.h"
#include "cstorage.h"
#include "cuihooks.h"
#include "cvolumespace.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <functional>
#include <memory>

namespace {

// Hidden and system entries must be named explicitly because QDir leaves them out by default.
// Without NoDotAndDotDot the recursive copy and delete would walk into the folder itself and its
// parent.
const QDir::Filters everyEntry = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden
                                 | QDir::System;

// Returns a reference to the pointer so that setDiskSpace can assign through it; null selects the
// real volume.
const CDiskSpace *&diskSpaceOverride()
{
    static const CDiskSpace *space = nullptr;
    return space;
}

// The override is looked up at every call, so a change takes effect with the next backup.
const CDiskSpace &diskSpace()
{
    static const CVolumeSpace volume;
    return diskSpaceOverride() ? *diskSpaceOverride() : volume;
}

QString tr(CAppSettings *settings, const char *text)
{
    return translate(settings ? settings->translations : nullptr, QString::fromLatin1(text));
}

// A progress window for one operation, when there are settings (and a UI) to show it with.
std::unique_ptr<CProgress> openProgress(CAppSettings *settings, QObject *parent, const char *text)
{
    std::unique_ptr<CProgress> progress;
    // The recursive calls of copyFolder and removeFolder pass null settings, so only the outermost
    // call opens a window. Callers must test the result for null.
    if (settings)
        progress.reset(CProgress::create(settings, parent));
    if (progress) {
        progress->setProgressText(tr(settings, text) + QStringLiteral("..."));
        progress->setProgressValue(0);
        progress->processEvents();
    }
    return progress;
}

QString slashed(QString path)
{
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // One pass is not enough for longer runs: "a///b" becomes "a//b" first and "a/b" on the second
    // pass.
    while (path.contains(QStringLiteral("//")))
        path.replace(QStringLiteral("//"), QStringLiteral("/"));
    return path;
}

// Adds up the file sizes of a whole tree. Hidden and system files count because copyFolder copies
// them too, and linked folders are not entered, just as copyFolder skips them.
qint64 treeSize(const QString &folder)
{
    qint64 total = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

// Reads the low 32 bits of a picture id written in hexadecimal; false for other texts.
bool readHexId(const QString &digits, int *id)
{
    bool ok = false;
    // Parsing 64 bits lets the 16-digit preview names pass as well as the 8-digit picture names.
    // The cast keeps the low half, so "0000002a" gives 42 and "ffffffff" gives -1.
    const quint64 value = digits.toULongLong(&ok, 16);
    *id = int(quint32(value));
    return ok && !digits.isEmpty();
}

// Writes a backup of a collection (its image folder and its file) as the folder `target`.
// Everything is first written to a staging folder beside the target; `beforeSwap` (the
// rotation of older backups) runs only once that copy is complete, and the staging folder
// then takes the target's name. A failure leaves every earlier backup as it was.
bool writeBackup(const QString &imageFolder,
                 const QString &collectionFile,
                 const QString &base,
                 const QString &target,
                 CAppSettings *settings,
                 const std::function<bool()> &beforeSwap)
{
    const QString t = slashed(target);
    QString images = slashed(imageFolder);
    // With the slash left on, QFileInfo::path() below would return the picture folder itself
    // instead of its parent.
    if (images.endsWith(QLatin1Char('/')))
        images.chop(1);
    // Without an image folder (no collection loaded or saved yet) there is nothing to back
    // up, and an empty path would stand for the folder the program runs in.
    if (images.isEmpty()) {
        CUiHooks::message(tr(settings, "Error"), tr(settings, "Can't create Backup!"));
        return false;
    }
    // Refuses a target inside the picture folder, which would make the copy include itself. For
    // pictures in "D:/data/coins" and base "coins", any target containing "D:/data/coins/" is
    // rejected, whatever its letter case.
    const QString holder = QFileInfo(images).path();
    if (t.contains(holder + QLatin1Char('/') + base + QLatin1Char('/'), Qt::CaseInsensitive)
        || t.compare(images, Qt::CaseInsensitive) == 0) {
        CUiHooks::message(tr(settings, "Error"), tr(settings, "Wrong backup folder!"));
        return false;
    }

    // Staging shares the target's parent folder, so the last step is a plain rename and not a
    // second copy. The target "E:/bak/coins.zfk0" is staged as "E:/bak/.coins.zfk0-incomplete".
    const QFileInfo targetInfo(t);
    const QString staging = targetInfo.path() + QStringLiteral("/.") + targetInfo.fileName()
                            + QStringLiteral("-incomplete");
    // Shared exit for failures from here on: drops the partial copy, tells the user and returns
    // false.
    auto fail = [&] {
        CDataFile::removeDirRecursive(staging);
        CUiHooks::message(tr(settings, "Error"), tr(settings, "Can't create Backup!"));
        return false;
    };

    const qint64 needed = treeSize(images) + QFileInfo(collectionFile).size();
    // Measured on the parent because the target does not exist yet. A negative figure skips the
    // check and lets the backup go on. Older backups that rotation will delete are not counted as
    // free space, since they are still there during the copy.
    const qint64 available = diskSpace().freeBytes(targetInfo.path());
    if (available >= 0 && available < needed)
        return fail();

    // An interrupted run may have left this folder behind.
    CDataFile::removeDirRecursive(staging);
    if (!QDir().mkpath(staging))
        return fail();
    if (!CDataFile::copyFolder(images, staging + QLatin1Char('/') + base, settings, nullptr))
        return fail();
    if (!QFile::copy(collectionFile, staging + QLatin1Char('/') + base + QStringLiteral(".zfk")))
        return fail();
    // Manual backups pass no function here. Rotation has to come before the rename, because the
    // rename needs the target's name to be free.
    if (beforeSwap && !beforeSwap())
        return fail();
    if (!QDir().rename(staging, t))
        return fail();
    return true;
}

} // namespace

// Only the pointer is kept, so the object must outlive its use here, until another one or null is
// set.
void CDataFile::setDiskSpace(const CDiskSpace *space)
{
    diskSpaceOverride() = space;
}

bool CDataFile::copyFolder(const QString &source,
                           const QString &target,
                           CAppSettings *settings,
                           QObject *parent)
{
    const auto progress = openProgress(settings, parent, "Copying");
    // The target is emptied first, so the result is a copy of the source and not a merge as in
    // copyDirFiles. If the old target cannot be removed, the mkdir below fails and so does the
    // copy. A failure later on leaves a partial target for the caller to remove.
    removeDirRecursive(target);
    if (!QDir().mkdir(target))
        return false;
    const QFileInfoList entries = QDir(source).entryInfoList(everyEntry, QDir::Unsorted);
    // Progress counts the entries of the top level only, so a large subfolder is one step. The sum
    // stays a double to keep fractions: 8 entries give 12.5 each, shown as 12, 25, 37 and so on.
    // The test avoids dividing by zero.
    const double step = entries.isEmpty() ? 0.0 : 100.0 / entries.size();
    double value = 0.0;
    for (const QFileInfo &entry : entries) {
        const QString to = target + QLatin1Char('/') + entry.fileName();
        if (entry.isDir()) {
            // A linked folder could lead back into the tree: it is not followed.
            if (!entry.isSymLink() && !copyFolder(entry.filePath(), to, nullptr, nullptr))
                return false;
        } else if (!QFile::copy(entry.filePath(), to)) {
            return false;
        }
        value += step;
        if (progress) {
            progress->setProgressValue(int(value));
            progress->processEvents();
        }
    }
    return true;
}

bool CDataFile::removeFolder(const QString &folder, CAppSettings *settings, QObject *parent)
{
    const auto progress = openProgress(settings, parent, "Remove");
    QDir dir(folder);
    // A missing folder counts as removed, so callers can clear a staging name without checking for
    // it first.
    if (!dir.exists())
        return true;
    const QFileInfoList entries = dir.entryInfoList(everyEntry, QDir::DirsFirst);
    const double step = entries.isEmpty() ? 0.0 : 100.0 / entries.size();
    double value = 0.0;
    for (const QFileInfo &entry : entries) {
        // A linked folder is removed as an entry and not entered, so the files it points to stay.
        // The first failure stops the work, and what was deleted before it stays deleted.
        const bool removed = entry.isDir() && !entry.isSymLink()
                                     ? removeFolder(entry.filePath(), nullptr, nullptr)
                                     : dir.remove(entry.fileName());
        if (!removed)
            return false;
        value += step;
        if (progress) {
            progress->setProgressValue(int(value));
            progress->processEvents();
        }
    }
    // rmdir removes empty folders only, hence the entries go first.
    return QDir().rmdir(folder);
}

// Hidden files are removed too: a folder that keeps one would otherwise never go away, and
// backup rotation would stall on it.
bool CDataFile::removeDirRecursive(const QString &folder)
{
    return removeFolder(folder, nullptr, nullptr);
}

namespace {

// Whether a name in a folder is taken by anything at all, a dangling link included.
bool nameTaken(const QString &path)
{
    // exists() follows a link and is false when its target is gone, so the link itself is tested
    // as well.
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

void copyDirFiles(const QString &source, const QString &target)
{
    QDir from(source);
    if (!from.exists())
        return;
    if (!QFileInfo(target).isDir() && !QDir().mkdir(target))
        return;
    // Links are neither copied nor followed, on either side: a link in the shipped tree could
    // pull in files from anywhere, and one in the user's tree would send the copy elsewhere.
    const QStringList files = from.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QString &name : files) {
        const QString to = target + QLatin1Char('/') + name;
        // Files the user already has are kept. A copy that fails is passed over and the merge goes
        // on with the next name.
        if (!nameTaken(to))
            QFile::copy(from.filePath(name), to);
    }
    const QStringList folders = from.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot
                                               | QDir::NoSymLinks);
    for (const QString &name : folders) {
        const QString to = target + QLatin1Char('/') + name;
        const QFileInfo existing(to);
        // A link or a file that holds the folder's name is left alone. An existing folder is
        // merged into, and a missing one is created by the recursive call.
        if (existing.isSymLink() || (existing.exists() && !existing.isDir()))
            continue;
        copyDirFiles(from.filePath(name), to);
    }
}

void CDataFile::removeUnusedImages()
{
    if (!storage)
        return;
    const QString imageFolder = storage->getImagePath(0, true);
    const QString cacheFolder = storage->findPreviewFile(0, true);

    // The default item's pictures count as used: new items start from them.
    QSet<int> used;
    // Two sets are needed because persons' photos keep their picture files but not their previews:
    // `used` decides about pictures, `itemImages` about previews.
    QSet<int> itemImages;
    auto collect = [&](const slinedata *record) {
        for (int i = 0; i < fields.size() && i < record->values.size(); ++i) {
            // The type must be tested before the cast, since a value is an untyped pointer whose
            // kind follows its field's type code. The loop stops at the shorter of the two lists,
            // as an item may hold fewer values than there are fields.
            if (fields.at(i).type != FT_IMAGELIST || !record->values.at(i))
                continue;
            for (const simageitem &image : *static_cast<const ImageList *>(record->values.at(i))) {
                used.insert(image.id);
                itemImages.insert(image.id);
            }
        }
    };
    for (const slinedata *record : qAsConst(records))
        collect(record);
    if (defaultRecord)
        collect(defaultRecord);
    for (const CPersonData &person : qAsConst(persons)) {
        for (const simageitem &photo : person.photos)
            used.insert(photo.id);
    }

    // An empty path would make QDir list the program's working folder, and the deletion would run
    // there.
    if (!imageFolder.isEmpty()) {
        QDir images(imageFolder);
        const QStringList pictures = images.entryList({QStringLiteral("img*.jpg")},
                                                      QDir::Files,
                                                      QDir::Unsorted);
        for (const QString &name : pictures) {
            // A picture name is "img", 8 hex digits and ".jpg", 15 characters in all:
            // "img0000002a.jpg" carries id 42. The length test spares longer names such as
            // "img0000002a-1.jpg".
            int id;
            // Files whose names do not carry an id are not ours to delete.
            if (readHexId(name.mid(3, 8), &id) && name.size() == 15 && !used.contains(id))
                images.remove(name);
        }
    }
    if (!cacheFolder.isEmpty()) {
        QDir cache(cacheFolder);
        const QStringList previews = cache.entryList({QStringLiteral("i*")},
                                                     QDir::Files,
                                                     QDir::Unsorted);
        for (const QString &name : previews) {
            int id;
            // The rule is the reverse of the one for pictures: a name that cannot be read is
            // deleted. The id is in the last 16 characters, so a name ending in "000000000000002a"
            // stays while an item uses picture 42. Names starting with "it" are removed in every
            // case.
            const bool keep = !name.startsWith(QLatin1String("it"))
                              && readHexId(name.right(16), &id) && itemImages.contains(id);
            if (!keep)
                cache.remove(name);
        }
    }
}

QString CDataFile::backupBaseName() const
{
    // completeBaseName cuts only the last suffix, so "coins.old.zfk" gives "coins.old".
    return baseName.isEmpty() ? QFileInfo(fileName).completeBaseName() : baseName;
}

bool CDataFile::isBackupDue() const
{
    if (!settings || settings->backupCount == 0 || isNull() || records.isEmpty())
        return false;
    // This changes the setting itself. makeAutoBackup appends the base name directly to it and
    // needs the closing slash.
    if (!settings->backupFolder.endsWith(QLatin1Char('/'))
        && !settings->backupFolder.endsWith(QLatin1Char('\\')))
        settings->backupFolder += QLatin1Char('/');
    const QFileInfoList backups = QDir(settings->backupFolder)
                                          .entryInfoList({backupBaseName()
                                                          + QStringLiteral(".zfk*")},
                                                         QDir::Dirs | QDir::NoSymLinks
                                                                 | QDir::NoDotAndDotDot);
    // The early start date makes a backup due when none exists. Calendar days are compared, not
    // hours: after a backup at 23:50 the next one is due at 00:10.
    QDate latest(1900, 1, 1);
    for (const QFileInfo &backup : backups)
        latest = qMax(latest, backup.lastModified().date());
    return latest != QDate::currentDate();
}

bool CDataFile::makeAutoBackup()
{
    if (!settings || !storage || settings->backupCount <= 0)
        return false;
    const int count = settings->backupCount;
    const QString base = backupBaseName();
    const QString b = settings->backupFolder + base + QStringLiteral(".zfk");
    const QString collectionFile = folder + QLatin1Char('/') + base + QStringLiteral(".zfk");
    if (!QDir().mkpath(settings->backupFolder)) {
        CUiHooks::message(tr(settings, "Error"), tr(settings, "Can't create Backup!"));
        return false;
    }
    // Older backups move up one place only after the new one is complete.
    auto rotate = [&] {
        // With a count of 3, number 2 is deleted, then 1 becomes 2 and 0 becomes 1. Going from the
        // highest number down keeps each destination free, and gaps in the numbering are skipped.
        // With a count of 1 only number 0 is deleted and the loop does not run.
        removeFolder(b + QString::number(count - 1), nullptr, nullptr);
        for (int k = count - 2; k >= 0; --k) {
            const QString from = b + QString::number(k);
            if (QFileInfo::exists(from) && !QDir().rename(from, b + QString::number(k + 1)))
                return false;
        }
        // Number 0 must be gone by now, or the new backup could not take its name.
        return !QFileInfo::exists(b + QStringLiteral("0"));
    };
    return writeBackup(storage->getImagePath(0, true),
                       collectionFile,
                       base,
                       b + QStringLiteral("0"),
                       settings,
                       rotate);
}

bool CDataFile::makeManualBackup(const QString &targetFolder)
{
    if (!storage)
        return false;
    // The time in hexadecimal seconds sets manual backups apart, so none is rotated away: second
    // 255 would give "coins_ff.zfk0".
    const QString base = backupBaseName();
    const QString target = targetFolder + QLatin1Char('/') + base + QLatin1Char('_')
                           + QString::number(QDateTime::currentSecsSinceEpoch(), 16)
                           + QStringLiteral(".zfk0");
    return writeBackup(storage->getImagePath(0, true),
                       folder + QLatin1Char('/') + base + QStringLiteral(".zfk"),
                       base,
                       target,
                       settings,
                       nullptr);
}

// Backs up a collection by its path, without needing it to be open. Its pictures are expected in
// the folder beside the file that has the file's name without the suffix.
bool CDataFile::backupCollectionFile(const QString &collectionPath, const QString &targetFolder)
{
    const QFileInfo file(collectionPath);
    const QString base = file.completeBaseName();
    const QString target = targetFolder + QLatin1Char('/') + base + QLatin1Char('_')
                           + QString::number(QDateTime::currentSecsSinceEpoch(), 16)
                           + QStringLiteral(".zfk0");
    return writeBackup(file.path() + QLatin1Char('/') + base,
                       collectionPath,
                       base,
                       target,
                       settings,
                       nullptr);
}

// Returns 0 when the backup is restored, 1 when several known collections carry its id and the
// open one is not among them, and -1 when it failed or the user chose no folder. Nothing on disk
// is changed before the destination is settled.
int CDataFile::restoreBackup(const QString &backupFilePath)
{
    const QFileInfo backup(backupFilePath);
    QString q = backup.completeBaseName();
    // Cuts the name at its last underscore: "coins_5f" becomes "coins". The result is used only
    // when the user picks a new place.
    if (q.contains(QLatin1Char('_')))
        q = q.left(q.lastIndexOf(QLatin1Char('_')));

    const QString fallbackIcon = settings ? settings->imagesFolder + QStringLiteral("noimage.png")
                                          : QString();
    CollectionInfo info;
    // The id text ties a backup to its collection. An empty one would match every collection that
    // has none, so it is refused.
    if (!readCollectionInfo(backupFilePath, &info, fallbackIcon) || info.idText.isEmpty())
        return -1;

    QString openPath;
    if (storage && !isNull()) {
        // The open file's path is derived from its picture folder: "D:/data/coins/" becomes
        // "D:/data/coins.zfk". It is compared as text with the recent files below.
        openPath = storage->getImagePath(0, true);
        if (openPath.endsWith(QLatin1Char('/')))
            openPath.chop(1);
        openPath += QStringLiteral(".zfk");
    }
    int matches = 0;
    QString match;
    bool openMatches = false;
    const QStringList known = settings ? settings->recentFiles : QStringList();
    for (const QString &path : known) {
        CollectionInfo other;
        if (!readCollectionInfo(path, &other, fallbackIcon) || other.idText != info.idText)
            continue;
        ++matches;
        match = path;
        if (!openPath.isEmpty() && path == openPath)
            openMatches = true;
    }

    QString f;
    QString r;
    // A single match is restored over, whether it is open or not. With several, only the open
    // collection can settle which one is meant.
    if (matches == 1) {
        f = QFileInfo(match).path();
        r = QFileInfo(match).completeBaseName();
    } else if (matches > 1) {
        if (!openMatches)
            return 1;
        f = QFileInfo(openPath).path();
        r = QFileInfo(openPath).completeBaseName();
    } else {
        const QString chosen = CUiHooks::chooseFolder(tr(settings, "Select path to recovery"));
        if (chosen.isEmpty())
            return -1;
        r = q;
        // Looks for a name free both as it stands and with the suffix. The number is added to the
        // original name each time, giving "coins", "coins1", "coins2" and not "coins12".
        for (int n = 1; n <= 999999; ++n) {
            const QDir dir(chosen);
            if (!dir.exists(r) && !dir.exists(r + QStringLiteral(".zfk")))
                break;
            r = q + QString::number(n);
        }
        // A new place gets a folder of its own: choosing "E:/new" for "coins" gives the folder
        // "E:/new/coins.zfk", with "coins" and "coins.zfk" inside it.
        f = chosen + QLatin1Char('/') + r + QStringLiteral(".zfk");
    }

    // The backup is copied beside the collection first; only a complete copy replaces it, and
    // the replaced files are removed only after both new ones are in place.
    const QString images = f + QLatin1Char('/') + r;
    const QString file = images + QStringLiteral(".zfk");
    // The working names lie in the same folder as the final ones, so the swap below consists of
    // renames only. For "coins" they are ".coins-restoring" and ".coins-replaced", the latter for
    // the files moved aside.
    const QString newImages = f + QStringLiteral("/.") + r + QStringLiteral("-restoring");
    const QString newFile = newImages + QStringLiteral(".zfk");
    const QString oldImages = f + QStringLiteral("/.") + r + QStringLiteral("-replaced");
    const QString oldFile = oldImages + QStringLiteral(".zfk");
    auto fail = [&] {
        removeDirRecursive(newImages);
        QFile::remove(newFile);
        CUiHooks::message(tr(settings, "Error"), tr(settings, "Can't restore Backup!"));
        return -1;
    };
    removeDirRecursive(newImages);
    QFile::remove(newFile);
    if (!QDir().mkpath(f))
        return fail();
    const QString backupImages = backup.path() + QLatin1Char('/') + backup.completeBaseName();
    if (!copyFolder(backupImages, newImages, settings, nullptr))
        return fail();
    if (!QFile::copy(backupFilePath, newFile))
        return fail();

    // The renames below fail if these names are taken.
    removeDirRecursive(oldImages);
    QFile::remove(oldFile);
    // Noted before anything moves, because the rollback must know which originals existed. In a
    // new folder neither does, and the steps that move them aside are skipped.
    const bool hadImages = QFileInfo::exists(images);
    const bool hadFile = QFileInfo::exists(file);
    // Each step runs only if the one before it succeeded, so the rollback can tell from the names
    // on disk how far the swap came.
    bool swapped = (!hadImages || QDir().rename(images, oldImages));
    swapped = swapped && (!hadFile || QFile::rename(file, oldFile));
    swapped = swapped && QDir().rename(newImages, images);
    swapped = swapped && QFile::rename(newFile, file);
    if (!swapped) {
        // Put back whatever was moved aside.
        if (hadImages && QFileInfo::exists(oldImages)) {
            // If the final name is taken and the staging name is not, the new folder had already
            // moved in. It goes back to its staging name, which frees the place for the original
            // and lets fail() delete it. The file is handled the same way below.
            if (QFileInfo::exists(images) && !QFileInfo::exists(newImages))
                QDir().rename(images, newImages);
            QDir().rename(oldImages, images);
        }
        if (hadFile && QFileInfo::exists(oldFile)) {
            if (QFileInfo::exists(file) && !QFileInfo::exists(newFile))
                QFile::rename(file, newFile);
            QFile::rename(oldFile, file);
        }
        return fail();
    }
    // The restore already stands here, so a leftover that cannot be deleted does not turn it into
    // a failure.
    removeFolder(oldImages, settings, nullptr);
    QFile::remove(oldFile);

    // A matched collection came from the recent files, so only a new place has to be added.
    if (matches == 0 && settings)
        settings->addRecentFile(file, false);
    return 0;
}
