/*
 * Keeps a column of chips in list order and lets the user drag them within it or to another
 * column. A drag carries a serialized copy of the chip: the receiving column builds a new chip
 * from the bytes, and the source deletes its own once the drag reports a move. While a drag
 * hovers, a null entry in the list holds a slot open, so code that walks the list must allow for
 * null.
 */
#include "clmcontainerwidget.h"

#include "clmitem.h"
#include "cstreamformat.h"

#include <QApplication>
#include <QDataStream>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>

const char *const CLMContainerWidget::MimeType = "int/x-lm-item";

std::function<Qt::DropAction(QDrag *)> CLMContainerWidget::dragRunner = [](QDrag *drag) {
    return drag->exec(Qt::MoveAction);
};

CLMContainerWidget::CLMContainerWidget(CAppSettings *settings, QWidget *parent)
    : QWidget(parent)
    , settings(settings)
{
    setMouseTracking(true);
    setAcceptDrops(true);
}

void CLMContainerWidget::layoutItems()
{
    // A spare row is left for a drop below the last chip: 3 chips give (3 + 1) * 24 = 96 pixels,
    // raised to the parent's height if that is larger.
    const int n = chips.size();
    int h = n > 0 ? (n + 1) * slotPitch : height();
    if (parentWidget())
        h = qMax(h, parentWidget()->height());
    resize(chipWidth + 8, h);
    for (int i = 0; i < n; ++i) {
        if (CLMItem *chip = chips.at(i))
            chip->glideTo(6, slotPitch * i + 4);
    }
}

void CLMContainerWidget::setDropMarker(int x, int y)
{
    // Clearing the old marker first keeps at most one null entry. A point at y = 50 then gives
    // index 50 / 24 = 2, the third slot, or the end of a shorter list.
    chips.removeAll(nullptr);
    if (x > 0 && x < width() && y > 0 && y < height()) {
        const int index = y / slotPitch;
        if (index >= chips.size())
            chips.append(nullptr);
        else
            chips.insert(index, nullptr);
    }
}

void CLMContainerWidget::OnItemSel(void *chip)
{
    emit itemSel(chip);
}

void CLMContainerWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        pressPoint = event->pos();
}

void CLMContainerWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    if ((event->pos() - pressPoint).manhattanLength() < QApplication::startDragDistance())
        return;
    startDrag(pressPoint);
}

QByteArray CLMContainerWidget::encodeChip(const CLMItem *chip)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    CStreamFormat::apply(stream);
    // decodeChip must read these fields in exactly this order and with the same types; the zero
    // fills a slot that it reads and drops.
    stream << qint32(chip->fieldIndex) << qint32(0) << qint32(chip->order) << chip->text
           << chip->titleFont << chip->valueFont << chip->titleColor << chip->titleVisible
           << chip->valueVisible << chip->namePosition << chip->valueColor << chip->alignment
           << chip->imagePosition;
    return bytes;
}

bool CLMContainerWidget::decodeChip(const QByteArray &bytes, CLMItem *chip)
{
    QDataStream stream(bytes);
    CStreamFormat::apply(stream);
    qint32 field = -1;
    qint32 reserved = 0;
    qint32 order = 0;
    stream >> field >> reserved >> order >> chip->text >> chip->titleFont >> chip->valueFont
            >> chip->titleColor >> chip->titleVisible >> chip->valueVisible >> chip->namePosition
            >> chip->valueColor >> chip->alignment >> chip->imagePosition;
    chip->fieldIndex = field;
    chip->order = order;
    // The stream is checked only after the chip's fields were written, so on false the caller must
    // discard the chip.
    return CStreamFormat::ok(stream);
}

void CLMContainerWidget::startDrag(const QPoint &point)
{
    auto *chip = qobject_cast<CLMItem *>(childAt(point));
    if (!chip)
        return;
    auto *data = new QMimeData;
    data->setData(QLatin1String(MimeType), encodeChip(chip));
    QPixmap picture;
    chip->renderDragPixmap(&picture);

    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(picture);
    drag->setHotSpot(QPoint(picture.width() / 2, picture.height() / 2));

    chip->hide();
    const int index = chips.indexOf(chip);
    // The chip leaves the list before the drag runs, because hover events re-lay this column
    // meanwhile and it would still take up a slot.
    chips.removeAll(chip);
    if (dragRunner(drag) == Qt::MoveAction) {
        // The drop has already made a replacement from the bytes; any other result puts this chip
        // back at its old index.
        delete chip;
    } else {
        chip->show();
        chips.insert(qBound(0, index, chips.size()), chip);
    }
    drag->deleteLater();
    setDropMarker(-1000, -1000);
    layoutItems();
    emit signalDroped();
}

void CLMContainerWidget::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasFormat(QLatin1String(MimeType)))
        event->accept();
    else
        event->ignore();
}

void CLMContainerWidget::dragMoveEvent(QDragMoveEvent *event)
{
    if (!event->mimeData()->hasFormat(QLatin1String(MimeType))) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    setDropMarker(event->pos().x(), event->pos().y());
    layoutItems();
}

void CLMContainerWidget::dragLeaveEvent(QDragLeaveEvent *)
{
    setDropMarker(-1000, -1000);
    layoutItems();
}

bool CLMContainerWidget::dropPayload(const QMimeData *data, QObject *source, const QPoint &point)
{
    if (!data || !data->hasFormat(QLatin1String(MimeType)))
        return false;
    // Qt reports a null source for drags from another application, so those are refused here.
    if (!qobject_cast<CLMContainerWidget *>(source))
        return false;
    auto *chip = new CLMItem(settings, this);
    if (!decodeChip(data->data(QLatin1String(MimeType)), chip)) {
        delete chip;
        return false;
    }
    chip->resize(chipWidth, chipHeight);
    chip->show();
    connect(chip, &CLMItem::itemSel, this, &CLMContainerWidget::OnItemSel);

    setDropMarker(point.x(), point.y());
    const int slot = chips.indexOf(nullptr);
    // Inserting at the marker pushes it down, and removing it then leaves the chip in the slot: A,
    // null, B becomes A, chip, B. Without a marker the chip goes first.
    chips.insert(slot < 0 ? 0 : slot, chip);
    setDropMarker(-1000, -1000);
    layoutItems();
    chip->move(chip->targetX(), chip->targetY());
    OnItemSel(nullptr);
    return true;
}

void CLMContainerWidget::dropEvent(QDropEvent *event)
{
    if (!dropPayload(event->mimeData(), event->source(), event->pos())) {
        event->ignore();
        return;
    }
    // This action is what the source's drag returns, and so what makes it delete the original.
    event->setDropAction(Qt::MoveAction);
    event->accept();
}
