#pragma once

#include "coutputfile.h"

#include <QString>

class QPrinter;

// A PDF that a printer writes for the user. The printer writes under the working name of an
// output file, and the finished PDF takes its chosen name only when it is whole. Qt's PDF
// engine drops the errors of its own writes (ending its painter succeeds on a full disk), so
// the file is read back before it is placed: every object must lie where the file's
// cross-reference table says, up to the end-of-file mark.
class CPdfOutput
{
public:
    explicit CPdfOutput(const QString &target);

    // Sets the printer to write this PDF.
    void attach(QPrinter *printer);
    // Checks the file and gives it its name; painterEnded is what ending the printer's painter
    // returned (a painter that could not end fails the output). False with the reason; the
    // working file is removed.
    bool commit(bool painterEnded = true);
    void discard() { file.discard(); }
    // Why the printer could not create the file, in the system's words.
    QString createError();

    const QString &target() const { return file.target(); }
    const QString &workPath() const { return file.workPath(); }
    QString errorString() const { return file.errorString(); }

    // Why the PDF at the path is not whole; empty when it is.
    static QString problem(const QString &path);

private:
    COutputFile file;
};
