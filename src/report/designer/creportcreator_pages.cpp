/*
 * Keeps the page strip and the block strip in step with the canvas document and carries out the
 * add, delete, reorder and property commands on pages and blocks. The document lives in the
 * canvas: rebuildStrips() makes the tiles from its lists, and each tile carries its sReportPage
 * pointer in data, which the handlers cast back. Only the order travels from tiles to document,
 * through the two sync methods, so the delete and property commands call them first.
 * canvas->currentPage may be a page or a block. Handlers that switch it drop currentElement and
 * fades, then refresh the canvas, the property grid and the buttons.
 */
#include "creportcreator.h"

#include "cinfodlgwin.h"
#include "ciconlist.h"
#include "cilitem.h"
#include "cpapersizedlg.h"
#include "cpapersizedlgwin.h"
#include "creportcanvas.h"
#include "creportpepages.h"
#include "sreportitem.h"
#include "sreportpage.h"

#include <QPushButton>

namespace {
// Page sizes are held in quarter millimetres, while the paper dialog works in inches: 25.4 mm
// times 4 gives 101.6 units per inch, so a width of 840 units is 210 mm or about 8.27 inches.
const double kUnitsPerInch = 4 * 25.4;
} // namespace

// Returns a copy of the list, though the pages in it are the document's own. Reordering or
// removing pages must therefore go through canvas->pageGroups.first(); changing this result has no
// effect on the document.
QList<sReportPage *> CReportCreator::firstGroup() const
{
    return canvas->pageGroups.isEmpty() ? QList<sReportPage *>() : canvas->pageGroups.first();
}

// A count of 0 stands for unlimited repetition and is shown as the infinity sign; other counts are
// shown as plain numbers.
QString CReportCreator::repeatText(int count)
{
    return count == 0 ? QString(QChar(0x221E)) : QString::number(count);
}

// Brings an existing tile up to date after a property change without rebuilding the strip, so the
// selection stays as it is. Blocks pass withCount as false because their tiles carry no repeat
// count.
void CReportCreator::refreshTile(CILItem *tile, const sReportPage *page, bool withCount)
{
    if (!tile || !page)
        return;
    tile->caption = page->name;
    if (withCount)
        tile->secondText = repeatText(page->repeatCount);
    tile->update();
}

// Clearing the strips discards the old tiles, so a CILItem pointer fetched earlier must not be
// used after this call. Nothing is selected here; callers select the right tile afterwards, and
// updateButtons() has to follow that because it reads the strip selection.
void CReportCreator::rebuildStrips()
{
    pages->pageList->clear();
    pages->blockList->clear();
    for (sReportPage *page : firstGroup()) {
        CILItem *tile = pages->pageList->addItem(page->name, 0, page);
        tile->data = page;
        tile->secondText = repeatText(page->repeatCount);
    }
    for (sReportPage *block : qAsConst(canvas->blocks)) {
        CILItem *tile = pages->blockList->addItem(block->name, 0, nullptr);
        tile->data = block;
    }
    pages->pageList->update();
    pages->blockList->update();
}

void CReportCreator::refresh()
{
    rebuildStrips();
    // The current page sits in one of the two lists, pages or blocks, so the same pointer is
    // offered to both strips.
    pages->pageList->selectItem(canvas->currentPage, true);
    pages->blockList->selectItem(canvas->currentPage, true);
    updateButtons();
}

// Derives the button states from two separate selections: the elements selected on the current
// page, and the tile selected in each strip. It must run after either of them changes.
void CReportCreator::updateButtons()
{
    QList<sReportItem *> selected;
    if (canvas->currentPage)
        canvas->currentPage->selectedItems(selected, false);
    const bool any = !selected.isEmpty();
    deleteButton->setEnabled(any);
    frontButton->setEnabled(any);
    backButton->setEnabled(any);
    const bool pageTile = pages->pageList->selectedItem() != nullptr;
    pages->pagePropButton->setEnabled(pageTile);
    // A report keeps at least one page, so deleting needs two or more in the group. OnDelPage()
    // checks the same limit again.
    pages->delPageButton->setEnabled(pageTile && firstGroup().size() >= 2);
    const bool blockTile = pages->blockList->selectedItem() != nullptr;
    pages->delBlockButton->setEnabled(blockTile);
    pages->blockPropButton->setEnabled(blockTile);
}

