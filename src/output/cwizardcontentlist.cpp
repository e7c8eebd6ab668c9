/*
 * Turns an ordered choice of fields into a saved report, either a checklist or a sheet of cards.
 * The constructor fills one list with the usable fields, the user drags them into the order list,
 * and OnOk() lets buildReport() lay them out on a canvas of its own before writing it to a free
 * file name. A block holds the layout of one line or one card, and addBlockItem() repeats it
 * across the page. Positions are mostly reckoned in cells of 7.5 units. resultCode and reportPath
 * carry the outcome after the window closes.
 */
#include "cwizardcontentlist.h"

#include "cappsettings.h"
#include "cdatafile.h"
#include "cinfodlgwin.h"
#include "coutputfile.h"
#include "cpapersizedlg.h"
#include "cpapersizedlgwin.h"
#include "creportcanvas.h"
#include "cstorage.h"
#include "cthemeresources.h"
#include "ctranslate.h"
#include "cwclcontainer.h"
#include "cwclcontainerwidget.h"
#include "cwclitem.h"
#include "sreportitem.h"
#include "sreportpage.h"
#include "uihelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSpinBox>

#include <memory>

namespace {

// One entry of the layout: a chosen field, or one of the card's pictures.
struct sWizardEntry
{
    // An index into collection->fields, with the FT_ value of that field beside it.
    int field;
    int type;
};

bool offered(int type)
{
    // A list of what is allowed: a field type not named here, such as FT_ICON, gets no chip until
    // it is added.
    switch (type) {
    case CDataFile::FT_NUMBER:
    case CDataFile::FT_INTEGER:
    case CDataFile::FT_DATE:
    case CDataFile::FT_STRING:
    case CDataFile::FT_TEXT:
    case CDataFile::FT_IMAGELIST:
    case CDataFile::FT_CATEGORY:
    case CDataFile::FT_FIXEDCATEGORY:
    case CDataFile::FT_TAGS:
    case CDataFile::FT_RATING:
    case CDataFile::FT_FORMULA:
    case CDataFile::FT_LOCATION:
    case CDataFile::FT_TIME:
        return true;
    default:
        return false;
    }
}

} // namespace

int CWizardContentList::snapX(double v)
{
    // Goes down to a whole number of cells and then truncates again, so an odd number of cells
    // loses the half: 100 is 13 cells and gives 97, not 97.5.
    return int(7.5 * int(v / 7.5));
}

int CWizardContentList::snapY(double v)
{
    // The same steps as snapX(): 50 is 6 whole cells and gives 45.
    return int(7.5 * int(v / 7.5));
}

int CWizardContentList::cellsToUnits(double n)
{
    // Truncated: 4 cells are 30 units, but 3 cells are 22.
    return int(n * 7.5);
}

int CWizardContentList::unitsToCells(double v)
{
    // Not an exact inverse of cellsToUnits(): 3 cells become 22 units, and 22 units come back as 2
    // cells.
    return int(v / 7.5);
}

