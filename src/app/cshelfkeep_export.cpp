/*
 * Writes the rows of the output grid to a PDF list, a folder of HTML pages or one PDF of whole
 * items. The list and the site run to their end inside one call and ask stopReport whether to give
 * up. The full PDF runs on page-load events instead: records are chosen, a printer is prepared,
 * the first item is loaded, and each finished load draws one item and queues the next until
 * endReportChain clears up. The chain keeps its state in the report members, so just one can run
 * at a time. Autosave is suspended while an output runs and must be resumed on every way out.
 */
#include "cshelfkeep.h"

#include "cappsettings.h"
#include "cdatagrid.h"
#include "chtmlsiteexport.h"
#include "cinfodlgwin.h"
#include "citempreview.h"
#include "clistwidget.h"
#include "clocationwidget.h"
#include "coutputdialogs.h"
#include "coutputscope.h"
#include "cpdflistreport.h"
#include "cpdfoutput.h"
#include "cpdfpagerenderer.h"
#include "cprogressdialog.h"
#include "cthemeresources.h"
#include "ctranslate.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextDocument>
#include <QUrl>
#include <QWebFrame>
#include <QWebPage>

#include <memory>

// The outputs of the whole grid: the PDF list, the HTML site and the full PDF with the
// page-load chain that the item PDF and the print preview share.

namespace {

QString documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// The page margins of the settings on a printer, and back.
void applyMargins(QPrinter *printer, const CAppSettings *settings)
{
    // Without settings the printer keeps the margins it already has.
    if (settings)
        printer->setPageMargins(QMarginsF(settings->marginLeft, settings->marginTop, settings->marginRight,
                                          settings->marginBottom),
                                QPageLayout::Millimeter);
}

void keepMargins(QPrinter *printer, CAppSettings *settings)
{
    if (!settings)
        return;
    // Read after the page setup dialog, so changes made there are remembered for the next output.
    // The unit must match the one in applyMargins, or the margins would change with each round
    // trip.
    const QMarginsF margins = printer->pageLayout().margins(QPageLayout::Millimeter);
    settings->marginLeft = margins.left();
    settings->marginTop = margins.top();
    settings->marginRight = margins.right();
    settings->marginBottom = margins.bottom();
    applyMargins(printer, settings);
}

} // namespace

// Builds the progress window for an output; the caller has to delete it. With setsStopFlag a
// cancel also reaches onStopReport, which the list and the site need because they look at
// stopReport. The page-load chain passes false and asks the window itself through wasCanceled.
CProgressDialog *CShelfkeep::makeExportProgress(int maximum, bool setsStopFlag)
{
    auto *progress = new CProgressDialog(translate(langTable, QStringLiteral("Generating report...")),
                                         translate(langTable, QStringLiteral("Cancel")), 0, maximum, this);
    if (settings && settings->theme)
        progress->setStyleSheet(settings->theme->progressStyle);
    progress->setWindowModality(Qt::WindowModal);
    // The window's own Cancel would lie half under this one.
    progress->hideCancel();
    auto *cancel = new QPushButton(translate(langTable, QStringLiteral("Cancel")), progress);
    if (settings && settings->theme)
        settings->theme->applyStyle(cancel, 0, CThemeResources::CancelButtonRole);
    cancel->setFixedSize(80, 20);
    // The button spans 160 to 240 across and 55 to 75 down, which fits the fixed 250 by 80 window
    // set below. Change these numbers together.
    cancel->move(160, 55);
    connect(cancel, &QPushButton::clicked, progress, &CProgressDialog::cancel);
    if (setsStopFlag) {
        connect(cancel, &QPushButton::clicked, this, &CShelfkeep::onStopReport);
        connect(progress, &CProgressDialog::canceled, this, &CShelfkeep::onStopReport);
    }
    progress->setFixedSize(250, 80);
    return progress;
}

// --- the PDF list ---------------------------------------------------------------------------

