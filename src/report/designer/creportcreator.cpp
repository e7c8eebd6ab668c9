/*
 * Builds the editing window for a report or card template and handles its layout, modifier keys,
 * saving, closing and page properties. The constructor places three panels in a splitter and wires
 * the tool buttons straight to the canvas, which owns the document and reports edits back through
 * documentEdited. Those edits only raise a flag; whether anything really differs is decided on
 * closing, by serialising the canvas again and comparing it with the bytes kept from the last
 * save. The variant chosen at construction decides whether the page panel is shown, which units
 * the size dialog uses and where save() puts the result. Settings, theme and collection may each
 * be null, so code here tests them before following the pointer.
 */
#include "creportcreator.h"

#include "cappsettings.h"
#include "ccolordialog.h"
#include "ciconlist.h"
#include "cilitem.h"
#include "cinfodlgwin.h"
#include "coutputfile.h"
#include "cpapersizedlg.h"
#include "cpapersizedlgwin.h"
#include "cpropertieswidget.h"
#include "creportcanvas.h"
#include "creportcreatorw1.h"
#include "creportcreatorw2.h"
#include "creportcreatorw3.h"
#include "creportpepages.h"
#include "cstorage.h"
#include "cthemeresources.h"
#include "sreportitem.h"
#include "sreportpage.h"
#include "uihelpers.h"

#include <QApplication>
#include <QDataStream>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTableWidget>
#include <QTreeWidget>

#include <cmath>

namespace {
const int kWidth = 1000;
const int kHeight = 640;
// Page units per inch: four units to the millimetre, so one inch is 101.6 units.
const double kUnitsPerInch = 4 * 25.4;
// Ratio of page units to the size numbers shown in the card dialog; OnProperties divides by it to
// fill the fields and multiplies by it to read them back.
const double kCardStep = 1.18;
} // namespace

