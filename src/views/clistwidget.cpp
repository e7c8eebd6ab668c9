#include "clistwidget.h"

#include "cappsettings.h"
#include "cdatagrid.h"
#include "cgriddelegate.h"
#include "clistview.h"
#include "creportcanvas.h"
#include "creportcreator.h"
#include "creportcreatorwin.h"
#include "creportgeometry.h"
#include "creportlimits.h"
#include "ctranslate.h"
#include "sreportpage.h"
#include "viewitemdelegate.h"
#include "viewlistmodel.h"

#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace {

const QString zoomSeparator = QStringLiteral("[,]");

// A card page the view can draw: between one unit and 5 m a side (A4 is 840 units wide).
QString percentText(int value)
{
    return QString::number(value) + QStringLiteral("%");
}

} // namespace

CListWidget::CListWidget(CStorage *storage,
                         CAppSettings *settings,
                         CDataFile *data,
                         CDataFile::sfiltercond *searchSettings,
                         QWidget *parent)
    : QWidget(parent)
    , dataFile(data)
    , settings(settings)
    , cardWidth(new int(0))
    , cardHeight(new int(0))
    , cardZoom(new double(1.0))
    , fastSearchParam(searchSettings)
    , storage(storage)
{
    gridFrame = new QWidget(this);
    gridFrame->move(0, 7);
    gridFrame->show();

    grid = new CDataGrid(this);
    grid->setRowCount(0);
    grid->verticalHeader()->hide();
    grid->move(2, 8);
    grid->setAlternatingRowColors(true);
    grid->setShowGrid(false);
    gridDelegate = new CGridDelegate(data, grid, searchSettings, nullptr);
    imageDelegate = new iconDelegate(data, grid, storage, nullptr);
    grid->setItemDelegate(gridDelegate);
    grid->setItemDelegateForColumn(1, imageDelegate);

    cardDelegate = new viewItemDelegate(storage, nullptr);
    cardView = new CListView(this);
    cardView->hide();
    cardView->move(0, 7);
    cardView->setMovement(QListView::Static);
    cardView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    cardView->setViewMode(QListView::IconMode);
    cardView->setResizeMode(QListView::Adjust);
    cardView->setSpacing(2);
    // Every card of a wall has the template's size: the view lays a large collection out
    // without asking each card.
    cardView->setUniformItemSizes(true);
    cardView->setContextMenuPolicy(Qt::CustomContextMenu);
    cardView->setItemDelegate(cardDelegate);

    QWidget *menuParent = parentWidget() && parentWidget()->parentWidget()
                                  ? parentWidget()->parentWidget()
                                  : this;
    scaleMenu = new QMenu(menuParent);
    scalePanel = new QLabel(scaleMenu);
    scalePanel->setGeometry(3, 3, 145, 29);
    scalePanel->setWindowFlags(scalePanel->windowFlags() | Qt::FramelessWindowHint);
    const QString transparent = QStringLiteral("background: transparent;");
    cardScaleSlider = new QSlider(Qt::Horizontal, scalePanel);
    cardScaleSlider->setGeometry(0, 0, 100, 22);
    cardScaleSlider->setStyleSheet(transparent);
    cardScaleSlider->setRange(25, 400);
    cardScaleSlider->setValue(100);
    cardScaleLabel = new QLabel(scalePanel);
    cardScaleLabel->setGeometry(105, 0, 40, 22);
    cardScaleLabel->setText(percentText(cardScaleSlider->value()));
    rowHeightSlider = new QSlider(Qt::Horizontal, scalePanel);
    rowHeightSlider->setGeometry(0, 0, 100, 22);
    rowHeightSlider->setStyleSheet(transparent);
    rowHeightSlider->setRange(22, 176);
    rowHeightSlider->setValue(22);
    rowHeightLabel = new QLabel(scalePanel);
    rowHeightLabel->setGeometry(105, 0, 45, 22);
    rowHeightLabel->setText(rowHeightText(rowHeightSlider->value()));
    rowHeightSlider->hide();
    rowHeightLabel->hide();

    // A mark under the card slider at 100 %.
    scaleMarker = QImage(scalePanel->size(), QImage::Format_ARGB32);
    scaleMarker.fill(Qt::transparent);
    {
        QPainter painter(&scaleMarker);
        painter.setPen(QPen(Qt::black, 1));
        const int h = scalePanel->height() - 5;
        painter.drawLine(22, 0, 22, h - 1);
        painter.drawLine(23, 0, 23, h - 1);
        painter.drawLine(21, h - 3, 21, h - 1);
        painter.drawLine(24, h - 3, 24, h - 1);
        painter.drawLine(20, h - 2, 20, h - 1);
        painter.drawLine(25, h - 2, 25, h - 1);
        painter.drawPoint(19, h - 1);
        painter.drawPoint(26, h - 1);
        painter.drawLine(18, h, 27, h);
    }
    scalePanel->setPixmap(QPixmap::fromImage(scaleMarker));

    cardModel = new viewListModel(nullptr);
    cardView->setModel(cardModel);
}