CWizardContentList::CWizardContentList(CDataFile *collection, CAppSettings *settings, int kind, QWidget *window)
    : QWidget(window)
    , kind(kind)
    , collection(collection)
    , settings(settings)
{
    const bool cards = kind == KIND_CARDS;
    // Rows of controls are 46 pixels apart. paintEvent() uses the same step for the captions, 19
    // pixels higher, so the two must change together.
    auto row = [](int k) { return 24 + 46 * k; };

    titleCombo = new QComboBox(this);
    // buildReport() goes by the index: 0 leaves the title line out, 1 puts it at the top, and the
    // remaining entry at the bottom.
    titleCombo->addItems({caption("Hide"), caption("Top"), caption("Bottom")});
    titleCombo->setGeometry(400, row(0), 170, 25);
    // Connected after the entries are added, since the slot uses the two check boxes, which do not
    // exist yet.
    connect(titleCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CWizardContentList::slotOnTitle);

    // Both counts divide the page, so neither may be 0.
    columnsBox = new QSpinBox(this);
    columnsBox->setRange(1, 10);
    columnsBox->setValue(2);
    columnsBox->setGeometry(400, row(1), cards ? 80 : 170, 25);
    // The row count is created for cards alone, and buildCards() is where it is read; a checklist
    // works out its rows from the page height.
    if (cards) {
        rowsBox = new QSpinBox(this);
        rowsBox->setRange(1, 20);
        rowsBox->setValue(5);
        rowsBox->setGeometry(490, row(1), 80, 25);
    }
    dateBox = new QCheckBox(caption("Date"), this);
    // The two check boxes share row 2, 13 pixels above and below its usual place: at 103 and 129.
    dateBox->setGeometry(400, 24 + 92 - 13, 170, 25);
    pageNumbersBox = new QCheckBox(caption("Page Numbers"), this);
    pageNumbersBox->setGeometry(400, 24 + 92 + 13, 170, 25);
    // No signal has reached the slot yet, so it is called once by hand; with "Hide" as the first
    // entry both boxes start disabled.
    slotOnTitle(titleCombo->currentIndex());

    pageSettingsButton = new QPushButton(caption("Page settings"), this);
    pageSettingsButton->setGeometry(400, row(3), 170, 25);
    connect(pageSettingsButton, &QPushButton::clicked, this, &CWizardContentList::slotOnListSetting);

    lineHeightBox = new QSpinBox(this);
    // Counted in cells, not in pixels: buildReport() takes the value as the line height L.
    lineHeightBox->setRange(3, 10);
    lineHeightBox->setValue(cards ? 4 : 3);
    lineHeightBox->setGeometry(400, row(4), 170, 25);

    layoutCombo = new QComboBox(this);
    layoutCombo->addItems({caption("Vertical"), caption("Horizontal")});
    layoutCombo->setGeometry(400, row(5), 170, 25);
    imagesBox = new QSpinBox(this);
    imagesBox->setRange(1, 10);
    imagesBox->setValue(1);
    imagesBox->setGeometry(400, row(6), 170, 25);
    // A checklist has both controls too, but hidden; buildCards() is the one that reads them.
    layoutCombo->setVisible(cards);
    imagesBox->setVisible(cards);

    // The two chip lists, each framed by the drop-area picture behind it.
    const CThemeResources *theme = settings ? settings->theme : nullptr;
    const int listX[2] = {15, 205};
    for (int i = 0; i < 2; ++i) {
        // Only the order list keeps what is dropped on it; a chip dropped on the available fields
        // is removed.
        auto *list = new CWCLContainer(settings, this, i == LIST_ORDER);
        list->setGeometry(listX[i], 25, 180, 190);
        auto *frame = new QLabel(this);
        frame->setGeometry(list->geometry());
        frame->setStyleSheet(QStringLiteral("QWidget, QLabel { background: transparent; border: none; }"));
        frame->setAlignment(Qt::AlignCenter);
        if (theme) {
            const int h = frame->height();
            // The picture is chosen by the height of the frame; at 190 it is LmCont190.
            const int picture = h == 160   ? CThemeResources::LmCont160
                                : h == 190 ? CThemeResources::LmCont190
                                           : CThemeResources::LmCont;
            frame->setPixmap(theme->layoutPictures[picture]);
        }
        // The label was created after the list, so without this it would cover the chips and take
        // their mouse events.
        frame->lower();
        // The list gives up one pixel on each side, from 180 x 190 to 178 x 188, so the edge of
        // the picture shows around it.
        list->setGeometry(list->geometry().adjusted(1, 1, -1, -1));
        lists.append(list);
    }
    connect(lists.at(LIST_ORDER)->content, &CWCLContainerWidget::itemSel, this, &CWizardContentList::OnItemSelected);

    pageTitle = caption("Untitled");
    fillAvailableFields();

    okButton = new QPushButton(caption("Ok"), this);
    cancelButton = new QPushButton(caption("Cancel"), this);
    connect(okButton, &QPushButton::clicked, this, &CWizardContentList::OnOk);
    connect(cancelButton, &QPushButton::clicked, this, &CWizardContentList::OnExit);
    // Has to come after both buttons are created, because it styles them, and before they are
    // placed, because it sets the size they are centred in. At 580 wide they span 200 to 280 and
    // 300 to 380.
    setupWindow();
    okButton->setGeometry(width() / 2 - 90, height() - 30, 80, 20);
    cancelButton->setGeometry(width() / 2 + 10, height() - 30, 80, 20);
}

