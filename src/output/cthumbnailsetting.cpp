/*
 * Lets the user compose a card from field chips, sizes and a background, and turns it into a page
 * of the card designer. The controls and chip lists hold the current choice: readSetting() copies
 * it into `setting`, prepareCard() sizes the page and sets the background, and buildCard() places
 * the elements. The preview and OK share this path, each with a designer of its own. readSetting()
 * has to run before prepareCard(), because buildCard() takes its sizes and fields from `setting`.
 */
#include "cthumbnailsetting.h"

#include "cappsettings.h"
#include "cdatafile.h"
#include "cmanagerthumbnaildlg.h"
#include "creportcanvas.h"
#include "creportcreator.h"
#include "creportcreatorwin.h"
#include "cthemeresources.h"
#include "ctscontainer.h"
#include "ctscontainerwidget.h"
#include "ctsitem.h"
#include "sreportpage.h"
#include "uihelpers.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>

namespace {

// Positions in `lists`: the constructor creates the containers in this order, from left to right.
enum { ListBelow, ListBeside, ListAvailable };

const QSize windowSize(765, 560);

} // namespace

CThumbnailSetting::CThumbnailSetting(CDataFile *collection, CAppSettings *settings, QWidget *parent)
    : QWidget(parent)
    , settings(settings)
    , translations(settings ? settings->translations : nullptr)
    , collection(collection)
{
    const CThemeResources *theme = settings ? settings->theme : nullptr;

    // 1. Sizes and background.
    cardSizeBox = new QSpinBox(this);
    // The two ranges are independent, so the picture may be set larger than the card; buildCard()
    // allows for that.
    cardSizeBox->setRange(20, 400);
    cardSizeBox->setGeometry(585, 24, 170, 25);
    iconSizeBox = new QSpinBox(this);
    iconSizeBox->setRange(20, 200);
    iconSizeBox->setGeometry(585, 70, 170, 25);
    backgroundBox = new QComboBox(this);
    backgroundBox->setGeometry(585, 116, 170, 25);
    // This entry takes index 0, so entry k of the box stands for backgroundFiles.at(k - 1).
    backgroundBox->addItem(caption("None"));
    backgroundFiles = QDir(backgroundFolder()).entryList(QStringList {QStringLiteral("*.png")});
    // The box shows the name without its four-character ending; backgroundFiles keeps the full
    // name for loading.
    for (const QString &file : qAsConst(backgroundFiles))
        backgroundBox->addItem(file.left(file.size() - 4));
    // Connected after the box is filled: the first addItem() changes the current index, and the
    // slot would then run before the lists and the preview label exist.
    connect(backgroundBox,
            QOverload<int>::of(&QComboBox::currentIndexChanged),
            this,
            &CThumbnailSetting::slotLoadPreview);
    preview = new QLabel(this);
    preview->setGeometry(15, 245, 555, 266);
    preview->setAlignment(Qt::AlignCenter);
    preview->setStyleSheet(QStringLiteral("QLabel { background-color : white;}"));

    // 2. The starting setting.
    setting = defaultCardSetting(collection);
    // Both values are set before the signals are connected, since a change would start a preview
    // that reads the still empty `lists`.
    cardSizeBox->setValue(setting.cardSize);
    iconSizeBox->setValue(setting.iconSize);
    connect(cardSizeBox,
            QOverload<int>::of(&QSpinBox::valueChanged),
            this,
            &CThumbnailSetting::slotLoadPreview);
    connect(iconSizeBox,
            QOverload<int>::of(&QSpinBox::valueChanged),
            this,
            &CThumbnailSetting::slotLoadPreview);

    // 3. The three chip lists, each framed by a picture behind it.
    const int listX[3] = {16, 206, 396};
    for (int i = 0; i < 3; ++i) {
        // Only the list of available fields is created with keepsDrops false: a chip dropped there
        // is removed rather than added.
        auto *list = new CTSContainer(settings, this, i != ListAvailable);
        list->setGeometry(listX[i], 26, 178, 188);
        if (theme)
            theme->applyStyle(list, CThemeResources::PanelRole);
        auto *frame = new QLabel(this);
        // The frame is one pixel larger than the list on each side. The list shrinks by another
        // pixel per side below, from 178 x 188 to 176 x 186, so the edge of the picture stays
        // visible.
        frame->setGeometry(listX[i] - 1, 25, 180, 190);
        frame->setStyleSheet(
                QStringLiteral("QWidget, QLabel { background: transparent; border: none; }"));
        frame->setAlignment(Qt::AlignCenter);
        if (theme) {
            const int h = frame->height();
            // The picture is chosen by the height of the frame; at 190 it is LmCont190.
            const int picture = h == 160   ? CThemeResources::LmCont160
                                : h == 190 ? CThemeResources::LmCont190
                                           : CThemeResources::LmCont;
            frame->setPixmap(theme->layoutPictures[picture]);
        }
        // The label was created after the list and would otherwise lie on top of it, hiding the
        // chips and taking their mouse events.
        frame->stackUnder(list);
        list->setGeometry(list->geometry().adjusted(1, 1, -1, -1));
        lists.append(list);
        // Selection is followed in the two card lists only; the available fields are just a source
        // to drag from.
        if (i != ListAvailable)
            connect(list->content,
                    &CTSContainerWidget::itemSel,
                    this,
                    &CThumbnailSetting::OnItemSelected);
        connect(list, &CTSContainer::signalPress, this, &CThumbnailSetting::slotLoadPreview);
    }

    // 4. Their chips.
    if (collection) {
        // The field's index in the collection identifies it from here on, in the chips as well as
        // in `setting`.
        for (int f = 0; f < collection->fields.size(); ++f) {
            if (CDataFile::hasTextValue(collection->fields.at(f).type))
                addChip(lists.at(ListAvailable), f, collection->fields.at(f).type, true);
        }
        // The default fields must be in the lists before the first preview: slotLoadPreview()
        // reads the lists back into `setting`, and a default without a chip would be lost there.
        // Type 0 is enough for these chips, as chipFields() reads just their field index.
        for (int f : qAsConst(setting.fieldsBelow))
            addChip(lists.at(ListBelow), f, 0, false);
        for (int f : qAsConst(setting.fieldsBeside))
            addChip(lists.at(ListBeside), f, 0, false);
    }

    // 5. The first preview.
    slotLoadPreview();

    // 6. The window.
    okButton = new QPushButton(caption("Ok"), this);
    cancelButton = new QPushButton(caption("Cancel"), this);
    if (theme) {
        theme->applyStyle(this, CThemeResources::BodyRole);
        theme->applyStyle(backgroundBox, 14);
        theme->applyStyle(okButton, CThemeResources::OkButtonRole);
        theme->applyStyle(cancelButton, CThemeResources::CancelButtonRole);
    }
    resize(windowSize);
    if (QWidget *window = parentWidget()) {
        setFixedDialogFrame(window,
                            caption("Quick cards creator"),
                            windowSize.width(),
                            windowSize.height());
        QWidget *over = window->parentWidget() ? window->parentWidget()->window() : nullptr;
        centreWindowOver(window, over, windowSize);
        // Cancel closes the window without touching `created`, which stays 0.
        connect(cancelButton, &QPushButton::clicked, window, &QWidget::close);
    }
    connect(okButton, &QPushButton::clicked, this, &CThumbnailSetting::OnOk);
    // Placed after resize(), because the positions come from the new size: at 765 wide the buttons
    // span 292 to 372 and 392 to 472, with 20 pixels between them.
    okButton->setGeometry(width() / 2 - 90, height() - 30, 80, 20);
    cancelButton->setGeometry(width() / 2 + 10, height() - 30, 80, 20);
}