CReportCreator::CReportCreator(CDataFile *collection, CAppSettings *settings, QWidget *parent, int kind)
    : QWidget(parent)
    , kind(kind)
    , collection(collection)
    , settings(settings)
    , translations(settings ? settings->translations : nullptr)
{
    // The parent is the top-level window that hosts this widget, so the dialog flags go on it. Qt
    // hides a visible window when its flags change, which makes this a step to do before the
    // window is shown.
    if (parent)
        parent->setWindowFlags(Qt::Dialog | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    designerBackground.color = QColor(255, 255, 255);
    designerBackground.image = QImage();
    // Cancelled stands for "no background picked"; OnProperties leaves the page's own background
    // alone while the mode has this value.
    designerBackground.mode = background::Cancelled;
    CThemeResources *theme = settings ? settings->theme : nullptr;

    splitter = new QSplitter(this);
    splitter->move(5, 10);
    if (kind == DESIGNER_REPORT) {
        pagePanel = new CReportCreatorW1(splitter);
        splitter->addWidget(pagePanel);
    } else {
        // Outside the report variant the panel is still created, but hidden and kept out of the
        // splitter. The page lists built on it further down, and the layout code that reads its
        // size, then work without a null check.
        pagePanel = new CReportCreatorW1(this);
        pagePanel->hide();
    }
    canvasPanel = new CReportCreatorW2(splitter);
    splitter->addWidget(canvasPanel);
    fieldPanel = new CReportCreatorW3(splitter);
    splitter->addWidget(fieldPanel);
    if (kind == DESIGNER_REPORT)
        connect(pagePanel, &CReportCreatorW1::updateWidgetGeometry, this, &CReportCreator::OnUpdateWidgetGeometry);
    connect(canvasPanel, &CReportCreatorW2::updateWidgetGeometry, this, &CReportCreator::OnUpdateWidgetGeometry);
    connect(fieldPanel, &CReportCreatorW3::updateWidgetGeometry, this, &CReportCreator::OnUpdateWidgetGeometry);
    // Equal minimum and maximum pin this panel at 100 pixels, so dragging the splitter only shares
    // space between the canvas and the fields.
    pagePanel->setMinimumWidth(100);
    pagePanel->setMaximumWidth(100);
    canvasPanel->setMinimumWidth(300);
    fieldPanel->setMinimumWidth(100);
    fieldPanel->setMaximumWidth(300);
    // The size list must match the number of widgets in the splitter: three with the page panel,
    // two without it.
    if (kind == DESIGNER_REPORT)
        splitter->setSizes({100, 700, 200});
    else
        splitter->setSizes({700, 200});

    saveButton = new QPushButton(caption("Save"), canvasPanel);
    saveButton->resize(80, 20);
    connect(saveButton, &QPushButton::clicked, this, &CReportCreator::OnOk);
    closeButton = new QPushButton(caption("Close"), canvasPanel);
    closeButton->resize(80, 20);
    connect(closeButton, &QPushButton::clicked, this, &CReportCreator::OnCancel);
    canvas = new CReportCanvas(collection, settings, canvasPanel);
    canvas->resize(550, 500);
    connect(canvas, &CReportCanvas::itemDropped, this, &CReportCreator::OnAddField);
    connect(canvas, &CReportCanvas::selectionChanged, this, &CReportCreator::OnPageSelectionChanged);
    // Canvas edits and markModified meet here; a change that bypasses both would let the window
    // close without asking to save.
    connect(canvas, &CReportCanvas::documentEdited, this, &CReportCreator::markModified);

    grid = new CPropertiesWidget(collection, settings, fieldPanel);
    connect(grid, &CPropertiesWidget::dataChanged, this, &CReportCreator::OnPropertyChanged);

    // The zoom, grid, snap, boundary and stacking buttons call canvas slots directly, so the
    // canvas has to exist before these connections are made. Properties and Delete go through this
    // class instead.
    zoomNormalButton = makeToolButton("bzoomn.png", QStringLiteral("100%"));
    connect(zoomNormalButton, &QPushButton::clicked, canvas, &CReportCanvas::OnZoomNormal);
    zoomInButton = makeToolButton("bzoomi.png", caption("Zoom In"));
    connect(zoomInButton, &QPushButton::clicked, canvas, &CReportCanvas::OnZoomIn);
    zoomOutButton = makeToolButton("bzoomo.png", caption("Zoom Out"));
    connect(zoomOutButton, &QPushButton::clicked, canvas, &CReportCanvas::OnZoomOut);
    propertiesButton = makeToolButton("bprops.png",
                                      kind == DESIGNER_CARD ? caption("Card Properties")
                                                            : caption("Report Properties"));
    connect(propertiesButton, &QPushButton::clicked, this, &CReportCreator::OnProperties);
    deleteButton = makeToolButton("bdelete.png", caption("Delete"));
    connect(deleteButton, &QPushButton::clicked, this, &CReportCreator::OnDelete);
    gridButton = makeToolButton("bgrid.png", caption("Show Grid"));
    connect(gridButton, &QPushButton::clicked, canvas, &CReportCanvas::OnGrid);
    snapButton = makeToolButton("bsnap.png", caption("Snap to Grid"));
    connect(snapButton, &QPushButton::clicked, canvas, &CReportCanvas::OnSnap);
    boundariesButton = makeToolButton("bbound.png", caption("Boundaries"));
    connect(boundariesButton, &QPushButton::clicked, canvas, &CReportCanvas::OnBoundaries);
    frontButton = makeToolButton("bbringfront.png", caption("Bring to Front"));
    connect(frontButton, &QPushButton::clicked, canvas, &CReportCanvas::moveToFrontSelItems);
    backButton = makeToolButton("bbringback.png", caption("Send to Back"));
    connect(backButton, &QPushButton::clicked, canvas, &CReportCanvas::moveToBackSelItems);

    buildPalette();

    pages = new CReportPEPages(collection, settings, pagePanel);
    connect(pages->addBlockButton, &QPushButton::clicked, this, &CReportCreator::OnAddBlock);
    connect(pages->delBlockButton, &QPushButton::clicked, this, &CReportCreator::OnDelBlock);
    connect(pages->blockPropButton, &QPushButton::clicked, this, &CReportCreator::OnBlockProp);
    connect(pages->addPageButton, &QPushButton::clicked, this, &CReportCreator::OnAddPage);
    connect(pages->delPageButton, &QPushButton::clicked, this, &CReportCreator::OnDelPage);
    connect(pages->pagePropButton, &QPushButton::clicked, this, &CReportCreator::OnPageProp);
    connect(pages->pageList, &CIconList::itemSelected, this, &CReportCreator::OnPageSelected);
    connect(pages->pageList, &CIconList::signalItemDrop, this, &CReportCreator::OnListDrop);
    connect(pages->blockList, &CIconList::itemSelected, this, &CReportCreator::OnPageSelected);
    connect(pages->blockList, &CIconList::itemDropped, this, &CReportCreator::OnBlockItemDropped);
    connect(pages->blockList, &CIconList::signalItemDrop, this, &CReportCreator::OnBlockDrop);

    // A null theme skips all styling and leaves the widgets with their default Qt look.
    if (theme) {
        theme->applyStyle(this, CThemeResources::BodyRole);
        theme->applyStyle(saveButton, CThemeResources::OkButtonRole);
        theme->applyStyle(closeButton, CThemeResources::CancelButtonRole);
        theme->applyStyle(splitter, CThemeResources::WhitePanelRole);
        theme->applyStyle(palette, CThemeResources::TreeRole);
        theme->applyStyle(canvas, 4);
        theme->applyStyle(grid, 21);
        theme->applyStyle(grid->table, CThemeResources::KeepStyle);
        for (QPushButton *button : {zoomNormalButton, zoomInButton, zoomOutButton, propertiesButton,
                                    deleteButton, gridButton, snapButton, boundariesButton,
                                    frontButton, backButton})
            theme->applyStyle(button, CThemeResources::MainRole);
    }

    if (QWidget *window = parentWidget()) {
        window->setWindowTitle(kind == DESIGNER_CARD ? caption("Cards Creator") : caption("Report Creator"));
        window->setMinimumSize(800, 500);
        window->resize(kWidth, kHeight);
        int x;
        int y;
        // Centres over the top-level window of the caller, since the caller itself may be a nested
        // widget whose x() and y() are relative to its parent. A host at (100, 50) sized 1200 x
        // 800 gives x = 100 + 200 / 2 = 200 and y = 50 + 160 / 2 = 130.
        if (QWidget *caller = window->parentWidget()) {
            const QWidget *host = caller->window();
            x = host->x() + (host->width() - kWidth) / 2;
            y = host->y() + (host->height() - kHeight) / 2;
        } else {
            // With no screen the empty rectangle gives x = -500 and y = -320, which the clamp
            // below turns into 0, 0.
            const QRect desktop = QGuiApplication::primaryScreen()
                                          ? QGuiApplication::primaryScreen()->availableGeometry()
                                          : QRect();
            x = desktop.x() + (desktop.width() - kWidth) / 2;
            y = desktop.y() + (desktop.height() - kHeight) / 2;
        }
        // A host narrower than this window can produce a negative position; the clamp keeps the
        // title bar and left edge reachable.
        window->move(qMax(0, x), qMax(0, y));
        fitWindowToScreen(window);
    }
    resize(kWidth, kHeight);

    fieldsLabel = new QLabel(caption("Fields:"), fieldPanel);
    fieldsLabel->resize(150, 20);
    propertiesLabel = new QLabel(caption("Properties"), fieldPanel);
    propertiesLabel->resize(150, 20);
    if (theme) {
        theme->applyStyle(fieldsLabel, CThemeResources::LabelRole);
        theme->applyStyle(propertiesLabel, CThemeResources::LabelRole);
    }

    // Filtering at application level shows this object the Alt and Shift keys even when a child
    // widget or another window has the focus.
    qApp->installEventFilter(this);
    updateButtons();
    // The layout code dereferences the canvas, buttons, labels, palette, grid and page lists
    // without checks, so this first explicit call comes after they have all been set up.
    OnUpdateWidgetGeometry();
}

CReportCreator::~CReportCreator()
{
    // The application object outlives this widget, so the filter installed in the constructor is
    // taken off here.
    qApp->removeEventFilter(this);
}

QString CReportCreator::caption(const char *text) const
{
    // The translations pointer is null when the designer was made without settings, and it is
    // handed on as it is.
    return translate(translations, QString::fromUtf8(text));
}

// Creates a button on the canvas panel but does not place it: its position comes from the row
// table in OnUpdateWidgetGeometry, so a new button needs an entry there too.
QPushButton *CReportCreator::makeToolButton(const char *icon, const QString &tip)
{
    auto *button = new QPushButton(canvasPanel);
    button->resize(35, 26);
    // The folder and file name are joined with no separator added. Without settings the button has
    // no icon and only its tooltip identifies it.
    if (settings)
        button->setIcon(QIcon(settings->imagesFolder + QLatin1String(icon)));
    button->setIconSize(QSize(20, 20));
    button->setToolTip(tip);
    return button;
}

void CReportCreator::markModified()
{
    // Just a cheap hint that something may differ; changedSinceSaved does the real comparison.
    modified = true;
}

// --- layout and painting ---

void CReportCreator::OnUpdateWidgetGeometry()
{
    pages->setGeometry(0, 0, pagePanel->width(), pagePanel->height());

    const int w = canvasPanel->width();
    const int h = canvasPanel->height();
    // The 30 pixels above hold the tool buttons. The canvas ends 45 pixels above the panel's
    // bottom edge, leaving room for Save and Close.
    canvas->setGeometry(0, 30, w, h - 75);
    // Left edges of the 35-pixel-wide buttons; the larger jumps, such as 85 to 165, separate
    // groups.
    const QList<QPair<QPushButton *, int>> row = {{zoomNormalButton, 0}, {zoomInButton, 45},
                                                  {zoomOutButton, 85},   {gridButton, 165},
                                                  {snapButton, 205},     {boundariesButton, 245},
                                                  {propertiesButton, 325}, {deleteButton, 365},
                                                  {frontButton, 445},    {backButton, 485}};
    for (const auto &entry : row)
        entry.first->move(entry.second, 0);
    // Save and Close are 80 wide and sit on either side of a common centre, from -90 to -10 and
    // from +10 to +90, with a 20-pixel gap between them.
    saveButton->move((w - 10) / 2 - 90, h - 30);
    closeButton->move((w - 10) / 2 + 10, h - 30);

    const int fw = fieldPanel->width();
    const int fh = fieldPanel->height();
    // Splits the field panel between the palette above and the property grid below. With fh = 640,
    // a is 640 - 80 - 85 = 475: the palette covers 20 to 440, the label starts at 440, and the
    // grid runs from 460 for 165 pixels, ending at 625. The grid's fixed share of 85 keeps it
    // usable in a low window. Changing one offset means changing the others with it.
    const int a = fh - fh / 8 - 85;
    fieldsLabel->move(0, 0);
    palette->setGeometry(0, 20, fw, a - 55);
    propertiesLabel->move(0, a - 35);
    grid->setGeometry(0, a - 15, fw, fh / 8 + 85);
}

void CReportCreator::resizeEvent(QResizeEvent *event)
{
    dialogResizeHook(this, event);
    // The splitter starts at (5, 10), so taking 10 off the width leaves 5 pixels on both sides,
    // while taking 10 off the height makes it reach the bottom edge.
    splitter->resize(width() - 10, height() - 10);
    QWidget::resizeEvent(event);
}

void CReportCreator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (settings && settings->theme)
        settings->theme->paintBackground(&painter, this, 1, true);
}

