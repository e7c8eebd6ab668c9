#pragma once

#include "cchipitem.h"

struct StatDataSet;

// One data-set chip of the statistic manager's lists. It carries every value of one data set,
// so a chip moved between or within lists keeps its whole data set.
class CSDLItem : public CChipItem
{
    Q_OBJECT
public:
    CSDLItem(CAppSettings *settings, QWidget *parent);

    // The data set the chip carries, and taking one over.
    StatDataSet dataSet() const;
    void setDataSet(const StatDataSet &set);

    void writePayload(QDataStream &stream) const override;
    bool readPayload(QDataStream &stream) override;

    int chartFlag = 0;
    int kind = -1;
    int colorScheme = 0;
    int chipWidth = 0; // the data set's width on the panel
    int style = 0;
    int sorting = 0;
    QString quantityKey;
    QString secondQuantityKey;
    int outputFormat = 0;
    QString script;
    QString sourceKey;

protected:
    int facePicture() const override;
    void paintContent(QPainter *painter) const override;
};
