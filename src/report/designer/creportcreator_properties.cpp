/*
 * Fills the property grid for the selected element and writes edited rows back into it.
 * OnPageSelectionChanged() builds a fixed sequence of rows for each kind of element, and
 * OnPropertyChanged() reads them back by position, so the two must be changed together, with the
 * same branches in the same order. A new field choice goes through applyFieldRow() and may call
 * for other rows. These are built by rebuildRowsLater() from the event loop, because the grid is
 * still emitting its signal at that point.
 */
#include "creportcreator.h"

#include "cpropertieswidget.h"
#include "cpwitem.h"
#include "creportcanvas.h"
#include "sreportitem.h"
#include "sreportpage.h"

#include <QTimer>

namespace {
// The index is the zero-based position in entries, and the same number is read back from
// currentIndex after an edit.
CPWItem *listRow(const QString &caption, const QStringList &entries, int index)
{
    auto *row = new CPWItem(caption, CPWItem::ROW_LIST);
    row->entries = entries;
    row->currentIndex = index;
    return row;
}

CPWItem *alignmentRow(const QString &caption, int alignment)
{
    auto *row = new CPWItem(caption, CPWItem::ROW_ALIGNMENT);
    row->alignment = alignment;
    return row;
}

// Both ends are included, so numbers(1, 3) gives 1, 2, 3. If to is smaller than from, the list is
// empty.
QStringList numbers(int from, int to)
{
    QStringList list;
    for (int i = from; i <= to; ++i)
        list << QString::number(i);
    return list;
}

// Returns the block elements themselves, not the containers held by the page, in the order of the
// page's items.
QList<sReportItem *> blockElements(const sReportPage *page)
{
    QList<sReportItem *> list;
    for (sReportItem *container : page->items) {
        if (container->content && container->content->kind() == sReportItem::ITEM_BLOCK)
            list << container->content;
    }
    return list;
}
} // namespace