QString CWizardContentList::caption(const char *text) const
{
    return translate(settings ? settings->translations : nullptr, QString::fromUtf8(text));
}

void CWizardContentList::fillAvailableFields()
{
    if (!collection)
        return;
    CWCLContainerWidget *available = lists.at(LIST_AVAILABLE)->content;
    for (int f = 0; f < collection->fields.size(); ++f) {
        const CDataFile::sfielddata &field = collection->fields.at(f);
        if (!offered(field.type))
            continue;
        // Cards take their pictures from this field by the "Images" count, so it gets no chip.
        // With several such fields the last one is used. A checklist offers them as ordinary
        // chips.
        if (kind == KIND_CARDS && field.type == CDataFile::FT_IMAGELIST) {
            pictureField = f;
            continue;
        }
        auto *chip = new CWCLItem(settings, available);
        // The chip becomes a child widget of the list's content; the `chips` list holds a plain
        // pointer to it.
        chip->text = field.title;
        chip->fieldIndex = f;
        chip->extra1 = 0;
        chip->extra2 = 1;
        chip->fieldType = field.type;
        chip->isTemplate = true;
        chip->resize(available->chipWidth, available->chipHeight);
        available->chips.append(chip);
    }
    // One layout pass after the loop places all the new chips.
    available->relayout();
}

QList<CWCLItem *> CWizardContentList::chipsOf(int list) const
{
    // Null entries are dropped, so an empty result means there is no real chip. OnOk() and
    // buildReport() rely on that, and buildChecklist() divides by the number of chips.
    QList<CWCLItem *> chips;
    for (CWCLItem *chip : qAsConst(lists.at(list)->content->chips)) {
        if (chip)
            chips.append(chip);
    }
    return chips;
}

void CWizardContentList::clearSelection()
{
    // Only chips that were selected are changed and repainted.
    for (CWCLContainer *list : qAsConst(lists)) {
        for (CWCLItem *chip : qAsConst(list->content->chips)) {
            if (chip && chip->selected) {
                chip->selected = false;
                chip->update();
            }
        }
    }
    selectedChip = nullptr;
}

void CWizardContentList::OnItemSelected(void *chip)
{
    // The old selection goes first, so a null chip simply deselects.
    clearSelection();
    if (!chip)
        return;
    for (CWCLContainer *list : qAsConst(lists)) {
        for (CWCLItem *item : qAsConst(list->content->chips)) {
            // The address from the signal is only compared with the chips in the lists; one that
            // is not found there selects nothing.
            if (item && item == chip) {
                item->selected = true;
                item->update();
                selectedChip = item;
            }
        }
    }
}

void CWizardContentList::setupWindow()
{
    if (const CThemeResources *theme = settings ? settings->theme : nullptr) {
        theme->applyStyle(this, CThemeResources::BodyRole);
        theme->applyStyle(okButton, CThemeResources::OkButtonRole);
        theme->applyStyle(cancelButton, CThemeResources::CancelButtonRole);
        theme->applyStyle(pageSettingsButton, CThemeResources::MainRole);
        theme->applyStyle(titleCombo, 14);
        theme->applyStyle(layoutCombo, 14);
    }
    // The cards window is 100 pixels taller to make room for the rows with "Layout" and "Images".
    const QSize size(580, kind == KIND_CARDS ? 385 : 285);
    resize(size);
    if (QWidget *window = parentWidget()) {
        setFixedDialogFrame(window,
                            kind == KIND_CARDS ? caption("Cards Wizard") : caption("Checklist Wizard"),
                            size.width(),
                            size.height());
        QWidget *over = window->parentWidget() ? window->parentWidget()->window() : nullptr;
        centreWindowOver(window, over, size);
    }
}

void CWizardContentList::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (settings && settings->theme)
        settings->theme->paintBackground(&painter, this, 1, false);
    CThemeResources::setCaptionFont(&painter);
    painter.drawText(QRect(20, 5, 160, 20), Qt::AlignCenter, caption("Field order"));
    painter.drawText(QRect(205, 5, 160, 20), Qt::AlignCenter, caption("Available fields"));
    const int left = Qt::AlignLeft | Qt::AlignVCenter;
    // Caption k lies at 5 + 46 * k, just above the control that the constructor put at 24 + 46 *
    // k.
    auto at = [](int x, int k) { return QRect(x, 5 + 46 * k, 150, 20); };
    painter.drawText(at(400, 0), left, caption("Title"));
    painter.drawText(at(400, 1), left, caption("Columns"));
    painter.drawText(at(400, 4), left, caption("Line Height"));
    if (kind == KIND_CARDS) {
        painter.drawText(at(490, 1), left, caption("Rows"));
        painter.drawText(at(400, 5), left, caption("Layout"));
        painter.drawText(at(400, 6), left, caption("Images"));
    }
}

