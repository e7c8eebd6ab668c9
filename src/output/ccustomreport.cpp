/*
 * Shows the .fsr reports of the collection's folder with a preview, and creates, edits, copies,
 * deletes, prints or exports them. scanFolder reads the file headers into entries and fillList
 * rebuilds the list from them; actions that may change the folder call the two in this order,
 * since list items refer to entries by index. Printing goes through printReport, which loads the
 * report into a designer canvas and has renderPages paint it for printRecords. The stopRequested
 * flag carries a cancel from the progress dialog to the page loop.
 */
#include "ccustomreport.h"

#include "cappsettings.h"
#include "coutputdialogs.h"
#include "cpdfoutput.h"
#include "coutputscope.h"
#include "cdatafile.h"
#include "cinfodlgwin.h"
#include "cpapersizedlg.h"
#include "cpapersizedlgwin.h"
#include "cprogressdialog.h"
#include "creportcanvas.h"
#include "creportcreator.h"
#include "creportcreatorwin.h"
#include "creportpagerun.h"
#include "creportpe.h"
#include "cstorage.h"
#include "cstreamformat.h"
#include "cthemeresources.h"
#include "sreportpage.h"
#include "sreportrenderflags.h"
#include "uihelpers.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QToolButton>
#include <QUrl>

namespace {

// The fixed coordinates in resizeEvent are laid out for this size: the PDF button ends at x 635
// and the button row at y 544, above the Done button at y 560.
const int windowWidth = 650;
const int windowHeight = 590;

} // namespace

CCustomReport::CCustomReport(CDataFile *collection, CAppSettings *settings, QWidget *window)
    : QWidget(window)
    , collection(collection)
    , settings(settings)
    , translations(settings ? settings->translations : nullptr)
{
    selectedIndex = 0;
    // While this is null, printReport takes printRecords as they stand instead of collecting them
    // from a grid.
    gridHost = nullptr;
    doneButton = new QPushButton(caption("Done"), this);
    doneButton->resize(80, 20);
    connect(doneButton, &QPushButton::clicked, this, &CCustomReport::OnOk);

    const QString images = settings ? settings->imagesFolder : QString();
    // The icon path is a plain join, so imagesFolder has to end with a separator. The lambda holds
    // images by reference and is used only within this constructor.
    auto makeButton = [this, &images](const QString &text, const char *icon, void (CCustomReport::*slot)()) {
        auto *button = new QToolButton(this);
        button->setText(text);
        button->resize(80, 44);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIcon(QIcon(images + QLatin1String(icon)));
        button->setIconSize(QSize(20, 20));
        connect(button, &QToolButton::clicked, this, slot);
        return button;
    };
    newButton = makeButton(caption("New"), "bnew.png", &CCustomReport::OnNew);
    editButton = makeButton(caption("Edit"), "bedit.png", &CCustomReport::OnEdit);
    printButton = makeButton(caption("Print"), "bprint.png", &CCustomReport::OnPrint);
    pdfButton = makeButton(QStringLiteral("PDF"), "bpdf.png", &CCustomReport::OnPDF);
    addButton = makeButton(caption("Add"), "badd.png", &CCustomReport::OnAdd);
    copyButton = makeButton(caption("Copy"), "bcopy.png", &CCustomReport::OnCopy);
    deleteButton = makeButton(caption("Delete"), "bdelete.png", &CCustomReport::OnDelete);

    reportList = new QListWidget(this);
    reportList->setMovement(QListView::Static);
    reportList->setFlow(QListView::TopToBottom);
    reportList->setViewMode(QListView::ListMode);
    reportList->setSelectionMode(QAbstractItemView::SingleSelection);
    reportList->setDragEnabled(true);
    reportList->setDropIndicatorShown(true);
    connect(reportList, &QListWidget::itemSelectionChanged, this, &CCustomReport::OnItemChanged);

    preview = new QLabel(this);
    preview->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    preview->setStyleSheet(QStringLiteral("QLabel { background:transparent; border: none; }"));

    if (settings && settings->theme) {
        const CThemeResources *theme = settings->theme;
        theme->applyStyle(this, CThemeResources::BodyRole);
        theme->applyStyle(doneButton, CThemeResources::OkButtonRole);
        theme->applyStyle(reportList, CThemeResources::WhiteListRole);
        for (QToolButton *button : {newButton, editButton, printButton, pdfButton, addButton, copyButton, deleteButton})
            theme->applyStyle(button, CThemeResources::MainRole);
    }

    resize(windowWidth, windowHeight);
    if (window) {
        setFixedDialogFrame(window, caption("Choose Report"), windowWidth, windowHeight);
        // The dialog is centred over the top-level window of its parent, or gets a null reference
        // window when it has no parent.
        const QWidget *over = window->parentWidget() ? window->parentWidget()->window() : nullptr;
        centreWindowOver(window, over, QSize(windowWidth, windowHeight));
    }

    // This comes last because fillList ends in OnItemChanged, which touches the list, the preview
    // and all the buttons.
    scanFolder();
    fillList();
}

