#include "creportpe.h"

#include "creportlimits.h"
#include "creportstream.h"
#include "cstreamformat.h"
#include "seditorpictures.h"
#include "sreportitem.h"
#include "sreportpage.h"
#include "sreportrenderflags.h"

#include <QDataStream>
#include <QPainter>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

// The magic's characters and its terminating zero byte.
const char reportMagic[] = "FolioShelfkeepReportFile->";
constexpr int reportMagicLength = sizeof(reportMagic); // 27

// Reads the length word and the magic text every report file starts with.
bool readMagic(QDataStream &stream)
{
    quint32 magicLength = 0;
    stream >> magicLength;
    char magic[reportMagicLength];
    for (int i = 0; i < reportMagicLength; ++i) {
        qint8 byte = 0;
        stream >> byte;
        magic[i] = char(byte);
    }
    return CStreamFormat::ok(stream) && memcmp(magic, reportMagic, reportMagicLength) == 0;
}

// The fewest bytes of a page record (version 256: size and element count), and of a group
// (its page count).
constexpr qint64 minPageBytes = 8 + 8 + 4;
constexpr qint64 minGroupBytes = 4;

// Pages and blocks read so far, freed unless handed over to the document.
struct LoadedDocument
{
    QList<sReportPage *> blocks;
    QList<QList<sReportPage *>> groups;

    ~LoadedDocument()
    {
        qDeleteAll(blocks);
        for (const QList<sReportPage *> &group : qAsConst(groups))
            qDeleteAll(group);
    }
};

} // namespace

int CReportPE::saveReport(QDataStream &stream)
{
    if (pageGroups.isEmpty() || pageGroups.first().isEmpty())
        return -1;
    CStreamFormat::apply(stream);
    // The first page's preview, stored with a border and kept without one: the border is
    // drawn on a copy instead of painting the page twice.
    sReportPage *first = pageGroups.first().first();
    first->updatePreview(false);
    QImage framed = *first->preview();
    {
        QPainter painter(&framed);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(0, 0, framed.width() - 1, framed.height() - 1));
    }
    stream.writeBytes(reportMagic, reportMagicLength);
    stream << qint32(REPORT_FILE_VERSION) << reportName << qint32(1) << framed;

    stream << qint32(gridShown) << qint32(snap) << qint32(editorFlags->showBoundaries ? 1 : 0)
           << double(gridStepX) << double(gridStepY);

    for (sReportItem *content : blockElements()) {
        const int at = blocks.indexOf(content->block);
        if (at >= 0)
            content->index = at;
    }

    stream << qint32(blocks.size());
    for (const sReportPage *block : qAsConst(blocks))
        block->write(stream);
    stream << qint32(pageGroups.size());
    for (const QList<sReportPage *> &group : qAsConst(pageGroups)) {
        stream << qint32(group.size());
        for (const sReportPage *page : group)
            page->write(stream);
    }
    return 0;
}

bool CReportPE::readHeader(QDataStream &stream, QString &name, QImage &preview, bool *whole)
{
    CStreamFormat::apply(stream);
    name.clear();
    preview = QImage();
    if (whole)
        *whole = false;
    if (!readMagic(stream))
        return false;
    qint32 version = 0;
    stream >> version;
    if (!CStreamFormat::ok(stream) || version > REPORT_FILE_VERSION)
        return false;
    QString text;
    qint32 constant = 0;
    stream >> text >> constant;
    if (!CStreamFormat::ok(stream))
        return true;
    name = text;
    const bool pictureRead = CReportStream::readImage(stream, preview);
    if (whole)
        *whole = pictureRead;
    return true;
}

