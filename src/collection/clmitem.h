#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

class CAppSettings;
class QPixmap;

// One field chip of the Layout Manager's drop areas: the state of one layout entry while it is
// edited. A chip glides to the place its area gives it, half the remaining way every 30 ms.
class CLMItem : public QWidget
{
    Q_OBJECT
public:
    static constexpr int ChipWidth = 150;
    static constexpr int ChipHeight = 22;

    CLMItem(CAppSettings *settings, QWidget *parent);
    ~CLMItem() override;

    // Sets the place to glide to; the first placement moves the chip there at once.
    void glideTo(int x, int y);
    int targetX() const { return tx; }
    int targetY() const { return ty; }
    void renderDragPixmap(QPixmap *out) const;
    void paintChip(QPainter *painter, bool background) const;

    QString text;
    bool selected = false;
    int fieldIndex = -1;
    QFont titleFont;
    QFont valueFont;
    QColor titleColor;
    QColor valueColor;
    bool titleVisible = true;
    bool valueVisible = true;
    QString namePosition;
    QString alignment;
    QString imagePosition;
    int order = 0;

signals:
    void itemSel(void *chip);

protected:
    void timerEvent(QTimerEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int glideTimer = -1;
    CAppSettings *settings;
    int tx = 0;
    int ty = 0;
};
