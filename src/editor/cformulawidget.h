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

    // The window that edits one item's own formula of Formula field `fieldIndex`: true, with
    // the expression replaced, when the user confirmed it. The program installs it at start;
    // without one the button cannot be pressed.
    using FormulaEditor = bool (*)(CDataFile *dataFile,
                                   CAppSettings *settings,
                                   int fieldIndex,
                                   QWidget *parent,
                                   QString *expression);
    static void setFormulaEditor(FormulaEditor editor);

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