void CWizardContentList::resizeEvent(QResizeEvent *event)
{
    dialogResizeHook(this, event);
}

void CWizardContentList::slotOnTitle(int index)
{
    // Disabling does not clear a check mark, so it is back when the title is shown again;
    // buildReport() ignores both boxes while the title is hidden.
    dateBox->setEnabled(index != 0);
    pageNumbersBox->setEnabled(index != 0);
}

void CWizardContentList::slotOnListSetting()
{
    CPaperSizeDlgWin dialog(settings, this, false, CPaperSizeDlg::PAPER_PAGE);
    CPaperSizeDlg *content = dialog.content;
    content->titleEdit->setText(pageTitle);
    // The page size is kept at 4 units per millimetre, so an inch is 4 * 25.4 = 101.6 units: 840
    // units are 210 mm and appear as 8.27.
    content->widthEdit->setText(QString::number(pageSize.width() / 101.6, 'f', 2));
    content->heightEdit->setText(QString::number(pageSize.height() / 101.6, 'f', 2));
    content->matchPaperSize();
    dialog.exec();
    // Any other result leaves the title and the page size as they were.
    if (content->result == 0) {
        pageTitle = content->titleEdit->text();
        pageSize = QSizeF(content->widthInches * 4 * 25.4, content->heightInches * 4 * 25.4);
    }
}

void CWizardContentList::OnExit()
{
    // OnOk() also ends here when no field was chosen, so -1 means that no report was made, not
    // just that Cancel was pressed.
    resultCode = -1;
    if (parentWidget())
        parentWidget()->close();
}

// Puts one field on `page` as a container with a content element inside it. `p` is a point in the
// canvas's view, not on the page. The return value is the inner content element, not the container
// that was added to the page, or null when nothing was added.
sReportItem *CWizardContentList::addFieldElement(const QPoint &p,
                                                 int field,
                                                 sReportPage *page,
                                                 CReportCanvas *canvas,
                                                 const QSize &size,
                                                 int imageNumber)
{
    if (!page || !canvas || !collection || field < 0 || field >= collection->fields.size())
        return nullptr;
    const CDataFile::sfielddata &definition = collection->fields.at(field);
    // The inverse view transform turns the view point into page coordinates, which the limits
    // below need.
    QPointF at = canvas->viewTransform().inverted().map(QPointF(p));

    auto *container = new sReportItem(collection);
    auto *content = new sReportItem(collection);
    // The two elements refer to each other, so both links have to be set.
    container->content = content;
    content->container = container;
    container->setKind(sReportItem::ITEM_CONTAINER);
    container->fixedContent = true;
    content->setKind(sReportItem::ITEM_FIELD);
    // The element records the field's title and key, not its index in the collection.
    content->setText(definition.title);
    content->key = definition.key;
    content->boundCaption = false;

    QPainterPath outline;
    outline.addRect(0, 0, size.width(), size.height());
    container->setPath(outline);
    container->setSize(QSizeF(size));
    content->setSize(QSizeF(size));

    const QSizeF pageSize = page->size();
    // An element that would cross the right or bottom edge is moved back to end one unit before
    // it: on a page 300 wide an element of 100 at x = 250 moves to 199.
    if (at.x() + size.width() + 1 > pageSize.width())
        at.setX(pageSize.width() - size.width() - 1);
    if (at.y() + size.height() + 1 > pageSize.height())
        at.setY(pageSize.height() - size.height() - 1);
    container->moveBy(at.x(), at.y());
    // Runs after the move, as it works on the position just given.
    page->keepInside(container);
    page->addItem(container);

    if (definition.type == CDataFile::FT_IMAGELIST) {
        // Replaces the plain field kind set above. `index` selects the picture, and buildCards()
        // counts it up from 0 so that each element of a card shows a different one.
        content->setKind(sReportItem::ITEM_FIELD_IMAGE);
        content->index = imageNumber;
        content->alignment = 4;
    }
    return content;
}

