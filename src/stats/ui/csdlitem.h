#pragma once

#include <QString>
#include <QWidget>

class CAppSettings;
class QPixmap;
struct StatDataSet;

// One data-set chip of the statistic manager's lists. It carries every value of one data set,
// so a chip moved between or within lists keeps its whole data set. It glides to the row its
// list gives it, half the remaining way every 30 ms; a template chip hands out copies.
class CSDLItem : public QWidget
{
    Q_OBJECT
public:
    CSDLItem(CAppSettings *settings, QWidget *parent);
    ~CSDLItem() override;

    void slideTo(int x, int y);
    int targetX() const { return tx; }
    int targetY() const { return ty; }
    void paintChip(QPainter *painter, bool withBackground) const;
    void dragPixmap(QPixmap *out) const;

    // The data set the chip carries, and taking one over.
    StatDataSet dataSet() const;
    void setDataSet(const StatDataSet &set);

    QString text;
    bool selected = false;
    bool isTemplate = false;
    int chartFlag = 0;
    int kind = -1;
    int extra1 = 0;
    int extra2 = 0;
    int colorScheme = 0;
    int chipWidth = 0; // the data set's width on the panel
    int style = 0;
    int sorting = 0;
    QString quantityKey;
    QString secondQuantityKey;
    int outputFormat = 0;
    QString script;
    QString sourceKey;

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
