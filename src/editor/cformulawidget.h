#pragma once

#include "ctranslate.h"

#include <QString>
#include <QWidget>

class CAppSettings;
class CDataFile;
class CLineEdit;
class QPushButton;

// Formula fields: the computed value (read-only) and the "f" button that opens the formula
// editor. The item editor recomputes the value when formulaUpdated() is emitted.
class CFormulaWidget : public QWidget
{
    Q_OBJECT
public:
    CFormulaWidget(bool *resetFlag,
                   CDataFile *dataFile,
                   CAppSettings *settings,
                   QWidget *parent,
                   int fieldIndex);

    QPushButton *formulaButton;
    CLineEdit *display;
    QString formula;
    CAppSettings *settings;
    const CTranslationTable *translations;
    CDataFile *dataFile;
    int fieldIndex;
    bool *resetFlag;
    bool ownFlag = false;

signals:
    void formulaUpdated();

public slots:
    void OnEditFormula();
    void slotEditedEvent();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};
