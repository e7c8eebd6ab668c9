#pragma once

#include "ctranslate.h"

#include "cdialogwin.h"

#include <QWidget>

class CAppSettings;
class CDataFile;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
struct CConditionEdit;

// Content of the "Filter Editor" window: the list of filters (None, Search and the saved
// ones) and the conditions of the selected saved filter, with editors for one condition.
// Every change goes into the collection's filters at once.
class CDataFilterDlg : public QWidget
{
    Q_OBJECT
public:
    CDataFilterDlg(CDataFile *dataFile, CAppSettings *settings, QWidget *parent);

    static int operatorToIndex(int op);
    static int indexToOperator(int row);
    static int linkToIndex(int link);
    static int indexToLink(int row);

    void setupWindow();
    void fillFilterList();
    void fillConditionTree();
    void updateButtons();

    QTreeWidget *conditionTree;
    QListWidget *filterList;
    QPushButton *newButton;
    QPushButton *deleteFilterButton;
    QPushButton *renameButton;
    QPushButton *deleteConditionButton;
    QComboBox *linkCombo;
    QComboBox *fieldCombo;
    QComboBox *operatorCombo;
    QLineEdit *valueEdit;
    QCheckBox *caseCheck;
    QPushButton *applyButton;
    QPushButton *addButton;
    QPushButton *addGroupButton;
    QPushButton *doneButton;
    CDataFile *dataFile;
    CAppSettings *settings;
    const CTranslationTable *langTable;

public slots:
    void OnExit();
    void OnItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void OnFilterItemChanged();
    void OnNew();
    void OnRenameFolter();
    void OnDelete();
    void OnAddElem();
    void OnAddGroup();
    void OnDelElem();
    void OnUpdateElem();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Position of the selected saved filter; -1 for None, Search or no row.
    int savedFilterIndex() const;
    bool conditionFromEditors(CConditionEdit &edit) const;
};

// The window of the filter editor: fixed 800 x 600, centred on the main window.
class CDataFilterDlgWin : public CDialogWin
{
    Q_OBJECT
public:
    CDataFilterDlgWin(CDataFile *dataFile, CAppSettings *settings, QWidget *parent);

    CDataFilterDlg *content;
};
