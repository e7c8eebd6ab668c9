#pragma once

#include <QFile>
#include <QString>

#include <functional>

// A file written for the user (an export, a PDF, a report, a picture copied beside an export)
// under a working name beside the chosen one. The working file is flushed to the disk and
// checked; only a whole file takes the chosen name, in one step that replaces what was there.
// A failed or abandoned one is removed, and the file under the chosen name keeps its earlier
// content untouched. errorString() then says why in the system's words, such as "No space
// left on device".
// The content either goes through device() after open(), or another writer (a PDF printer)
// writes it straight into workPath(); commit() checks and places it the same way.
// A chosen name that is a symbolic link is written through: the file it leads to is replaced.
class COutputFile
{
public:
    enum SYNC {
        // Each file reaches the disk before it takes its name.
        SYNC_FILE,
        // The caller writes many files and brings them to the disk at once (syncVolume)
        // before committing them.
        SYNC_LATER
    };

    explicit COutputFile(const QString &target, SYNC sync = SYNC_FILE);
    // Removes the working file unless commit() succeeded.
    ~COutputFile();
    COutputFile(const COutputFile &) = delete;
    COutputFile &operator=(const COutputFile &) = delete;

    // The file that is replaced: the chosen name with symbolic links followed.
    const QString &target() const { return targetPath; }
    // The name the content is written to.
    const QString &workPath() const { return working; }

    // Creates the working file for writing through device(); false (and the reason) when it
    // cannot be created.
    bool open();
    QIODevice *device() { return &file; }
    // Writes bytes through device(); false with the reason (the working file removed) when
    // they could not be written.
    bool write(const QByteArray &bytes);
    // Writes the content of another file through device(); false with the reason (the
    // working file removed) when it could not be read or written.
    bool writeCopyOf(const QString &source);

    // A check of the finished content for writers that do not report their own write errors:
    // it returns why the file at the path is not whole, or an empty text when it is.
    std::function<QString(const QString &path)> check;

    // Makes sure the whole content was written: flushes and closes the working file, brings
    // it to the disk (SYNC_FILE) and runs the check. Only the rename is left after it. False
    // with the reason, the working file removed, when anything failed.
    bool finish();
    // finish() when that has not run yet, then gives the file its chosen name. False with the
    // reason when it could not; the working file is removed then.
    bool commit();
    // Removes the working file.
    void discard();

    QString errorString() const { return error; }

    // Writes bytes to a file through a working name; false with the reason when it failed.
    static bool writeFile(const QString &target, const QByteArray &bytes, QString *error = nullptr);
    // Copies a file the same way.
    static bool copyFile(const QString &source, const QString &target, QString *error = nullptr);
    // Brings everything written to the file system that holds the folder to the disk; false
    // with the reason when the system could not.
    static bool syncVolume(const QString &folder, QString *error = nullptr);

private:
    // The working file. A write that the system cuts short (the disk ran full in the middle of
    // it) is neither an error to QFile nor reported with a reason: here it is carried on, so
    // that it either completes or fails with the system's error.
    class WorkFile : public QFile
    {
    protected:
        qint64 writeData(const char *data, qint64 length) override;
    };

    bool fail(const QString &reason);
    QString writeReason(const QString &known) const;

    QString targetPath;
    QString working;
    WorkFile file;
    SYNC sync;
    QString error;
    bool finished = false;
    bool committed = false;
};