// --- keys ---

bool CReportCreator::eventFilter(QObject *watched, QEvent *event)
{
    // The filter runs for the whole application, so a hidden designer must ignore keys meant for
    // other windows.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
        && isVisible()) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool press = event->type() == QEvent::KeyPress;
        // Alt sets addCaption for as long as it is held, and Shift turns off dragging from the
        // palette until it is released. The name palette here is the tree member, which hides
        // QWidget::palette().
        if (key->key() == Qt::Key_Alt)
            addCaption = press;
        else if (key->key() == Qt::Key_Shift)
            palette->setDragEnabled(!press);
    }
    // The base filter returns false, so the key is only observed and still reaches the widget it
    // was sent to.
    return QWidget::eventFilter(watched, event);
}

// Repeats the filter's work for keys delivered to this widget itself. Both set the same fixed
// values, so handling one key twice does no harm, but a changed rule has to be changed in both
// places.
void CReportCreator::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Alt)
        addCaption = true;
    else if (event->key() == Qt::Key_Shift)
        palette->setDragEnabled(false);
    QWidget::keyPressEvent(event);
}

void CReportCreator::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Alt)
        addCaption = false;
    else if (event->key() == Qt::Key_Shift)
        palette->setDragEnabled(true);
    QWidget::keyReleaseEvent(event);
}

