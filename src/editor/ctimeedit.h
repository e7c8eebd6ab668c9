#pragma once

#include <QTimeEdit>

// Time fields. Any change of the time while Control is not held marks the field touched; the
// loader calls ready() after filling it so that the fill does not count.
class CTimeEdit : public QTimeEdit
{
    Q_OBJECT
public:
    CTimeEdit(bool *resetFlag, QWidget *parent);

    bool *resetFlag;

public slots:
    void slotDataSet();
    // Puts a marked editor back to untouched.
    void ready();

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