void CShelfkeep::exportPdfList()
{
    QTableWidget *grid = outputGrid();
    if (!grid || !dataFile)
        return;
    const QString name = COutputDialogs::saveFile(this,
                                                  translate(langTable, QStringLiteral("Save Report to")) + QStringLiteral(" PDF"),
                                                  documentsFolder(),
                                                  QStringLiteral("PDF ") + translate(langTable, QStringLiteral("Files"))
                                                          + QStringLiteral(" (*.pdf)"),
                                                  QStringLiteral("pdf"));
    if (name.isEmpty())
        return;

    // From here on every return has to go through finish(), otherwise autosave stays suspended.
    suspendAutoSave();
    std::unique_ptr<CProgressDialog> progress(makeExportProgress(100, true));
    stopReport = false;
    progress->setValue(0);
    progress->show();

    // The document is a member because printReportPreview prints the same one.
    delete listReportDoc;
    listReportDoc = new QTextDocument;
    // Captures the pointer by reference, so it must not outlive this call. Setting listReportDoc
    // to null after the delete is what lets printReportPreview see that no report exists.
    auto finish = [this, &progress] {
        progress.reset();
        delete listReportDoc;
        listReportDoc = nullptr;
        resumeAutoSave();
    };

    QList<int> rows;
    if (!COutputScope::scopeRows(grid, settings, this, &rows)) {
        finish();
        return;
    }
    CPdfListReport report(dataFile, grid);
    report.stopRequested = [this] { return stopReport; };
    report.progress = [&progress](double value) { progress->setValue(value); };
    if (!report.build(listReportDoc, rows)) {
        finish();
        return;
    }
    // Hidden rather than deleted, because the writing step shows the same window again and
    // report.progress still refers to it.
    progress->hide();

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::NativeFormat);
    applyMargins(&printer, settings);
    if (!COutputDialogs::pageSetup(&printer, this)) {
        finish();
        return;
    }
    keepMargins(&printer, settings);

    // Writing the pages of a long list takes a while: the window shows how far it is and
    // can stop it.
    stopReport = false;
    progress->setValue(0);
    progress->show();
    QString reason;
    const bool written = report.print(listReportDoc, &printer, name, &reason);
    // A failed print with the stop flag set counts as the user's stop and gets no error message.
    // If the flag is set too late and the file was written anyway, stopped is false and the file
    // is opened as usual.
    const bool stopped = !written && stopReport;
    finish();
    if (stopped)
        return;
    if (!written) {
        CInfoDlgWin::message(translate(langTable, QStringLiteral("Error")),
                             translate(langTable, QStringLiteral("Can't create file!")) + QLatin1Char('\n') + reason,
                             settings, this);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(name));
}

// Does nothing unless a list document exists, which in this code is only while exportPdfList is
// running.
void CShelfkeep::printReportPreview(QPrinter *printer)
{
    if (listReportDoc && printer)
        listReportDoc->print(printer);
}

// --- the HTML site --------------------------------------------------------------------------

void CShelfkeep::exportHtmlSite(bool givenRows)
{
    QTableWidget *grid = outputGrid();
    if (!grid || !dataFile)
        return;
    const QString folder = COutputDialogs::chooseFolder(this,
                                                        translate(langTable, QStringLiteral("Save folder")),
                                                        settings ? settings->getDocsPath() : QString());
    if (folder.isEmpty())
        return;
    // The scope is asked before anything is written, so a closed question leaves the disk
    // as it was.
    QList<int> rows = reportRecords;
    // With givenRows the list already in reportRecords is used and no scope is asked. Otherwise
    // scopeRows fills the copy, and reportRecords itself stays unchanged.
    if (!givenRows && !COutputScope::scopeRows(grid, settings, this, &rows))
        return;

    suspendAutoSave();
    std::unique_ptr<CProgressDialog> progress(makeExportProgress(100, true));
    stopReport = false;
    progress->setValue(0);
    progress->show();
    auto finish = [this, &progress] {
        progress.reset();
        resumeAutoSave();
    };

    CHtmlSiteExport site(dataFile, grid, folder);
    // Reads site.errorText when it is called, not when it is defined, so it reports the latest
    // error.
    auto failed = [this, &site] {
        CInfoDlgWin::message(translate(langTable, QStringLiteral("Error")),
                             translate(langTable, QStringLiteral("Can't create file!")) + QLatin1Char('\n')
                                     + site.errorText,
                             settings, this);
    };
    if (!site.makeFolders()) {
        // Folders made before the failure are cleaned up first. The progress window then goes in
        // finish(), so it does not stand in the way of the message.
        site.removeWritten();
        finish();
        failed();
        return;
    }
    if (preview) {
        site.pageTemplate = preview->pageTemplate;
        site.templateRoot = preview->templateFolder();
    }
    // The index is checked before use: with 3 layouts, 0 to 2 pick a template name, while 3 or an
    // empty list leaves the name as the site object set it.
    if (dataFile->currentLayout < unsigned(dataFile->layouts.size()))
        site.templateName = dataFile->layouts.at(int(dataFile->currentLayout)).templateName;
    site.mapUrl = [](double a, double b) { return CLocationWidget::mapUrl(a, b); };
    site.stopRequested = [this] { return stopReport; };
    site.progress = [&progress](double value) { progress->setValue(value); };
    const int result = site.run(rows);
    finish();
    // Other results end without a message.
    if (result == CHtmlSiteExport::EXPORT_INDEX_FAILED || result == CHtmlSiteExport::EXPORT_FAILED)
        failed();
}

