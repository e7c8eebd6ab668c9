#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The two indexes of the maker's add-on service and the checks made on what they name before
// anything is fetched or written. Names from an index become file names on disc, so only
// plain file names pass: no folders, no "..", nothing hidden.
class CAddOnIndex
{
public:
    // The first entry of the parser index: the package's version, name and file name.
    struct Package
    {
        QString version;
        QString name;
        QString fileName;
    };
    // One preview template: its file ("Classic.html"), its name ("Classic": the menu caption
    // and the resource folder) and its resource files.
    struct Template
    {
        QString fileName;
        QString name;
        QStringList resources;
    };

    // False when the index holds no usable first entry (fewer than four fields, or a file
    // name that is not plain).
    static bool readPackageIndex(const QByteArray &body, Package *package);
    // The usable entries in index order; empty entries are passed over, entries naming a file
    // that is not plain are refused whole (their field 0 goes to `refused`).
    static QList<Template> readTemplateIndex(const QByteArray &body, QStringList *refused = nullptr);

    static bool isPlainFileName(const QString &name);
    // Compares two versions by their numeric parts ("2.10" is newer than "2.9", "10" newer than
    // "9"); parts that are no numbers compare as text. < 0, 0 or > 0 as a is older, equal or
    // newer.
    static int compareVersions(const QString &a, const QString &b);
    // Whether the bytes are a parser package the lookup engine can read (its magic, format
    // version 2 and a sound structure): anything else, an HTML error page for one, is not
    // installed.
    static bool isReadablePackage(const QByteArray &bytes);
};
