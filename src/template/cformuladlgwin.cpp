#include "cformuladlgwin.h"

#include "cformuladlg.h"
#include "uihelpers.h"

#include <QPlainTextEdit>

CFormulaDlgWin::CFormulaDlgWin(CDataFile *dataFile,
                               CAppSettings *settings,
                               int fieldIndex,
                               QWidget *parent)
    : CDialogWin(parent)
{
    setupDialogWindow(this);
    content = new CFormulaDlg(dataFile, settings, fieldIndex, this);
}

bool CFormulaDlgWin::editItemFormula(CDataFile *dataFile,
                                     CAppSettings *settings,
                                     int fieldIndex,
                                     QWidget *parent,
                                     QString *expression)
{
    CFormulaDlgWin window(dataFile, settings, fieldIndex, parent);
    if (!expression || expression->isEmpty())
        window.content->OnDefaultBut();
    else
        window.content->formulaEdit->setPlainText(*expression);
    window.exec();
    if (window.content->accepted != 1)
        return false;
    if (expression)
        *expression = window.content->formulaEdit->toPlainText().trimmed();
    return true;
}
