/*
 * Turns a data set into a chip and back. setDataSet() copies a record into the chip's fields and
 * dataSet() collects them again, while writePayload() and readPayload() carry the same values
 * through a byte stream. A value added to the record has to be added in all four, or it is lost on
 * that path.
 */
#include "csdlitem.h"

#include "cappsettings.h"
#include "cstreamformat.h"
#include "cthemeresources.h"
#include "statrecords.h"

#include <QDataStream>
#include <QPainter>

CSDLItem::CSDLItem(CAppSettings *settings, QWidget *parent)
    : CChipItem(settings, parent)
{ }

StatDataSet CSDLItem::dataSet() const
{
    StatDataSet d;
    d.name = text;
    d.kind = kind;
    d.chartFlag = chartFlag;
    d.colorScheme = colorScheme;
    d.sourceKey = sourceKey;
    d.width = chipWidth;
    d.quantityKey = quantityKey;
    d.secondQuantityKey = secondQuantityKey;
    d.outputFormat = outputFormat;
    d.script = script;
    d.style = style;
    d.sorting = sorting;
    return d;
}

void CSDLItem::setDataSet(const StatDataSet &d)
{
    text = d.name;
    kind = d.kind;
    chartFlag = d.chartFlag;
    colorScheme = d.colorScheme;
    sourceKey = d.sourceKey;
    chipWidth = d.width;
    quantityKey = d.quantityKey;
    secondQuantityKey = d.secondQuantityKey;
    outputFormat = d.outputFormat;
    script = d.script;
    style = d.style;
    sorting = d.sorting;
}

// The order and the types here are the format that readPayload() expects. The ints go out as
// qint32 so that their size in the stream is fixed.
void CSDLItem::writePayload(QDataStream &stream) const
{
    stream << qint32(kind) << qint32(extra1) << qint32(extra2) << text << qint32(chartFlag)
           << qint32(colorScheme) << sourceKey << qint32(chipWidth) << quantityKey
           << secondQuantityKey << qint32(outputFormat) << script << qint32(style)
           << qint32(sorting);
}

bool CSDLItem::readPayload(QDataStream &stream)
{
    // The numbers pass through locals and reach the chip only after the stream check; the strings
    // are read straight into the members.
    qint32 kindRead = 0, first = 0, second = 0, chart = 0, scheme = 0, width = 0, format = 0,
           styleRead = 0, sortingRead = 0;
    stream >> kindRead >> first >> second >> text >> chart >> scheme >> sourceKey >> width
            >> quantityKey >> secondQuantityKey >> format >> script >> styleRead >> sortingRead;
    if (!CStreamFormat::ok(stream))
        return false;
    // A payload from elsewhere must not give a chip a kind the painter cannot show.
    kind = qBound(0, int(kindRead), 14);
    extra1 = first;
    extra2 = second;
    chartFlag = chart;
    // The range 0 to 17 matches the 18 entries of the colour combo in CStatsDlg.
    colorScheme = qBound(0, int(scheme), 17);
    chipWidth = width;
    outputFormat = format;
    style = styleRead;
    sorting = sortingRead;
    return true;
}

int CSDLItem::facePicture() const
{
    return CThemeResources::LmItemBig;
}

void CSDLItem::paintContent(QPainter *painter) const
{
    // A name longer than the chip ends in an ellipsis rather than in a letter cut by the edge.
    const QRect room(42, 1, width() - 50, height() - 5);
    // The name starts at 42, right of the icon, and is shortened to the same room: a chip 150 wide
    // leaves 100 for it.
    painter->drawText(room, Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(text, Qt::ElideRight, room.width()));
    // A chip without a valid kind has no icon rather than reading past the list.
    if (settings && settings->theme && kind >= 0 && kind < settings->theme->statPictures.size())
        painter->drawPixmap(5, 5, settings->theme->statPictures.at(kind));
}
