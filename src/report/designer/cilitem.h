#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

// One tile of a page or block strip: a caption, a small second text and the object it stands
// for. A tile glides toward its target position on its own 30 ms timer.
class CILItem : public QWidget
{
    Q_OBJECT
public:
    CILItem(const QString &caption, void *ownerData, QWidget *parent);
    ~CILItem() override;

    // Sets where the tile heads; a tile that was never placed jumps there and starts its
    // timer.
    void setTarget(int x, int y);
    // One step of the glide: half the remaining distance, at least one pixel.
    void animateStep();
    static int stepToward(int from, int to);

    QString caption;
    QString secondText;
    const QImage *picture = nullptr;
    bool selected = false;
    int id = -1;
    void *tag = nullptr;
    void *data = nullptr;
    void *ownerData;
    int targetX = 0;
    int targetY = 0;
    int animationTimer = -1;
    bool dragged = false;

signals:
    void startDD(void *item);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
};
