#pragma once

#include "cdatafile.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

class CAppSettings;
class QAction;
class QActionGroup;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The category side panel: the items grouped by the values of one Category, Fixed Category or
// Tags field, with counts. A click on a value row makes that value the grid's category filter.
class CCategoryList : public QWidget
{
    Q_OBJECT
public:
    CCategoryList(CAppSettings *settings, QWidget *parent);
    ~CCategoryList() override;

    // Binds the collection, rebuilds the Sort menu and the tree.
    void setDataFile(CDataFile *data);
    // The same, choosing the grouping entry at position groupEntry (the last one when there are
    // fewer) instead of keeping the one chosen before; a negative position keeps it.
    void setDataFile(CDataFile *data, int groupEntry);

    CAppSettings *settings;
    QTreeWidget *tree;
    QPushButton *sortButton;
    QPushButton *expandButton;
    QPushButton *collapseButton;
    QMenu *sortMenu;
    QList<QAction *> sortActions;
    QActionGroup *sortGroup = nullptr;
    CDataFile *dataFile = nullptr;
    QStringList groupTitles;
    QStringList groupKeys;
    // Position of the chosen grouping field among the list fields; -1 until one is chosen.
    int groupIndex = -1;
    QList<QList<int> *> valueItemLists;
    QString groupKey;
    // The category filter: field index (-1 none) and value (empty: items without a value).
    int selectedField = -1;
    QString selectedValue;
    QMap<QString, QString> expandState;

signals:
    void itemSelected(int id);
    void signalItemDoubleClicked();

public slots:
    void OnSort();
    void OnCatChange();
    void OnItemChanged(QTreeWidgetItem *row, int column);
    void slotCollapseAll();
    void slotExpandAll();
    void slotSaveExpandState(QTreeWidgetItem *row);
    void slotSaveCollapseState(QTreeWidgetItem *row);
    void sizeUpdate();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void freeValueLists();
    // Shows the chosen grouping on the Sort button, shortened with "..." to the button's width.
    void showSortTitle();

    QString sortTitle;

    // The order of the passing items by their item rows' text, and the rows' id texts, as the
    // last rebuild found them; good while the same items with the same texts pass. Item rows
    // show the texts of their position here.
    struct ItemOrder
    {
        QVector<CDataFile::slinedata *> items;
        QVector<int> ids;
        QVector<QString> titles;
        QVector<QString> idTexts;
        // Positions in the lists above, by title.
        QVector<int> order;
    } itemOrder;
    // Every item row, kept from tree to tree: a tree showing n item rows uses the first n, in
    // the order it shows them, so that the walks over a tree (ours and the view's) go through
    // the rows' memory front to back. The item position each used row shows is written at its
    // place in rowPositions.
    QList<QTreeWidgetItem *> itemRows;
    QVector<int> rowPositions;
    // Takes the tree out of the view; its item rows stay in itemRows, out of any tree.
    void releaseTree();
};