QString CThumbnailSetting::caption(const char *text) const
{
    return translate(translations, QString::fromUtf8(text));
}

QString CThumbnailSetting::backgroundFolder() const
{
    // Both parts are joined without adding a separator, so appFolder has to end with one. The
    // result ends with a slash too, and file names are appended to it directly.
    return settings ? settings->appFolder + QStringLiteral("cards/") : QString();
}

void CThumbnailSetting::addChip(CTSContainer *list, int field, int type, bool isTemplate)
{
    // A field index that the collection does not have is skipped, so a setting naming such a field
    // yields one chip fewer.
    if (!collection || field < 0 || field >= collection->fields.size())
        return;
    // The chip is a child widget of the list's content, and the `chips` list filled below holds a
    // plain pointer to it.
    auto *chip = new CTSItem(settings, list->content);
    chip->text = collection->fields.at(field).title;
    chip->fieldIndex = field;
    chip->extra1 = 0;
    chip->extra2 = 1;
    chip->fieldType = type;
    chip->isTemplate = isTemplate;
    chip->resize(list->content->chipWidth, list->content->chipHeight);
    list->content->chips.append(chip);
}

QList<int> CThumbnailSetting::chipFields(int list) const
{
    // The order of the chips becomes the order of the lines on the card. Null entries are passed
    // over, so the result can be shorter than the chip list.
    QList<int> fields;
    for (const CTSItem *chip : qAsConst(lists.at(list)->content->chips)) {
        if (chip)
            fields.append(chip->fieldIndex);
    }
    return fields;
}