// Takes the tile order over into the document. The sorted copies compare the contents regardless
// of order: tiles B, A against pages A, B match and the new order is stored, while tiles that lack
// a page, or hold a foreign one, leave the document untouched. It is marked modified only if the
// order really differs, so calling this without a preceding drag costs nothing.
void CReportCreator::syncPagesFromStrip()
{
    if (canvas->pageGroups.isEmpty())
        return;
    QList<sReportPage *> order;
    for (CILItem *tile : pages->pageList->tiles())
        order << static_cast<sReportPage *>(tile->data);
    // Only a true reordering of the same pages is taken over.
    QList<sReportPage *> sortedNew = order;
    QList<sReportPage *> sortedOld = canvas->pageGroups.first();
    std::sort(sortedNew.begin(), sortedNew.end());
    std::sort(sortedOld.begin(), sortedOld.end());
    if (sortedNew != sortedOld)
        return;
    if (canvas->pageGroups.first() != order) {
        canvas->pageGroups.first() = order;
        markModified();
    }
}

void CReportCreator::syncBlocksFromStrip()
{
    QList<sReportPage *> order;
    for (CILItem *tile : pages->blockList->tiles())
        order << static_cast<sReportPage *>(tile->data);
    QList<sReportPage *> sortedNew = order;
    QList<sReportPage *> sortedOld = canvas->blocks;
    std::sort(sortedNew.begin(), sortedNew.end());
    std::sort(sortedOld.begin(), sortedOld.end());
    if (sortedNew != sortedOld)
        return;
    if (canvas->blocks != order) {
        canvas->blocks = order;
        markModified();
    }
}

void CReportCreator::OnListDrop()
{
    syncPagesFromStrip();
}

void CReportCreator::OnBlockDrop()
{
    syncBlocksFromStrip();
}

// Makes the tile's page or block the current one. Selecting the tile that is already current skips
// the switch, so the element selection on the canvas survives and only the buttons are updated.
void CReportCreator::OnPageSelected(CILItem *tile)
{
    if (!tile || !tile->data)
        return;
    auto *page = static_cast<sReportPage *>(tile->data);
    pages->pageList->selectItem(page, true);
    pages->blockList->selectItem(page, true);
    if (page != canvas->currentPage) {
        if (sReportPage *previous = canvas->currentPage) {
            // The page being left may be a block that was just edited. Its preview is redrawn and
            // handed to the block elements in the first group whose key equals its identity, so
            // pages showing the block do not keep an outdated picture.
            previous->updatePreview(false);
            const QString identity = CReportPE::blockIdentity(previous);
            for (sReportPage *p : firstGroup()) {
                for (sReportItem *container : qAsConst(p->items)) {
                    sReportItem *content = container->content;
                    if (content && content->kind() == sReportItem::ITEM_BLOCK && content->key == identity)
                        content->blockPreview = previous->preview();
                }
            }
        }
        // The current element and the fades belong to the page being left, so they are dropped
        // before currentPage moves on.
        canvas->currentElement = nullptr;
        canvas->fades.clear();
        canvas->currentPage = page;
        canvas->refresh();
        OnPageSelectionChanged();
    }
    updateButtons();
}

