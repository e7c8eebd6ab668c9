#pragma once

#include <QComboBox>

class CLineEdit;

// Category and Fixed Category fields, and the entry box of the string-list editor. The combo
// always keeps its own line edit (a CLineEdit); setEditable only decides whether that line
// edit takes typing. Highlighting an entry of the list counts as touching the field.
class CComboBox : public QComboBox
{
    Q_OBJECT
public:
    // markerOwner null: the combo carries its own marker.
    CComboBox(bool *resetFlag, QWidget *parent, QWidget *markerOwner);

    // true: the text can be typed (Category); false: only chosen from the list (Fixed
    // Category). Hides QComboBox::setEditable.
    void setEditable(bool editable);

    CLineEdit *comboEdit;
    bool *resetFlag;
    QWidget *markerOwner;

public slots:
    void slotOopen();

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
