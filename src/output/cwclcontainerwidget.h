#pragma once

#include <QList>
#include <QPoint>
#include <QWidget>

#include <functional>

class CAppSettings;
class CWCLItem;
class QDrag;
class QMimeData;

// A column of field chips of the checklist and cards wizard. Chips are dragged between lists (or
// within one) under the private format "int/x-lm-item"; while a drag hovers, a gap (a null
// entry of `chips`) opens under the pointer. A keeping list keeps what is dropped on it; a
// source list takes a drop in only to delete it, so dragging a chip there removes it.
class CWCLContainerWidget : public QWidget
{
    Q_OBJECT
public:
    static const char *const MimeType;

    CWCLContainerWidget(CAppSettings *settings, bool keepsDrops, QWidget *parent);

    // Sizes the list and sends every chip towards its row.
    void relayout();
    // Moves the gap to the row under the point; outside the list (or (-1000, -1000)) removes it.
    void setInsertPoint(int x, int y);
    void placeChip(CWCLItem *chip, int row);
    // Starts dragging the chip under the last press position.
    void startChipDrag();
    // The drop of a payload at a point, from `source`; true when it was taken.
    bool dropPayload(const QMimeData *data, QObject *source, const QPoint &point);
    static QByteArray encodeChip(const CWCLItem *chip);
    static bool decodeChip(const QByteArray &bytes, CWCLItem *chip);
    // How a drag is run; tests replace it to act out a drop without a pointer.
    static std::function<Qt::DropAction(QDrag *)> dragRunner;

    CAppSettings *settings;
    QPoint pressPosition;
    QList<CWCLItem *> chips;
    int rowStep = 24;
    int chipWidth = 150;
    int chipHeight = 22;
    bool keepsDrops;

signals:
    void itemSel(void *chip);
    // Never raised by this list; kept so owners can listen to the container as elsewhere.
    void signalRel();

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
