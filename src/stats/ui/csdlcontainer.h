#pragma once

#include <QScrollArea>

class CAppSettings;
class CSDLContainerWidget;

// One chip list of the statistic manager: a scroll area around its column of chips. It
// reports every finished drop on its list as signalPress().
class CSDLContainer : public QScrollArea
{
    Q_OBJECT
public:
    CSDLContainer(CAppSettings *settings, QWidget *parent, bool keepsDrops);

    CSDLContainerWidget *content = nullptr;

signals:
    void signalPress();

protected:
    void resizeEvent(QResizeEvent *event) override;
};