sReportItem *CWizardContentList::addFieldElementAtCells(int cx,
                                                        int cy,
                                                        int field,
                                                        sReportPage *page,
                                                        CReportCanvas *canvas,
                                                        const QSize &size,
                                                        int imageNumber)
{
    // The cell position is moved 10 units right and down: cell (1, 5) becomes (17, 47).
    return addFieldElement(QPoint(cellsToUnits(cx) + 10, cellsToUnits(cy) + 10), field, page, canvas, size, imageNumber);
}

QString CWizardContentList::freeReportName(const QString &folder)
{
    // Takes the lowest free number, so the gap left by a deleted report is filled again. With all
    // numbers in use the name is empty, which OnOk() treats as a failed save. `folder` has to end
    // with a separator.
    for (int n = 1; n <= 999999; ++n) {
        const QString name = QStringLiteral("wizard_report%1.fsr").arg(n);
        if (!QFile::exists(folder + name))
            return name;
    }
    return QString();
}

bool CWizardContentList::buildReport(CReportCanvas *canvas)
{
    // Nothing on the canvas has been changed when this returns false. The check also protects
    // buildChecklist() from dividing by zero chips.
    if (chipsOf(LIST_ORDER).isEmpty() || !canvas || !canvas->currentPage)
        return false;
    canvas->gridStepX = canvasGridX;
    canvas->gridStepY = canvasGridY;
    canvas->reportName = pageTitle;
    canvas->currentPage->setSize(pageSize);
    // The layout's offsets are made for the page origin of a canvas whose page is larger than
    // its view: the bare view margin.
    canvas->resize(1, 1);

    // Read only now, because the page size and the canvas size set above both affect the origin.
    const QPointF origin = canvas->pageOrigin();
    int ox = int(origin.x());
    const int oy = int(origin.y());
    const double W = pageSize.width();
    const double H = pageSize.height();
    const int L = lineHeightBox->value();
    // The number of checklist lines that fit: the height less 370, in cells, divided by a line of
    // L + 1 cells. For H = 1188 and L = 3 that is 108 / 4 = 27. A page of 370 or less gets no
    // lines. Cards use R just to place a title at the bottom.
    const int R = unitsToCells(snapX(int(H - 370))) / (L + 1);

    if (kind == KIND_CARDS) {
        buildCards(canvas, ox, oy, L);
    } else {
        // Moves the whole checklist 30 units to the right; the title line below starts from the
        // shifted value as well.
        ox += 30;
        buildChecklist(canvas, ox, oy, R, L);
    }

    const int title = titleCombo->currentIndex();
    if (title != 0) {
        // At the bottom the line goes by the row count: R = 27 and L = 3 give 24 * 22 = 528 below
        // the origin. Date, title and page number share this height and the same size, so they
        // stand side by side.
        const int ty = title == 1 ? oy + 7 : (R - 3) * cellsToUnits(L) + oy;
        const QSize size(160, cellsToUnits(L));
        if (sReportItem *e = canvas->addFieldItem(QPoint(int(W / 2 - 80 + ox - 80), ty), size, QStringLiteral("Text"))) {
            // The "#" keys mark elements that belong to no field; this one carries the page title
            // as free text.
            e->key = QStringLiteral("#text");
            e->freeText = true;
            e->boundCaption = false;
            e->setText(pageTitle);
            e->setKind(sReportItem::ITEM_CAPTION);
        }
        if (dateBox->isChecked()) {
            if (sReportItem *e = canvas->addFieldItem(QPoint(ox, ty), size, caption("DATE"))) {
                e->key = QStringLiteral("#date");
                e->boundCaption = true;
                e->setKind(sReportItem::ITEM_CAPTION);
            }
        }
        if (pageNumbersBox->isChecked()) {
            if (sReportItem *e = canvas->addFieldItem(QPoint(int(W - 220), ty), size, caption("PAGE ") + QStringLiteral("#"))) {
                e->key = QStringLiteral("#pagenumber");
                e->boundCaption = true;
                e->setKind(sReportItem::ITEM_CAPTION);
            }
        }
    }
    return true;
}

