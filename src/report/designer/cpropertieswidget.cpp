/*
 * Shows property rows in a two-column table and keeps rows and cells in step. setItems() takes the
 * rows over and builds a cell or widget for each; a click or choice travels from the widget
 * through the row's itemButtonClicked() to OnItemsActions(), while an edited text goes straight to
 * OnItemsChanged(). Both paths end in dataChanged(). The table's itemChanged signal is connected
 * only from the end of setItems() until the next rebuild, so filling the table is not taken for an
 * edit.
 */
#include "cpropertieswidget.h"

#include "cappsettings.h"
#include "ccolordialog.h"
#include "cpwitem.h"
#include "ctextdlg.h"
#include "ctextdlgwin.h"
#include "cthemeresources.h"
#include "ctranslate.h"
#include "uihelpers.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>
#include <QTableWidget>

CPropertiesWidget::CPropertiesWidget(CDataFile *collection, CAppSettings *settings, QWidget *parent)
    : QWidget(parent)
    , collection(collection)
    , settings(settings)
{
    table = new QTableWidget(this);
    table->setColumnCount(2);
    table->setRowCount(0);
    // The bar is always there, so fitColumns() can set aside a fixed width for it.
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->verticalHeader()->hide();
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    rebuildTable();
}

CPropertiesWidget::~CPropertiesWidget()
{
    // The rows are owned here and go now; the table is a child widget that goes later, so it must
    // stop reporting to this object first.
    disconnect(table, &QTableWidget::itemChanged, this, &CPropertiesWidget::OnItemsChanged);
    qDeleteAll(items);
    items.clear();
}

QString CPropertiesWidget::caption(const char *text) const
{
    return translate(settings ? settings->translations : nullptr, QString::fromUtf8(text));
}

void CPropertiesWidget::rebuildTable()
{
    disconnect(table, &QTableWidget::itemChanged, this, &CPropertiesWidget::OnItemsChanged);
    // clear() removes the header cells as well, which is why they are made anew below.
    table->clear();
    qDeleteAll(items);
    items.clear();
    table->setHorizontalHeaderItem(0, new QTableWidgetItem(caption("Property")));
    table->setHorizontalHeaderItem(1, new QTableWidgetItem(caption("Value")));
    table->setRowCount(0);
}

void CPropertiesWidget::setItems(const QList<CPWItem *> &rows)
{
    // Rows handed in again must survive the clean-up of the previous ones.
    for (CPWItem *row : rows)
        items.removeAll(row);
    // Deletes whatever is still in items, so it has to follow the loop above.
    rebuildTable();
    items = rows;
    table->setRowCount(items.size());
    for (int i = 0; i < items.size(); ++i) {
        CPWItem *row = items.at(i);
        table->setRowHeight(i, 22);
        auto *name = new QTableWidgetItem(row->caption);
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        table->setItem(i, 0, name);
        // Cell widgets of an earlier table went with it; forget them.
        row->button = nullptr;
        row->combo = nullptr;

        QWidget *cell = nullptr;
        switch (row->kind) {
        case CPWItem::ROW_TEXT: {
            auto *value = new QTableWidgetItem(row->valueText);
            value->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
            table->setItem(i, 1, value);
            break;
        }
        case CPWItem::ROW_COLOR:
        case CPWItem::ROW_FONT: {
            auto *button = new QPushButton(QStringLiteral("..."));
            button->resize(15, 15);
            row->button = button;
            connect(button, &QPushButton::clicked, row, &CPWItem::OnItemButton);
            cell = button;
            break;
        }
        case CPWItem::ROW_ALIGNMENT:
        case CPWItem::ROW_LIST: {
            auto *combo = new QComboBox;
            if (row->kind == CPWItem::ROW_ALIGNMENT) {
                combo->addItem(caption("Left"));
                combo->addItem(caption("Center"));
                combo->addItem(caption("Right"));
                // The alignment flags become list positions: 4 gives 1 (Center), 2 gives 2
                // (Right), anything else 0 (Left). OnItemsActions() turns them back.
                combo->setCurrentIndex(row->alignment == 4 ? 1 : row->alignment == 2 ? 2 : 0);
            } else {
                combo->addItems(row->entries);
                // A stored index outside the list falls back to the first entry.
                const bool valid = row->currentIndex >= 0 && row->currentIndex < row->entries.size();
                combo->setCurrentIndex(valid ? row->currentIndex : 0);
            }
            if (settings && settings->theme)
                settings->theme->applyStyle(combo, 14);
            row->combo = combo;
            // Connected after the entry is preset, so that only a later choice reaches the row.
            connect(combo,
                    QOverload<int>::of(&QComboBox::currentIndexChanged),
                    row,
                    &CPWItem::OnItemCombo);
            cell = combo;
            break;
        }
        default:
            break;
        }
        if (cell) {
            connect(row, &CPWItem::itemButtonClicked, this, &CPropertiesWidget::OnItemsActions);
            table->setCellWidget(i, 1, cell);
        }
    }
    fitColumns();
    connect(table, &QTableWidget::itemChanged, this, &CPropertiesWidget::OnItemsChanged);
}

