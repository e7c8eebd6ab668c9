#pragma once

#include <QList>
#include <QStringList>
#include <QVector>
#include <QWidget>

class CAppSettings;
class CDataFile;
class CEListWidget;
class QPushButton;

// Tags fields: the field's names as check rows; the value is the list of checked positions in
// ascending order. Select All and Select None check or clear every row; "Manager" opens the
// collection's category manager on this field.
class CCategoryManager : public QWidget
{
    Q_OBJECT
public:
    CCategoryManager(bool *resetFlag,
                     CDataFile *dataFile,
                     CAppSettings *settings,
                     int fieldIndex,
                     QWidget *parent,
                     double scale);

    // Fills the rows from names and ticks the positions in checked (positions without a row
    // are not shown).
    void setValues(const QStringList &names, const QList<int> &checked);
    // Recomputes checkedIndexes from the rows.
    void selectedIndexes();
    // Clears every tick (as Select None, without the batch-marking step of the button).
    void clearSelection();

    // The value list of the loaded item, or null.
    QVector<void *> *itemValues = nullptr;
    double scale;
    QPushButton *addButton;
    QPushButton *managerButton;
    QPushButton *selAllButton;
    QPushButton *selNoneButton;
    CEListWidget *list;
    QList<int> checkedIndexes;
    int fieldIndex;
    CDataFile *dataFile;
    CAppSettings *settings;
    bool *resetFlag;
    bool ownFlag = false;

public slots:
    void OnDeleteCat();
    void OnSelAll();
    void OnSelNone();
    void slotEditedEvent();
    void ready();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool proceed();
    void setAllChecks(bool on);
    void keepListOpaque();
};