// --- saving and closing ---

bool CReportCreator::save()
{
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        if (canvas->saveReport(stream) != 0 || stream.status() != QDataStream::Ok) {
            CInfoDlgWin::message(caption("Error"), caption("Can't save report!"), settings, this);
            return false;
        }
    }
    if (kind == DESIGNER_CARD) {
        if (!collection) {
            CInfoDlgWin::message(caption("Error"), caption("Can't save report!"), settings, this);
            return false;
        }
        // An index outside the list means the card has no slot yet. With three templates and index
        // -1 the bytes are appended and the index becomes 3, so the next save overwrites slot 3
        // instead of adding another copy.
        if (cardTemplateIndex < 0 || cardTemplateIndex >= collection->cardTemplates.size()) {
            collection->cardTemplates.append(bytes);
            cardTemplateIndex = collection->cardTemplates.size() - 1;
        } else {
            collection->cardTemplates[cardTemplateIndex] = bytes;
        }
    } else {
        const QString folder = collection && collection->storage
                                       ? collection->storage->storageSettings.imageFolder
                                       : QString();
        // The new bytes go to a working file beside the report that replaces it in one step,
        // so a failed write leaves the old report as it was.
        QString reason;
        // An empty folder or file name stops the && chain before any write; reason then stays
        // empty and only the general message appears.
        const bool written = !folder.isEmpty() && !canvas->fileName.isEmpty()
                             && COutputFile::writeFile(folder + canvas->fileName, bytes, &reason);
        if (!written) {
            CInfoDlgWin::message(caption("Error"),
                                 reason.isEmpty() ? caption("Can't save report!")
                                                  : caption("Can't save report!") + QLatin1Char('\n') + reason,
                                 settings, this);
            return false;
        }
    }
    // Reached only after the bytes were stored. They become the new baseline for
    // changedSinceSaved, so an immediate close asks nothing.
    result = 0;
    modified = false;
    savedDocument = bytes;
    return true;
}

