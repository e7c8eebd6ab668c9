#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

class QDataStream;
class QIODevice;

// Careful readers for the Qt types of stored streams. Qt's own operators trust the counts and
// sizes they find; these check them against what is left to read, so a damaged or hostile
// file fails cleanly instead of allocating gigabytes or decoding an absurd picture. What they
// accept is read exactly as Qt's operators read it, so files written by Qt's operators load
// unchanged. On failure the stream's status is set to an error.
class CCollectionStream
{
public:
    // Largest picture (width x height) accepted from a stream.
    static constexpr qint64 maxImagePixels = qint64(8192) * 8192;
    // Whether a picture of these sides (as a PNG header states them) is accepted.
    static bool pictureSizeFits(quint32 width, quint32 height);

    static bool readStrings(QDataStream &stream, QStringList &list);
    static bool readStrings(QDataStream &stream, QVector<QString> &list);
    static bool readByteArrays(QDataStream &stream, QList<QByteArray> &list);
    static bool readImage(QDataStream &stream, QImage &image);
    static bool readIcon(QDataStream &stream, QIcon &icon);

    // CStreamFormat::countFits with the device's size taken once per SizeScope: asking a file
    // for its size costs a system call, and a load checks hundreds of thousands of counts.
    static bool countFits(const QDataStream &stream, qint64 count, qint64 minBytesEach);

    // While one exists, the size of `stream`'s device is taken as fixed.
    class SizeScope
    {
    public:
        explicit SizeScope(const QDataStream &stream);
        ~SizeScope();
        SizeScope(const SizeScope &) = delete;
        SizeScope &operator=(const SizeScope &) = delete;

    private:
        const QIODevice *previousDevice;
        qint64 previousSize;
    };

    // Marks the stream as holding damaged data (and returns false, for `return fail(s);`).
    static bool fail(QDataStream &stream);

private:
    static bool skipImage(QDataStream &stream);
    static bool skipPng(QDataStream &stream);
};
