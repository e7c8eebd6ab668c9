#pragma once

#include <QWidget>

// A panel of the report designer's splitter; it reports every resize so the designer can lay
// out its contents.
class CReportCreatorW1 : public QWidget
{
    Q_OBJECT
public:
    explicit CReportCreatorW1(QWidget *parent = nullptr);

signals:
    void updateWidgetGeometry();

protected:
    void resizeEvent(QResizeEvent *event) override;
};
