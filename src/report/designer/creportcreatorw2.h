#pragma once

#include <QWidget>

// A panel of the report designer's splitter; it reports every resize so the designer can lay
// out its contents.
class CReportCreatorW2 : public QWidget
{
    Q_OBJECT
public:
    explicit CReportCreatorW2(QWidget *parent = nullptr);

signals:
    void updateWidgetGeometry();

protected:
    void resizeEvent(QResizeEvent *event) override;
};
