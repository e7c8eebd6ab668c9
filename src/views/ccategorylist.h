#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QWidget>

class CAppSettings;
class CDataFile;
class QAction;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The category side panel: a tree of the values of one category field, with Sort, Expand All
// and Collapse All buttons above it. The tree's content comes with the collection views.
class CCategoryList : public QWidget
{
    Q_OBJECT
public:
    CCategoryList(CAppSettings *settings, QWidget *parent);

    void setDataFile(CDataFile *dataFile);
    void sizeUpdate();

    QTreeWidget *tree;
    QPushButton *sortButton;
    QPushButton *expandButton;
    QPushButton *collapseButton;
    QList<QAction *> sortActions;
    int sortIndex = -1;
    QMap<QString, bool> expandedBranches;
    QString currentText;
    int currentIndex = -1;

signals:
    void itemSelected(int index);
    void signalItemDoubleClicked();

public slots:
    void OnItemChanged(QTreeWidgetItem *item, int column);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    CAppSettings *settings;
    CDataFile *dataFile = nullptr;
};
