#pragma once

#include <QString>

#include <functional>

// Puts a restored collection in place of a live one, all or nothing. The live collection is
// the file W/N.zfk with its image folder W/N inside the wrapper folder W; the restored one
// lies complete in a staging folder S inside W (S/N.zfk and S/N). The live pair is moved into
// W/backUp/N.zfk/ first, then the restored pair takes its place; every move is a rename inside
// W, so nothing is copied and each step either happens whole or not at all. When a step fails
// the steps done are undone in reverse order and the live collection is back as it was; only
// when undoing fails too does the backup copy stay on disk, and `keptBackup` names it.
// On success the staging folder and the backup copy are removed.
class CCollectionSwap
{
public:
    enum Result {
        Replaced,
        NothingChanged, // failed; the live collection is as it was
        BackupKept, // failed and could not be undone; the old files are in keptBackup
    };

    static Result replace(const QString &wrapper,
                          const QString &name,
                          const QString &staging,
                          QString *keptBackup = nullptr);
    static QString backupFolder(const QString &wrapper) { return wrapper + QStringLiteral("/backUp"); }

    // How one entry is moved (a rename); tests put a failing mover here. Empty restores it.
    using Mover = std::function<bool(const QString &from, const QString &to)>;
    static void setMover(const Mover &mover);
};
