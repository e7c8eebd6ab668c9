#pragma once

#include <QList>
#include <QPoint>
#include <QWidget>

#include <functional>

class CAppSettings;
class CSDLItem;
class QDrag;
class QMimeData;

// A column of data-set chips of the statistic manager. Chips are dragged between lists (or
// within one) under the private format "int/x-lm-item"; while a drag hovers, a gap (a null
// entry of `chips`) opens under the pointer. A keeping list keeps what is dropped on it; a
// source list (the templates) refuses every drag, so a chip dragged there returns home.
class CSDLContainerWidget : public QWidget
{
    Q_OBJECT
public:
    static const char *const MimeType;

    CSDLContainerWidget(CAppSettings *settings, bool keepsDrops, QWidget *parent);

    // Sizes the list and sends every chip towards its row.
    void relayout();
    // Moves the gap to the row under the point; outside the list (or (-1000, -1000)) removes it.
    void setInsertPoint(int x, int y);
    void placeChip(CSDLItem *chip, int row);
    // Starts dragging the chip under the last press position.
    void startChipDrag();
    // The drop of a payload at a point, from `source`; true when it was taken.
    bool dropPayload(const QMimeData *data, QObject *source, const QPoint &point);
    static QByteArray encodeChip(const CSDLItem *chip);
    static bool decodeChip(const QByteArray &bytes, CSDLItem *chip);
    // How a drag is run; tests replace it to act out a drop without a pointer.
    static std::function<Qt::DropAction(QDrag *)> dragRunner;

    CAppSettings *settings;
    QPoint pressPosition;
    QList<CSDLItem *> chips;
    int rowStep = 48;
    int chipWidth = 150;
    int chipHeight = 44;
    bool keepsDrops;

signals:
    void itemSel(void *chip);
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
