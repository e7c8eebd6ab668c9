#include "sreportitem.h"

#include "creportlimits.h"
#include "creportstream.h"
#include "cstreamformat.h"

#include <QDataStream>

#include <cmath>

namespace {

// Flags are stored inverted: 0 when set, 1 when clear.
void writeInverted(QDataStream &stream, bool flag)
{
    stream << qint8(flag ? 0 : 1);
}

bool readInverted(QDataStream &stream)
{
    qint8 byte = 1;
    stream >> byte;
    return byte == 0;
}

} // namespace

void sReportItem::write(QDataStream &stream) const
{
    stream << qint32(itemKind);
    writeInverted(stream, boundCaption);
    writeInverted(stream, freeText);
    stream << reservedText << key << itemTransform << double(itemRotation) << itemSize
           << itemPath << color << reservedSize << picture;
    writeInverted(stream, reservedFlag);
    writeInverted(stream, fixedContent);
    stream << text << font << qint64(alignment) << qint32(penStyle) << double(penWidth)
           << penColor << qint32(index) << qint32(frame) << frameColor << qint32(pictureMode)
           << qint32(blockOrder) << qint32(pictureNumber) << qint32(barcodeType);
}

bool sReportItem::read(QDataStream &stream, int version)
{
    qint32 k = 0;
    stream >> k;
    itemKind = k;
    boundCaption = readInverted(stream);
    freeText = readInverted(stream);
    stream >> reservedText >> key >> itemTransform;
    double r = 0;
    stream >> r >> itemSize;
    itemRotation = r;
    // Nothing of an element is painted before its geometry is known to be one the designer
    // can make: an extreme shear or scale makes the font rasteriser fail inside Qt.
    if (!CStreamFormat::ok(stream) || !CReportLimits::transformFits(itemTransform)
        || !std::isfinite(r) || std::fabs(r) > 360 || !CReportLimits::elementSizeFits(itemSize)) {
        CReportStream::refuse(stream);
        return false;
    }
    if (!CReportStream::readPath(stream, itemPath) || !CReportLimits::pathFits(itemPath)) {
        CReportStream::refuse(stream);
        return false;
    }
    stream >> color >> reservedSize;
    if (!CReportStream::readImage(stream, picture))
        return false;
    reservedFlag = readInverted(stream);
    fixedContent = readInverted(stream);
    stream >> text;
    // Field elements show the field's current title in the design look, whatever title was
    // stored; macros and free texts name no field and keep their text.
    if (!key.isEmpty() && collection) {
        for (const CDataFile::sfielddata &field : qAsConst(collection->fields)) {
            if (field.key == key) {
                text = field.title;
                break;
            }
        }
    }
    qint64 align = 1;
    qint32 style = 1, idx = 0, frm = 0, mode = 1;
    double width = 1.0;
    stream >> font >> align >> style >> width >> penColor >> idx >> frm >> frameColor >> mode;
    if (!CReportLimits::fontFits(font) || !std::isfinite(width) || width < 0
        || width > CReportLimits::maxPageSide) {
        CReportStream::refuse(stream);
        return false;
    }
    alignment = int(align);
    penStyle = style;
    penWidth = width;
    index = idx;
    frame = frm;
    pictureMode = mode;
    pictureNumber = 0;
    barcodeType = 0;
    qint32 value = 0;
    if (version >= 258) {
        stream >> value;
        blockOrder = value;
    }
    if (version >= 260) {
        stream >> value;
        pictureNumber = value;
    }
    if (version >= 261) {
        stream >> value;
        barcodeType = value;
    }
    return CStreamFormat::ok(stream);
}