QString CCustomReport::caption(const char *text) const
{
    return translate(translations, QString::fromUtf8(text));
}

// Returns an empty string without a collection or its storage, and scanFolder then lists nothing.
// Callers append file names directly, so the path must end with a separator.
QString CCustomReport::reportFolder() const
{
    if (!collection || !collection->storage)
        return QString();
    return collection->storage->getImagePath(0, true);
}

// Takes the lowest free number, so gaps are used again: with prefix R and the files R1.fsr and
// R3.fsr present, the result is R2.fsr. The name comes back without the folder, and it is empty
// when all 999999 numbers are taken. Nothing is created, so the name is only reserved once a file
// is written under it.
QString CCustomReport::freeReportName(const QString &folder, const QString &prefix)
{
    for (int n = 1; n <= 999999; ++n) {
        const QString name = prefix + QString::number(n) + QStringLiteral(".fsr");
        if (!QFileInfo::exists(folder + name))
            return name;
    }
    return QString();
}

bool CCustomReport::readHeader(const QString &path, sDBFile *out) const
{
    if (!out)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QDataStream stream(&file);
    QString name;
    QImage picture;
    // A header cut short after the version is still listed with what it holds.
    if (!CReportPE::readHeader(stream, name, picture))
        return false;
    // The entry is filled only after the header has been read, so a failed read leaves the
    // caller's structure untouched.
    out->name = name;
    out->file = path;
    out->preview = picture;
    // A report stored without a picture shows the common placeholder image instead of a blank
    // preview.
    if (out->preview.isNull() && settings)
        out->preview = QImage(settings->imagesFolder + QStringLiteral("noimage.png"));
    return true;
}

// Rebuilds entries from the folder, which makes earlier indexes invalid; fillList has to follow
// before currentEntry is used again. The names are not sorted, so the list follows the order the
// directory gives.
void CCustomReport::scanFolder()
{
    entries.clear();
    const QString folder = reportFolder();
    if (folder.isEmpty())
        return;
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.fsr")},
                                                     QDir::Files | QDir::NoSymLinks,
                                                     QDir::Unsorted);
    for (const QString &name : names) {
        sDBFile entry;
        // A file whose header can't be read is left out of the list, and so can't be selected for
        // any action.
        if (readHeader(folder + name, &entry))
            entries.append(entry);
    }
}

void CCustomReport::fillList()
{
    // Clearing and refilling would otherwise raise selection signals on a half-built list, and
    // OnItemChanged could overwrite selectedIndex before it is used below. It is called once by
    // hand at the end instead.
    QSignalBlocker blocker(reportList);
    reportList->clear();
    for (int i = 0; i < entries.size(); ++i) {
        auto *item = new QListWidgetItem(entries.at(i).name, reportList);
        // The index is stored plus one, so 0 never stands for an entry; currentEntry subtracts the
        // one again.
        item->setData(Qt::UserRole, i + 1);
    }
    preview->setPixmap(QPixmap());
    // Keeps the same row across a rescan where it still exists. With three entries and
    // selectedIndex 2, deleting the last leaves two; 2 is then out of range and row 0 is selected.
    if (selectedIndex >= 0 && selectedIndex < entries.size()) {
        reportList->setCurrentRow(selectedIndex);
    } else if (!entries.isEmpty()) {
        reportList->setCurrentRow(0);
        selectedIndex = 0;
    }
    blocker.unblock();
    OnItemChanged();
}

