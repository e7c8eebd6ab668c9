/*
 * Chooses a working name beside the target, and commit() moves the written file onto the target;
 * unless that succeeded, the destructor deletes the working file.
 */
#include "coutputfile.h"

#include <QFile>
#include <QFileInfo>

COutputFile::COutputFile(const QString &target)
    : targetPath(target)
{
    // A hidden name in the same folder, so that the final rename stays on one file system.
    const QFileInfo info(target);
    const QString base = info.absolutePath() + QStringLiteral("/.") + info.fileName();
    working = base + QStringLiteral(".part");
    // For "list.pdf" the names tried are ".list.pdf.part", ".list.pdf.1.part" and so on.
    for (int n = 1; QFileInfo::exists(working) && n < 1000; ++n)
        working = base + QStringLiteral(".") + QString::number(n) + QStringLiteral(".part");
}

COutputFile::~COutputFile()
{
    if (!committed)
        discard();
}

bool COutputFile::commit()
{
    if (committed)
        return true;
    if (!QFileInfo(working).isFile()) {
        discard();
        return false;
    }
    // QFile::rename() does not overwrite, so the old target has to go first.
    if (QFileInfo::exists(targetPath) && !QFile::remove(targetPath)) {
        discard();
        return false;
    }
    if (!QFile::rename(working, targetPath)) {
        discard();
        return false;
    }
    committed = true;
    return true;
}

void COutputFile::discard()
{
    if (QFileInfo::exists(working))
        QFile::remove(working);
}
