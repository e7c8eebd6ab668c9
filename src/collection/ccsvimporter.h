#pragma once

#include "cdatafile.h"
#include "ctranslate.h"

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class CStorage;

// Reads a CSV file (see CCsvFormat) into new items of a collection in two steps. prepare()
// decodes, parses and converts every line without touching the collection; any line that does
// not fit (wrong number of cells, a date out of range, a word where a number or a rating
// belongs) is reported and nothing is imported. A Tags part that equals no entry of its
// field's list is left out of the item (the list is never extended) and noted for the summary.
// commit() then appends the items, loads their pictures into the image store and adds the
// persons their authors name. List fields named by a column (pictures, tags, authors) take
// the cell's entries in place of the default values'.
class CCsvImporter
{
public:
    CCsvImporter(CDataFile *file, CStorage *storage);
    ~CCsvImporter();
    CCsvImporter(const CCsvImporter &) = delete;
    CCsvImporter &operator=(const CCsvImporter &) = delete;

    // Options: the codec name, the delimiter ("Auto", ",", ";" or a tab), the keys of the
    // fields to read (empty: every column whose key names a field), the folder that relative
    // picture names start from (the CSV file's folder).
    QString codecName = QStringLiteral("UTF-8");
    QString delimiter = QStringLiteral("Auto");
    QStringList fieldKeys;
    QString csvFolder;
    const CTranslationTable *translations = nullptr;

    // False, with errorText and the problems found line by line, when the file cannot be
    // imported; the collection is unchanged either way.
    bool prepare(const QByteArray &bytes);
    // Pictures named by the file that lie outside its folder; commit() leaves them out unless
    // loadOutsidePictures is set.
    QStringList outsidePictures;
    bool loadOutsidePictures = false;
    // Appends the prepared items; progress is told the items done and the total. Returns the
    // number of items added.
    int commit(const std::function<void(int done, int total)> &progress = {});

    int pendingCount() const { return pending.size(); }
    QString errorText;
    QStringList problems;
    // The number of problems found; `problems` keeps the first ones only.
    int problemCount = 0;
    // Pictures that could not be read when they were loaded.
    QStringList pictureFailures;
    // Entries of picture cells that name no picture file (no picture suffix); left out.
    QStringList notPictures;
    // Tags parts left out: how many, the first different values (with their field's title)
    // and the first lines that held them.
    int droppedTagCount = 0;
    QStringList droppedTagValues;
    QList<int> droppedTagLines;
    // The summary's line about them, empty when none was left out.
    QString droppedTagsText() const;
    QChar usedDelimiter;

private:
    struct Pending
    {
        CDataFile::slinedata *item = nullptr;
        // Picture paths for each Image List field that a column names.
        QList<QPair<int, QStringList>> pictures;
        QSet<int> replacedImageFields;
    };

    QString tr(const char *text) const;
    void problem(int line, int field, const QString &text);
    bool convert(const QString &cell, int field, int line, Pending &row);
    bool isTitlesRow(const QStringList &cells, const QList<int> &columns) const;
    QString picturePath(const QString &name, bool *outside) const;

    CDataFile *file;
    CStorage *storage;
    QList<Pending> pending;
    QSet<QString> outsideSet;
};
