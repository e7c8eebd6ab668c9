/*
 * Turns the chosen records into quoted CSV text, collects it in a buffer and sends it through one
 * encoder to the output file. write() settles the columns and the encoding before it opens the
 * file, so a wrong key or codec name touches nothing on disk. Pictures are copied while their item
 * is written, and a copy that fails is counted without ending the export.
 */
#include "ccsvexporter.h"

#include "ccsvformat.h"
#include "cdatafile.h"
#include "coutputfile.h"
#include "cstorage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextCodec>

#include <memory>

CCsvExporter::CCsvExporter(const CDataFile *file, CStorage *storage)
    : file(file)
    , storage(storage)
{
}

bool CCsvExporter::write(const QString &path, const QList<int> &records)
{
    errorText.clear();
    errorReason.clear();
    imageError.clear();
    stopped = false;
    itemsWritten = 0;
    imagesNotCopied = 0;

    QList<int> columns;
    if (fieldKeys.isEmpty()) {
        for (int i = 0; i < file->fields.size(); ++i)
            columns << i;
    } else {
        // The columns hold field indexes in the order of the keys, and a key given twice yields
        // its column twice.
        for (const QString &key : fieldKeys) {
            const int index = file->findFieldByKey(key);
            if (index < 0) {
                errorText = QStringLiteral("The collection has no field \"%1\".").arg(key);
                return false;
            }
            columns << index;
        }
    }

    QTextCodec *codec = QTextCodec::codecForName(CCsvFormat::writeCodecName(codecName));
    if (!codec) {
        errorText = QStringLiteral("Unknown encoding: %1").arg(codecName);
        return false;
    }
    // One encoder serves the whole file, so its state carries over from chunk to chunk.
    // IgnoreHeader keeps it from putting a byte-order mark in front.
    std::unique_ptr<QTextEncoder> encoder(codec->makeEncoder(QTextCodec::IgnoreHeader));

    COutputFile out(path);
    if (!out.open()) {
        errorText = QStringLiteral("Can't create file!");
        errorReason = out.errorString();
        return false;
    }
    const QString folder = QFileInfo(path).absolutePath() + QLatin1Char('/');
    const QString lineEnd = QStringLiteral("\r\n");

    QString chunk;
    bool failed = false;
    // After a failed write this does nothing more, and the loop over the records ends on the same
    // flag.
    auto flush = [&] {
        if (chunk.isEmpty() || failed)
            return;
        if (!out.write(encoder->fromUnicode(chunk)))
            failed = true;
        chunk.clear();
    };

    for (int header = 0; header < 2; ++header) {
        for (int c = 0; c < columns.size(); ++c) {
            if (c > 0)
                chunk += delimiter;
            const CDataFile::sfielddata &field = file->fields.at(columns.at(c));
            chunk += CCsvFormat::quoteCell(header == 0 ? field.key : field.title);
        }
        chunk += lineEnd;
    }

    const int total = records.size();
    for (int n = 0; n < total && !failed; ++n) {
        const int index = records.at(n);
        // An index out of range or a null record adds no line, but it still counts as done for
        // progress.
        if (index >= 0 && index < file->records.size() && file->records.at(index)) {
            const CDataFile::slinedata &item = *file->records.at(index);
            for (int c = 0; c < columns.size(); ++c) {
                if (c > 0)
                    chunk += delimiter;
                const int field = columns.at(c);
                chunk += CCsvFormat::quoteCell(CCsvFormat::cellText(*file, item, field, stars));
                // The values of an item may be fewer than the fields or null, so both are tested
                // before the cast to an image list.
                if (copyImages && storage && file->fields.at(field).type == CDataFile::FT_IMAGELIST
                    && field < item.values.size() && item.values.at(field)) {
                    const auto &images
                            = *static_cast<const CDataFile::ImageList *>(item.values.at(field));
                    for (const CDataFile::simageitem &image : images) {
                        const QString source = storage->getImagePath(image.id);
                        const QString target = folder + CCsvFormat::imageFileName(image.id);
                        // A picture of that name already beside the file is left as it is.
                        if (QFileInfo::exists(target) || !QFileInfo::exists(source))
                            continue;
                        QString reason;
                        if (!COutputFile::copyFile(source, target, &reason)) {
                            ++imagesNotCopied;
                            if (imageError.isEmpty())
                                imageError = reason;
                        }
                    }
                }
            }
            chunk += lineEnd;
            ++itemsWritten;
        }
        // The shift binds before the comparison: the buffer is written out once it holds more than
        // 65536 characters, always at the end of a record.
        if (chunk.size() > 1 << 16)
            flush();
        // A stop leaves the loop but not the method: the buffer is still flushed and the file
        // committed, and write() returns true with `stopped` set.
        if (progress && !progress(n + 1, total)) {
            stopped = true;
            break;
        }
    }
    flush();
    // The last flush must come before this test, because it can set `failed` too. After a failed
    // write commit() is not called.
    if (failed || !out.commit()) {
        errorText = QStringLiteral("Can't write file!");
        errorReason = out.errorString();
        return false;
    }
    return true;
}