// --- the full PDF and its page-load chain ---------------------------------------------------

void CShelfkeep::OnGenFullPDFReport()
{
    // A second start would overwrite the printer, painter and record list that the running chain
    // still uses.
    if (reportChainRunning)
        return;
    QTableWidget *grid = outputGrid();
    reportIndex = 0;
    reportRecords.clear();
    QList<int> rows;
    if (!grid || !COutputScope::scopeRows(grid, settings, this, &rows))
        return;
    QList<int> records;
    // Turns grid rows into positions in dataFile->records, which is what the chain looks up.
    // Sorting or filtering can make the two differ.
    if (!COutputScope::rowRecords(grid, dataFile, rows, &records) || records.isEmpty())
        return;
    reportRecords = records;
    if (!preparePdfChain())
        return;
    startReportChain();
}

// Asks for the file and the page setup, then fills reportOutput, reportFileName and reportPrinter.
// These members are touched only after both dialogs were accepted, so a false result leaves them
// as they were.
bool CShelfkeep::preparePdfChain()
{
    const QString name = COutputDialogs::saveFile(this,
                                                  translate(langTable, QStringLiteral("Save Report to")) + QStringLiteral(" PDF"),
                                                  documentsFolder(),
                                                  QStringLiteral("PDF ") + translate(langTable, QStringLiteral("Files"))
                                                          + QStringLiteral(" (*.pdf)"),
                                                  QStringLiteral("pdf"));
    if (name.isEmpty())
        return false;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // Replaces the resolution that HighResolution chose. At 300 dpi an A4 sheet is about 2480 by
    // 3508 dots before margins.
    printer->setResolution(300);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setOutputFormat(QPrinter::NativeFormat);
    applyMargins(printer.get(), settings);
    if (!COutputDialogs::pageSetup(printer.get(), this))
        return false;
    keepMargins(printer.get(), settings);
    delete reportOutput;
    reportOutput = new CPdfOutput(name);
    reportOutput->attach(printer.get());
    reportFileName = name;
    // Ownership passes to the member here; startReportChain frees the printer if it fails,
    // endReportChain when the chain is over.
    reportPrinter = printer.release();
    return true;
}

// Starts the chain and returns without waiting for all items: true means that loading has begun,
// not that the output is finished.
bool CShelfkeep::startReportChain()
{
    reportIndex = 0;
    // A file name marks a printer that belongs to the chain. Without one the printer is the
    // caller's and must not be deleted here.
    const bool ownsPrinter = !reportFileName.isEmpty();
    auto fail = [this, ownsPrinter](const QString &error) {
        if (ownsPrinter) {
            delete reportPrinter;
            reportPrinter = nullptr;
            delete reportOutput;
            reportOutput = nullptr;
        }
        if (!error.isEmpty())
            CInfoDlgWin::message(translate(langTable, QStringLiteral("Error")), error, settings, this);
        return false;
    };
    // An empty text makes fail() clean up without showing a message.
    if (!reportPrinter || !dataFile || reportRecords.isEmpty())
        return fail(QString());
    const int first = reportRecords.first();
    if (first < 0 || first >= dataFile->records.size())
        return fail(QString());
    reportPainter = new QPainter;
    if (!reportPainter->begin(reportPrinter)) {
        delete reportPainter;
        reportPainter = nullptr;
        QString text = translate(langTable, QStringLiteral("Can't create file!"));
        // The reason has to be fetched before fail(), which deletes reportOutput.
        if (ownsPrinter && reportOutput)
            text += QLatin1Char('\n') + reportOutput->createError();
        return fail(text);
    }
    // Nothing may save or swap the collection under the chain's records until it ends.
    suspendAutoSave();
    // Set before the first load, because a page may finish inside setHtml and OnGFPDFLoadFinished
    // ignores loads while this flag is off.
    reportChainRunning = true;
    reportProgress = makeExportProgress(reportRecords.size(), false);
    reportProgress->setValue(0);
    reportProgress->show();
    // With a single item the whole chain may already be over when this returns, with the painter
    // and progress window deleted, so nothing after it may use them.
    loadReportItem(first);
    return true;
}

