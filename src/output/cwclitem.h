#pragma once

#include <QString>
#include <QWidget>

class CAppSettings;
class QPixmap;

// One field chip of the checklist and cards wizard's lists. A chip glides to the row its list gives
// it, half the remaining way every 30 ms; a template chip (an offered field) hands out copies
// when dragged and stops for good once it has first arrived.
class CWCLItem : public QWidget
{
    Q_OBJECT
public:
    CWCLItem(CAppSettings *settings, QWidget *parent);
    ~CWCLItem() override;

    // Sets the place to glide to; the first placement moves the chip there at once.
    void slideTo(int x, int y);
    int targetX() const { return tx; }
    int targetY() const { return ty; }
    void paintChip(QPainter *painter, bool withBackground) const;
    void dragPixmap(QPixmap *out) const;

    QString text;
    bool selected = false;
    bool isTemplate = false;
    int fieldIndex = 0;
    int extra1 = 0;
    int extra2 = 0;
    int fieldType = 0;

signals:
    void itemSel(void *chip);

protected:
    void timerEvent(QTimerEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int slideTimer = -1;
    bool parked = false;
    CAppSettings *settings;
    int tx = 0;
    int ty = 0;
};
