#pragma once

#include <QString>
#include <QWidget>

class CAppSettings;
class QDataStream;
class QPixmap;

// One chip of a chip list. A chip glides to the row its list gives it, half the remaining way
// every 30 ms; a template chip (an offered entry) hands out copies when dragged and stops for
// good once it has first arrived. Kinds of chips differ in what they carry, which picture they
// lie on and what they draw on it.
class CChipItem : public QWidget
{
    Q_OBJECT
public:
    CChipItem(CAppSettings *settings, QWidget *parent);
    ~CChipItem() override;

    // Sets the place to glide to; the first placement moves the chip there at once.
    void slideTo(int x, int y);
    int targetX() const { return tx; }
    int targetY() const { return ty; }
    void paintChip(QPainter *painter, bool withBackground) const;
    void dragPixmap(QPixmap *out) const;

    // What a dragged chip carries to the list it is dropped on; reading fails on a short or
    // damaged payload.
    virtual void writePayload(QDataStream &stream) const = 0;
    virtual bool readPayload(QDataStream &stream) = 0;

    QString text;
    bool selected = false;
    bool isTemplate = false;
    int extra1 = 0;
    int extra2 = 0;

signals:
    void itemSel(void *chip);

protected:
    // The theme's layout picture the chip lies on, and what it draws over it.
    virtual int facePicture() const = 0;
    virtual void paintContent(QPainter *painter) const = 0;

    void timerEvent(QTimerEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    CAppSettings *settings;

private:
    int slideTimer = -1;
    bool parked = false;
    int tx = 0;
    int ty = 0;
};
