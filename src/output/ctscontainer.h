#pragma once

#include <QScrollArea>

class CAppSettings;
class CTSContainerWidget;

// One chip list of the quick cards creator: a scroll area around its column of chips. It
// reports every finished drop on its list as signalPress().
class CTSContainer : public QScrollArea
{
    Q_OBJECT
public:
    CTSContainer(CAppSettings *settings, QWidget *parent, bool keepsDrops);

    CTSContainerWidget *content = nullptr;

signals:
    void signalPress();

protected:
    void resizeEvent(QResizeEvent *event) override;
};
