#include "ccategorylist.h"

#include <QPushButton>
#include <QResizeEvent>
#include <QTreeWidget>

namespace {
const int buttonRowHeight = 24;
}

CCategoryList::CCategoryList(CAppSettings *settings, QWidget *parent)
    : QWidget(parent)
    , tree(new QTreeWidget(this))
    , sortButton(new QPushButton(this))
    , expandButton(new QPushButton(this))
    , collapseButton(new QPushButton(this))
    , settings(settings)
{
    connect(tree, &QTreeWidget::itemDoubleClicked, this, &CCategoryList::signalItemDoubleClicked);
    connect(tree, &QTreeWidget::itemClicked, this, &CCategoryList::OnItemChanged);
}

void CCategoryList::setDataFile(CDataFile *file)
{
    dataFile = file;
    tree->clear();
    sortActions.clear();
    sortIndex = -1;
}

void CCategoryList::sizeUpdate()
{
    resizeEvent(nullptr);
}

void CCategoryList::OnItemChanged(QTreeWidgetItem *item, int)
{
    if (!item) {
        currentText.clear();
        currentIndex = -1;
        emit itemSelected(-1);
        return;
    }
    currentText = item->text(0);
    currentIndex = tree->indexOfTopLevelItem(item);
    emit itemSelected(currentIndex);
}

void CCategoryList::resizeEvent(QResizeEvent *)
{
    const int third = width() / 3;
    sortButton->setGeometry(0, 0, third, buttonRowHeight);
    expandButton->setGeometry(third, 0, third, buttonRowHeight);
    collapseButton->setGeometry(2 * third, 0, width() - 2 * third, buttonRowHeight);
    tree->setGeometry(0, buttonRowHeight, width(), qMax(0, height() - buttonRowHeight));
}
