#pragma once

#include <QWidget>

class CAppSettings;
class CComboBox;
class CEListWidget;
class CStorage;
class QListWidgetItem;
class QPushButton;

// Ordered list of short strings (Authors fields): an entry box to type or choose a string,
// the list, and the buttons Add, Del, Clear and Move to First.
class CSLManager : public QWidget
{
    Q_OBJECT
public:
    CSLManager(bool *resetFlag,
               QWidget *parent,
               int maxCount,
               CStorage *storage,
               CAppSettings *settings,
               QWidget *dialogParent,
               double scale);

    // Empties the list (a Control-click in a batch resets the field instead).
    void clearList();
    // Add while below the maximum; Del, Clear and Move to First while the list is not empty.
    void updateButtons();
    // The entries, top to bottom.
    QStringList strings() const;
    // The text typed in the entry box that Add has not put in the list yet: empty when the box
    // is empty or its text is listed already (Add keeps the text in the box).
    QString typedEntry() const;
    // The value to save: the entries followed by a typed entry, so that Ok or Apply with a
    // name typed but not added keeps it.
    QStringList value() const;
    // Puts a typed entry into the list, as Add would.
    void takeTypedEntry();

    double scale;
    QWidget *dialogParent;
    int maxCount;
    QPushButton *addButton;
    QPushButton *delButton;
    QPushButton *clearButton;
    QPushButton *firstButton;
    CEListWidget *list;
    CComboBox *entryBox;
    CStorage *storage;
    CAppSettings *settings;
    bool *resetFlag;

public slots:
    void OnAdd();
    void OnDelete();
    void OnMoveFirst();
    void OnClearAll();
    void OnItemDoubleClicked(QListWidgetItem *item);
    void slotEditedEvent();
    // Puts a marked editor back to untouched (after the loader filled it).
    void ready();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The common start of every action; false when the click only reset the field.
    bool proceed();
    QString tr2(const char *text) const;
};
