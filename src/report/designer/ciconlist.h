#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QWidget>

class CAppSettings;
class CILContainer;
class CILItem;

// A framed strip of tiles. A click selects a tile; dragging a tile within the strip reorders
// it with gliding tiles; dropping it outside reports where (the designer places blocks so).
// The strip polls the mouse from its panel's timer (pollDrag), so a drag keeps working while
// the cursor is over other widgets.
class CIconList : public QWidget
{
    Q_OBJECT
public:
    CIconList(void *ownerData, CAppSettings *settings, QWidget *parent);
    ~CIconList() override;

    CILItem *addItem(const QString &caption, int id, void *tag);
    void clearSelection();
    void clear();
    void setCurrentItem(CILItem *item, bool exclusive);
    void selectItem(void *data, bool exclusive);
    CILItem *selectedItem() const;
    void layoutAll();
    // One step of the click and drag logic with the given cursor position and left button
    // state; `area` holds the drag ghost.
    void pollDrag(QWidget *area, const QPoint &globalPos, bool leftDown);
    void pollDrag(QWidget *area);
    // Every tile in display order.
    QList<CILItem *> tiles() const;

    QList<CILContainer *> containers;
    CILItem *currentItem = nullptr;
    QPoint pressPosition;
    bool pressing = false;
    bool dragging = false;
    CILItem *ghost = nullptr;
    CILContainer *sourceContainer = nullptr;
    int sourceIndex = -1;
    QImage itemPicture;
    QImage stripPicture;
    CAppSettings *settings;
    void *ownerData;

signals:
    void itemSelected(CILItem *item);
    void itemDropped(CILItem *item, QPoint globalPos);
    void signalItemDrop();

public slots:
    void OnStartDD(void *item);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool holds(const CILItem *item) const;
};
