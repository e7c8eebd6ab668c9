#include "csdlcontainerwidget.h"

#include "cstreamformat.h"
#include "csdlitem.h"

#include <QApplication>
#include <QDataStream>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>

const char *const CSDLContainerWidget::MimeType = "int/x-lm-item";

std::function<Qt::DropAction(QDrag *)> CSDLContainerWidget::dragRunner = [](QDrag *drag) {
    return drag->exec(Qt::MoveAction);
};

CSDLContainerWidget::CSDLContainerWidget(CAppSettings *settings, bool keepsDrops, QWidget *parent)
    : QWidget(parent)
    , settings(settings)
    , keepsDrops(keepsDrops)
{
    setMouseTracking(true);
    setAcceptDrops(true);
}

void CSDLContainerWidget::placeChip(CSDLItem *chip, int row)
{
    chip->slideTo(6, row * rowStep + 4);
}

void CSDLContainerWidget::relayout()
{
    const int n = chips.size();
    int h = n > 0 ? (n + 1) * rowStep : height();
    if (parentWidget())
        h = qMax(h, parentWidget()->height());
    resize(chipWidth + 8, h);
    for (int i = 0; i < n; ++i) {
        if (CSDLItem *chip = chips.at(i))
            placeChip(chip, i);
    }
}

void CSDLContainerWidget::setInsertPoint(int x, int y)
{
    chips.removeAll(nullptr);
    if (x > 0 && x < width() && y > 0 && y < height()) {
        const int row = y / rowStep;
        if (row >= chips.size())
            chips.append(nullptr);
        else
            chips.insert(row, nullptr);
    }
}

void CSDLContainerWidget::OnItemSel(void *chip)
{
    emit itemSel(chip);
}

void CSDLContainerWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        pressPosition = event->pos();
}

void CSDLContainerWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    if ((event->pos() - pressPosition).manhattanLength() < QApplication::startDragDistance())
        return;
    startChipDrag();
}

QByteArray CSDLContainerWidget::encodeChip(const CSDLItem *chip)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    CStreamFormat::apply(stream);
    stream << qint32(chip->kind) << qint32(chip->extra1) << qint32(chip->extra2) << chip->text
           << qint32(chip->chartFlag) << qint32(chip->colorScheme) << chip->sourceKey
           << qint32(chip->chipWidth) << chip->quantityKey << chip->secondQuantityKey
           << qint32(chip->outputFormat) << chip->script << qint32(chip->style)
           << qint32(chip->sorting);
    return bytes;
}

bool CSDLContainerWidget::decodeChip(const QByteArray &bytes, CSDLItem *chip)
{
    QDataStream stream(bytes);
    CStreamFormat::apply(stream);
    qint32 kind = 0, extra1 = 0, extra2 = 0, chartFlag = 0, scheme = 0, width = 0, format = 0,
           style = 0, sorting = 0;
    stream >> kind >> extra1 >> extra2 >> chip->text >> chartFlag >> scheme >> chip->sourceKey
        >> width >> chip->quantityKey >> chip->secondQuantityKey >> format >> chip->script
        >> style >> sorting;
    if (!CStreamFormat::ok(stream))
        return false;
    // A payload from elsewhere must not give a chip a kind the painter cannot show.
    chip->kind = qBound(0, int(kind), 14);
    chip->extra1 = extra1;
    chip->extra2 = extra2;
    chip->chartFlag = chartFlag;
    chip->colorScheme = qBound(0, int(scheme), 17);
    chip->chipWidth = width;
    chip->outputFormat = format;
    chip->style = style;
    chip->sorting = sorting;
    return true;
}

void CSDLContainerWidget::startChipDrag()
{
    auto *chip = qobject_cast<CSDLItem *>(childAt(pressPosition));
    if (!chip)
        return;
    auto *data = new QMimeData;
    data->setData(QLatin1String(MimeType), encodeChip(chip));
    QPixmap picture;
    chip->dragPixmap(&picture);

    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(picture);
    drag->setHotSpot(QPoint(picture.width() / 2, picture.height() / 2));

    if (!chip->isTemplate)
        chip->hide();
    const int at = chips.indexOf(chip);
    chips.removeAll(chip);
    if (dragRunner(drag) == Qt::MoveAction) {
        if (chip->isTemplate)
            chips.insert(qBound(0, at, chips.size()), chip);
        else
            delete chip;
    } else {
        chip->show();
        chips.insert(qBound(0, at, chips.size()), chip);
    }
    drag->deleteLater();
    setInsertPoint(-1000, -1000);
    relayout();
}

void CSDLContainerWidget::dragEnterEvent(QDragEnterEvent *event)
{
    if (keepsDrops && event->mimeData()->hasFormat(QLatin1String(MimeType)))
        event->accept();
    else
        event->ignore();
}

void CSDLContainerWidget::dragMoveEvent(QDragMoveEvent *event)
{
    if (!keepsDrops || !event->mimeData()->hasFormat(QLatin1String(MimeType))) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    setInsertPoint(event->pos().x(), event->pos().y());
    relayout();
}

void CSDLContainerWidget::dragLeaveEvent(QDragLeaveEvent *)
{
    setInsertPoint(-1000, -1000);
    relayout();
}

bool CSDLContainerWidget::dropPayload(const QMimeData *data, QObject *source, const QPoint &point)
{
    if (!keepsDrops || !data || !data->hasFormat(QLatin1String(MimeType)))
        return false;
    if (!qobject_cast<CSDLContainerWidget *>(source))
        return false;
    auto *chip = new CSDLItem(settings, this);
    if (!decodeChip(data->data(QLatin1String(MimeType)), chip)) {
        delete chip;
        return false;
    }
    chip->resize(chipWidth, chipHeight);
    chip->show();
    connect(chip, &CSDLItem::itemSel, this, &CSDLContainerWidget::OnItemSel);

    setInsertPoint(point.x(), point.y());
    int at = chips.indexOf(nullptr);
    if (at < 0)
        at = chips.size();
    chips.insert(at, chip);
    chips.removeAll(nullptr);
    relayout();
    chip->move(chip->targetX(), chip->targetY());
    emit itemSel(nullptr);
    return true;
}

void CSDLContainerWidget::dropEvent(QDropEvent *event)
{
    if (dropPayload(event->mimeData(), event->source(), event->pos())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
    emit signalRel();
}
