/*
 * Owns the pages and blocks of one report through raw pointers and keeps the view settings stored
 * with them. newReport, clearReport and the destructor control how long pages live, while
 * deleteBlock also has to remove the elements that point to a block. Blocks are looked up by an
 * identity number, which is either handed out when first asked for or adopted from saved text;
 * both ways share one process-wide counter.
 */
#include "creportpe.h"

#include "barcodeimage.h"
#include "cappsettings.h"
#include "ctranslate.h"
#include "seditorpictures.h"
#include "sreportitem.h"
#include "sreportpage.h"
#include "sreportrenderflags.h"

#include <limits>

CReportPE::CReportPE(CDataFile *collection, CAppSettings *settings)
    : collection(collection)
    , settings(settings)
{
    editorPictures = new sEditorPictures;
    if (settings)
        editorPictures->loadFrom(settings->imagesFolder);
    editorFlags = new sReportRenderFlags(collection);
    editorFlags->showBoundaries = true;
    // Needs both editor objects built above. While the constructor runs, the OnZoomNormal call
    // inside reaches this class's version even when a derived object is being built.
    newReport();
}

CReportPE::~CReportPE()
{
    // Pages go first: they were built with the editorPictures pointer that is deleted below.
    clearReport();
    delete editorFlags;
    delete editorPictures;
}

QString CReportPE::tr(const char *text) const
{
    const QString source = QLatin1String(text);
    if (!settings)
        return source;
    return translate(settings->translations, source);
}

void CReportPE::clearReport()
{
    currentPage = nullptr;
    for (QList<sReportPage *> &group : pageGroups) {
        qDeleteAll(group);
        group.clear();
    }
    pageGroups.clear();
    qDeleteAll(blocks);
    blocks.clear();
}

void CReportPE::newReport()
{
    clearReport();
    auto *page = new sReportPage(editorPictures, collection);
    currentPage = page;
    pageGroups.append(QList<sReportPage *>() << page);
    reportName = tr("New report");
    fileName = QStringLiteral("untitled.fsr");
    page->name = tr("Untitled");
    gridShown = 1;
    snap = 1;
    editorFlags->showBoundaries = true;
    gridStepX = 10.0;
    gridStepY = 10.0;
    OnZoomNormal();
}

namespace {

// Identity numbers are handed out once per process; numbers adopted from files move the
// counter past them, so a new block never takes a number a loaded one holds.
quint64 nextIdentity = 1;

} // namespace

// Changes the block although it is const: identity 0 means no number yet, so the first call
// assigns one and later calls return the same text.
QString CReportPE::blockIdentity(const sReportPage *block)
{
    if (!block)
        return QString();
    if (block->identity == 0)
        block->identity = nextIdentity++;
    return QString::number(block->identity);
}

bool CReportPE::adoptIdentity(sReportPage *block, const QString &text)
{
    bool ok = false;
    const quint64 number = text.toULongLong(&ok);
    // Writing the number back refuses other spellings: "007" parses as 7 but differs from "7". The
    // highest value is refused because number + 1 below would wrap to 0, the mark for no identity.
    if (!ok || number == 0 || number == std::numeric_limits<quint64>::max()
        || text != QString::number(number))
        return false;
    for (const sReportPage *other : qAsConst(blocks)) {
        if (other != block && other->identity == number)
            return false;
    }
    block->identity = number;
    // With the counter at 5, adopting 41 moves it to 42, while adopting 3 leaves it at 5.
    if (number >= nextIdentity)
        nextIdentity = number + 1;
    return true;
}

// Blocks that have no number yet get one while being compared, so a search can use up identities.
sReportPage *CReportPE::findBlock(const QString &identity) const
{
    for (sReportPage *block : blocks) {
        if (blockIdentity(block) == identity)
            return block;
    }
    return nullptr;
}

QList<sReportItem *> CReportPE::blockElements() const
{
    QList<sReportItem *> list;
    for (const QList<sReportPage *> &group : pageGroups) {
        for (const sReportPage *page : group) {
            for (sReportItem *item : page->items) {
                if (item->content && item->content->kind() == sReportItem::ITEM_BLOCK)
                    list.append(item->content);
            }
        }
    }
    return list;
}

void CReportPE::deleteBlock(sReportPage *block)
{
    const int at = blocks.indexOf(block);
    if (at < 0)
        return;
    // Every page that may place a block: the pages of all groups, and the blocks themselves
    // (a damaged or hand-made file can nest them).
    QList<sReportPage *> pages = blocks;
    for (const QList<sReportPage *> &group : qAsConst(pageGroups))
        pages += group;
    for (sReportPage *page : qAsConst(pages)) {
        // Runs backwards so that takeAt shifts only entries already checked.
        for (int i = page->items.size() - 1; i >= 0; --i) {
            sReportItem *content = page->items.at(i)->content;
            if (content && content->kind() == sReportItem::ITEM_BLOCK && content->block == block)
                delete page->items.takeAt(i);
        }
    }
    blocks.removeAt(at);
    if (currentPage == block) {
        currentPage = nullptr;
        if (!pageGroups.isEmpty() && !pageGroups.first().isEmpty())
            currentPage = pageGroups.first().first();
    }
    delete block;
}

QImage CReportPE::barcodeImage(int type, const QString &text, const QColor &colour)
{
    // The leading :: picks the free function; without it the call would find this method again and
    // recurse.
    return ::barcodeImage(type, text, colour);
}

QImage CReportPE::qrCodeImage(const QString &text, const QColor &colour)
{
    return ::qrCodeImage(text, colour);
}
