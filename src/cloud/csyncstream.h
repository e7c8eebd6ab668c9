#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The sync stream: the form of a collection's stored copy in the cloud. Fields are QDataStream
// items (big-endian): the magic 0x73796E63 ("sync"), the collection file name (QString), the
// collection file (QByteArray), the attachment count N (quint32), then N times an entry name
// (QString) and the file content (QByteArray). An entry name is the file's own name, followed
// for a file in a sub-folder of the attachment folder by that sub-folder's path, each level
// written after a backslash: "scan.pdf\custom-files". An empty file is written with the null
// length 0xFFFFFFFF.
class CSyncStream
{
public:
    static constexpr quint32 magic = 0x73796E63;
    // The longest element (name or file) a stream may hold; the restore refuses longer ones,
    // so the upload refuses to send them.
    static constexpr qint64 maxElement = 200000000;
    static constexpr quint32 nullLength = 0xFFFFFFFF;

    // The remote file name of a collection's copy: "dropbox/FolioShelfkeep/" + base name
    // without blanks + "_" + display name with every run of non-word characters turned into
    // one "_" + "_" + id text + ".zfksync".
    static QString remoteFileName(const QString &baseName,
                                  const QString &displayName,
                                  const QString &idText);
    static QString remoteFolder() { return QStringLiteral("FolioShelfkeep"); }
    static QString extension() { return QStringLiteral(".zfksync"); }

    // The first bytes of a stream: magic.
    static QByteArray encodeMagic();
    // A QString item.
    static QByteArray encodeString(const QString &text);
    // The length field of a QByteArray item of `size` bytes (a null item for size 0 when
    // `null` is set).
    static QByteArray encodeLength(qint64 size, bool null = false);
    static QByteArray encodeCount(quint32 count);

    // The entry name of a file below the attachment folder, from its path relative to that
    // folder ("a/b/x.png" gives "x.png\a\b").
    static QString entryName(const QString &relativePath);
    // The relative path ("a/b/x.png") an entry name stands for, or an empty text when the name
    // could leave the attachment folder or is otherwise unusable: empty file name or folder
    // level, "." or "..", a "/" or a drive colon, control characters.
    static QString entryPath(const QString &entryName);
    // True for a name that can stand as one file or folder name on disk.
    static bool isPlainName(const QString &name);
};
