#pragma once

#include "ctranslate.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class CAppSettings;
class CDataFile;
class CSDLContainer;
#include "csdlitem.h"
class CStats;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

// The statistic manager: the data sets of the selected setting as chips in "Field order",
// one template chip per kind in "Available fields", a "Trash", the list of settings and the
// editors of the selected chip. The panel follows every edit at once; "Ok" stores the
// settings into the collection, "Cancel" reads them back from it.
class CStatsDlg : public QWidget
{
    Q_OBJECT
public:
    enum { AreaOrder, AreaAvailable, AreaTrash };

    CStatsDlg(CDataFile *collection, CAppSettings *settings, CStats *panel, QWidget *parent);
    ~CStatsDlg() override;

    void loadSettingChips();
    void clearChipSelection();
    void updateEditors();
    void applyStyles();
    QString caption(const char *text) const;

    QString title;
    QPushButton *newButton;
    QPushButton *deleteButton;
    QPushButton *okButton;
    QPushButton *cancelButton;
    QComboBox *colorCombo;
    QComboBox *styleCombo;
    QLineEdit *nameEdit;
    QComboBox *dataSetCombo;
    QComboBox *sourceCombo;
    QComboBox *quantityCombo;
    QComboBox *formatCombo;
    QComboBox *sortCombo;
    QSpinBox *widthSpin;
    QLineEdit *scriptLine;
    QPushButton *editButton;
    QListWidget *settingList;
    QList<CSDLContainer *> areas;
    QPointer<CSDLItem> selectedChip;
    CAppSettings *settings;
    const CTranslationTable *translations;
    CDataFile *collection;
    bool dragging = false;
    int pressX = 0;
    int pressY = 0;
    CStats *panel;

signals:
    void signalPress();

public slots:
    void OnOk();
    void OnExit();
    void OnHide();
    void slotSelectSetting(int row);
    void slotAddSetting();
    void slotDelSetting();
    void OnItemSelected(void *chip);
    void slotPress();
    void slotEnterTxt(const QString &text);
    void slotSetSpinBox(int value);
    void OnCurrentIndex1Changed(int index);
    void slotChangedStyle(int index);
    void slotOnSort(int index);
    void slotOnComboSet1(int index);
    void slotOnComboSet2(int index);
    void slotOnComboSet3(int index);
    void slotOnComboSet4(int index);
    void slotOnScriptEdit();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    CSDLItem *makeChip(CSDLContainer *area, bool isTemplate);
    void connectFieldCombos(bool on);
    static void placeEditor(QWidget *editor, int row);
    bool closing = false;
};