// Returns the index in entries of the current item, or -1 when there is no item, its data is no
// number or the index is out of range. The actions on a selected report rely on this check before
// they read entries.
int CCustomReport::currentEntry() const
{
    const QListWidgetItem *item = reportList->currentItem();
    if (!item)
        return -1;
    bool ok = false;
    const int index = item->data(Qt::UserRole).toInt(&ok) - 1;
    return ok && index >= 0 && index < entries.size() ? index : -1;
}

// The path is compared as text with the folder and name joined by scanFolder, so another spelling
// of the same file doesn't match. Changing the row triggers OnItemChanged, which updates the
// preview; without a match the selection stays.
void CCustomReport::selectReport(const QString &path)
{
    for (int i = 0; i < entries.size(); ++i) {
        if (entries.at(i).file == path) {
            reportList->setCurrentRow(i);
            return;
        }
    }
}

void CCustomReport::updateButtons()
{
    const bool valid = currentEntry() >= 0;
    for (QToolButton *button : {editButton, printButton, pdfButton, copyButton, deleteButton})
        button->setEnabled(valid);
    newButton->setEnabled(true);
    addButton->setEnabled(true);
    doneButton->setEnabled(true);
}

void CCustomReport::OnItemChanged()
{
    updateButtons();
    const int index = currentEntry();
    // The preview needs no clearing here, since fillList has emptied it before an empty list gets
    // this far.
    if (index < 0)
        return;
    preview->setPixmap(QPixmap::fromImage(entries.at(index).preview));
    selectedIndex = index;
}

void CCustomReport::onStopReport()
{
    // Only sets the flag; the page callback in printReport reads it after each round of events.
    stopRequested = true;
}

void CCustomReport::OnOk()
{
    result = 0;
    if (parentWidget())
        parentWidget()->close();
}

void CCustomReport::OnNew()
{
    QString name;
    // The paper dialog lives in a block of its own, so it is destroyed before the designer opens;
    // only the title and the size outlive it.
    QSizeF size;
    {
        CPaperSizeDlgWin dialog(settings, this, false, -5);
        dialog.content->matchPaperSize();
        dialog.exec();
        if (dialog.content->result != 0)
            return;
        name = dialog.content->titleEdit->text();
        // An inch is 25.4 mm and the page is sized in quarters of a millimetre: 8.5 inches become
        // 8.5 * 4 * 25.4 = 863.6 units.
        size = QSizeF(dialog.content->widthInches * 4 * 25.4, dialog.content->heightInches * 4 * 25.4);
    }
    const QString fileName = freeReportName(reportFolder());
    if (fileName.isEmpty())
        return;
    {
        CReportCreatorWin designer(collection, settings, this, CReportCreator::DESIGNER_REPORT);
        CReportCanvas *canvas = designer.content->canvas;
        canvas->reportName = name;
        if (canvas->currentPage)
            canvas->currentPage->setSize(size);
        canvas->fileName = fileName;
        designer.content->refresh();
        canvas->OnZoomNormal();
        designer.exec();
    }
    // No file is written by this method itself, so the folder is read again to find out whether
    // the designer saved one.
    scanFolder();
    fillList();
}

bool CCustomReport::loadDocument(const QString &path, CReportPE *report)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        showError(caption("Can't open file!"));
        return false;
    }
    QDataStream stream(&file);
    // The format has to be set before the first read, because a data stream decodes by the
    // settings in force at that moment.
    CStreamFormat::apply(stream);
    // A damaged or newer report must not be printed as blank pages, nor be opened as an empty
    // document that the designer's save would write over the file.
    if (report->loadReport(stream) != 0 || !report->currentPage) {
        showError(caption("The report file is damaged or was made by a newer version."));
        return false;
    }
    return true;
}

