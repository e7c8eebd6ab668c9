#pragma once

#include <QTimer>
#include <QWidget>

class CAppSettings;
class CDataFile;
class CIconList;
class QPushButton;

// The designer's side panel: the page strip and the block strip, each with add, delete and
// properties buttons. The designer connects the buttons and the strips' signals.
class CReportPEPages : public QWidget
{
    Q_OBJECT
public:
    CReportPEPages(CDataFile *collection, CAppSettings *settings, QWidget *parent);

    // The widget that holds the drag ghosts: the designer window's content.
    QWidget *dragArea() const;

    CIconList *pageList;
    CIconList *blockList;
    QPushButton *addPageButton;
    QPushButton *delPageButton;
    QPushButton *pagePropButton;
    QPushButton *addBlockButton;
    QPushButton *delBlockButton;
    QPushButton *blockPropButton;
    QTimer timer;
    CDataFile *collection;
    CAppSettings *settings;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void poll();
    QPushButton *makeButton(const QString &text, const char *tip);
};
