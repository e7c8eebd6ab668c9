#pragma once

#include <QScrollArea>

class CAppSettings;
class CWCLContainerWidget;

// One chip list of the checklist and cards wizard: a scroll area around its column of chips.
// Its signalPress() is passed on from the list widget, which never raises it: the wizard reads
// the lists when OK is pressed.
class CWCLContainer : public QScrollArea
{
    Q_OBJECT
public:
    CWCLContainer(CAppSettings *settings, QWidget *parent, bool keepsDrops);

    CWCLContainerWidget *content = nullptr;

signals:
    void signalPress();

protected:
    void resizeEvent(QResizeEvent *event) override;
};
