#pragma once

#include <QColor>
#include <QPolygonF>
#include <QWidget>

// Rating fields: a row of stars; a click sets the rating to the number of cells under the
// mouse.
class CRatingWidget : public QWidget
{
    Q_OBJECT
public:
    CRatingWidget(bool *resetFlag, QWidget *parent);

    void setup(int value, int maximum);
    // Stores the value and repaints at once.
    void setValue(int value);
    int value() const { return rating; }
    // Number of cells marked for the mouse at x.
    int hoverAt(int x) const;

    bool editable = false;
    QColor starColour;
    bool useDefaultColour = true;
    QPolygonF starPolygon;
    QPolygonF hoverPolygon;
    int rating = 3;
    int maximum = 5;
    int hoverValue = 0;
    bool *resetFlag;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Side of one star cell: height − 8, at least 1.
    int cellSize() const;
};
