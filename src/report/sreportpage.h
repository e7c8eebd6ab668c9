#pragma once

#include "../ui/common/background.h" // a plain record, no widgets
#include "cdatafile.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QDataStream;
class QPainter;
struct sEditorPictures;
struct sReportItem;
struct sReportRenderFlags;

// A page of a page group, or a block that block elements place on pages. It owns its
// container elements (paint order: first painted first, last on top) and its preview.
struct sReportPage
{
    // Loads the placeholder picture ("noimage.png" of the application's picture folder).
    sReportPage(sEditorPictures *editorPictures, CDataFile *collection);
    // Deletes every element (and so their contents) and the preview.
    ~sReportPage();
    sReportPage(const sReportPage &) = delete;
    sReportPage &operator=(const sReportPage &) = delete;

    // --- elements ---
    // Appends a container (painted last, on top); the page takes ownership.
    void addItem(sReportItem *container);
    // Sets the size, then moves every element back inside, in list order.
    void setSize(const QSizeF &size);
    QSizeF size() const { return pageSize; }
    // Moves the element so that its mapped rectangle lies inside the page.
    void keepInside(sReportItem *element);
    // Clears the list, then appends the selected containers, or all of them.
    void selectedItems(QList<sReportItem *> &list, bool all) const;
    // Clears the list, then appends every container whose outline holds the point.
    bool itemsAt(const QPointF &point, QList<sReportItem *> &list) const;
    bool itemsAt(double x, double y, QList<sReportItem *> &list) const;
    void clearSelection();
    void setRecordPictures(const QList<QImage> &pictures);
    void clearRecordPictures();
    QImage *preview() const { return previewPicture; }

    // True when an element of the page has content of kind ITEM_FIELD, ITEM_FIELD_IMAGE or
    // ITEM_BARCODE: binding the page uses up an item. Blocks do not count here.
    static bool consumesRecord(const sReportPage *page);

    // --- file form ---
    void write(QDataStream &stream) const;
    // Reads one page record of a file of the given version, creating its elements. False
    // when the stream ran out or held an impossible count; the page then keeps the elements
    // read completely so far.
    bool read(QDataStream &stream, int version);

    // --- binding and painting ---
    // Fills the data elements from the item at recordIndex; nothing when it is negative.
    void bindRecord();
    // Paints the page in page units in the painter's coordinates.
    void paint(QPainter *painter,
               const sReportRenderFlags *flags,
               const sEditorPictures *pictures,
               bool fillWhite);
    // Paints the page fitted and centred in target, whatever the painter's transform.
    void render(QPainter *painter,
                const QRectF &target,
                const sReportRenderFlags *flags,
                const sEditorPictures *pictures,
                bool fillWhite);
    // Renews the preview picture (within 256 x 256), with a 1-pixel black border if asked.
    void updatePreview(bool border);

    // --- fields ---
    CDataFile *collection = nullptr;
    // Containers in paint order; owned.
    QList<sReportItem *> items;
    // Set by the card view for highlighting; not owned.
    const CDataFile::sfiltercond *searchCondition = nullptr;
    QString name;
    // How many times output repeats the page with the next items; 0 = while items remain.
    int repeatCount = 0;
    int reserved = 0;
    // Colour, picture and mode: -1 none, 1 picture at natural size, 2 picture stretched,
    // other values the colour.
    background pageBackground = {QColor(255, 255, 255), QImage(), -1};
    // Set by the card view: field values show quick-search hits.
    bool highlight = false;
    // The item to bind (index into the collection's items; negative binds nothing) and the
    // value of "#pagenumber" captions. Callers set both before binding.
    int recordIndex = -1;
    int pageNumber = 0;
    // Shown by record-picture elements when no record pictures are set.
    QList<QImage> placeholderPictures;
    // The bound item's preview pictures, set by the card view.
    QList<QImage> recordPictures;
    // Shared with the owning document; not owned.
    sEditorPictures *editorPictures = nullptr;
    // A block's identity number (see CReportPE::blockIdentity); 0 until first asked for.
    mutable quint64 identity = 0;

private:
    QSizeF pageSize = QSizeF(840, 1188);
    QImage *previewPicture = nullptr;
};
