#pragma once

#include <QString>

// A file that an output writes under a working name beside the chosen one. Only a finished
// output takes the chosen name (replacing what was there); a stopped or failed one is
// removed, so no half-written file is ever left under the chosen name.
class COutputFile
{
public:
    explicit COutputFile(const QString &target);
    // Removes the working file unless commit() succeeded.
    ~COutputFile();
    COutputFile(const COutputFile &) = delete;
    COutputFile &operator=(const COutputFile &) = delete;

    const QString &target() const { return targetPath; }
    // The name to write to.
    const QString &workPath() const { return working; }
    // Gives the finished file its chosen name; false (and the working file removed) when the
    // file was not written or cannot take the name.
    bool commit();
    // Removes the working file.
    void discard();

private:
    QString targetPath;
    QString working;
    bool committed = false;
};