int CReportPE::loadReport(QDataStream &stream)
{
    CStreamFormat::apply(stream);
    currentPage = nullptr;
    if (!readMagic(stream))
        return -1;

    qint32 version = 0;
    stream >> version;
    if (!CStreamFormat::ok(stream)) {
        newReport();
        currentPage = nullptr;
        return -1;
    }
    if (version > REPORT_FILE_VERSION) {
        newReport();
        return -1;
    }

    // Everything is read into a document of its own first, so that a cut or damaged file
    // ends as a refused load instead of a half-read report.
    LoadedDocument loaded;
    QString name;
    qint32 constant = 0;
    QImage preview;
    stream >> name >> constant;
    CReportStream::readImage(stream, preview);
    qint32 grid = gridShown, snapOn = snap, boundaries = editorFlags->showBoundaries ? 1 : 0;
    double stepX = gridStepX, stepY = gridStepY;
    if (version >= 257) {
        stream >> grid >> snapOn;
        if (version >= 262)
            stream >> boundaries;
        stream >> stepX >> stepY;
    }
    auto stepFits = [](double step) {
        return std::isfinite(step) && step >= 0 && step <= CReportLimits::maxPageSide;
    };
    bool ok = CStreamFormat::ok(stream) && stepFits(stepX) && stepFits(stepY);
    if (ok && version >= 258) {
        qint32 blockCount = 0;
        stream >> blockCount;
        ok = CStreamFormat::ok(stream) && CStreamFormat::countFits(stream, blockCount, minPageBytes);
        for (qint32 i = 0; ok && i < blockCount; ++i) {
            auto *block = new sReportPage(editorPictures, collection);
            loaded.blocks.append(block);
            ok = block->read(stream, version);
        }
    }
    if (ok) {
        qint32 groupCount = 0;
        stream >> groupCount;
        ok = CStreamFormat::ok(stream) && CStreamFormat::countFits(stream, groupCount, minGroupBytes);
        for (qint32 g = 0; ok && g < groupCount; ++g) {
            loaded.groups.append(QList<sReportPage *>());
            qint32 pageCount = 0;
            stream >> pageCount;
            ok = CStreamFormat::ok(stream) && CStreamFormat::countFits(stream, pageCount, minPageBytes);
            for (qint32 p = 0; ok && p < pageCount; ++p) {
                auto *page = new sReportPage(editorPictures, collection);
                loaded.groups.last().append(page);
                ok = page->read(stream, version);
            }
        }
    }
    ok = ok && CStreamFormat::ok(stream);
    if (!ok) {
        // The structure of a new report, but no current page: callers take that as a
        // failed load, as for a wrong magic.
        newReport();
        currentPage = nullptr;
        return -1;
    }

    clearReport();
    reportName = name;
    gridShown = grid;
    snap = snapOn;
    editorFlags->showBoundaries = boundaries != 0;
    gridStepX = stepX;
    gridStepY = stepY;
    blocks = loaded.blocks;
    loaded.blocks.clear();
    pageGroups = loaded.groups;
    loaded.groups.clear();

    for (sReportPage *block : qAsConst(blocks))
        block->updatePreview(false);
    // Blocks take the identity their elements were saved with where it is free; the others
    // get a new one when first asked.
    for (sReportItem *content : blockElements()) {
        if (content->index >= 0 && content->index < blocks.size()) {
            sReportPage *block = blocks.at(content->index);
            if (block->identity == 0)
                adoptIdentity(block, content->key);
        }
    }
    for (const QList<sReportPage *> &group : qAsConst(pageGroups)) {
        for (sReportPage *page : group) {
            for (sReportItem *item : qAsConst(page->items)) {
                sReportItem *content = item->content;
                if (!content || content->kind() != sReportItem::ITEM_BLOCK)
                    continue;
                if (content->index >= 0 && content->index < blocks.size()) {
                    sReportPage *block = blocks.at(content->index);
                    content->key = blockIdentity(block);
                    content->block = block;
                    content->blockPreview = block->preview();
                } else {
                    content->block = nullptr;
                    content->blockPreview = nullptr;
                }
            }
            page->updatePreview(false);
        }
    }

    // The first page of the first group; a hand-made file whose first group is empty gets
    // the first page there is rather than no current page beside pages it holds.
    for (const QList<sReportPage *> &group : qAsConst(pageGroups)) {
        if (!group.isEmpty()) {
            currentPage = group.first();
            break;
        }
    }
    if (!currentPage)
        newReport();
    else if (version < 258)
        currentPage->name = tr("Pages");
    OnZoomNormal();
    return 0;
}
