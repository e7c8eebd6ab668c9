#pragma once

#include <QLabel>
#include <QRgb>

// A label that reports mouse presses and drags: the colour swatches, the spectrum and the
// value strip of the colour chooser.
class CModLabel : public QLabel
{
    Q_OBJECT
public:
    explicit CModLabel(QWidget *parent = nullptr);

    QRgb color = 0;
    bool pressed = false;

signals:
    void signalClick(QPoint position);
    void signalClick(QColor &colour);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
};
