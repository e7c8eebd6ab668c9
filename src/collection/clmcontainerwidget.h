#pragma once

#include <QList>
#include <QPoint>
#include <QWidget>

#include <functional>

class CAppSettings;
class CLMItem;
class QDrag;
class QMimeData;

// The content of one drop area of the Layout Manager: a column of field chips, top to
// bottom. Chips are dragged between areas (or within one) under the private format
// "int/x-lm-item"; while a drag hovers, a free slot (a null entry of `chips`) opens under
// the pointer.
class CLMContainerWidget : public QWidget
{
    Q_OBJECT
public:
    static const char *const MimeType;

    CLMContainerWidget(CAppSettings *settings, QWidget *parent);

    // Sizes the content and sends every chip to its slot.
    void layoutItems();
    // Moves the drop slot to the point; (-1000, -1000) removes it.
    void setDropMarker(int x, int y);
    // Starts dragging the chip under the point, when there is one.
    void startDrag(const QPoint &point);
    // The drop of a payload at a point of this area, from `source` (only drags out of a drop
    // area are taken); true when a chip was made.
    bool dropPayload(const QMimeData *data, QObject *source, const QPoint &point);

    static QByteArray encodeChip(const CLMItem *chip);
    static bool decodeChip(const QByteArray &bytes, CLMItem *chip);

    // How a drag is run; tests replace it to act out a drop without a pointer.
    static std::function<Qt::DropAction(QDrag *)> dragRunner;

    CAppSettings *settings;
    QPoint pressPoint;
    QList<CLMItem *> chips;
    int slotPitch = 24;
    int chipWidth = 150;
    int chipHeight = 22;

signals:
    void itemSel(void *chip);
    void signalDroped();

public slots:
    void OnItemSel(void *chip);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};
