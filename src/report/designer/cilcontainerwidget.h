#pragma once

#include <QWidget>

// The inner widget of a strip's scroll area; the tiles are its children.
class CILContainerWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CILContainerWidget(QWidget *parent = nullptr);
};
