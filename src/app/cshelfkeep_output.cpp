#include "cshelfkeep.h"

#include "cappsettings.h"
#include "ccustomreport.h"
#include "ccustomreportwin.h"
#include "cdatagrid.h"
#include "clistwidget.h"
#include "coutputscope.h"
#include "creportdlg.h"
#include "creportdlgwin.h"
#include "cwizardcontentlist.h"
#include "cwizardcontentlistwin.h"

#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScopeGuard>

// The output commands: the Report manager and the outputs it starts, the report chooser on
// the grid's items, the checklist and cards wizards, the stop flag of the long exports, and
// the print preview, PDF and HTML output of the selected items.

namespace {

QMarginsF settingsMargins(const CAppSettings *settings)
{
    return QMarginsF(settings->marginLeft, settings->marginTop, settings->marginRight, settings->marginBottom);
}

} // namespace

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
        exportPdfList();
        break;
    case CReportDlg::RESULT_HTML:
        exportHtmlSite(false);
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
    // Modal from the moment it shows: exec() on a window that is already visible would not
    // make it modal, and the main window would take input behind it.
    chooser.setWindowModality(Qt::ApplicationModal);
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

QList<int> CShelfkeep::selectedItemRecords(bool *valid) const
{
    // The selected rows the grid shows, in its order; a row that names no item spoils the
    // whole choice.
    QTableWidget *grid = outputGrid();
    QList<int> records;
    *valid = COutputScope::rowRecords(grid, dataFile, COutputScope::selectedRows(grid, false), &records);
    return records;
}

void CShelfkeep::OnPrintItem()
{
    OnPrintPreview();
}

void CShelfkeep::OnPrintPreview()
{
    if (reportChainRunning || !dataFile || dataFile->isNull())
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(settingsMargins(settings), QPageLayout::Millimeter);
    {
        QPrintPreviewDialog dialog(&printer, mainWindow(),
                                   Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                                           | Qt::CustomizeWindowHint);
        dialog.resize(350, 480);
        connect(&dialog, &QPrintPreviewDialog::paintRequested, this, &CShelfkeep::printPreview);
        dialog.exec();
    }
    const QMarginsF margins = printer.pageLayout().margins(QPageLayout::Millimeter);
    settings->marginLeft = margins.left();
    settings->marginRight = margins.right();
    settings->marginTop = margins.top();
    settings->marginBottom = margins.bottom();
}

void CShelfkeep::printPreview(QPrinter *printer)
{
    // The preview asks again while a chain of its own or a PDF chain is still under way.
    if (reportChainRunning || !printer)
        return;
    reportIndex = 0;
    bool valid = false;
    reportRecords = selectedItemRecords(&valid);
    if (!valid || reportRecords.isEmpty()) {
        reportRecords.clear();
        return;
    }
    reportPrinter = printer;
    reportFileName = QString();
    if (!startReportChain())
        return;
    // The pages are painted as the items load; the preview shows them once the chain is over.
    if (reportChainRunning)
        eventLoop.exec();
    reportPrinter = nullptr;
}

void CShelfkeep::OnSavePDFItem()
{
    if (reportChainRunning || !dataFile || dataFile->isNull())
        return;
    reportIndex = 0;
    bool valid = false;
    reportRecords = selectedItemRecords(&valid);
    if (!valid || reportRecords.isEmpty()) {
        reportRecords.clear();
        return;
    }
    if (!preparePdfChain())
        return;
    startReportChain();
}

void CShelfkeep::OnSaveHTMLItem()
{
    if (!dataFile || dataFile->isNull())
        return;
    reportIndex = 0;
    reportRecords.clear();
    // Grid row numbers, ascending; rows hidden in the grid count too.
    QTableWidget *grid = outputGrid();
    if (!grid || !grid->selectionModel())
        return;
    for (int row = 0; row < grid->rowCount(); ++row) {
        if (grid->selectionModel()->isSelected(grid->model()->index(row, 0)))
            reportRecords << row;
    }
    if (!reportRecords.isEmpty())
        exportHtmlSite(true);
}
