#pragma once

#include "creportpe.h"

#include <QAbstractScrollArea>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTimer>
#include <QTransform>

class QMouseEvent;
class QPainter;

// The editing face of a report document: shows the current page (a page or a block) at a
// zoom inside a framed margin and lets the user select, move, resize, rotate, delete and
// restack its elements. Geometry is in page units; the view transform maps them to viewport
// pixels.
class CReportCanvas : public QAbstractScrollArea, public CReportPE
{
    Q_OBJECT
public:
    enum DRAG_MODE {
        DRAG_NONE = 0,
        DRAG_PAN = 1,
        DRAG_MOVE = 2,
        DRAG_ROTATE = 3,
        DRAG_SCALE = 4,
        DRAG_RESIZE = 12
    };

    // The hit rectangles of the current element, in the order a press looks them up.
    enum HANDLE {
        HANDLE_TOP_LEFT = 0,
        HANDLE_TOP_RIGHT = 1,
        HANDLE_BOTTOM_LEFT = 2,
        HANDLE_BOTTOM_RIGHT = 3,
        HANDLE_LEFT = 4,
        HANDLE_RIGHT = 5,
        HANDLE_BOTTOM = 6,
        HANDLE_MOVE_BAR = 7,
        HANDLE_ROTATE = 8,
        HANDLE_PICTURE_RIGHT = 9,
        HANDLE_PICTURE_LEFT = 10,
        HANDLE_COUNT = 11
    };

    struct sSelectionFade
    {
        int counter;
        int total;
        bool fadeIn;
        sReportItem *item;
    };

    static constexpr double minZoom = 0.2;
    static constexpr double maxZoom = 2.0;
    static constexpr double normalZoom = 0.75;
    // The smallest side an element can be resized to, in page units.
    static constexpr double minSide = 15.0;

    CReportCanvas(CDataFile *collection, CAppSettings *settings, QWidget *parent);
    ~CReportCanvas() override;

    void refresh();
    QTransform viewTransform() const;
    QPointF pageOrigin() const;
    QPointF snapPoint(const QPointF &p, int snapOn) const;
    // Page position of a viewport point.
    QPointF toPage(const QPointF &viewportPoint) const;

    // Asks, then deletes the selected containers; nothing when none is selected.
    void deleteSelected();

    sReportItem *addFieldItem(const QString &text, const QPoint &point, const QSize &size);
    // The same with the arguments in the order the output windows pass them.
    sReportItem *addFieldItem(const QPoint &point, const QSize &size, const QString &text)
    {
        return addFieldItem(text, point, size);
    }
    sReportItem *addTextItem(const QString &text, const QPoint &point);
    sReportItem *addImageItem(const QImage &image, const QPoint &point);
    sReportItem *addBlockItem(sReportPage *block, const QPoint &point);
    sReportPage *addBlock(const QSizeF &size, const QString &name);
    sReportPage *addPage(const QSizeF &size, const QString &name);

    // The hit rectangles (page units) of a container; empty ones do not exist.
    QList<QRectF> handleRects(const sReportItem *item) const;
    // The first handle whose rectangle holds the point, or -1.
    int handleAt(const sReportItem *item, const QPointF &point) const;

    static QRectF fitResizeRect(QRectF r, const QSizeF &pageSize, int handle, double aspect);
    static QRectF keepRectInPage(QRectF r, const QSizeF &pageSize);
    // Renumbers the block elements of a page 0, 1, 2 … by their order (equal orders keep
    // page order).
    static void renumberBlocks(sReportPage *page);

    // One step of a drag with the pointer of the event (or the last position without one).
    void dragStep(QMouseEvent *event, bool finish);

    double zoom = normalZoom;
    double margin = 10.0;
    sReportItem *currentElement = nullptr;
    int dragMode = DRAG_NONE;
    int handle = -1;
    QPointF pressPoint;
    QPointF lastPosition;
    QRectF startRect;
    QSizeF startSize;
    QTransform savedTransform;
    QTransform savedContentTransform;
    double savedRotation = 0.0;
    QPainterPath savedPath;
    QList<sSelectionFade> fades;
    QTimer fadeTimer;
    QPointF dropPoint;

public slots:
    void OnZoomIn();
    void OnZoomOut();
    void OnZoomNormal() override;
    void OnGrid();
    void OnSnap();
    void OnBoundaries();
    void moveToFrontSelItems();
    void moveToBackSelItems();

signals:
    void itemDropped(QPoint point);
    void selectionChanged();
    // Something the report file keeps was changed here: elements, their order or geometry,
    // or the view settings stored with the report.
    void documentEdited();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void paintPageFrame(QPainter &painter, const QRect &page);
    void startDrag(int mode, const QPointF &point);
    sReportItem *placeContainer(sReportItem *content, const QSizeF &size, const QPoint &point);
    void addFade(sReportItem *item, int frames, bool fadeIn);
    void forgetElement(sReportItem *container);
};
