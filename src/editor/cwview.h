#pragma once

#include <QGraphicsWebView>

class QGraphicsSceneContextMenuEvent;
class QGraphicsSceneMouseEvent;

// The web image search's visible browser: a web view placed in a graphics scene, so that the
// editor can show pages scaled down. It passes its mouse presses and double clicks on to the
// editor (which takes pictures from the page) and opens no context menu, so that a right
// click can mean "add this picture".
class CWView : public QGraphicsWebView
{
    Q_OBJECT
public:
    explicit CWView(QGraphicsItem *parent = nullptr);

    // The page's zoom becomes the base zoom times `factor`.
    void setZoom(double factor);

    double baseZoom = 1.0;

signals:
    void mouseDoubleClickEventSignal(QGraphicsSceneMouseEvent *event);
    void mousePressEventSignal(QGraphicsSceneMouseEvent *event);
    void mouseReleaseEventSignal(QGraphicsSceneMouseEvent *event);

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
};
