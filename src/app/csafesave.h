#pragma once

#include <QFile>
#include <QString>

// Replaces a file without ever putting its previous content at risk. The new content is
// written to the path with ".tmp" added; only once all of it has reached the disk is the
// previous file renamed to the path with ".000" added (the older generation there is
// replaced) and the new one renamed into place. When any step fails the file at the path
// keeps its previous content, commit() says so and why, and
// no working file stays once the object is gone.
// A path that is a symbolic link is saved through: the file it leads to is replaced (its ".tmp"
// and ".000" stand beside that file) and the link stays. The new file keeps the permissions of
// the file it replaces.
class CSafeSave
{
public:
    explicit CSafeSave(const QString &path);
    // An uncommitted write is abandoned (its partial ".tmp" file removed).
    ~CSafeSave();
    CSafeSave(const CSafeSave &) = delete;
    CSafeSave &operator=(const CSafeSave &) = delete;

    // Creates the file's folder when it is missing and opens the ".tmp" file for writing,
    // truncating it. False when it cannot be created.
    bool open();
    // The device to write the new content to; valid after a successful open().
    QIODevice *device() { return &tempFile; }
    // Flushes the new content to the disk and replaces the file. False when the content could
    // not be written completely or the file could not be replaced.
    bool commit();
    // Drops the working file; complete new content stays in ".tmp" only when a failed
    // rename left no file under the path.
    void cancel();
    // The system's reason why writing to the working file failed ("No space left on
    // device"), for a write reported as failed.
    QString writeError();

    QString errorString() const { return error; }
    // The file that is replaced: the given path with symbolic links followed.
    QString path() const { return targetPath; }
    QString tempPath() const { return targetPath + tempSuffix(); }
    QString previousPath() const { return targetPath + previousSuffix(); }

    static QString tempSuffix() { return QStringLiteral(".tmp"); }
    static QString previousSuffix() { return QStringLiteral(".000"); }

private:
    bool fail(const QString &message);
    static bool renameOver(const QString &from, const QString &to);
    static void syncFolder(const QString &folder);

    QString targetPath;
    QFile tempFile;
    QString error;
    bool committed = false;
    bool contentComplete = false;
};
