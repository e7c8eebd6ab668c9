#pragma once

#include <QDataStream>

// Every stored or sent data stream of the program goes through this class, so that files
// written by older releases (Qt 4.8 stream layout) and by this one stay interchangeable.
class CStreamFormat
{
public:
    static constexpr int version = QDataStream::Qt_4_8;

    // Sets the stream layout on a stream used for reading or writing.
    static void apply(QDataStream &stream);

    // True when `count` records of at least `minBytesEach` bytes can still be read from the
    // stream's device. Used to refuse absurd counts from damaged or hostile files before
    // allocating anything. A sequential device without a known size always passes.
    static bool countFits(const QDataStream &stream, qint64 count, qint64 minBytesEach);

    // True when the stream has read everything it was asked for without error.
    static bool ok(const QDataStream &stream) { return stream.status() == QDataStream::Ok; }
};
