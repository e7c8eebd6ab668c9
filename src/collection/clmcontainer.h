#pragma once

#include <QScrollArea>

class CAppSettings;
class CLMContainerWidget;

// One drop area of the Layout Manager: a scroll area around its column of chips.
class CLMContainer : public QScrollArea
{
    Q_OBJECT
public:
    CLMContainer(CAppSettings *settings, QWidget *parent);

    CLMContainerWidget *content = nullptr;

signals:
    void signalDroped();

protected:
    void resizeEvent(QResizeEvent *event) override;
};
