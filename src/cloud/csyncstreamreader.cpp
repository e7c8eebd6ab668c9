/*
 * Decodes a sync stream with a phase machine fed by arriving pieces. feed() appends to one buffer
 * and runs step() until bytes are lacking, the end is reached or something fails; a step consumes
 * a field by moving m_offset, tells the sink where needed and sets the next phase. The phases run
 * from the magic through the collection file to the attachment count, then loop over name, length
 * and body of the entries. finish() must follow the last feed(), since a stream that merely stops
 * is not noticed before.
 */
#include "csyncstreamreader.h"

#include "csyncstream.h"

namespace {

// Longest name (UTF-16 bytes) the reader holds; names on disk are far shorter.
constexpr qint64 maxNameBytes = 65536;

quint32 bigEndian32(const char *p)
{
    const auto *u = reinterpret_cast<const uchar *>(p);
    return (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | quint32(u[3]);
}

} // namespace

CSyncStreamReader::CSyncStreamReader(Sink *sink)
    : m_sink(sink)
{
}

// Needed before the same reader takes a second stream. The -1 in m_pending is what readString
// takes as "length not read yet".
void CSyncStreamReader::reset()
{
    m_phase = Magic;
    m_buffer.clear();
    m_offset = 0;
    m_pending = -1;
    m_remaining = 0;
    m_collectionSize = 0;
    m_count = 0;
    m_read = 0;
    m_total = 0;
    m_error.clear();
}

// Returns false so that callers can leave with it directly. An empty reason marks a stop by the
// sink, as opposed to a broken stream.
bool CSyncStreamReader::fail(const QString &why)
{
    m_phase = Failed;
    m_error = why;
    m_buffer.clear();
    m_offset = 0;
    return false;
}

bool CSyncStreamReader::feed(const QByteArray &piece)
{
    if (m_phase == Failed)
        return false;
    m_total += piece.size();
    m_buffer.append(piece);
    // A false step can mean missing bytes, the end or a failure, so the phase is checked
    // afterwards to tell a failure from the rest.
    while (step()) {
    }
    if (m_phase == Failed)
        return false;
    // Drop what was consumed, so the buffer holds at most one name and one piece.
    if (m_offset > 0) {
        m_buffer.remove(0, m_offset);
        m_offset = 0;
    }
    return true;
}

bool CSyncStreamReader::finish()
{
    if (m_phase == Failed)
        return false;
    if (m_phase != Done)
        return fail(QStringLiteral("the stream ended inside element %1 of %2").arg(m_read).arg(m_count));
    if (m_buffer.size() > m_offset)
        return fail(QStringLiteral("bytes follow the last attachment"));
    return true;
}

bool CSyncStreamReader::readLength(qint64 *length, bool *isNull)
{
    // Nothing is consumed until all four bytes are there, so the call can be repeated after the
    // next piece.
    if (m_buffer.size() - m_offset < 4)
        return false;
    const quint32 value = bigEndian32(m_buffer.constData() + m_offset);
    m_offset += 4;
    *isNull = value == CSyncStream::nullLength;
    *length = *isNull ? 0 : qint64(value);
    return true;
}

// A QString item: quint32 byte count (or the null marker), then UTF-16 big-endian units.
bool CSyncStreamReader::readString(QString *text)
{
    // The length is kept in m_pending across calls: when the text has not fully arrived, the next
    // call must not read the text bytes as a second length. A length of 6 waits for 6 bytes and
    // gives 3 units.
    if (m_pending < 0) {
        bool isNull = false;
        qint64 length = 0;
        if (!readLength(&length, &isNull))
            return false;
        // Checked before waiting for the text, so that a huge announced length cannot make the
        // buffer grow. An odd length cannot be whole UTF-16 units.
        if (length > maxNameBytes || (length & 1)) {
            fail(QStringLiteral("a name of %1 bytes").arg(length));
            return false;
        }
        m_pending = length;
    }
    if (m_buffer.size() - m_offset < m_pending)
        return false;
    const int units = int(m_pending / 2);
    QString result(units, Qt::Uninitialized);
    const auto *p = reinterpret_cast<const uchar *>(m_buffer.constData() + m_offset);
    for (int i = 0; i < units; ++i)
        result[i] = QChar(ushort((p[2 * i] << 8) | p[2 * i + 1]));
    m_offset += int(m_pending);
    m_pending = -1;
    *text = result;
    return true;
}

bool CSyncStreamReader::passBody(bool collection)
{
    // With 300 bytes buffered and 100 remaining, 100 go to the sink and 200 stay for the next
    // field. A true result means that the sink did not refuse, not that the body is complete;
    // step() tests m_remaining for that.
    const qint64 available = qMin<qint64>(m_buffer.size() - m_offset, m_remaining);
    if (available > 0) {
        const QByteArray piece = m_buffer.mid(m_offset, int(available));
        m_offset += int(available);
        m_remaining -= available;
        const bool ok = collection ? m_sink->collectionData(piece) : m_sink->attachmentData(piece);
        if (!ok)
            return fail(QString());
    }
    return true;
}

bool CSyncStreamReader::step()
{
    switch (m_phase) {
    case Magic: {
        if (m_buffer.size() - m_offset < 4)
            return false;
        const quint32 value = bigEndian32(m_buffer.constData() + m_offset);
        if (value != CSyncStream::magic)
            return fail(QStringLiteral("not a sync stream"));
        m_offset += 4;
        m_phase = CollectionName;
        return true;
    }
    case CollectionName: {
        QString name;
        if (!readString(&name))
            return false;
        if (!CSyncStream::isPlainName(name))
            return fail(QStringLiteral("unusable collection file name"));
        if (!m_sink->collectionName(name))
            return fail(QString());
        m_phase = CollectionLength;
        return true;
    }
    case CollectionLength: {
        bool isNull = false;
        qint64 length = 0;
        if (!readLength(&length, &isNull))
            return false;
        if (length > CSyncStream::maxElement)
            return fail(QStringLiteral("a collection file of %1 bytes").arg(length));
        m_collectionSize = m_remaining = length;
        m_phase = CollectionBody;
        return true;
    }
    case CollectionBody:
        if (!passBody(true))
            return false;
        if (m_remaining > 0)
            return false;
        if (!m_sink->collectionEnd(m_collectionSize))
            return fail(QString());
        m_phase = Count;
        return true;
    case Count: {
        if (m_buffer.size() - m_offset < 4)
            return false;
        m_count = bigEndian32(m_buffer.constData() + m_offset);
        m_offset += 4;
        if (!m_sink->attachmentCount(m_count))
            return fail(QString());
        m_phase = m_count == 0 ? Done : EntryName;
        return true;
    }
    case EntryName: {
        QString name;
        if (!readString(&name))
            return false;
        const QString path = CSyncStream::entryPath(name);
        if (path.isEmpty())
            return fail(QStringLiteral("unusable entry name"));
        // Kept in a member because the length may arrive with a later piece, and attachmentBegin
        // needs both.
        m_entryPath = path;
        m_phase = EntryLength;
        return true;
    }
    case EntryLength: {
        bool isNull = false;
        qint64 length = 0;
        if (!readLength(&length, &isNull))
            return false;
        if (length > CSyncStream::maxElement)
            return fail(QStringLiteral("an attachment of %1 bytes").arg(length));
        if (!m_sink->attachmentBegin(m_entryPath, length))
            return fail(QString());
        m_remaining = length;
        m_phase = EntryBody;
        return true;
    }
    case EntryBody:
        if (!passBody(false))
            return false;
        // An empty attachment has nothing remaining here and so ends without a call of
        // attachmentData.
        if (m_remaining > 0)
            return false;
        if (!m_sink->attachmentEnd())
            return fail(QString());
        ++m_read;
        m_phase = m_read == m_count ? Done : EntryName;
        return true;
    case Done:
        if (m_buffer.size() > m_offset)
            return fail(QStringLiteral("bytes follow the last attachment"));
        return false;
    case Failed:
        return false;
    }
    return false;
}
