#pragma once

#include "creportpe.h"
#include "sreportitem.h"
#include "sreportpage.h"

#include <QDataStream>
#include <QPainterPath>

// Builders for report fixtures: elements placed as the designer places them.
namespace ReportFixture {

// A container at rect on the page holding a content of the given kind and key; returns the
// content.
inline sReportItem *place(sReportPage *page, int kind, const QString &key, const QRectF &rect)
{
    auto *container = new sReportItem(page->collection);
    container->setKind(sReportItem::ITEM_CONTAINER);
    QPainterPath outline;
    outline.addRect(0, 0, rect.width(), rect.height());
    container->setPath(outline);
    container->setSize(rect.size());
    container->setTransform(QTransform::fromTranslate(rect.left(), rect.top()));
    container->fixedContent = true;
    auto *content = new sReportItem(page->collection);
    content->setKind(kind);
    content->key = key;
    content->setSize(rect.size());
    content->container = container;
    container->content = content;
    page->addItem(container);
    return content;
}

// A block element on the page showing block, with its order.
inline sReportItem *placeBlock(sReportPage *page, sReportPage *block, int order, const QRectF &rect)
{
    sReportItem *content = place(page, sReportItem::ITEM_BLOCK, CReportPE::blockIdentity(block), rect);
    content->block = block;
    content->blockOrder = order;
    content->blockPreview = block->preview();
    return content;
}

inline QByteArray save(CReportPE &report)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    const int result = report.saveReport(out);
    return result == 0 ? bytes : QByteArray();
}

inline int load(CReportPE &report, const QByteArray &bytes)
{
    QDataStream in(bytes);
    return report.loadReport(in);
}

} // namespace ReportFixture