CListWidget::~CListWidget()
{
    grid->setItemDelegate(nullptr);
    grid->setItemDelegateForColumn(1, nullptr);
    delete gridDelegate;
    delete imageDelegate;
    cardView->setItemDelegate(nullptr);
    cardView->setModel(nullptr);
    delete cardDelegate;
    cardModel->entries.clear();
    delete cardModel;
    delete cardRenderer;
    delete cardWidth;
    delete cardHeight;
    delete cardZoom;
    delete scaleMenu;
}

QString CListWidget::rowHeightText(int value) const
{
    const double scale = settings ? settings->uiScale : 1.0;
    return QString::number(value * scale, 'g', 6) + QStringLiteral(" ")
           + translate(settings ? settings->translations : nullptr, QStringLiteral("pix"));
}

int CListWidget::cardZoomFor(int templateIndex, CDataFile *data)
{
    if (!data || data->cardViewState.size() < 2)
        return 100;
    const QStringList parts = data->cardViewState.at(1).split(zoomSeparator, Qt::KeepEmptyParts);
    const int at = templateIndex + 1;
    if (at < 0 || at >= parts.size())
        return 100;
    bool ok = false;
    const int value = parts.at(at).toInt(&ok);
    return ok ? value : 100;
}

void CListWidget::storeViewState(int templateIndex, int zoom, CDataFile *data)
{
    if (!data)
        return;
    QStringList &state = data->cardViewState;
    const int parts = data->cardTemplates.size() + 1;
    if (state.isEmpty())
        state.append(QStringLiteral("-1"));
    QStringList zooms;
    if (state.size() < 2) {
        for (int i = 0; i < parts; ++i)
            zooms.append(QStringLiteral("100"));
        state.append(QString());
    } else {
        zooms = state.at(1).split(zoomSeparator, Qt::KeepEmptyParts);
        while (zooms.size() < parts)
            zooms.append(QStringLiteral("100"));
    }
    const int at = (templateIndex == -2 ? -1 : templateIndex) + 1;
    if (at >= 0 && at < zooms.size())
        zooms[at] = QString::number(zoom);
    state[1] = zooms.join(zoomSeparator);
}

void CListWidget::buildBuiltInCard()
{
    CReportCanvas *canvas = cardRenderer->content->canvas;
    if (!canvas->currentPage)
        canvas->newReport();
    sReportPage *page = canvas->currentPage;
    page->setSize(QSizeF(150, 150));
    canvas->reportName = QStringLiteral("Cards");
    const QPointF origin = canvas->pageOrigin();
    addCardFieldItem(QPoint(int(origin.x() + 2), int(origin.y() + 2)),
                     1, page, canvas, dataFile, QSize(144, 75), -1, 1);
    addCardFieldItem(QPoint(int(origin.x() + 2), int(origin.y() + 60)),
                     0, page, canvas, dataFile, QSize(144, 60), -1, 4);
}