void CThumbnailSetting::readSetting()
{
    setting.iconSize = iconSizeBox->value();
    setting.cardSize = cardSizeBox->value();
    setting.fieldsBelow = chipFields(ListBelow);
    setting.fieldsBeside = chipFields(ListBeside);
}

void CThumbnailSetting::OnItemSelected(void *chip)
{
    // The old selection is cleared in all three lists first, so at most one chip is selected
    // afterwards.
    for (CTSContainer *list : qAsConst(lists)) {
        for (CTSItem *item : qAsConst(list->content->chips)) {
            if (item && item->selected) {
                item->selected = false;
                item->update();
            }
        }
    }
    selectedChip = nullptr;
    for (CTSContainer *list : qAsConst(lists)) {
        for (CTSItem *item : qAsConst(list->content->chips)) {
            // The pointer from the signal is only compared with the known chips and never
            // dereferenced itself; null or an unknown address leaves nothing selected.
            if (item && item == chip) {
                selectedChip = item;
                item->selected = true;
                item->update();
            }
        }
    }
}

void CThumbnailSetting::prepareCard(CReportCanvas *canvas)
{
    sReportPage *page = canvas ? canvas->currentPage : nullptr;
    if (!page)
        return;
    const int card = cardSizeBox->value();
    // The page is 1.18 times the card size wide, in the proportion 4:3: a card size of 200 gives
    // 236 by about 177.
    page->setSize(QSizeF(card * 1.18, card * 1.18 / 1.3333));
    // Without a collection the index is -1, and buildCard() then leaves the picture out.
    const int iconField = collection ? collection->findFieldByType(CDataFile::FT_ICON) : -1;
    const int k = backgroundBox->currentIndex();
    // Index 0 is "None" and -1 means no entry; both leave the page background as the canvas made
    // it.
    if (k > 0 && k - 1 < backgroundFiles.size()) {
        page->pageBackground.image = QImage(backgroundFolder() + backgroundFiles.at(k - 1));
        page->pageBackground.mode = background::PictureFitted;
    }
    buildCard(canvas, iconField);
}

