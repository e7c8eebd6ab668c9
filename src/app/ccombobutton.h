#pragma once

#include <QWidget>

class CDrawButton;

// The ribbon's split button: a command part above a 15-px arrow part. The two parts are
// independent buttons; the slot connected to the arrow part pops up a menu under it.
class CComboButton : public QWidget
{
    Q_OBJECT
public:
    explicit CComboButton(QWidget *parent = nullptr);

    CDrawButton *mainButton;
    CDrawButton *arrowButton;
};
