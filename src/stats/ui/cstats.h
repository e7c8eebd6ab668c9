#pragma once

#include "cstatscalc.h"

#include <QGraphicsView>
#include <QList>
#include <QRgb>

class CDataFile;
class CInterfaceScriptDB;
class QGraphicsItem;
class QGraphicsScene;

// The statistics panel beside the item preview: value lines and pie, line and bar charts of
// the selected statistic setting, painted by hand on the viewport. The settings and the
// computation live in `calc`; the panel adds visibility, painting and the script host.
class CStats : public QGraphicsView
{
    Q_OBJECT
public:
    using DATASET_KIND = CStatsCalc::DATASET_KIND;

    CStats(CDataFile *collection, QWidget *parent);
    ~CStats() override;

    // Settings (stored with the collection).
    void loadSettings() { calc.loadSettings(); }
    void saveSettings() { calc.saveSettings(); }
    void addSetting(const QString &name, int newIndex) { calc.addSetting(name, newIndex); }
    // Recomputes the selected setting and repaints; a hidden panel keeps its old values.
    void recalc();
    void clearCache(bool all) { calc.clearCache(all); }
    // Drops the panel's graphics items (it keeps none; the scene stays empty).
    void clearScene();

    // Bar painters and the upward text of chart labels.
    void drawFlatBar(QPainter *painter, int x, int y, int scheme, int height, int width);
    void draw3DBar(QPainter *painter, int x, int y, int scheme, int height, int width);
    static void drawVerticalText(QPainter *painter, int x, int y, int width, int height,
                                 const QString &text, int flags);
    // Paints the computed values as the panel shows them (also used for pictures).
    void paintValues(QPainter *painter, int panelHeight);
    // Width in units the content needs (set by every paint).
    int contentWidth() const { return contentW; }
    // Text of the settings menu entries: the settings' names, translated.
    QStringList settingNames() const;

    CStatsCalc calc;
    // Item indexes the next computation runs over instead of all items; emptied by it.
    QList<int> &itemSubset;
    CInterfaceScriptDB *scriptHost = nullptr;
    // One colour per pie category position, grown as pies need them.
    QList<QRgb> chartColors;
    double slotUnit = 60.0;
    // The band the bars stand in, set by every paint: its top and the line the bars stand on.
    int bandTop = 0;
    int bandBottom = 0;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct PieLayout
    {
        int diameter = 0;
        int rows = 1;
        int legendWidth = 0;
        int width = 0;
    };
    // Half the room a value takes beside its slot: the data set's width, or more when its
    // caption or a pie's legend needs it.
    int slotWidth(const StatValue &v, const QFont &font) const;
    PieLayout pieLayout(const StatValue &v, const QFont &font) const;
    void paintValueLine(QPainter *p, const StatValue &v, int x, int w, int h);
    void paintPie(QPainter *p, const StatValue &v, int x, int w, int h);
    void paintChart(QPainter *p, const StatValue &v, int x, int w, int h);
    QColor chartColor(int index);
    double scale() const;

    QGraphicsScene *scene = nullptr;
    CDataFile *collection;
    int contentW = 0;
    double maxNumber = 0.0;
    int labelRoom = 0;
    QList<QGraphicsItem *> sceneItems[3];
};
