#pragma once

#include <QWidget>

// The canvas of the template editor: a grid of 8-pixel cells under the field boxes of one
// page. Mouse moves go on to the editor, which handles the canvas's mouse work.
class CTEPage : public QWidget
{
    Q_OBJECT
public:
    explicit CTEPage(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
};
