#pragma once

#include "cchipitem.h"
#include "cstreamformat.h"

#include <QApplication>
#include <QDataStream>
#include <QDrag>
#include <QDragEnterEvent>
#include <QList>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QPoint>
#include <QScrollArea>
#include <QWidget>

#include <functional>

class CAppSettings;

// A column of chips. Chips are dragged between lists of one kind (or within one) under the
// private format "int/x-lm-item"; while a drag hovers, a gap (a null entry of `chips`) opens
// under the pointer. A keeping list keeps what is dropped on it. A source list (the offered
// chips) either takes a drop in only to delete it, so dragging a chip there removes it, or
// refuses it, so the chip returns home. CChipList below holds the chips; this part carries the
// signals, which a template cannot.
class CChipListBase : public QWidget
{
    Q_OBJECT
public:
    static const char *const MimeType;
    // How a drag is run; tests replace it to act out a drop without a pointer.
    static std::function<Qt::DropAction(QDrag *)> dragRunner;

    // What a source list does with a drop, and whether a finished drop is reported as
    // signalRel().
    enum SourceDrops { SourceDeletesDrops, SourceRefusesDrops };
    CChipListBase(CAppSettings *settings,
                  bool keepsDrops,
                  SourceDrops sourceDrops,
                  bool reportsDrops,
                  QWidget *parent);

    // Sizes the list and sends every chip towards its row.
    virtual void relayout() = 0;
    // Starts dragging the chip under the last press position.
    virtual void startChipDrag() = 0;
    // The drop of a payload at a point, from `source`; true when it was taken.
    virtual bool dropPayload(const QMimeData *data, QObject *source, const QPoint &point) = 0;

    CAppSettings *settings;
    QPoint pressPosition;
    int rowStep = 24;
    int chipWidth = 150;
    int chipHeight = 22;
    bool keepsDrops;

signals:
    void itemSel(void *chip);
    void signalRel();

public slots:
    void OnItemSel(void *chip);

protected:
    // Whether this list takes the drag or drop at all.
    bool takesDrops(const QMimeData *data) const;

    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void dropEvent(QDropEvent *event) override;

    SourceDrops sourceDrops;
    bool reportsDrops;
};

// The chips of one kind in their list.
template<class Item>
class CChipList : public CChipListBase
{
public:
    using CChipListBase::CChipListBase;

    void relayout() override
    {
        const int n = chips.size();
        int h = n > 0 ? (n + 1) * rowStep : height();
        if (parentWidget())
            h = qMax(h, parentWidget()->height());
        resize(chipWidth + 8, h);
        for (int i = 0; i < n; ++i) {
            if (Item *chip = chips.at(i))
                placeChip(chip, i);
        }
    }

    // Moves the gap to the row under the point; outside the list (or (-1000, -1000)) removes it.
    void setInsertPoint(int x, int y)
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

    void placeChip(Item *chip, int row) { chip->slideTo(6, row * rowStep + 4); }

    static QByteArray encodeChip(const Item *chip)
    {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        CStreamFormat::apply(stream);
        chip->writePayload(stream);
        return bytes;
    }

    static bool decodeChip(const QByteArray &bytes, Item *chip)
    {
        QDataStream stream(bytes);
        CStreamFormat::apply(stream);
        return chip->readPayload(stream);
    }

    void startChipDrag() override
    {
        auto *chip = qobject_cast<Item *>(childAt(pressPosition));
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

    bool dropPayload(const QMimeData *data, QObject *source, const QPoint &point) override
    {
        // Only chips of a list of the same kind come in.
        if (!takesDrops(data) || !source || source->metaObject() != metaObject())
            return false;
        auto *chip = new Item(settings, this);
        if (!decodeChip(data->data(QLatin1String(MimeType)), chip)) {
            delete chip;
            return false;
        }
        chip->resize(chipWidth, chipHeight);
        chip->show();
        connect(chip, &CChipItem::itemSel, this, &CChipListBase::OnItemSel);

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

    QList<Item *> chips;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        if (takesDrops(event->mimeData()))
            event->accept();
        else
            event->ignore();
    }

    void dragMoveEvent(QDragMoveEvent *event) override
    {
        if (!takesDrops(event->mimeData())) {
            event->ignore();
            return;
        }
        event->setDropAction(Qt::MoveAction);
        event->accept();
        setInsertPoint(event->pos().x(), event->pos().y());
        relayout();
    }

    void dragLeaveEvent(QDragLeaveEvent *) override
    {
        setInsertPoint(-1000, -1000);
        relayout();
    }
};

// A chip list in a scroll area that keeps the list as tall as itself. signalPress() passes on
// the list's signalRel().
class CChipListArea : public QScrollArea
{
    Q_OBJECT
public:
    CChipListArea(CChipListBase *list, QWidget *parent);

signals:
    void signalPress();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    CChipListBase *list;
};