void CCustomReport::showError(const QString &text)
{
    CInfoDlgWin::message(caption("Error"), text, settings, this);
}

void CCustomReport::OnEdit()
{
    const int index = currentEntry();
    if (index < 0)
        return;
    const QString path = entries.at(index).file;
    {
        CReportCreatorWin designer(collection, settings, this, CReportCreator::DESIGNER_REPORT);
        CReportCanvas *canvas = designer.content->canvas;
        // The canvas gets the bare file name, as in OnNew, while loading uses the full path.
        canvas->fileName = QFileInfo(path).fileName();
        // After a failed load the designer is never shown and the list stays as it was, since the
        // folder hasn't changed.
        if (!loadDocument(path, canvas))
            return;
        designer.content->refresh();
        designer.content->takeAsSaved();
        designer.exec();
    }
    scanFolder();
    fillList();
}

void CCustomReport::OnAdd()
{
    const QString path = QFileDialog::getOpenFileName(this,
                                                      caption("Add Report"),
                                                      settings ? settings->getDocsPath() : QString(),
                                                      caption("Report files") + QStringLiteral("(*.fsr)"));
    // A cancelled file dialog gives an empty path, which fails this test.
    if (path.length() > 3) {
        const QString folder = reportFolder();
        const QString name = freeReportName(folder);
        QString reason;
        // The conditions run from left to right, so nothing is copied without a free name and an
        // existing folder, and the message with its reason belongs to a failed copy. The report
        // gets a numbered name here, not the one it had at its source.
        if (!name.isEmpty() && QDir().mkpath(folder) && !COutputFile::copyFile(path, folder + name, &reason))
            showError(caption("Can't create file!") + QLatin1Char('\n') + reason);
    }
    scanFolder();
    fillList();
}

void CCustomReport::OnCopy()
{
    const int index = currentEntry();
    if (index < 0)
        return;
    const QString folder = reportFolder();
    const QString name = freeReportName(folder);
    QString reason;
    // The title shown in the list is stored inside the file, so the copy appears under the same
    // title as its source and differs only in its file name.
    if (!name.isEmpty() && !COutputFile::copyFile(entries.at(index).file, folder + name, &reason))
        showError(caption("Can't create file!") + QLatin1Char('\n') + reason);
    scanFolder();
    fillList();
}

void CCustomReport::OnDelete()
{
    const int index = currentEntry();
    if (index < 0)
        return;
    const QString text = caption("Are You sure?") + QStringLiteral("\r\n")
                         + caption("Do You want to delete selected item?") + QStringLiteral("\r\n")
                         + entries.at(index).name;
    // The question returns 0 for consent; any other answer keeps the file.
    if (CInfoDlgWin::question(caption("Question"), text, settings, this) != 0)
        return;
    QFile::remove(entries.at(index).file);
    // The list is built from the folder again, so a file that couldn't be removed shows up once
    // more.
    scanFolder();
    fillList();
}

void CCustomReport::OnPrint()
{
    printReport(0);
}

void CCustomReport::OnPDF()
{
    printReport(1);
}

// Turns the rows chosen on the grid into record indexes in printRecords. The list is cleared
// first, so records of an earlier job don't survive when choosing the scope fails, and false makes
// printReport end before a report is loaded.
bool CCustomReport::collectGridRecords()
{
    printRecords.clear();
    QList<int> rows;
    if (!COutputScope::scopeRows(gridHost, settings, this, &rows))
        return false;
    return COutputScope::rowRecords(gridHost, collection, rows, &printRecords);
}

void CCustomReport::preparePdfPrinter(QPrinter *printer, const QString &docName, const QMarginsF &margins)
{
    printer->setPageMargins(margins, QPageLayout::Millimeter);
    // The resolution has to be set before the painter begins on the printer. The PDF target is
    // attached later, once the page setup has been accepted.
    printer->setResolution(300);
    printer->setDocName(docName);
    printer->setOutputFormat(QPrinter::NativeFormat);
}