void CWizardContentList::buildChecklist(CReportCanvas *canvas, int ox, int oy, int R, int L)
{
    const int A = columnsBox->value();
    const double W = pageSize.width();
    // The width less 80 is divided among the columns and cut to whole cells: W = 840 with 2
    // columns gives 380, then 375. On a very narrow page the lower limit of 1 keeps it positive.
    const int colW = qMax(1, snapX(int((W - 80) / A)));
    sReportPage *block = canvas->addBlock(QSizeF(colW, cellsToUnits(L + 1)), QStringLiteral("block"));
    const QList<CWCLItem *> chips = chipsOf(LIST_ORDER);
    // The fields share the column equally, whatever their type: three chips in 375 get 125 each.
    const int chipW = qMax(1, colW / chips.size());
    // Each field is placed on a cell boundary plus 3: with a width of 125 the second one lands at
    // 97 + 3 = 100.
    for (int i = 0; i < chips.size(); ++i)
        addFieldElement(QPoint(snapX(int(i * chipW / 1.32 + 10)) + 3, 0),
                        chips.at(i)->fieldIndex,
                        block,
                        canvas,
                        QSize(chipW, cellsToUnits(L + 1)),
                        -1);
    // The same block is repeated for each line. With colW = 375 the second column starts at 285
    // plus ox; with L = 3 the lines start at 45, 75, 105 and so on plus oy.
    for (int c = 0; c < A; ++c) {
        for (int r = 0; r < R; ++r)
            canvas->addBlockItem(block,
                                 QPoint(snapX(int(colW / 1.32 * c + cellsToUnits(1) * c)) + ox,
                                        snapX(cellsToUnits(L + 1) * r + cellsToUnits(6)) + oy));
    }
}

void CWizardContentList::buildCards(CReportCanvas *canvas, int ox, int oy, int L)
{
    const int A = columnsBox->value();
    const int B = rowsBox->value();
    // From here on the layout is in cells. A page of 840 x 1188 has 112 x 158 of them; with 2
    // columns and 5 rows a card gets (112 - 6 - 2) / 2 = 52 by (158 - 14 - 5) / 5 = 27.
    const int Wc = unitsToCells(int(pageSize.width()));
    const int Hc = unitsToCells(int(pageSize.height()));
    // A page too small for the count still gets cards of one cell.
    const int cw = qMax(1, (Wc - 6 - A) / A);
    const int ch = qMax(1, (Hc - 14 - B) / B);
    sReportPage *block = canvas->addBlock(QSizeF(cellsToUnits(cw), cellsToUnits(ch)), QStringLiteral("block"));

    // The pictures follow the chosen fields in a list of this run only: the user's choice in
    // "Field order" stays as it is, whatever becomes of this attempt.
    QList<sWizardEntry> entries;
    for (const CWCLItem *chip : chipsOf(LIST_ORDER))
        entries.append({chip->fieldIndex, chip->fieldType});
    // Pictures only from a field that holds them: without an Image List field the cards get
    // none, rather than elements that would show field 0 in the pictures' place.
    for (int i = 0; pictureField >= 0 && i < imagesBox->value(); ++i)
        entries.append({pictureField, CDataFile::FT_IMAGELIST});
    // The pictures share the card's height or width, so their number is needed before the first is
    // placed; the two divisions below check it for 0.
    int imgCount = 0;
    for (const sWizardEntry &e : qAsConst(entries))
        imgCount += e.type == CDataFile::FT_IMAGELIST ? 1 : 0;

    // Pictures and text lines are counted apart, so each group starts at its own first place. `p`
    // is also the number of the picture to show.
    int p = 0;
    int t = 0;
    // Vertical: the pictures are stacked in the left 40 percent of the card and the text lines
    // stand beside them. For cw = 52 the pictures are 20 cells wide and the text 31.
    if (layoutCombo->currentIndex() == 0) {
        const int iw = int(cw * 0.4);
        const int ih = imgCount > 0 ? (ch - imgCount) / imgCount : 0;
        const int tw = cw - iw - 1;
        for (const sWizardEntry &e : qAsConst(entries)) {
            if (e.type == CDataFile::FT_IMAGELIST) {
                // With ch = 27 and two pictures each is 12 cells high. They start at 10 and 85,
                // because the step is 10 cells, or 75 units.
                addFieldElement(QPoint(0, snapY(cellsToUnits(int(ih / 1.32 + 1)) * p) + cellsToUnits(1) + 3),
                                e.field,
                                block,
                                canvas,
                                QSize(cellsToUnits(iw), cellsToUnits(ih)),
                                p);
                ++p;
            } else {
                // Lines follow each other every L cells, starting at cell 2: for L = 4 at 2, 6 and
                // 10.
                addFieldElementAtCells(tw + 1, L * t + 2, e.field, block, canvas, QSize(cellsToUnits(tw), 8 * L), -1);
                ++t;
            }
        }
    } else {
        // Horizontal: the pictures stand in a row across the top 40 percent and the text runs
        // below. For a card of 52 x 27 cells the row is 10 cells high, and two pictures are 25
        // cells wide each.
        const int ih = int(ch * 0.4);
        const int iw = imgCount > 0 ? (cw - imgCount) / imgCount : 0;
        const int tw = int(cw / 1.32 - 2);
        for (const sWizardEntry &e : qAsConst(entries)) {
            if (e.type == CDataFile::FT_IMAGELIST) {
                // Two pictures of 25 cells start at 10 and 145: the step is 19 cells, or 142
                // units, and the sum is cut to a whole cell before 5 is taken off.
                addFieldElement(QPoint(snapX(cellsToUnits(int(iw / 1.32 + 1)) * p + cellsToUnits(2)) - 5, 0),
                                e.field,
                                block,
                                canvas,
                                QSize(cellsToUnits(iw), cellsToUnits(ih)),
                                p);
                ++p;
            } else {
                // The text begins under the row of pictures: ih = 10 and L = 4 put the lines at
                // cells 10, 14 and 18.
                addFieldElementAtCells(1, int(L * t + 3 + ih / 1.32), e.field, block, canvas, QSize(cellsToUnits(tw), 8 * L), -1);
                ++t;
            }
        }
    }
    // The finished block is repeated for every card. Cards of 52 x 27 cells put the second column
    // at 315 plus ox and the second row at 195 plus oy.
    for (int c = 0; c < A; ++c) {
        for (int r = 0; r < B; ++r)
            canvas->addBlockItem(block,
                                 QPoint(snapX(cellsToUnits(int(cw / 1.32 + 1)) * c + cellsToUnits(2)) + ox,
                                        snapY(cellsToUnits(int(ch / 1.32 + 1)) * r + cellsToUnits(6)) + oy));
    }
}

