#pragma once

#include "cappsettings.h"
#include "cdatafile.h"
#include "creportpe.h"
#include "cstorage.h"
#include "skcollectionbuilder.h"
#include "sreportitem.h"
#include "sreportpage.h"

#include <QDataStream>
#include <QPainter>
#include <QTemporaryDir>

#include <memory>

// Fixtures of the card tests: book collections with covers, and card templates.
namespace CardFixture {

// A cover picture: the book's colour, a light frame and the title.
inline QImage cover(int n, const QString &title, int width = 120, int height = 170)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((n * 37) % 360, 150, 150));
    QPainter painter(&image);
    painter.setPen(QPen(QColor(240, 220, 150), 4));
    painter.drawRect(8, 8, width - 17, height - 17);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(height / 9);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(14, 14, width - 28, height - 28), Qt::AlignCenter | Qt::TextWordWrap, title);
    return image;
}

// The titles of the fixture books.
inline QString title(int n)
{
    static const char *const names[] = {"Emma", "Dune", "Ubik", "Persuasion", "Hyperion",
                                        "Middlemarch", "Solaris", "Beloved", "Ulysses", "Kindred"};
    return QString::fromLatin1(names[n % 10]) + (n >= 10 ? QStringLiteral(" %1").arg(n / 10 + 1) : QString());
}

// A collection of the default book template with `count` books; every book's thumbnail
// previews hold its cover.
inline void fillBooks(CDataFile *file, int count, bool covers = true)
{
    SkCollectionBuilder b(file);
    b.defaultTemplate(QStringLiteral("Cards"));
    const int thumb = file->findFieldByType(CDataFile::FT_ICON);
    for (int i = 0; i < count; ++i) {
        CDataFile::slinedata *item = b.addItem();
        b.set(item, QStringLiteral("title"), title(i));
        b.set(item, QStringLiteral("authors"), QStringList {QStringLiteral("Author %1").arg(i % 7)});
        b.set(item, QStringLiteral("publ"), QStringLiteral("Publisher %1").arg(i % 3));
        if (covers && thumb >= 0)
            SkCollectionBuilder::value<CDataFile::siconvalue>(item, thumb).previews = {cover(i, title(i))};
    }
}

// The bytes of a card template: a page of the given size holding one field element.
inline QByteArray cardTemplate(CDataFile *file, const QString &name, const QSizeF &size, const QString &key)
{
    CReportPE report(file, file->settings);
    report.reportName = name;
    report.currentPage->setSize(size);
    auto *container = new sReportItem(file);
    container->setKind(sReportItem::ITEM_CONTAINER);
    QPainterPath outline;
    outline.addRect(0, 0, size.width() - 4, 40);
    container->setPath(outline);
    container->setSize(outline.boundingRect().size());
    container->fixedContent = true;
    container->moveBy(2, 2);
    auto *content = new sReportItem(file);
    content->setKind(sReportItem::ITEM_FIELD);
    content->key = key;
    content->setSize(outline.boundingRect().size());
    content->container = container;
    container->content = content;
    report.currentPage->addItem(container);
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    report.saveReport(out);
    return bytes;
}

// A template whose header reads but whose document is cut short.
inline QByteArray damagedTemplate(CDataFile *file, const QString &name)
{
    const QByteArray whole = cardTemplate(file, name, QSizeF(200, 150), QStringLiteral("title"));
    return whole.left(whole.size() - 40);
}

} // namespace CardFixture