// Paints the pages one by one as the run delivers them and returns how many were painted. The
// painter must already be active on the printer; pageDone may be empty, and then nothing
// interrupts the run.
int CCustomReport::renderPages(CReportPE *report,
                               const QList<int> &records,
                               QPrinter *printer,
                               QPainter *painter,
                               const std::function<bool(int position)> &pageDone)
{
    // Pages are painted straight onto the printer, so that texts stay texts in a PDF (found
    // by searches, sharp at any zoom) instead of becoming one picture per page.
    const QRectF printable = printer->pageRect(QPrinter::DevicePixel);
    // Only the size of the printable area is used, not its offset. On A4 with 5 mm margins at 300
    // dpi it is 200 by 287 mm, about 2362 by 3390 pixels.
    const QRectF target(0, 0, printable.width(), printable.height());
    sReportRenderFlags flags(report->collection);
    flags.dataMode = true;
    flags.showBoundaries = false;

    CReportPageRun run(report, records);
    int printed = 0;
    while (sReportPage *page = run.next()) {
        // The painter starts on a first page of its own, so a new one is asked for only between
        // pages; this avoids a blank sheet at either end.
        if (printed > 0)
            printer->newPage();
        const bool goOn = !pageDone || pageDone(run.position());
        // Stopping affects the pages to come; the page already fetched is still painted below.
        if (!goOn)
            run.stop();
        // The printer's own coordinates start at the printable area's corner.
        painter->save();
        // Saving and restoring around each page keeps its pen, clipping or transformation from
        // reaching the next one.
        page->render(painter, target, &flags, report->editorPictures, true);
        painter->restore();
        ++printed;
    }
    return printed;
}