void CReportCreator::OnAddPage()
{
    const QList<sReportPage *> group = firstGroup();
    // A new page copies the size of the first page. Without one it gets 840 by 1188 units, which
    // is 210 by 297 mm, or A4.
    const QSizeF size = group.isEmpty() ? QSizeF(840, 1188) : group.first()->size();
    // The group was copied before the page is added, so its size plus one is the new page's
    // number: with two pages present the third gets the number 3.
    sReportPage *page = canvas->addPage(size, caption("Pages") + QLatin1Char(' ') + QString::number(group.size() + 1));
    rebuildStrips();
    pages->blockList->clearSelection();
    pages->pageList->selectItem(page, true);
    canvas->currentElement = nullptr;
    canvas->fades.clear();
    canvas->currentPage = page;
    canvas->refresh();
    markModified();
    OnPageSelectionChanged();
    updateButtons();
}

void CReportCreator::OnDelPage()
{
    // A pending tile order is stored first, because rebuildStrips() below recreates the tiles in
    // document order and would otherwise undo it.
    syncPagesFromStrip();
    CILItem *tile = pages->pageList->selectedItem();
    if (canvas->pageGroups.isEmpty() || canvas->pageGroups.first().size() < 2 || !tile)
        return;
    const QString text = caption("Are You sure?") + QStringLiteral("\r\n")
                         + caption("Do You want to delete selected item?");
    // The question returns 0 for consent; anything else leaves the document as it is.
    if (CInfoDlgWin::question(caption("Question"), text, settings, this) != 0)
        return;
    auto *page = static_cast<sReportPage *>(tile->data);
    if (!canvas->pageGroups.first().removeOne(page))
        return;
    canvas->currentElement = nullptr;
    canvas->fades.clear();
    // At least two pages were present before the removal, so the group still has a first page
    // here.
    canvas->currentPage = canvas->pageGroups.first().first();
    rebuildStrips();
    pages->pageList->selectItem(canvas->currentPage, true);
    canvas->refresh();
    markModified();
    OnPageSelectionChanged();
    updateButtons();
    // The page is destroyed last, once the group, the current page, the tiles and the property
    // rows have all moved away from it.
    delete page;
}

void CReportCreator::OnPageProp()
{
    syncPagesFromStrip();
    CILItem *tile = pages->pageList->selectedItem();
    if (!tile)
        return;
    // The edits go to the canvas's current page; the selected tile only shows that a page, not a
    // block, is active.
    sReportPage *page = canvas->currentPage;
    if (!page)
        return;
    auto *dialog = new CPaperSizeDlgWin(settings, this, true, CPaperSizeDlg::PAPER_PAGE);
    CPaperSizeDlg *content = dialog->content;
    content->widthEdit->setText(QString::number(page->size().width() / kUnitsPerInch, 'f', 2));
    content->heightEdit->setText(QString::number(page->size().height() / kUnitsPerInch, 'f', 2));
    content->matchPaperSize();
    content->titleEdit->setText(page->name);
    content->pages = page->repeatCount;
    content->addPagesCombo();
    dialog->exec();
    // A result of 0 means the dialog was accepted. Its values are read before the dialog is
    // deleted below.
    if (content->result == 0) {
        page->name = content->titleEdit->text();
        setPageSize(page, content->widthInches, content->heightInches);
        page->repeatCount = content->pages;
        canvas->OnZoomNormal();
        refreshTile(pages->pageList->selectedItem(), page, true);
        markModified();
    }
    delete dialog;
}

void CReportCreator::OnAddBlock()
{
    auto *dialog = new CPaperSizeDlgWin(settings, this, true, CPaperSizeDlg::PAPER_PAGE);
    CPaperSizeDlg *content = dialog->content;
    content->matchPaperSize();
    dialog->exec();
    sReportPage *block = nullptr;
    if (content->result == 0) {
        // The dialog returns inches, converted here to document units: 4 inches become 406.4. The
        // block is created while the dialog's content still exists, and a null block afterwards
        // means the user cancelled or nothing was created, so strips and canvas stay untouched.
        block = canvas->addBlock(QSizeF(content->widthInches * kUnitsPerInch,
                                        content->heightInches * kUnitsPerInch),
                                 content->titleEdit->text());
    }
    delete dialog;
    if (!block)
        return;
    rebuildStrips();
    pages->pageList->clearSelection();
    pages->blockList->selectItem(block, true);
    canvas->currentElement = nullptr;
    canvas->fades.clear();
    canvas->currentPage = block;
    canvas->refresh();
    markModified();
    OnPageSelectionChanged();
    updateButtons();
}

