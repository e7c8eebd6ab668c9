#include "sreportpage.h"

#include "creportlimits.h"
#include "creportstream.h"
#include "cstreamformat.h"
#include "sreportitem.h"

#include <QDataStream>

namespace {

// The fewest bytes one element of a page record can take (a container record without
// content, every text empty): used to refuse element counts the data cannot hold.
constexpr qint64 minElementBytes = 4 + 2 + 4 + 4 + 9 * 8 + 8 + 2 * 8 + 4 + 11 + 2 * 8 + 4 + 2
                                   + 4 + 8 + 4 + 8 + 11 + 4 + 4 + 11 + 4 + 1;

} // namespace

void sReportPage::write(QDataStream &stream) const
{
    stream << double(pageSize.width()) << double(pageSize.height()) << name
           << qint32(repeatCount) << qint32(reserved) << pageBackground.color
           << qint8(pageBackground.mode) << pageBackground.image << qint32(items.size());
    for (const sReportItem *item : items) {
        item->write(stream);
        stream << qint8(item->content ? 1 : 0);
        if (item->content)
            item->content->write(stream);
    }
}

bool sReportPage::read(QDataStream &stream, int version)
{
    double width = 0, height = 0;
    stream >> width >> height;
    pageSize = QSizeF(width, height);
    // A page the page dialog cannot make: nothing sensible can be printed on it.
    if (!CStreamFormat::ok(stream) || !CReportLimits::pageSizeFits(pageSize)) {
        CReportStream::refuse(stream);
        return false;
    }
    if (version >= 258) {
        qint32 repeat = 0, spare = 0;
        stream >> name >> repeat >> spare;
        repeatCount = repeat;
        reserved = spare;
    }
    if (version >= 259) {
        qint8 mode = -1;
        stream >> pageBackground.color >> mode;
        pageBackground.mode = mode;
        if (!CReportStream::readImage(stream, pageBackground.image))
            return false;
    }
    qint32 count = 0;
    stream >> count;
    if (!CStreamFormat::ok(stream) || !CStreamFormat::countFits(stream, count, minElementBytes)) {
        CReportStream::refuse(stream);
        return false;
    }
    for (qint32 i = 0; i < count; ++i) {
        auto *container = new sReportItem(collection);
        if (!container->read(stream, version)) {
            delete container;
            return false;
        }
        qint8 marker = 0;
        stream >> marker;
        if (marker == 1) {
            auto *content = new sReportItem(collection);
            if (!content->read(stream, version)) {
                delete content;
                delete container;
                return false;
            }
            // The content is painted with its container's transform on top of its own.
            if (!CReportLimits::transformFits(content->transform() * container->transform())) {
                CReportStream::refuse(stream);
                delete content;
                delete container;
                return false;
            }
            container->content = content;
            content->container = container;
        }
        if (!CStreamFormat::ok(stream)) {
            delete container;
            return false;
        }
        items.append(container);
    }
    return true;
}
