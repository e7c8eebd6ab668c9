#pragma once

#include "ctranslate.h"

#include <QList>
#include <QVector>
#include <QWidget>

class CAppSettings;
class CDataFile;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

// The "Category Manager": edits the value list of one Tags field at a time (add, delete,
// rename, move, sort). An item's Tags value is a list of positions into that list, so every
// change that moves or removes entries renumbers the Tags values of every item, of the default
// values of new items and of the handed positions (the selection of an open editor). Every
// operation changes the collection at once; the caller marks it modified.
class CCatManagerDlg : public QWidget
{
    Q_OBJECT
public:
    CCatManagerDlg(CDataFile *dataFile, CAppSettings *settings, QWidget *parent);

    // Makes current the field box entry of this field index (none when no entry has it).
    void selectField(int fieldIndex);
    // The field index of the field box's current entry, or -1.
    int currentField() const;

    // A Tags value after the positions in `deleted` (ascending) were removed from its list.
    static void dropPositions(QList<int> &value, const QList<int> &deleted);
    // A Tags value after a reorder: newPosition[old] is where the entry formerly at `old`
    // now stands; positions outside the list stay as they are.
    static void movePositions(QList<int> &value, const QVector<int> &newPosition);
    // Applies one of the two to the field's Tags values of every item and of the default
    // values.
    static void dropPositionsEverywhere(CDataFile *file, int field, const QList<int> &deleted);
    static void movePositionsEverywhere(CDataFile *file, int field, const QVector<int> &newPosition);

    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;
    QComboBox *fieldBox = nullptr;
    QLineEdit *nameEdit = nullptr;
    QPushButton *addButton = nullptr;
    QPushButton *deleteButton = nullptr;
    QPushButton *renameButton = nullptr;
    QPushButton *upButton = nullptr;
    QPushButton *downButton = nullptr;
    QPushButton *ascendingButton = nullptr;
    QPushButton *descendingButton = nullptr;
    QListWidget *valueList = nullptr;
    // The selection of the editor that opened the window; every operation renumbers it.
    QList<int> handedPositions;

public slots:
    void OnOk();
    void OnCancel();
    void OnAddCat();
    void OnDelCat();
    void OnReplaceSelCat();
    void OnUpSelCat(bool down);
    void OnUpSelCat();
    void OnDownSelCat();
    void OnAZSelCat(bool descending);
    void OnAZSelCat();
    void OnZASelCat();
    void OnCurrentIndexChanged(int index);
    void slotUpdateButtons();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString tr2(const char *text) const;
    // Checks a name for Add or Rename; asks again until it passes. False when the
    // user gave up.
    bool acceptName(QString *name, int field);
    bool nameRefused(const QString &name, int field) const;
    void reorder(int field, const QVector<int> &order, int currentRow);
    void fillValues();

    CAppSettings *settings;
    const CTranslationTable *translations = nullptr;
    CDataFile *dataFile;
};