void CListWidget::setDataFile(CDataFile *data)
{
    dataFile = data;
    if (!data || data->isNull())
        return;

    // The chosen card template and its zoom.
    const QStringList &state = data->cardViewState;
    const int templates = data->cardTemplates.size();
    bool ok = false;
    int t = state.isEmpty() ? -1 : state.at(0).toInt(&ok);
    if (!state.isEmpty() && !ok)
        t = 0;
    const bool stored = !state.isEmpty() && t >= 0 && t < templates;
    const int handedOn = state.isEmpty() ? -2 : t;
    cardScaleSlider->setValue(cardZoomFor(handedOn, data));
    cardScaleLabel->setText(percentText(cardScaleSlider->value()));
    cardSetting = defaultCardSetting(data);

    // The old cards point at the old renderer: they go first.
    cardModel->entries.clear();
    cardDelegate->clearCache();
    cardView->reset();
    delete cardRenderer;
    cardRenderer = new CReportCreatorWin(data, data->settings, nullptr, CReportCreator::DESIGNER_CARD);
    CReportCanvas *canvas = cardRenderer->content->canvas;

    // A template that does not load (damaged, or from a newer program) leaves the canvas
    // without a page, and a damaged one may claim a card of no size or of an absurd one; the
    // cards are then drawn with the built-in card instead.
    shownTemplate = -1;
    if (stored) {
        const QByteArray bytes = data->cardTemplates.at(t);
        QDataStream stream(bytes);
        if (canvas->loadReport(stream) == 0 && canvas->currentPage
            && CReportLimits::pageSizeFits(canvas->currentPage->size()))
            shownTemplate = t;
        else
            canvas->newReport();
    }
    if (shownTemplate < 0)
        buildBuiltInCard();
    const QSizeF pageSize = canvas->currentPage ? canvas->currentPage->size() : QSizeF(150, 150);
    *cardWidth = CReportGeometry::pixels(std::trunc(pageSize.width() / 1.334));
    *cardHeight = CReportGeometry::pixels(std::trunc(pageSize.height() / 1.334));

    // One card per grid row, in grid order, up to the first row whose item is gone. Items
    // are found by id through one table rather than a search per row.
    QHash<int, int> recordOfId;
    recordOfId.reserve(data->records.size());
    for (int i = data->records.size() - 1; i >= 0; --i)
        recordOfId.insert(data->records.at(i)->itemId, i);
    QList<itemView> &entries = cardModel->entries;
    const int rows = grid->rowCount();
    entries.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        const QTableWidgetItem *cell = grid->item(r, 0);
        if (!cell)
            break;
        bool isNumber = false;
        const int id = cell->data(Qt::UserRole).toInt(&isNumber);
        const int record = isNumber ? recordOfId.value(id, -1) : -1;
        if (record < 0 || record >= data->records.size())
            break;
        const CDataFile::slinedata *item = data->records.at(record);
        itemView entry;
        for (int f : qAsConst(cardSetting.fieldsBelow)) {
            if (f >= 0 && f < data->fields.size())
                entry.textsBelow.append(data->getValueText(item->values, f, true));
        }
        for (int f : qAsConst(cardSetting.fieldsBeside)) {
            if (f >= 0 && f < data->fields.size())
                entry.textsBeside.append(data->getValueText(item->values, f, true));
        }
        entry.iconSize = cardSetting.iconSize;
        entry.cardHeight = cardHeight;
        entry.cardWidth = cardWidth;
        entry.zoom = cardZoom;
        entry.record = record;
        entry.itemId = id;
        entry.collection = data;
        entry.designer = cardRenderer;
        entry.searchState = fastSearchParam;
        entries.append(entry);
    }
    cardView->reset();
}

