#pragma once

#include "cchipitem.h"

// A chip that stands for one field of the collection: the quick cards creator's and the
// checklist and cards wizard's chips.
class CFieldChip : public CChipItem
{
    Q_OBJECT
public:
    using CChipItem::CChipItem;

    void writePayload(QDataStream &stream) const override;
    bool readPayload(QDataStream &stream) override;

    int fieldIndex = 0;
    int fieldType = 0;

protected:
    int facePicture() const override;
    void paintContent(QPainter *painter) const override;
};
