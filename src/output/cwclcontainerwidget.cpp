#include "cwclcontainerwidget.h"

#include "cstreamformat.h"
#include "cwclitem.h"

#include <QApplication>
#include <QDataStream>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>

const char *const CWCLContainerWidget::MimeType = "int/x-lm-item";

std::function<Qt::DropAction(QDrag *)> CWCLContainerWidget::dragRunner = [](QDrag *drag) {
    return drag->exec(Qt::MoveAction);
};

CWCLContainerWidget::CWCLContainerWidget(CAppSettings *settings, bool keepsDrops, QWidget *parent)
    : QWidget(parent)
    , settings(settings)
    , keepsDrops(keepsDrops)
{
    setMouseTracking(true);
    setAcceptDrops(true);
}

void CWCLContainerWidget::placeChip(CWCLItem *chip, int row)
{
    chip->slideTo(6, row * rowStep + 4);
}

void CWCLContainerWidget::relayout()
{
    const int n = chips.size();
    int h = n > 0 ? (n + 1) * rowStep : height();
    if (parentWidget())
        h = qMax(h, parentWidget()->height());
    resize(chipWidth + 8, h);
    for (int i = 0; i < n; ++i) {
        if (CWCLItem *chip = chips.at(i))
            placeChip(chip, i);
    }
}

void CWCLContainerWidget::setInsertPoint(int x, int y)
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

void CWCLContainerWidget::OnItemSel(void *chip)
{
    emit itemSel(chip);
}

void CWCLContainerWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        pressPosition = event->pos();
}

void CWCLContainerWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    if ((event->pos() - pressPosition).manhattanLength() < QApplication::startDragDistance())
        return;
    startChipDrag();
}

QByteArray CWCLContainerWidget::encodeChip(const CWCLItem *chip)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    CStreamFormat::apply(stream);
    stream << qint32(chip->fieldIndex) << qint32(chip->extra1) << qint32(chip->extra2)
           << chip->text << qint32(chip->fieldType);
    return bytes;
}

bool CWCLContainerWidget::decodeChip(const QByteArray &bytes, CWCLItem *chip)
{
    QDataStream stream(bytes);
    CStreamFormat::apply(stream);
    qint32 field = 0;
    qint32 extra1 = 0;
    qint32 extra2 = 0;
    qint32 type = 0;
    stream >> field >> extra1 >> extra2 >> chip->text >> type;
    chip->fieldIndex = field;
    chip->extra1 = extra1;
    chip->extra2 = extra2;
    chip->fieldType = type;
    return CStreamFormat::ok(stream);
}

void CWCLContainerWidget::startChipDrag()
{
    auto *chip = qobject_cast<CWCLItem *>(childAt(pressPosition));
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

void CWCLContainerWidget::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasFormat(QLatin1String(MimeType)))
        event->accept();
    else
        event->ignore();
}

void CWCLContainerWidget::dragMoveEvent(QDragMoveEvent *event)
{
    if (!event->mimeData()->hasFormat(QLatin1String(MimeType))) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    setInsertPoint(event->pos().x(), event->pos().y());
    relayout();
}

void CWCLContainerWidget::dragLeaveEvent(QDragLeaveEvent *)
{
    setInsertPoint(-1000, -1000);
    relayout();
}

bool CWCLContainerWidget::dropPayload(const QMimeData *data, QObject *source, const QPoint &point)
{
    if (!data || !data->hasFormat(QLatin1String(MimeType)))
        return false;
    if (!qobject_cast<CWCLContainerWidget *>(source))
        return false;
    auto *chip = new CWCLItem(settings, this);
    if (!decodeChip(data->data(QLatin1String(MimeType)), chip)) {
        delete chip;
        return false;
    }
    chip->resize(chipWidth, chipHeight);
    chip->show();
    connect(chip, &CWCLItem::itemSel, this, &CWCLContainerWidget::OnItemSel);

    setInsertPoint(point.x(), point.y());
    int at = chips.indexOf(nullptr);
    if (at < 0)
        at = chips.size();
    chips.insert(at, chip);
    chips.removeAll(nullptr);
    relayout();
    chip->move(chip->targetX(), chip->targetY());
    emit itemSel(nullptr);
    if (!keepsDrops) {
        chips.removeAll(chip);
        delete chip;
        relayout();
    }
    return true;
}

void CWCLContainerWidget::dropEvent(QDropEvent *event)
{
    if (dropPayload(event->mimeData(), event->source(), event->pos())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}
