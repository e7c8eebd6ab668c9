#pragma once

#include <QtGlobal>

class QDataStream;
class QImage;
class QPainterPath;

// Guarded readers for the Qt types of a report file whose own stream readers trust the data:
// the outline path reader appends as many elements as the file claims, and the picture
// reader allocates whatever size the embedded picture header claims. Each checks the bytes
// ahead before handing the stream to Qt and refuses (stream status set, false) what cannot be
// a value this program wrote.
class CReportStream
{
public:
    static bool readPath(QDataStream &stream, QPainterPath &path);
    static bool readImage(QDataStream &stream, QImage &image);
    // Marks the stream as damaged.
    static void refuse(QDataStream &stream);
};
