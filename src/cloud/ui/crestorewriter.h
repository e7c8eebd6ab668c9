#pragma once

#include "csyncstreamreader.h"

#include <QByteArray>
#include <QFile>
#include <QString>

// Receives a stored copy from the sync stream reader. In header mode it only collects the
// collection file's bytes and stops the reading once they are complete. Otherwise it writes
// the collection file and every attachment into a fresh target folder: T/B.zfk and the image
// folder T/B with its sub-folders. Every attachment path is checked again here and must end
// up inside the image folder; a file is never written through an existing name or link.
class CRestoreWriter : public CSyncStreamReader::Sink
{
public:
    // Header mode.
    CRestoreWriter();
    // Write mode: `targetFolder` must exist; `baseName` must be a plain name.
    CRestoreWriter(const QString &targetFolder, const QString &baseName);
    ~CRestoreWriter() override;

    bool collectionName(const QString &name) override;
    bool collectionData(const QByteArray &piece) override;
    bool collectionEnd(qint64 size) override;
    bool attachmentCount(quint32 count) override;
    bool attachmentBegin(const QString &path, qint64 size) override;
    bool attachmentData(const QByteArray &piece) override;
    bool attachmentEnd() override;

    // Header mode: the collection bytes arrived whole.
    bool headerComplete() const { return m_headerComplete; }
    QByteArray collectionBytes() const { return m_collection; }
    void dropCollectionBytes() { m_collection.clear(); }
    QString storedFileName() const { return m_storedName; }
    // Write mode: a file could not be made or written (the reader stopped because of it).
    bool writeFailed() const { return m_writeFailed; }
    QString collectionPath() const;
    QString imageFolder() const;

    // The image-folder path for a checked relative path, or empty when it would not lie
    // inside `root` (which must exist) once its folders are made.
    static QString placeInside(const QString &root, const QString &relativePath);

private:
    bool fail();
    bool writePiece(const QByteArray &piece);

    bool m_headerOnly = true;
    bool m_headerComplete = false;
    bool m_writeFailed = false;
    QString m_target;
    QString m_base;
    QString m_storedName;
    QByteArray m_collection;
    QFile m_file;
};
