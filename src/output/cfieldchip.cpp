/*
 * Lets a field chip store itself in a stream, load itself back and draw its text; the two payload
 * methods must mirror each other.
 */
#include "cfieldchip.h"

#include "cstreamformat.h"
#include "cthemeresources.h"

#include <QDataStream>
#include <QPainter>

void CFieldChip::writePayload(QDataStream &stream) const
{
    stream << qint32(fieldIndex) << qint32(extra1) << qint32(extra2) << text << qint32(fieldType);
}

bool CFieldChip::readPayload(QDataStream &stream)
{
    // Fixed 32-bit locals match what writePayload() stores; changing a width or the order would
    // misread chips already stored.
    qint32 field = 0;
    qint32 first = 0;
    qint32 second = 0;
    qint32 type = 0;
    stream >> field >> first >> second >> text >> type;
    fieldIndex = field;
    extra1 = first;
    extra2 = second;
    fieldType = type;
    return CStreamFormat::ok(stream);
}

int CFieldChip::facePicture() const
{
    return CThemeResources::LmItem;
}

void CFieldChip::paintContent(QPainter *painter) const
{
    painter->drawText(QRect(1, 1, width() - 2, height() - 5), Qt::AlignCenter, text);
}