void CReportCreator::OnPageSelectionChanged()
{
    // A rebuild still waiting in the timer becomes unnecessary, as the rows are built afresh here.
    rowsRebuildPending = false;
    QList<sReportItem *> selected;
    if (canvas->currentPage)
        canvas->currentPage->selectedItems(selected, false);
    // Properties are shown for exactly one selected element; none or several give no rows.
    if (selected.size() != 1) {
        grid->rebuildTable();
        updateButtons();
        return;
    }
    // The selection holds containers; the properties belong to the element inside.
    sReportItem *element = selected.first()->content;
    if (!element) {
        updateButtons();
        return;
    }
    const QStringList frames = {caption("None"), caption("Solid")};
    QList<CPWItem *> rows;
    auto fieldTitle = [this](const QString &key) {
        // If there is no collection or the field no longer exists, the key itself is shown in
        // place of a title.
        const int i = collection ? collection->findFieldByKey(key) : -1;
        return i >= 0 ? collection->fields.at(i).title : key;
    };

    // Free text is tested by key before any kind: its kind is ITEM_CAPTION, which would otherwise
    // end up in the general branch at the bottom and get other rows.
    if (element->key.startsWith(QLatin1String("#text"))) {
        rows << new CPWItem(caption("Text"), element->text);
        rows << new CPWItem(caption("Color"), element->color);
        auto *font = new CPWItem(caption("Font"), element->font);
        font->valueText = element->text;
        rows << font;
        rows << listRow(caption("Frame"), frames, element->frame);
        rows << new CPWItem(caption("Frame Color"), element->frameColor);
    } else if (element->kind() == sReportItem::ITEM_FIELD_IMAGE) {
        // The list shows 1 to 29 but the stored index starts at zero, so an index of 0 appears as
        // image 1.
        rows << listRow(caption("Image") + QStringLiteral(" #"), numbers(1, 29), element->index);
        rows << alignmentRow(caption("Alignement"), element->alignment);
        rows << listRow(caption("Fit to"), {caption("None"), caption("Width")}, element->pictureMode);
    } else if (element->kind() == sReportItem::ITEM_RECORD_PICTURES) {
        rows << alignmentRow(caption("Alignement"), element->alignment);
        // With "All" in front, the position equals the stored number: 0 means all pictures, and 1
        // to 3 a single one.
        rows << listRow(caption("Image") + QStringLiteral(" #"),
                        QStringList{caption("All")} + numbers(1, 3),
                        element->pictureNumber);
    } else if (element->kind() == sReportItem::ITEM_PICTURE) {
        grid->rebuildTable();
        updateButtons();
        return;
    } else if (element->kind() == sReportItem::ITEM_BLOCK) {
        // The order is used as a list position just below, so the blocks of the page are
        // renumbered first.
        CReportCanvas::renumberBlocks(canvas->currentPage);
        const int n = blockElements(canvas->currentPage).size();
        rows << listRow(caption("Order") + QStringLiteral(" #"), numbers(1, n), element->blockOrder);
        rows << listRow(caption("Frame"), frames, element->frame);
        rows << new CPWItem(caption("Frame Color"), element->frameColor);
    } else if (element->kind() == sReportItem::ITEM_BARCODE) {
        QStringList entries = {caption("some text")};
        for (const QString &key : qAsConst(barcodeKeys))
            entries << fieldTitle(key);
        // The first entry stands for a bar code with its own text. An unknown key gives
        // lastIndexOf() -1 and so position 0, while the third key in barcodeKeys has index 2 and
        // shows as position 3.
        rows << listRow(caption("Field"), entries, 1 + barcodeKeys.lastIndexOf(element->key));
        QStringList types;
        // Types are listed in ascending order from 0 without gaps, so the position in the list is
        // the barcode type itself.
        for (int type = 0; type <= sReportItem::BARCODE_UPC; ++type)
            types << caption(sReportItem::barcodeTypeLabel(type).toUtf8().constData());
        rows << listRow(caption("Bar code"), types, element->barcodeType);
        rows << new CPWItem(caption("Text"), element->text);
        rows << new CPWItem(caption("Color"), element->color);
        rows << alignmentRow(caption("Alignement"), element->alignment);
    } else {
        rows << new CPWItem(caption("Color"), element->color);
        rows << new CPWItem(caption("Font"), element->font);
        rows << alignmentRow(caption("Alignement"), element->alignment);
        rows << listRow(caption("Frame"), frames, element->frame);
        rows << new CPWItem(caption("Frame Color"), element->frameColor);
        // Captions and variables have a fixed meaning and get five rows. Elements showing a
        // field's value get this sixth row to choose another field.
        if (!element->boundCaption) {
            QStringList entries;
            for (const QString &key : qAsConst(fieldKeys))
                entries << fieldTitle(key);
            const int n = fieldKeys.size();
            int index = fieldKeys.lastIndexOf(element->key);
            if (index < 0) {
                if (element->key.startsWith(QLatin1String("#text")))
                    index = n;
                else if (element->key.startsWith(QLatin1String("#pagenumber")))
                    index = n + 1;
                else if (element->key.startsWith(QLatin1String("#date")))
                    index = n + 2;
                else if (element->key.startsWith(QLatin1String("#dbname")))
                    index = n + 3;
                else
                    index = 0;
            }
            rows << listRow(caption("Field"), entries, index);
        }
    }
    grid->setItems(rows);
    updateButtons();
}

void CReportCreator::rebuildRowsLater()
{
    if (rowsRebuildPending)
        return;
    rowsRebuildPending = true;
    // The zero timer fires once control is back in the event loop. The flag folds several requests
    // into one, and if the selection changed in the meantime, OnPageSelectionChanged() has cleared
    // it and the timer does nothing. With this as context, the call is dropped if the designer is
    // destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (rowsRebuildPending)
            OnPageSelectionChanged();
    });
}

