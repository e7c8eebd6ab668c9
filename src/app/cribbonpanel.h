#pragma once

#include <QWidget>

class CThemeResources;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

// A captioned group of ribbon controls: large buttons in a row, small ones in a column beside
// it, the caption underneath. It paints its own rounded, theme-tinted background.
class CRibbonPanel : public QWidget
{
    Q_OBJECT
public:
    CRibbonPanel(CThemeResources *theme, QWidget *parent);

    QHBoxLayout *buttonRow;
    QVBoxLayout *buttonColumn;
    QLabel *caption;
    CThemeResources *theme;

public slots:
    void slotInitStyle();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};