void CWizardContentList::OnOk()
{
    // OK without a chosen field counts as leaving the window, with no message and no file.
    if (chipsOf(LIST_ORDER).isEmpty()) {
        OnExit();
        return;
    }
    // The canvas has no parent widget, so the pointer owns it and frees it on the failed as well
    // as the successful way out.
    auto canvas = std::make_unique<CReportCanvas>(collection, settings, nullptr);
    buildReport(canvas.get());

    const QString folder = collection && collection->storage ? collection->storage->storageSettings.imageFolder
                                                             : QString();
    // A collection without pictures may have no folder of its own yet; the report lives there.
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    // Without a folder the name stays empty, the write is skipped, and the error message below
    // appears.
    const QString name = folder.isEmpty() ? QString() : freeReportName(folder);
    bool written = false;
    QString path;
    QString reason;
    if (!name.isEmpty()) {
        canvas->fileName = name;
        path = folder + name;
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        // The report is first written to memory, and the file is touched only when that worked, so
        // a failure in saveReport() leaves no partial file. `reason` can be filled by the last
        // step alone.
        written = canvas->saveReport(stream) == 0 && stream.status() == QDataStream::Ok
                  && COutputFile::writeFile(path, bytes, &reason);
    }
    // The window stays open after the message with the lists unchanged, so the user can press OK
    // again.
    if (!written) {
        CInfoDlgWin::message(caption("Error"),
                             reason.isEmpty() ? caption("Can't save report!")
                                              : caption("Can't save report!") + QLatin1Char('\n') + reason,
                             settings, this);
        return;
    }
    // Path and code are set before the window closes, so both are ready as soon as it is gone.
    reportPath = path;
    resultCode = 0;
    if (parentWidget())
        parentWidget()->close();
}