// Gives the document in the same form that save() stores, so the two can be compared byte by byte.
// A null array signals that serialising failed.
QByteArray CReportCreator::documentBytes() const
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    if (canvas->saveReport(stream) != 0 || stream.status() != QDataStream::Ok)
        return QByteArray();
    return bytes;
}

// Makes the current canvas content the baseline without storing it anywhere. If serialising fails
// the baseline is null, and changedSinceSaved then reports a change.
void CReportCreator::takeAsSaved()
{
    savedDocument = documentBytes();
    modified = false;
}

bool CReportCreator::changedSinceSaved() const
{
    // Without a baseline nothing can be compared, so the document counts as changed and the user
    // is asked.
    if (savedDocument.isNull())
        return true;
    // Edits that were undone by hand, or settings set again to what they were, leave the
    // document as it was: only a real difference counts.
    return modified && documentBytes() != savedDocument;
}

void CReportCreator::OnOk()
{
    // Saving leaves the window open, and save() reports its own errors, so the result is not
    // needed here.
    save();
}

// Returns true when the window may close. Answer 0 means save, and closing then depends on the
// save succeeding; any other answer lets the window close with the changes dropped.
bool CReportCreator::confirmClose()
{
    if (!changedSinceSaved())
        return true;
    if (CInfoDlgWin::question(caption("Warning"), caption("Save changes?"), settings, this) == 0)
        return save();
    return true;
}

void CReportCreator::OnCancel()
{
    if (!confirmClose())
        return;
    closeWindow();
}

