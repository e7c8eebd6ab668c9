#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The message by which a second start of the program hands its argument list to the
// instance that is already running: a QStringList in our data stream layout (a 32-bit count,
// then each string as a 32-bit byte length and big-endian UTF-16 code units; 0xFFFFFFFF
// marks a null string).
class CHandOverMessage
{
public:
    // Larger messages are dropped unread.
    static constexpr int maxMessageSize = 64 * 1024;
    // Longer paths name no collection anyone keeps.
    static constexpr int maxPathLength = 4096;

    static QByteArray encode(const QStringList &arguments);

    // Reads what the payload holds and never more: a payload cut short, an odd string length or
    // a count larger than the payload yields the complete strings before the damage. Nothing
    // is allocated on the strength of a count alone.
    static QStringList decode(const QByteArray &payload);

    // The argument list as the sender must send it: a collection path in the second entry is
    // made absolute against `workingFolder`, because the receiver runs in another folder.
    static QStringList resolveArguments(const QStringList &arguments, const QString &workingFolder);

    // True when `argument` names a collection file (".zfk", case-sensitive).
    static bool isCollectionPath(const QString &argument);

    // The collection path the list asks to open: its second entry when that names a collection
    // file by an absolute path; else an empty string.
    static QString requestedCollection(const QStringList &arguments);

    // True when `path` may be opened as a collection: a path of sane length, with the
    // collection suffix, naming an existing regular file (a folder, a pipe or a device would
    // fail to load or block the reader).
    static bool isOpenableCollection(const QString &path);
};
