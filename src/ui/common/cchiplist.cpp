#include "cchiplist.h"

const char *const CChipListBase::MimeType = "int/x-lm-item";

std::function<Qt::DropAction(QDrag *)> CChipListBase::dragRunner = [](QDrag *drag) {
    return drag->exec(Qt::MoveAction);
};

CChipListBase::CChipListBase(CAppSettings *settings,
                             bool keepsDrops,
                             SourceDrops sourceDrops,
                             bool reportsDrops,
                             QWidget *parent)
    : QWidget(parent)
    , settings(settings)
    , keepsDrops(keepsDrops)
    , sourceDrops(sourceDrops)
    , reportsDrops(reportsDrops)
{
    setMouseTracking(true);
    setAcceptDrops(true);
}

void CChipListBase::OnItemSel(void *chip)
{
    emit itemSel(chip);
}

bool CChipListBase::takesDrops(const QMimeData *data) const
{
    if (!keepsDrops && sourceDrops == SourceRefusesDrops)
        return false;
    return data && data->hasFormat(QLatin1String(MimeType));
}

void CChipListBase::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        pressPosition = event->pos();
}

void CChipListBase::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    if ((event->pos() - pressPosition).manhattanLength() < QApplication::startDragDistance())
        return;
    startChipDrag();
}

void CChipListBase::dropEvent(QDropEvent *event)
{
    if (dropPayload(event->mimeData(), event->source(), event->pos())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
    if (reportsDrops)
        emit signalRel();
}

CChipListArea::CChipListArea(CChipListBase *list, QWidget *parent)
    : QScrollArea(parent)
    , list(list)
{
    setWidget(list);
    setBackgroundRole(QPalette::Dark);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(list, &CChipListBase::signalRel, this, &CChipListArea::signalPress);
}

void CChipListArea::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    list->relayout();
}