// Runs one job, to a printer for 0 or to a PDF file for 1. All choices and checks come before the
// painter begins, so cancelling a dialog or failing to load the report ends the job with nothing
// painted.
void CCustomReport::printReport(int pdf)
{
    stopRequested = false;
    const int index = currentEntry();
    if (index < 0 || !collection)
        return;
    const QString reportPath = entries.at(index).file;

    QString target;
    if (pdf == 1) {
        target = COutputDialogs::saveFile(this,
                                          caption("Save Report to") + QStringLiteral(" PDF"),
                                          QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                                          QStringLiteral("PDF ") + caption("Files") + QStringLiteral(" (*.pdf)"),
                                          QStringLiteral("pdf"));
        if (target.isEmpty())
            return;
    }

    // With a grid the records are collected afresh for each job; without one, those already in
    // printRecords are used.
    if (gridHost && !collectGridRecords())
        return;
    // The list may come from a caller: an item that has gone since makes the job stop.
    for (int record : qAsConst(printRecords)) {
        if (record < 0 || record >= collection->records.size())
            return;
    }

    // This designer is never shown. It supplies the canvas that loads the report and serves as the
    // document for renderPages.
    CReportCreatorWin designer(collection, settings, nullptr, CReportCreator::DESIGNER_REPORT);
    CReportCanvas *canvas = designer.content->canvas;
    if (!loadDocument(reportPath, canvas))
        return;

    QPrinter printer(QPrinter::HighResolution);
    const QMarginsF margins = settings ? QMarginsF(settings->marginLeft, settings->marginTop,
                                                   settings->marginRight, settings->marginBottom)
                                       : QMarginsF(5, 5, 5, 5);
    printer.setPageMargins(margins, QPageLayout::Millimeter);
    // Stays null for a printer job, which the later steps use to tell the two apart. Being
    // declared after the printer it is destroyed before it, and the painter, declared later still,
    // goes first.
    std::unique_ptr<CPdfOutput> output;
    if (pdf == 1) {
        preparePdfPrinter(&printer, collection->name, margins);
        if (!COutputDialogs::pageSetup(&printer, this))
            return;
        // The margins are read back after the dialog, so the user's choice becomes the starting
        // value for the next job.
        const QMarginsF chosen = printer.pageLayout().margins(QPageLayout::Millimeter);
        if (settings) {
            settings->marginLeft = chosen.left();
            settings->marginRight = chosen.right();
            settings->marginTop = chosen.top();
            settings->marginBottom = chosen.bottom();
        }
        output.reset(new CPdfOutput(target));
        output->attach(&printer);
    } else {
        if (!COutputDialogs::printSetup(&printer, this, caption("Print Report")))
            return;
        // Set after the dialog, so that printed pages use the same 300 dpi as the PDF whatever was
        // chosen there.
        printer.setResolution(300);
    }

    // The range counts records, not pages, to match the position that the page run reports.
    CProgressDialog progress(caption("Generating report..."), caption("Cancel"), 0, printRecords.size(), this);
    progress.setWindowTitle(caption("Generating report..."));
    if (settings && settings->theme)
        progress.setStyleSheet(settings->theme->progressStyle);
    progress.setWindowModality(Qt::WindowModal);
    progress.setFixedSize(250, 80);
    auto *cancel = new QPushButton(caption("Cancel"), &progress);
    cancel->setGeometry(160, 55, 80, 20);
    if (settings && settings->theme)
        settings->theme->applyStyle(cancel, CThemeResources::CancelButtonRole);
    connect(&progress, &CProgressDialog::canceled, this, &CCustomReport::onStopReport);
    connect(cancel, &QPushButton::clicked, &progress, &CProgressDialog::cancel);
    // The button both cancels the dialog and sets the flag directly. The canceled signal may set
    // it a second time, which changes nothing.
    connect(cancel, &QPushButton::clicked, this, &CCustomReport::onStopReport);

    QPainter painter;
    if (!painter.begin(&printer)) {
        showError(output ? caption("Can't create file!") + QLatin1Char('\n') + output->createError()
                         : caption("Can't create file!"));
        return;
    }
    progress.show();
    // The painting below runs in the user interface's own thread, so the dialog needs this chance
    // to appear before the first page.
    QCoreApplication::processEvents();

    renderPages(canvas, printRecords, &printer, &painter, [this, &progress](int position) {
        progress.setValue(position);
        // Clicks on Cancel are delivered here, between pages, so a stop takes effect at a page
        // boundary and not in the middle of one.
        QCoreApplication::processEvents();
        return !stopRequested;
    });

    if (!stopRequested)
        progress.setValue(printRecords.size());
    QCoreApplication::processEvents();
    // The painter has to end before the output is committed or discarded, because ending it
    // completes the document. Its result is passed on to commit.
    const bool ended = painter.end();
    progress.close();
    if (!output)
        return;
    // Both signs of a cancel are tested after the last events have run, so a click during the
    // final page still drops the file.
    if (stopRequested || progress.wasCanceled()) {
        output->discard();
        return;
    }
    // The document is opened only once the commit has succeeded; otherwise the user gets the
    // reason.
    if (output->commit(ended))
        QDesktopServices::openUrl(QUrl::fromLocalFile(target));
    else
        showError(caption("Can't create file!") + QLatin1Char('\n') + output->errorString());
}

void CCustomReport::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (settings && settings->theme)
        settings->theme->paintBackground(&painter, this, 1, false);
}

void CCustomReport::resizeEvent(QResizeEvent *event)
{
    dialogResizeHook(this, event);
    const int w = width();
    const int h = height();
    // Only this button follows the window size: at 650 by 590 it sits at x 285 and y 560. The
    // other positions are fixed.
    doneButton->setGeometry(w / 2 - 40, h - 30, 80, 20);
    reportList->setGeometry(10, 10, 350, 480);
    newButton->setGeometry(10, 500, 80, 44);
    copyButton->setGeometry(95, 500, 80, 44);
    addButton->setGeometry(180, 500, 80, 44);
    deleteButton->setGeometry(270, 500, 80, 44);
    editButton->setGeometry(380, 500, 80, 44);
    printButton->setGeometry(470, 500, 80, 44);
    pdfButton->setGeometry(555, 500, 80, 44);
    preview->setGeometry(380, 10, 256, 256);
}
