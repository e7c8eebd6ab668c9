#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class CDataFile;
class CStorage;

// Writes items of a collection to a CSV file (see CCsvFormat) and copies their pictures
// beside it. The file is replaced only when everything was written: a write error (full disk,
// read-only folder) leaves any earlier file of that name as it was and is reported.
class CCsvExporter
{
public:
    CCsvExporter(const CDataFile *file, CStorage *storage);

    // Options. Empty field keys export every field in field order; otherwise the named fields
    // in the given order (unknown keys are an error).
    QString codecName = QStringLiteral("UTF-8");
    QChar delimiter = QLatin1Char(',');
    QStringList fieldKeys;
    // Ratings as U+2605 characters (the grid commands) rather than "*".
    bool stars = false;
    bool copyImages = true;
    // Called after every item with the items done and the total; returning false stops the
    // export: the header and the items written so far are kept.
    std::function<bool(int done, int total)> progress;

    // Writes the items with these record indexes, in this order (indexes that name no record
    // are skipped). False with errorText on failure.
    bool write(const QString &path, const QList<int> &records);

    QString errorText;
    // The system's reason for a failed write ("No space left on device").
    QString errorReason;
    // Set when progress asked to stop.
    bool stopped = false;
    int itemsWritten = 0;
    // Pictures that were in the store but could not be copied beside the file.
    int imagesNotCopied = 0;
    // Why the first of them could not be copied.
    QString imageError;

private:
    const CDataFile *file;
    CStorage *storage;
};
