/*
 * Packs a list of values as a big-endian 32-bit payload length and a QDataStream body, and takes
 * such messages back out of a growing buffer. Both directions apply CStreamFormat, so that writer
 * and reader agree.
 */
#include "cscriptchannel.h"

#include "cstreamformat.h"

#include <QDataStream>
#include <QtEndian>

QByteArray CScriptChannel::encode(const QVariantList &message)
{
    QByteArray payload;
    {
        QDataStream out(&payload, QIODevice::WriteOnly);
        CStreamFormat::apply(out);
        out << message;
    }
    QByteArray framed(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(payload.size()), framed.data());
    return framed + payload;
}

bool CScriptChannel::take(QByteArray &buffer, QVariantList &message, qint64 maxBytes, bool *tooLarge)
{
    *tooLarge = false;
    if (buffer.size() < 4)
        return false;
    const quint32 length = qFromBigEndian<quint32>(buffer.constData());
    if (qint64(length) > maxBytes) {
        *tooLarge = true;
        return false;
    }
    // A 10-byte payload needs 14 buffered bytes; until then the buffer stays untouched.
    if (quint32(buffer.size() - 4) < length)
        return false;
    const QByteArray payload = buffer.mid(4, int(length));
    buffer.remove(0, int(length) + 4);
    QDataStream in(payload);
    CStreamFormat::apply(in);
    message.clear();
    in >> message;
    // The bytes have already left the buffer, so an unreadable payload counts as taken, with an
    // empty list as its message.
    if (!CStreamFormat::ok(in) || message.isEmpty())
        message = QVariantList();
    return true;
}
