#pragma once

#include "cdatafile.h"

#include <QWidget>

class QLabel;
class QMenu;
class QScrollArea;

// The preview pane beside the item list: the current item's page, the statistics page and the
// fast-edit area. The rendered pages come with the collection views; this pane already has
// the parts the shell places, styles and switches.
class CItemPreview : public QWidget
{
    Q_OBJECT
public:
    CItemPreview(CDataFile *dataFile, QWidget *parent);

    void fillTemplateMenu();
    bool isFastEditActive() const;
    void OnTemplateChange(const CDataFile::layoutType *layout);
    void refresh();
    void setItem(CDataFile *dataFile, CDataFile::slinedata *item);
    void showWelcome();
    void updateSize();

    QWidget *firstPanel;
    QWidget *statsPanel;
    QScrollArea *fastEditArea;
    QLabel *fastEditSnapshot;
    // The item editor content embedded for fast editing; null when none.
    QWidget *fastEditEditor = nullptr;
    QMenu *layoutMenu;
    CDataFile::slinedata *currentItem = nullptr;
    QLabel *webView;
    // Where the panes start, and how much shorter than the pane (besides 4 px) they are.
    int topInset = 7;
    int heightReduction = 4;

signals:
    void signalLoadTemplate();

public slots:
    void slotStatsDialog();
    void slotStatSettings();
    void slotStatsRefresh();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    CDataFile *dataFile;
};
