#include "cshelfkeep.h"

#include "ccustomreport.h"
#include "ccustomreportwin.h"
#include "cdatagrid.h"
#include "clistwidget.h"
#include "coutputscope.h"
#include "creportdlg.h"
#include "creportdlgwin.h"
#include "cwizardcontentlist.h"
#include "cwizardcontentlistwin.h"

#include <QScopeGuard>

// The output commands: the Report manager and the outputs it starts, the report chooser on
// the grid's items, the checklist and cards wizards, and the stop flag of the long exports.

QTableWidget *CShelfkeep::outputGrid() const
{
    return listWidget ? listWidget->grid : nullptr;
}

void CShelfkeep::onStopReport()
{
    stopReport = true;
}

void CShelfkeep::OnReport()
{
    suspendAutoSave();
    auto resume = qScopeGuard([this] { resumeAutoSave(); });
    int code = CReportDlg::RESULT_NONE;
    {
        CReportDlgWin window(dataFile, settings, this);
        window.exec();
        code = window.content->resultCode;
    }
    switch (code) {
    case CReportDlg::RESULT_PDF_LIST:
        // PENDING-EXPORTS: exportPdfList();
        break;
    case CReportDlg::RESULT_HTML:
        // PENDING-EXPORTS: exportHtmlSite(false);
        break;
    case CReportDlg::RESULT_ADVANCED:
        OnTACT();
        break;
    case CReportDlg::RESULT_FULL_PDF:
        OnGenFullPDFReport();
        break;
    case CReportDlg::RESULT_CHECKLIST:
        slotOnContentList(0);
        break;
    case CReportDlg::RESULT_CARDS:
        slotOnCards();
        break;
    default:
        break;
    }
}

void CShelfkeep::OnTACT()
{
    CCustomReportWin window(dataFile, settings, this);
    window.content->gridHost = outputGrid();
    window.exec();
}

void CShelfkeep::slotOnContentList(int kind)
{
    CWizardContentListWin wizard(dataFile, settings, kind, this);
    wizard.exec();
    if (wizard.content->resultCode != 0)
        return;

    // The report is printed over the rows the grid shows, in its order, without a question.
    QTableWidget *grid = outputGrid();
    QList<int> rows;
    if (grid) {
        for (int row : COutputScope::allRows(grid)) {
            if (!grid->isRowHidden(row))
                rows << row;
        }
    }
    QList<int> records;
    if (!COutputScope::rowRecords(grid, dataFile, rows, &records))
        return;

    CCustomReportWin chooser(dataFile, settings, this);
    chooser.content->printRecords = records;
    chooser.show();
    chooser.content->selectReport(wizard.content->reportPath);
    chooser.content->OnEdit();
    chooser.exec();
}

void CShelfkeep::slotOnContentList()
{
    slotOnContentList(0);
}

void CShelfkeep::slotOnCards()
{
    slotOnContentList(1);
}
