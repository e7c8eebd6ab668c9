#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QIODevice;

// One named entry of a parser package: its scripts, numbered by their position.
struct ParserEntry
{
    QString name;
    QStringList scripts;

    bool operator==(const ParserEntry &other) const
    {
        return name == other.name && scripts == other.scripts;
    }
};

// A parser package in memory: the knowledge of the web sources that the lookup windows
// search, as named entries of scripts. The program only reads packages (file "parser.prb");
// the one shipped with the program is built from plain script files at build time.
class CParserData
{
public:
    QString name;
    QString version;
    QString fileName;
    QString spare;
    QList<ParserEntry> entries;

    static constexpr quint32 magic = 0x00707273;
    static constexpr quint32 formatVersion = 2;

    bool operator==(const CParserData &other) const
    {
        return name == other.name && version == other.version && fileName == other.fileName
               && spare == other.spare && entries == other.entries;
    }
    bool operator!=(const CParserData &other) const { return !(*this == other); }

    // Reads a package from a device. A wrong magic or format version gives an empty record;
    // so does a file cut short or holding counts and lengths that its bytes cannot hold: a
    // damaged package is never half loaded. Bytes after the last entry are ignored. The file
    // name is left empty (the folder readers set it).
    static CParserData read(QIODevice *device, bool *ok = nullptr);
    static CParserData fromBytes(const QByteArray &bytes);
    // The bytes of a package file (the build's package builder and tests write packages).
    static QByteArray toBytes(const CParserData &package);

    // Reads "parser.prb" of a folder; a trailing "/" of the folder is ignored. Missing folder,
    // missing file or a damaged file: an empty record.
    static CParserData loadFolder(const QString &folder);

    // Position of the first entry of that exact name, -1 when none.
    int entryPosition(const QString &entryName) const;
};
