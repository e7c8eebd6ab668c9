/*
 * Builds the palette of fields, variables and objects and turns a dropped palette entry into an
 * element on the current page. buildPalette() stores a number with each entry, and OnAddField()
 * decodes it: for entries marked with kFieldRole it is a field position plus one, otherwise a
 * PALETTE_CODE. While listing the fields it also fills barcodeKeys and fieldKeys, whose order the
 * property grid relies on to translate list positions into field keys. The designer kind decides
 * which entries are offered and how large the font of a new element is.
 */
#include "creportcreator.h"

#include "cappsettings.h"
#include "creportcanvas.h"
#include "creportcreatorw3.h"
#include "sreportitem.h"
#include "sreportpage.h"

#include <QFileDialog>
#include <QTreeWidget>

namespace {
// Marks an entry of "Data", so that a field's code can never be mistaken for a variable or
// object code in collections with a thousand fields or more.
const int kFieldRole = Qt::UserRole + 1;
} // namespace

// Creates the tree with its three headings and their entries. Only the entries go into
// paletteItems, not the headings, which is how OnAddField() tells them apart.
void CReportCreator::buildPalette()
{
    palette = new QTreeWidget(fieldPanel);
    palette->setHeaderHidden(true);
    palette->resize(150, 500);
    palette->setSelectionMode(QAbstractItemView::SingleSelection);
    palette->clear();
    palette->setColumnCount(1);
    palette->setDragEnabled(true);
    palette->setDropIndicatorShown(true);
    const QString images = settings ? settings->imagesFolder : QString();

    auto *data = new QTreeWidgetItem(QStringList(caption("Data")));
    data->setIcon(0, QIcon(images + QStringLiteral("datafield-i.png")));
    barcodeKeys.clear();
    fieldKeys.clear();
    paletteItems.clear();
    if (collection) {
        for (int i = 0; i < collection->fields.size(); ++i) {
            const CDataFile::sfielddata &field = collection->fields.at(i);
            const int type = field.type;
            // Fields with a text value are offered in both designers, image lists only in reports
            // and icons only in card templates.
            const bool offered = CDataFile::hasTextValue(type)
                                 || (type == CDataFile::FT_IMAGELIST && kind == DESIGNER_REPORT)
                                 || (type == CDataFile::FT_ICON && kind == DESIGNER_CARD);
            if (!offered)
                continue;
            // The two key lists differ in one type: a rating can be shown as an ordinary field but
            // not chosen for a bar code. Picture fields are in neither list.
            if (type != CDataFile::FT_RATING && type != CDataFile::FT_IMAGELIST
                && type != CDataFile::FT_ICON)
                barcodeKeys << field.key;
            if (type != CDataFile::FT_IMAGELIST && type != CDataFile::FT_ICON)
                fieldKeys << field.key;
            auto *entry = new QTreeWidgetItem(data, QStringList(field.title));
            // The code counts every field of the collection, including those skipped above, so
            // code minus one is directly the index into collection->fields. The thousandth field
            // gets 1000, the same number as CODE_PAGE_NUMBER, and only the role set next separates
            // the two.
            entry->setData(0, Qt::UserRole, i + 1);
            entry->setData(0, kFieldRole, true);
            paletteItems << entry;
        }
    }
    palette->addTopLevelItem(data);

    auto *variables = new QTreeWidgetItem(QStringList(caption("Variables")));
    variables->setIcon(0, QIcon(images + QStringLiteral("datafieldtitle-i.png")));
    const QStringList names = {caption("Page number"), caption("Date"), caption("DB Name")};
    for (int j = 0; j < names.size(); ++j) {
        // Card templates have no page number. The loop index still advances past it, so Date keeps
        // code 1001 and DB Name 1002.
        if (kind == DESIGNER_CARD && j == 0)
            continue;
        auto *entry = new QTreeWidgetItem(variables, QStringList(names.at(j)));
        entry->setData(0, Qt::UserRole, CODE_PAGE_NUMBER + j);
        paletteItems << entry;
    }
    palette->addTopLevelItem(variables);

    auto *objects = new QTreeWidgetItem(QStringList(caption("Objects")));
    objects->setIcon(0, QIcon(images + QStringLiteral("thumb.png")));
    QStringList objectNames = {caption("Text"), caption("Image")};
    // The bar code is appended last so that position and code agree: CODE_TEXT plus 0, 1 and 2
    // gives text, image and bar code. A new object has to keep this order in step with
    // PALETTE_CODE.
    if (kind == DESIGNER_REPORT)
        objectNames << caption("Bar Code");
    for (int k = 0; k < objectNames.size(); ++k) {
        auto *entry = new QTreeWidgetItem(objects, QStringList(objectNames.at(k)));
        entry->setData(0, Qt::UserRole, CODE_TEXT + k);
        paletteItems << entry;
    }
    palette->addTopLevelItem(objects);
}