void CThumbnailSetting::buildCard(CReportCanvas *canvas, int iconField)
{
    sReportPage *page = canvas ? canvas->currentPage : nullptr;
    if (!page)
        return;
    // Sizes become whole grid units, truncated: a picture of 60 gives 8 and a card of 200 gives
    // 26. The positions below are built from these units.
    const int t = toGridUnits(setting.iconSize);
    const int c = toGridUnits(setting.cardSize);
    const QPoint o = canvas->pageOrigin().toPoint();
    if (iconField != -1) {
        // With 8 units the picture's side is int(8 * 8 * 1.27) = 81.
        const int s = int(8 * t * 1.27);
        addCardFieldItem(QPoint(0, 0), iconField, page, canvas, collection, QSize(s, s), -1, 1);
    }
    // Each field takes two grid units below the picture, starting one unit under it: with t = 8
    // the rows are 9, 11 and 13, that is offsets of 67, 82 and 97.
    for (int i = 0; i < setting.fieldsBelow.size(); ++i)
        addCardFieldItem(o + QPoint(0, fromGridUnits(t + 2 * i + 1)),
                         setting.fieldsBelow.at(i),
                         page,
                         canvas,
                         collection,
                         QSize(8 * c, 24),
                         -1,
                         1);
    // With a picture as large as the card or larger there is no room beside it: the fields
    // there keep the width of one grid unit rather than a negative one.
    const int besideWidth = 8 * qMax(1, toGridUnits(setting.cardSize - setting.iconSize));
    // These fields start one unit to the right of the picture and go down from the top in steps of
    // 15. Card 200 and picture 60 leave 140, or 18 units, for a width of 144; card 40 and picture
    // 100 fall back to 8.
    for (int j = 0; j < setting.fieldsBeside.size(); ++j)
        addCardFieldItem(o + QPoint(fromGridUnits(t + 1), fromGridUnits(2 * j)),
                         setting.fieldsBeside.at(j),
                         page,
                         canvas,
                         collection,
                         QSize(besideWidth, 24),
                         -1,
                         1);
}

void CThumbnailSetting::slotLoadPreview()
{
    // The preview needs an item to show. Without one `setting` is not refreshed either, which is
    // why OnOk() reads the controls again.
    if (!collection || collection->records.isEmpty())
        return;
    readSetting();
    // This designer is never opened: it supplies the canvas the card is laid out and drawn from,
    // and goes away when the slot returns.
    CReportCreatorWin designer(collection,
                               collection->settings,
                               this,
                               CReportCreator::DESIGNER_CARD);
    prepareCard(designer.content->canvas);
    const QImage image = CManagerThumbnailDlg::slotPrintReport(0, collection, &designer, 1.0, false);
    preview->setPixmap(QPixmap::fromImage(image));
}

void CThumbnailSetting::OnOk()
{
    // The card is built from the lists as they stand now, whether or not a preview was drawn
    // from them (an empty collection draws none).
    readSetting();
    {
        // The inner block ends the designer's life before this window closes, so its result has to
        // be read inside the block.
        CReportCreatorWin designer(collection, settings, this, CReportCreator::DESIGNER_CARD);
        designer.content->canvas->reportName = QStringLiteral("Cards");
        // The card is laid out before refresh() and exec(), so the user starts from the finished
        // layout.
        prepareCard(designer.content->canvas);
        designer.content->refresh();
        designer.exec();
        // Only result 0 counts as created; after any other result `created` keeps its value.
        if (designer.content->result == 0)
            created = 1;
    }
    // The window closes whichever way the designer was left.
    if (parentWidget())
        parentWidget()->close();
}

void CThumbnailSetting::paintEvent(QPaintEvent *)
{
    // The background goes first, because the captions are drawn over it.
    QPainter painter(this);
    if (settings && settings->theme)
        settings->theme->paintBackground(&painter, this, 1, false);
    CThemeResources::setCaptionFont(&painter);
    const int left = Qt::AlignLeft | Qt::AlignVCenter;
    const struct
    {
        // The rectangles follow the fixed geometry from the constructor: each caption sits just
        // above its list or control, so moving one means changing both places.
        QRect rect;
        int align;
        const char *text;
    } captions[] = {{QRect(20, 5, 160, 20), Qt::AlignCenter, "Field Bottom"},
                    {QRect(205, 5, 160, 20), Qt::AlignCenter, "Field Right"},
                    {QRect(395, 5, 160, 20), Qt::AlignCenter, "Available fields"},
                    {QRect(585, 5, 150, 20), left, "Card Size"},
                    {QRect(585, 51, 150, 20), left, "Icon Size"},
                    {QRect(585, 97, 150, 20), left, "Background"},
                    {QRect(20, 225, 150, 20), left, "Preview"}};
    for (const auto &c : captions)
        painter.drawText(c.rect, c.align, caption(c.text));
}

void CThumbnailSetting::resizeEvent(QResizeEvent *event)
{
    dialogResizeHook(this, event);
}