// Does not check the record number itself; it is compared with the size of the collection before a
// load is started or queued. Without a preview an empty page is set.
void CShelfkeep::loadReportItem(int record)
{
    const QString html = preview ? preview->renderItem(dataFile, dataFile->records.at(record)) : QString();
    pdfPage->mainFrame()->setHtml(html, QUrl());
}

// Draws the item that has just loaded and decides how the chain goes on. The success flag is
// ignored, so a page that loaded with errors is drawn too.
void CShelfkeep::OnGFPDFLoadFinished(bool)
{
    if (!reportChainRunning || !reportPainter)
        return;
    CPdfPageRenderer::render(pdfPage, reportPrinter, reportPainter);
    ++reportIndex;
    if (reportProgress)
        reportProgress->setValue(reportIndex);
    // A cancel takes effect after the current item is drawn. Even on the last item it counts, and
    // endReportChain then does not commit the file.
    const bool cancelled = reportProgress && reportProgress->wasCanceled();
    if (reportIndex >= reportRecords.size() || cancelled) {
        endReportChain(cancelled, QString());
        return;
    }
    // The collection may have changed while the page loaded: every record is checked again
    // before it is shown, and a missing one ends the chain rather than leaving it waiting.
    const int record = reportRecords.at(reportIndex);
    if (!dataFile || record < 0 || record >= dataFile->records.size()) {
        // Passing true keeps the incomplete file from being committed, while the text still tells
        // the user why.
        endReportChain(true, translate(langTable, QStringLiteral("Can't create file!")));
        return;
    }
    // Reached only when another item follows, so three items cause two page breaks and no blank
    // page at the end.
    reportPrinter->newPage();
    // A page without pictures finishes loading inside setHtml: loading the next one from here
    // would nest every item of the chain in the one before, with no event in between for the
    // progress window's Cancel. The next item is loaded once this step has returned.
    QMetaObject::invokeMethod(
            this,
            [this, record] {
                // The chain may have ended between queuing and this call.
                if (reportChainRunning)
                    loadReportItem(record);
            },
            Qt::QueuedConnection);
}

// The single way out of a started chain. The flag is cleared at once, so a second call returns
// without freeing anything twice.
void CShelfkeep::endReportChain(bool cancelled, const QString &error)
{
    if (!reportChainRunning)
        return;
    reportChainRunning = false;
    bool written = false;
    if (reportPainter) {
        // The painter must end before its printer is deleted, and its result tells commit whether
        // the drawing succeeded.
        written = reportPainter->end();
        delete reportPainter;
        reportPainter = nullptr;
    }
    delete reportProgress;
    reportProgress = nullptr;
    QString failure = error;
    if (!reportFileName.isEmpty()) {
        // Deleted before commit, so the printer no longer uses the output when the file is put in
        // place.
        delete reportPrinter;
        reportPrinter = nullptr;
        if (!cancelled && reportOutput && reportOutput->commit(written))
            QDesktopServices::openUrl(QUrl::fromLocalFile(reportFileName));
        else if (!cancelled && failure.isEmpty())
            failure = translate(langTable, QStringLiteral("Can't create file!")) + QLatin1Char('\n')
                      + (reportOutput ? reportOutput->errorString() : QString());
        delete reportOutput;
        reportOutput = nullptr;
    }
    // Releases a caller that waits in this loop for the chain to end.
    eventLoop.exit(0);
    resumeAutoSave();
    if (!failure.isEmpty())
        CInfoDlgWin::message(translate(langTable, QStringLiteral("Error")), failure, settings, this);
}