void CPropertiesWidget::OnItemsActions(CPWItem *row)
{
    // A row that is no longer shown is left alone, though the cell texts are still collected
    // below.
    if (items.contains(row)) {
        switch (row->kind) {
        case CPWItem::ROW_COLOR: {
            QWidget *owner = parentWidget() ? parentWidget()->window() : window();
            // Without a parent: the designer's style sheet would reach into the colour window.
            auto *dialog = new CColorDialog(settings, true, nullptr);
            centreWindowOver(dialog, owner, dialog->size());
            dialog->slotSetColor(row->color);
            dialog->slotUpdate();
            dialog->setWindowModality(Qt::ApplicationModal);
            dialog->exec();
            if (dialog->ground.mode != background::Cancelled)
                row->color = dialog->ground.color;
            dialog->hide();
            delete dialog;
            break;
        }
        case CPWItem::ROW_FONT: {
            QWidget *owner = parentWidget() ? parentWidget()->window() : window();
            auto *dialog = new CTextDlgWin(settings, owner);
            dialog->content->setFont(row->font);
            // The text is only there to show the font on; just the font is read back, and only
            // when the result is 0.
            dialog->content->setText(row->valueText.isEmpty() ? caption("Text") : row->valueText);
            dialog->exec();
            if (dialog->content->result == 0)
                row->font = dialog->content->font();
            delete dialog;
            break;
        }
        case CPWItem::ROW_ALIGNMENT: {
            const int index = row->combo ? row->combo->currentIndex() : 0;
            row->alignment = index == 1 ? 4 : index == 2 ? 2 : 1;
            break;
        }
        case CPWItem::ROW_LIST: {
            const int index = row->combo ? row->combo->currentIndex() : 0;
            // An empty list has the current index -1, which is stored as 0.
            row->currentIndex = qMax(0, index);
            break;
        }
        default:
            break;
        }
    }
    // Runs after a cancelled dialog too, so dataChanged() does not prove that a value differs.
    OnItemsChanged(nullptr);
}

// Ignores its argument and reads all text cells again, which is why OnItemsActions() can call it
// with null.
void CPropertiesWidget::OnItemsChanged(QTableWidgetItem *)
{
    for (int i = 0; i < items.size(); ++i) {
        CPWItem *row = items.at(i);
        if (row->kind != CPWItem::ROW_TEXT)
            continue;
        if (QTableWidgetItem *cell = table->item(i, 1))
            row->valueText = cell->text();
    }
    emit dataChanged();
}

void CPropertiesWidget::paintEvent(QPaintEvent *)
{
    // A plain QWidget subclass has to draw this primitive itself for a style sheet background to
    // appear.
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void CPropertiesWidget::resizeEvent(QResizeEvent *event)
{
    // No layout manages the table, so it is placed by hand, 3 pixels in from the left and 2 from
    // the other sides.
    table->setGeometry(3, 2, width() - 5, height() - 4);
    fitColumns();
    QWidget::resizeEvent(event);
}

void CPropertiesWidget::fitColumns()
{
    // Two fifths for the captions, or as much as the longest caption needs while the values
    // keep a usable width.
    const int w = width();
    // At a width of 300 this gives 115 for the captions and 165 for the values; the 20 left over
    // make room for the scroll bar and borders.
    int captions = int(w * 0.4 - 5);
    int values = int(w * 0.6 - 15);
    int needed = 0;
    const QFontMetrics metrics(table->font());
    for (const CPWItem *row : qAsConst(items))
        needed = qMax(needed, metrics.horizontalAdvance(row->caption) + 14);
    // A list shows its chosen entry whole: the values take what the captions can spare, and
    // an open list is as wide as its longest entry, so a closed one needs room for its chosen
    // entry only and the captions keep theirs.
    int valuesNeeded = 0;
    for (const CPWItem *row : qAsConst(items)) {
        if (!row->combo)
            continue;
        const QFontMetrics comboMetrics(row->combo->font());
        int longest = 0;
        for (int i = 0; i < row->combo->count(); ++i)
            longest = qMax(longest, comboMetrics.horizontalAdvance(row->combo->itemText(i)));
        row->combo->view()->setMinimumWidth(longest + 24);
        valuesNeeded = qMax(valuesNeeded, comboMetrics.horizontalAdvance(row->combo->currentText()) + 34);
    }
    // With 115 and 165, a chosen entry that needs 200 asks for 35 more. If the longest caption
    // needs 90, only 25 can be spared, giving 90 and 190. Captions do not shrink below 60 here.
    if (valuesNeeded > values) {
        const int extra = qMin(valuesNeeded - values, qMax(0, captions - qMax(needed, 60)));
        captions -= extra;
        values += extra;
    }
    // The captions may take what the values do not need, down to 70. With no lists and a caption
    // that needs 150, the columns go from 115 and 165 to 150 and 130.
    const int spare = qMax(0, qMin(values - 70, values - valuesNeeded));
    if (needed > captions) {
        const int extra = qMin(needed - captions, spare);
        captions += extra;
        values -= extra;
    }
    table->setColumnWidth(0, captions);
    table->setColumnWidth(1, values);
}
