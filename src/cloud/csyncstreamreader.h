#pragma once

#include <QByteArray>
#include <QString>

// Reads a sync stream as it arrives, piece by piece, and hands each part to a sink without
// holding more than one name and one piece in memory: file contents pass through in the pieces
// they arrive in. Names are checked (CSyncStream::entryPath) before the sink sees them, element
// lengths are bounded by CSyncStream::maxElement, and finish() fails unless exactly the
// announced attachments arrived and nothing follows them.
class CSyncStreamReader
{
public:
    class Sink
    {
    public:
        virtual ~Sink() = default;
        // Each returns false to stop the reading (the reader then fails with `error` empty).
        virtual bool collectionName(const QString &name) = 0;
        virtual bool collectionData(const QByteArray &piece) = 0;
        // The collection file is complete; `size` bytes went to collectionData.
        virtual bool collectionEnd(qint64 size) = 0;
        virtual bool attachmentCount(quint32 count) = 0;
        // `path` is the checked relative path ("custom-files/scan.pdf").
        virtual bool attachmentBegin(const QString &path, qint64 size) = 0;
        virtual bool attachmentData(const QByteArray &piece) = 0;
        virtual bool attachmentEnd() = 0;
    };

    enum Phase { Magic, CollectionName, CollectionLength, CollectionBody, Count,
                 EntryName, EntryLength, EntryBody, Done, Failed };

    explicit CSyncStreamReader(Sink *sink);

    void reset();
    // Takes the next piece of the stream. False once the stream is found broken or the sink
    // stopped; every later call then fails too.
    bool feed(const QByteArray &piece);
    // The stream ended: true when it was complete.
    bool finish();

    Phase phase() const { return m_phase; }
    bool failed() const { return m_phase == Failed; }
    // Why the stream was refused (for logs and tests; the user sees "Data is corrupted!").
    QString error() const { return m_error; }
    quint32 attachmentsAnnounced() const { return m_count; }
    quint32 attachmentsRead() const { return m_read; }
    qint64 bytesRead() const { return m_total; }

private:
    bool step();
    bool fail(const QString &why);
    bool readLength(qint64 *length, bool *isNull);
    bool readString(QString *text);
    bool passBody(bool collection);

    Sink *m_sink;
    Phase m_phase = Magic;
    QByteArray m_buffer;
    int m_offset = 0;
    qint64 m_pending = -1;
    qint64 m_remaining = 0;
    qint64 m_collectionSize = 0;
    quint32 m_count = 0;
    quint32 m_read = 0;
    qint64 m_total = 0;
    QString m_entryPath;
    QString m_error;
};