// Copies all rows into the element, not only the edited one. The row counts are checked in each
// branch because the grid might still hold rows that do not fit this element, and reading by
// position would then go wrong.
void CReportCreator::OnPropertyChanged()
{
    QList<sReportItem *> selected;
    if (canvas->currentPage)
        canvas->currentPage->selectedItems(selected, false);
    if (selected.size() != 1 || !selected.first()->content)
        return;
    sReportItem *element = selected.first()->content;
    const QList<CPWItem *> &rows = grid->items;
    const int count = rows.size();
    bool changed = false;

    if (element->key.startsWith(QLatin1String("#text"))) {
        if (count < 5)
            return;
        element->setText(rows.at(0)->valueText);
        element->setColor(rows.at(1)->color);
        element->setFont(rows.at(2)->font);
        element->frame = rows.at(3)->currentIndex;
        element->frameColor = rows.at(4)->color;
    } else if (element->kind() == sReportItem::ITEM_FIELD_IMAGE) {
        if (count != 3)
            return;
        element->index = rows.at(0)->currentIndex;
        element->alignment = rows.at(1)->alignment;
        element->pictureMode = rows.at(2)->currentIndex;
    } else if (element->kind() == sReportItem::ITEM_RECORD_PICTURES) {
        if (count != 2)
            return;
        element->alignment = rows.at(0)->alignment;
        element->pictureNumber = rows.at(1)->currentIndex;
    } else if (element->kind() == sReportItem::ITEM_PICTURE) {
        return;
    } else if (element->kind() == sReportItem::ITEM_BLOCK) {
        if (count != 3)
            return;
        const int from = element->blockOrder;
        int to = rows.at(0)->currentIndex;
        int visited = 0;
        // First closes the gap the block leaves, then opens one at its new place. With orders 0,
        // 1, 2 and the first block moved to 2, the others become 0 and 1; with the last moved to
        // 0, they become 1 and 2. The moved block passes through the loop as well, but its own
        // value is overwritten afterwards.
        for (sReportItem *block : blockElements(canvas->currentPage)) {
            if (block->blockOrder > from)
                --block->blockOrder;
            if (block->blockOrder >= to)
                ++block->blockOrder;
            ++visited;
        }
        // The order may not go past the last block: with three blocks the highest is 2.
        if (to > visited - 1)
            to = visited - 1;
        element->blockOrder = to;
        element->frame = rows.at(1)->currentIndex;
        element->frameColor = rows.at(2)->color;
    } else if (element->kind() == sReportItem::ITEM_BARCODE) {
        if (count < 5)
            return;
        // Position 0 is the bar code's own text, so position 1 is the first entry of barcodeKeys.
        // Position 0 and positions beyond the list unbind the bar code from its field.
        const int field = rows.at(0)->currentIndex;
        element->key = field < 1 || field - 1 >= barcodeKeys.size() ? QString()
                                                                     : barcodeKeys.at(field - 1);
        element->barcodeType = rows.at(1)->currentIndex;
        element->setText(rows.at(2)->valueText);
        element->setColor(rows.at(3)->color);
        element->alignment = rows.at(4)->alignment;
    } else {
        if (count < 5)
            return;
        element->setColor(rows.at(0)->color);
        element->setFont(rows.at(1)->font);
        element->alignment = rows.at(2)->alignment;
        element->frame = rows.at(3)->currentIndex;
        element->frameColor = rows.at(4)->color;
        // The field row comes last because applyFieldRow() may replace the text, kind and
        // alignment; writing the alignment row afterwards would undo its reset.
        if (count >= 6)
            applyFieldRow(element, grid, 5, &changed);
    }
    markModified();
    // The grid is still inside the signal of one of its rows: rebuild after it returns.
    if (changed)
        rebuildRowsLater();
    canvas->viewport()->update();
}

// Translates a position in the Field row into key, text and flags. With four field keys, positions
// 0 to 3 are fields, 4 is free text, 5 the page number, 6 the date and 7 the database name; any
// other position leaves the element alone.
void CReportCreator::applyFieldRow(sReportItem *element, CPropertiesWidget *propertyGrid, int row, bool *changed)
{
    if (!element || !propertyGrid || row < 0 || row >= propertyGrid->items.size())
        return;
    const QString before = element->key;
    const int i = propertyGrid->items.at(row)->currentIndex;
    const int n = fieldKeys.size();
    if (i >= 0 && i < n) {
        element->key = fieldKeys.at(i);
        const int field = collection ? collection->findFieldByKey(element->key) : -1;
        // The element shows the title of its field as text. It is set again on each call, even if
        // the field stayed the same; if the field is not found, the old text remains.
        if (field >= 0)
            element->setText(collection->fields.at(field).title);
        element->boundCaption = false;
        element->freeText = false;
    } else if (i >= n && i <= n + 3) {
        element->alignment = 0;
        element->setKind(sReportItem::ITEM_CAPTION);
        if (i == n) {
            element->key = QStringLiteral("#text");
            element->freeText = true;
            element->boundCaption = false;
        } else {
            static const char *const keys[] = {"#pagenumber", "#date", "#dbname"};
            static const char *const texts[] = {"PAGE ", "DATE", "DB NAME"};
            // With four field keys, position 6 gives 6 - 4 - 1 = 1, which is "#date". Both tables
            // must keep the same order as the positions.
            element->key = QLatin1String(keys[i - n - 1]);
            element->boundCaption = true;
            element->freeText = false;
            QString text = caption(texts[i - n - 1]);
            if (i == n + 1)
                text += QLatin1Char('#');
            element->setText(text);
        }
    }
    // Only a different key counts as a change, so edits to colour or font do not make the caller
    // rebuild the rows.
    if (changed)
        *changed = element->key != before;
}
