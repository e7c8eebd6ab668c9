#pragma once

#include "cdatafile.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>

class QDataStream;
class QPainter;
struct sEditorPictures;
struct sReportPage;
struct sReportRenderFlags;

// One element of a report page. Every element a page lists is a container: it carries the
// position, the rotation and the outline path that clips and frames what it shows, and owns
// exactly one content element of another kind (or none) that does the showing. A content's
// transform is relative to its container. Geometry is in page units, 4 per millimetre.
struct sReportItem
{
    enum ITEM_KIND {
        ITEM_CONTAINER = 1,
        ITEM_PICTURE = 2,
        ITEM_TEXT = 3,
        ITEM_SHAPE = 4,
        ITEM_FIELD = 5,
        ITEM_CAPTION = 6,
        ITEM_FIELD_IMAGE = 7,
        ITEM_BLOCK = 8,
        ITEM_RECORD_PICTURES = 9,
        ITEM_BARCODE = 10
    };

    enum BARCODE_TYPE {
        BARCODE_QR = 0,
        BARCODE_CODABAR = 1,
        BARCODE_CODE128 = 2,
        BARCODE_CODE39 = 3,
        BARCODE_CODE93 = 4,
        BARCODE_EAN13 = 5,
        BARCODE_EAN8 = 6,
        BARCODE_I25 = 7,
        BARCODE_MSI = 8,
        BARCODE_POSTNET = 9,
        BARCODE_UPC = 10
    };

    explicit sReportItem(CDataFile *collection);
    // Deletes the content element it holds.
    ~sReportItem();
    sReportItem(const sReportItem &) = delete;
    sReportItem &operator=(const sReportItem &) = delete;

    // The label the designer shows for a barcode type; empty outside the list.
    static QString barcodeTypeLabel(int type);

    // --- plain accessors ---
    int kind() const { return itemKind; }
    sReportItem *setKind(int kind);
    double rotation() const { return itemRotation; }
    QTransform transform() const { return itemTransform; }
    void setTransform(const QTransform &transform) { itemTransform = transform; }
    QPainterPath path() const { return itemPath; }
    void setPath(const QPainterPath &path) { itemPath = path; }
    bool isSelected() const { return selected; }
    void setSelected(bool on) { selected = on; }
    void setText(const QString &value) { text = value; }
    QString textCopy() const { return text; }
    void setColor(const QColor &value) { color = value; }
    void setFont(const QFont &value) { font = value; }

    // Stores the size; a zero width is replaced by the height, then a zero height by the width.
    void setSize(const QSizeF &size);
    // The stored size with the same replacement.
    QSizeF size() const;

    // --- geometry ---
    // Translates the transform by (dx, dy) in its own coordinates.
    void translate(double dx, double dy);
    void scale(double sx, double sy);
    // Moves by (dx, dy) page units.
    void moveBy(double dx, double dy);
    // Turns a container's outline path about its centre, or any other element's transform;
    // with commit the stored rotation follows (kept within 0..360) and the content takes it.
    void rotate(double degrees, bool commit);
    // (0, 0, width, height) mapped by the transform: its bounding box.
    QRectF mappedRect() const;
    // The outline path mapped by the transform: its bounding box.
    QRectF boundingRect() const;
    // Fits a container into a page rectangle: rebuild false scales the transform, rebuild
    // true builds a new frame of the target's size with the rotation snapped to a quarter
    // turn. Other kinds are left unchanged.
    void setGeometry(const QRectF &target, bool rebuild);
    // Resets transform and rotation here and in the content; returns the innermost element.
    sReportItem *resetTransform();

    // --- file form ---
    void write(QDataStream &stream) const;
    // Reads one element record of a file of the given version. A field key replaces the
    // text by the field's current title. False when the stream ran out or a value is
    // damaged; the element then holds what was read so far.
    bool read(QDataStream &stream, int version);

    // --- painting ---
    // Paints the element in the painter's current coordinates (see sReportPage::paint).
    void paint(QPainter *painter,
               const sReportRenderFlags *flags,
               const sEditorPictures *pictures,
               const CDataFile::sfiltercond *searchCondition,
               bool highlight);
    // What a field shows of its text in card mode: only as much as can show in an element
    // of that size goes through the rich-text layout (as many dots as fit on a line times
    // the lines, plus 200 characters).
    static QString cardModeText(const QString &text, const QFont &font, const QSizeF &size);
    // The canvas's selection outline and marks of a container, in device pixels.
    void paintSelection(QPainter *painter, const sEditorPictures *pictures) const;

    // --- stored fields ---
    CDataFile *collection = nullptr;
    // Set on captions whose text comes from a field title or a macro.
    bool boundCaption = false;
    // Set on captions that show the user's own text ("#text"): drawn inset by 2 units.
    bool freeText = false;
    QString reservedText;
    // Field key, caption macro ("#pagenumber", "#date", "#dbname", "#text"), "#image", or
    // on a block element the identity text of its block (CReportPE::blockIdentity).
    QString key;
    // Text, fill or bar colour.
    QColor color = QColor(0, 0, 0);
    QSizeF reservedSize;
    // ITEM_PICTURE: the fixed picture.
    QImage picture;
    // ITEM_BLOCK: the order in which the blocks of a page take items.
    int blockOrder = 0;
    bool reservedFlag = true;
    // On a container: its content moves with the frame.
    bool fixedContent = false;
    QString text;
    QFont font = QFont(QStringLiteral("Times"), 16, 50, false);
    // Qt horizontal alignment flags: 1 left, 4 centred, 2 right.
    int alignment = 1;
    // ITEM_SHAPE outline.
    int penStyle = 1;
    double penWidth = 1.0;
    QColor penColor = QColor(0, 0, 0);
    // ITEM_FIELD_IMAGE: which picture of the Image List, 0-based. ITEM_BLOCK: the block's
    // position in the block list across saving and loading; while printing 0 paints the
    // block and -1 leaves it out.
    int index = 0;
    // On a content: non-zero draws a solid frame around its container's outline.
    int frame = 0;
    QColor frameColor = QColor(0, 0, 0);
    int barcodeType = BARCODE_QR;
    // ITEM_FIELD_IMAGE, ITEM_RECORD_PICTURES: 0 natural size at the top-left, 1 fit.
    int pictureMode = 1;
    // ITEM_RECORD_PICTURES: 0 all pictures side by side, N the N-th (clamped to the last).
    int pictureNumber = 0;

    // --- run time (not stored) ---
    // ITEM_BLOCK: the block's preview picture and the block it shows (neither owned).
    QImage *blockPreview = nullptr;
    sReportPage *block = nullptr;
    // ITEM_FIELD_IMAGE: image id of the bound picture, -1 none.
    int imageId = -1;
    // ITEM_RECORD_PICTURES: -1 unbound. ITEM_BLOCK: the item to bind into the block.
    int recordIndex = -1;
    // ITEM_BLOCK: the page number handed to the block.
    int pageNumber = 0;
    // ITEM_RECORD_PICTURES: the list bound from the page (not owned).
    QList<QImage> *recordPictures = nullptr;

    // A container's content (owned) and a content's container.
    sReportItem *content = nullptr;
    sReportItem *container = nullptr;

private:
    void paintPicture(QPainter *painter, const QImage &image, bool fitOnly) const;

    int itemKind = 0;
    QTransform itemTransform;
    double itemRotation = 0.0;
    QSizeF itemSize;
    QPainterPath itemPath;
    bool selected = false;
};