// Adds an element for the selected palette entry at the given point. Each early return, such as
// for a heading, a cancelled file dialog or an element the canvas did not create, happens before
// markModified(), so the document then still counts as unchanged.
void CReportCreator::OnAddField(QPoint point)
{
    const QList<QTreeWidgetItem *> selection = palette->selectedItems();
    if (selection.isEmpty() || !canvas->currentPage)
        return;
    QTreeWidgetItem *entry = selection.first();
    if (!paletteItems.contains(entry))
        return;
    bool ok = false;
    const int code = entry->data(0, Qt::UserRole).toInt(&ok);
    if (!ok)
        return;
    const bool isField = entry->data(0, kFieldRole).toBool();
    const int pointSize = kind == DESIGNER_CARD ? 12 : 16;
    // A field gets a separate caption element when the option is on or when Alt is held down at
    // the moment of the drop.
    const bool withCaption = addCaption
                             || (QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier);
    sReportItem *element = nullptr;

    if (isField) {
        const int index = code - 1;
        // The index refers to the collection as it was when the palette was built, so it is
        // checked against the present field list before use.
        if (!collection || index < 0 || index >= collection->fields.size())
            return;
        const CDataFile::sfielddata &field = collection->fields.at(index);
        const bool picture = field.type == CDataFile::FT_IMAGELIST
                             || field.type == CDataFile::FT_ICON;
        element = canvas->addFieldItem(field.title,
                                       point,
                                       picture ? QSize(120, 120) : QSize(150, 25));
        if (!element)
            return;
        element->key = field.key;
        element->boundCaption = false;
        // Picture fields replace the kind the canvas gave the new element; text fields keep it.
        if (field.type == CDataFile::FT_IMAGELIST)
            element->setKind(sReportItem::ITEM_FIELD_IMAGE);
        else if (field.type == CDataFile::FT_ICON)
            element->setKind(sReportItem::ITEM_RECORD_PICTURES);
        QFont font = element->font;
        font.setPointSize(pointSize);
        element->setFont(font);
        // The caption shares the field's key, and boundCaption marks it as the title rather than
        // the value. The property grid then shows no Field row for it.
        if (withCaption) {
            sReportItem *captionElement = canvas->addFieldItem(field.title, point, QSize(150, 25));
            if (captionElement) {
                QFont captionFont = captionElement->font;
                captionFont.setPointSize(pointSize);
                captionElement->setFont(captionFont);
                captionElement->key = field.key;
                captionElement->boundCaption = true;
                captionElement->setKind(sReportItem::ITEM_CAPTION);
                // The caption is 25 units high and is moved up by 25, which puts it directly above
                // the field. Near the upper edge of the page that would take it outside, so
                // keepInside() follows. The container is moved, not the element inside it.
                captionElement->container->moveBy(0, -25.0);
                canvas->currentPage->keepInside(captionElement->container);
            }
        }
    } else {
        switch (code) {
        case CODE_PAGE_NUMBER:
        case CODE_DATE:
        case CODE_DB_NAME: {
            static const char *const texts[] = {"PAGE ", "DATE", "DB NAME"};
            static const char *const keys[] = {"#pagenumber", "#date", "#dbname"};
            // Both tables follow the order of the codes: CODE_DATE gives 1001 - 1000 = 1, hence
            // "DATE" and "#date". The number sign is added only to the page number text, after
            // translation, so it is not part of the string to translate.
            const int j = code - CODE_PAGE_NUMBER;
            QString text = caption(texts[j]);
            if (j == 0)
                text += QLatin1Char('#');
            element = canvas->addFieldItem(text, point, QSize(120, 25));
            if (!element)
                return;
            element->key = QLatin1String(keys[j]);
            element->boundCaption = true;
            element->setKind(sReportItem::ITEM_CAPTION);
            break;
        }
        case CODE_TEXT:
            element = canvas->addFieldItem(QStringLiteral("Text"), point, QSize(120, 25));
            if (!element)
                return;
            // The property code recognises free text by this key before it looks at the kind, so
            // the key decides which rows such an element gets.
            element->key = QStringLiteral("#text");
            element->boundCaption = false;
            element->freeText = true;
            element->setKind(sReportItem::ITEM_CAPTION);
            break;
        case CODE_IMAGE: {
            const QString path = QFileDialog::getOpenFileName(
                    this,
                    caption("Open Image"),
                    QString(),
                    caption("Image Files") + QStringLiteral(" (*.png *.jpg *.jpeg *.gif *.bmp)"));
            // A cancelled dialog returns an empty path, which ends here; so does any path too
            // short to hold a name in front of an extension like ".png".
            if (path.size() <= 4)
                return;
            // A file that cannot be decoded gives a null image and adds nothing.
            const QImage image(path);
            if (image.isNull())
                return;
            element = canvas->addImageItem(image, point);
            if (!element)
                return;
            element->key = QStringLiteral("#image");
            break;
        }
        case CODE_BARCODE:
            element = canvas->addFieldItem(caption("Bar Code"), point, QSize(120, 25));
            if (!element)
                return;
            // A new bar code is bound to no field and shows its own text until one is chosen in
            // the property grid.
            element->key.clear();
            element->boundCaption = false;
            element->freeText = true;
            element->setKind(sReportItem::ITEM_BARCODE);
            break;
        default:
            return;
        }
        // This applies to every variable and object, images included; field elements received
        // their font in the branch above.
        QFont font = element->font;
        font.setPointSize(pointSize);
        element->setFont(font);
    }
    markModified();
    canvas->viewport()->update();
}