void CListWidget::mirrorGridToCards()
{
    QItemSelectionModel *cards = cardView->selectionModel();
    if (!cards)
        return;
    const int count = cardModel->rowCount();
    const int current = grid->currentRow();
    if (current >= 0 && current < count)
        cards->setCurrentIndex(cardModel->index(current, 0), QItemSelectionModel::NoUpdate);
    // The grid's selection as row ranges that touch column 0, clipped to the cards, joined.
    QVector<QPair<int, int>> spans;
    if (QItemSelectionModel *rows = grid->selectionModel()) {
        for (const QItemSelectionRange &range : rows->selection()) {
            if (range.left() > 0 || range.right() < 0)
                continue;
            const int top = qMax(0, range.top());
            const int bottom = qMin(count - 1, range.bottom());
            if (top <= bottom)
                spans.append(qMakePair(top, bottom));
        }
    }
    std::sort(spans.begin(), spans.end());
    QItemSelection selection;
    int i = 0;
    while (i < spans.size()) {
        int top = spans.at(i).first;
        int bottom = spans.at(i).second;
        for (++i; i < spans.size() && spans.at(i).first <= bottom + 1; ++i)
            bottom = qMax(bottom, spans.at(i).second);
        selection.append(QItemSelectionRange(cardModel->index(top, 0), cardModel->index(bottom, 0)));
    }
    cards->select(selection, QItemSelectionModel::ClearAndSelect);
}

QItemSelection CListWidget::gridRowsOfCards(const QModelIndexList &cards) const
{
    QItemSelection rows;
    if (cards.isEmpty() || grid->columnCount() == 0)
        return rows;
    QHash<int, int> rowOfItem;
    rowOfItem.reserve(grid->rowCount());
    for (int r = 0; r < grid->rowCount(); ++r) {
        if (const QTableWidgetItem *cell = grid->item(r, 0))
            rowOfItem.insert(cell->data(Qt::UserRole).toInt(), r);
    }
    QVector<int> picked;
    picked.reserve(cards.size());
    for (const QModelIndex &card : cards) {
        const itemView *entry = card.data(Qt::DisplayRole).value<itemView *>();
        if (!entry)
            continue;
        const auto found = rowOfItem.constFind(entry->itemId);
        if (found != rowOfItem.constEnd())
            picked.append(found.value());
    }
    std::sort(picked.begin(), picked.end());
    const QAbstractItemModel *model = grid->model();
    const int last = grid->columnCount() - 1;
    int i = 0;
    while (i < picked.size()) {
        const int top = picked.at(i);
        int bottom = top;
        for (++i; i < picked.size() && picked.at(i) <= bottom + 1; ++i)
            bottom = picked.at(i);
        rows.append(QItemSelectionRange(model->index(top, 0), model->index(bottom, last)));
    }
    return rows;
}

void CListWidget::popUpUnder(QWidget *anchor)
{
    const QPoint at = anchor ? anchor->mapToGlobal(QPoint(0, 0)) : mapToGlobal(QPoint(0, 0));
    scaleMenu->popup(at + QPoint(0, 23));
    scaleMenu->resize(scalePanel->size());
}

void CListWidget::slotPopupScaleGrid()
{
    {
        // The slider opens at the collection's row height without storing anything.
        const QSignalBlocker mute(rowHeightSlider);
        if (rowHeight)
            rowHeightSlider->setValue(*rowHeight);
        rowHeightLabel->setText(rowHeightText(rowHeightSlider->value()));
    }
    cardScaleSlider->hide();
    cardScaleLabel->hide();
    rowHeightSlider->show();
    rowHeightLabel->show();
    popUpUnder(heightAnchor);
    scalePanel->setPixmap(QPixmap());
}

void CListWidget::slotPopupScaleThumbs()
{
    cardScaleSlider->show();
    cardScaleLabel->show();
    rowHeightSlider->hide();
    rowHeightLabel->hide();
    popUpUnder(scaleAnchor);
    scalePanel->setPixmap(QPixmap::fromImage(scaleMarker));
}

void CListWidget::resizeEvent(QResizeEvent *event)
{
    const int w = event->size().width();
    const int h = event->size().height();
    gridFrame->resize(w, h - 8);
    cardView->resize(w, h - 8);
    grid->resize(w - 4, h - 10);
}
