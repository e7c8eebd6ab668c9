#include "clistwidget.h"

#include "cdatagrid.h"
#include "cgriddelegate.h"
#include "clistview.h"

#include <QResizeEvent>
#include <QSlider>
#include <QStandardItemModel>

namespace {
const int toolRowHeight = 24;
}

CListWidget::CListWidget(CStorage *storage,
                         CAppSettings *settings,
                         CDataFile *dataFile,
                         CDataFile::sfiltercond *searchSettings,
                         QWidget *parent)
    : QWidget(parent)
    , grid(new CDataGrid(this))
    , toolRow(new QWidget(this))
    , cardView(new CListView(this))
    , cardModel(new QStandardItemModel(this))
    , cardSizeSlider(new QSlider(Qt::Horizontal))
    , rowHeightSlider(new QSlider(Qt::Horizontal))
    , storage(storage)
    , settings(settings)
    , dataFile(dataFile)
    , searchSettings(searchSettings)
{
    // Every column paints as text except column 1, which shows the item's pictures.
    textPainter = new CGridDelegate(dataFile, grid, searchSettings, nullptr);
    imagePainter = new iconDelegate(dataFile, grid, storage, nullptr);
    grid->setItemDelegate(textPainter);
    grid->setItemDelegateForColumn(1, imagePainter);
    grid->setAlternatingRowColors(true);
    // The sliders live in popups of their own; they exist from the start so that the shell
    // can connect them.
    cardSizeSlider->setParent(this, Qt::Popup);
    rowHeightSlider->setParent(this, Qt::Popup);
    cardSizeSlider->setRange(30, 300);
    cardSizeSlider->setValue(100);
    rowHeightSlider->setRange(16, 176);
    rowHeightSlider->setValue(64);
    cardView->setModel(cardModel);
    cardView->hide();
}

CListWidget::~CListWidget()
{
    grid->setItemDelegate(nullptr);
    grid->setItemDelegateForColumn(1, nullptr);
    delete textPainter;
    delete imagePainter;
}

void CListWidget::setDataFile(CDataFile *file)
{
    dataFile = file;
    cardModel->clear();
    for (int row = 0; row < grid->rowCount(); ++row) {
        const QTableWidgetItem *cell = grid->item(row, 0);
        auto *card = new QStandardItem(cell ? cell->text() : QString());
        if (cell)
            card->setData(cell->data(Qt::UserRole), Qt::UserRole);
        cardModel->appendRow(card);
    }
}

void CListWidget::showGrid(bool showTheGrid)
{
    gridShown = showTheGrid;
    grid->setVisible(showTheGrid);
    toolRow->setVisible(showTheGrid);
    cardView->setVisible(!showTheGrid);
}

void CListWidget::slotPopupScaleGrid() { }

void CListWidget::slotPopupScaleThumbs() { }

void CListWidget::resizeEvent(QResizeEvent *event)
{
    const QSize size = event->size();
    toolRow->setGeometry(0, 0, size.width(), toolRowHeight);
    grid->setGeometry(0, toolRowHeight, size.width(), qMax(0, size.height() - toolRowHeight));
    cardView->setGeometry(0, 0, size.width(), size.height());
}