// Works like OnPageProp() for the current block, but without a repeat count, which is why the
// pages combo is not added and the tile is refreshed without its second text.
void CReportCreator::OnBlockProp()
{
    syncBlocksFromStrip();
    CILItem *tile = pages->blockList->selectedItem();
    sReportPage *block = canvas->currentPage;
    if (!tile || !block)
        return;
    auto *dialog = new CPaperSizeDlgWin(settings, this, true, CPaperSizeDlg::PAPER_PAGE);
    CPaperSizeDlg *content = dialog->content;
    content->widthEdit->setText(QString::number(block->size().width() / kUnitsPerInch, 'f', 2));
    content->heightEdit->setText(QString::number(block->size().height() / kUnitsPerInch, 'f', 2));
    content->matchPaperSize();
    content->titleEdit->setText(block->name);
    dialog->exec();
    if (content->result == 0) {
        block->name = content->titleEdit->text();
        setPageSize(block, content->widthInches, content->heightInches);
        canvas->OnZoomNormal();
        refreshTile(tile, block, false);
        markModified();
    }
    delete dialog;
}

void CReportCreator::OnDelBlock()
{
    syncBlocksFromStrip();
    // Unlike pages, blocks have no minimum number, so the last one can be deleted too.
    CILItem *tile = pages->blockList->selectedItem();
    if (!tile || !tile->data)
        return;
    const QString text = caption("Are You sure?") + QStringLiteral("\r\n")
                         + caption("Do You want to delete selected item?");
    if (CInfoDlgWin::question(caption("Question"), text, settings, this) != 0)
        return;
    auto *block = static_cast<sReportPage *>(tile->data);
    // Elements that show the block go with it; the canvas must not hold on to any of them.
    canvas->currentElement = nullptr;
    canvas->fades.clear();
    canvas->dragMode = CReportCanvas::DRAG_NONE;
    canvas->deleteBlock(block);
    // The deleted block may have been the current page, so the view falls back to the first page
    // of the report.
    if (!canvas->pageGroups.isEmpty() && !canvas->pageGroups.first().isEmpty())
        canvas->currentPage = canvas->pageGroups.first().first();
    rebuildStrips();
    pages->pageList->selectItem(canvas->currentPage, true);
    canvas->refresh();
    markModified();
    OnPageSelectionChanged();
    updateButtons();
}

void CReportCreator::OnBlockItemDropped(CILItem *tile, QPoint globalPos)
{
    if (!tile)
        return;
    const QPoint point = canvas->mapFromGlobal(globalPos);
    // The drop counts only inside the canvas, leaving out the outermost pixel at the left and top:
    // at a width of 800, x may run from 1 to 799.
    if (point.x() < 1 || point.x() >= canvas->width() || point.y() < 1 || point.y() >= canvas->height())
        return;
    // Blocks cannot be nested: a drop is ignored while a block is itself being edited.
    if (!canvas->currentPage || canvas->blocks.contains(canvas->currentPage))
        return;
    auto *block = static_cast<sReportPage *>(tile->data);
    if (!block || firstGroup().contains(block) || !canvas->blocks.contains(block))
        return;
    block->updatePreview(false);
    // The bounds test used canvas coordinates, but the element is placed by viewport coordinates,
    // hence the second mapping.
    const QPoint viewportPoint = canvas->viewport()->mapFromGlobal(globalPos);
    if (sReportItem *element = canvas->addBlockItem(block, viewportPoint)) {
        // The identity stored as key is what OnPageSelected() later compares to find the elements
        // that need a new preview of this block.
        element->key = CReportPE::blockIdentity(block);
        element->blockPreview = block->preview();
    }
    canvas->viewport()->update();
}