void CReportCreator::closeWindow()
{
    // QWidget::close() delivers the close event before it returns, so the flag is set for the
    // whole time that event is handled.
    closing = true;
    // When hosted, this widget is only the content of its parent, so the parent window is the one
    // to close.
    if (QWidget *window = parentWidget())
        window->close();
    else
        close();
    closing = false;
}

// --- properties ---

void CReportCreator::setPageSize(sReportPage *page, double widthInches, double heightInches)
{
    // For example, 8.5 by 11 inches becomes 863.6 by 1117.6 page units.
    page->setSize(QSizeF(widthInches * kUnitsPerInch, heightInches * kUnitsPerInch));
}

// Edits the size and name of the current page's document in a modal dialog and applies them only
// when it ends with result 0. Nothing happens without a current page.
void CReportCreator::OnProperties()
{
    sReportPage *page = canvas->currentPage;
    if (!page)
        return;
    auto *dialog = new CPaperSizeDlgWin(settings,
                                        this,
                                        false,
                                        kind == DESIGNER_CARD ? CPaperSizeDlg::PAPER_CARD
                                                              : CPaperSizeDlg::PAPER_PAGE);
    CPaperSizeDlg *content = dialog->content;
    if (kind == DESIGNER_CARD) {
        // The conversion to int drops the fraction: a page 200 units wide gives 169.49 and is
        // shown as 169.
        content->widthEdit->setText(QString::number(int(page->size().width() / kCardStep)));
        content->heightEdit->setText(QString::number(int(page->size().height() / kCardStep)));
        content->titleEdit->setText(canvas->reportName);
        auto *button = new QPushButton(caption("Set Background"), dialog);
        button->setGeometry(10, 130, 120, 20);
        if (settings && settings->theme)
            settings->theme->applyStyle(button, CThemeResources::MainRole);
        // The background is picked while this dialog is still open. The slot only stores the
        // choice in designerBackground, and the page receives it further down once the dialog is
        // accepted.
        connect(button, &QPushButton::clicked, this, &CReportCreator::slotOnBackground);
    } else {
        content->widthEdit->setText(QString::number(page->size().width() / kUnitsPerInch, 'f', 2));
        content->heightEdit->setText(QString::number(page->size().height() / kUnitsPerInch, 'f', 2));
        content->matchPaperSize();
        content->titleEdit->setText(canvas->reportName);
    }
    dialog->exec();
    if (content->result == 0) {
        if (designerBackground.mode != background::Cancelled)
            page->pageBackground = designerBackground;
        canvas->reportName = content->titleEdit->text();
        if (kind == DESIGNER_CARD) {
            page->setSize(QSizeF(content->widthEdit->text().toDouble() * kCardStep,
                                 content->heightEdit->text().toDouble() * kCardStep));
        } else {
            setPageSize(page, content->widthInches, content->heightInches);
        }
        canvas->OnZoomNormal();
        // Set even when the values were accepted as they stood; the byte comparison on closing
        // sorts that case out.
        markModified();
    }
    // The dialog is a child of this widget and would otherwise stay in memory until the designer
    // is destroyed. Its content is read above, so the deletion has to come last.
    delete dialog;
}

void CReportCreator::slotOnBackground()
{
    sReportPage *page = canvas->currentPage;
    // Without a parent: the designer's style sheet would reach into the colour window.
    auto *dialog = new CColorDialog(settings, false, nullptr);
    centreWindowOver(dialog, window(), dialog->size());
    // Starts the colour window from the page's present background, so the user adjusts what is
    // there.
    if (page)
        dialog->slotSetGround(page->pageBackground);
    dialog->slotUpdate();
    // Having no parent, the window would not block the designer through a parent relation;
    // application modality blocks every other window while it is open.
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->imageFolder = (settings ? settings->dataRoot : QString()) + QStringLiteral("/cards/");
    dialog->exec();
    // Copied whatever way the window was closed, since the mode inside tells whether a background
    // was chosen. It must happen before the dialog is deleted.
    designerBackground = dialog->ground;
    dialog->hide();
    delete dialog;
}

void CReportCreator::OnDelete()
{
    // The canvas asks for confirmation itself and does nothing without a selection, so neither is
    // checked here.
    canvas->deleteSelected();
}
