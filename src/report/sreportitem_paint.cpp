/*
 * Paints one report element and, separately, its selection marks. paint() saves the painter,
 * applies the element's transform and draws by kind. A container calls paint() on its content, and
 * a block element in data mode hands on to a whole sReportPage, with the shared depth counter
 * bounding how far blocks nest. The render flags choose between design looks (icons, numbers,
 * previews) and real data. Most texts go through enterDesignResolution(), whose factor must scale
 * every coordinate used after it until restore() puts the painter back.
 */
#include "sreportitem.h"

#include "cdatafile.h"
#include "creportgeometry.h"
#include "creportlimits.h"
#include "creportpe.h"
#include "cstorage.h"
#include "seditorpictures.h"
#include "sreportpage.h"
#include "sreportrenderflags.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetrics>
#include <QPainter>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace {

using G = CReportGeometry;

const QColor designGrey(50, 50, 50);
const QColor searchHighlight(QStringLiteral("#F6CA29"));

// Blocks placed inside blocks exist only in hand-made files; a block showing itself must not
// recurse without end.
int blockDepth = 0;
// paint() raises the counter around block->paint() alone, so it holds the nesting depth and not
// the number of blocks on a page. Blocks entered at depths 0 to 3 are painted; one met at depth 4
// stays empty.
constexpr int maxBlockDepth = 4;

// Works on a copy, so the element's own font keeps its style strategy.
QFont textFont(const QFont &font)
{
    QFont f = font;
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

// Type sizes are designed on a 96 dpi screen, where a point is 96 / 72 page units. QPainter
// turns points into pixels at the resolution of the device it paints on (300 or 1200 dpi on a
// printer) before the page's own scale applies, which would make texts that many times larger
// on paper. Texts are therefore drawn in a frame scaled by 96 / resolution: the painter is
// scaled and the returned factor turns element coordinates into that frame. A font sized in
// pixels is in page units already on every device.
double enterDesignResolution(QPainter *painter, const QFont &font)
{
    // QFont reports -1 here when its size was set in pixels.
    if (font.pointSizeF() <= 0)
        return 1.0;
    const QPaintDevice *device = painter->device();
    const int dpi = device ? device->logicalDpiY() : 96;
    if (dpi <= 0 || dpi == 96)
        return 1.0;
    // A 12 point font at 300 dpi comes out at 12 * 300 / 72 = 50 pixels; k is 3.125, and 50 /
    // 3.125 = 16 page units, the same as at 96 dpi. The scale stays on the painter and a second
    // call would add to it, so call this once between save() and restore(), after any drawing or
    // clipping in element units.
    const double k = dpi / 96.0;
    painter->scale(1 / k, 1 / k);
    return k;
}

QRectF scaled(const QRectF &r, double k)
{
    // The position grows with the size, because the painter's scale also shrinks distances from
    // the origin: (18, 0, 82, 20) at k = 3.125 becomes (56.25, 0, 256.25, 62.5).
    return QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k);
}

Qt::PenStyle penStyleOf(int style)
{
    // A style number outside Qt's range would make an invalid enum value, so it falls back to a
    // solid line.
    if (style < Qt::NoPen || style > Qt::CustomDashLine)
        return Qt::SolidLine;
    return Qt::PenStyle(style);
}

// The bound item's pictures side by side with 1-pixel gaps on a transparent ground.
QImage combinePictures(const QList<QImage> &list)
{
    // One pixel per picture for the gaps and two for the margins: widths 10 and 20 give 2 + 2 + 30
    // = 34, with the pictures at x = 1 and x = 12. The sum is 64-bit so that many wide pictures
    // cannot overflow it before the limit is tested.
    qint64 width = 2 + list.size();
    int height = 0;
    for (const QImage &image : list) {
        width += image.width();
        height = std::max(height, image.height());
    }
    // Too wide a row gives a null image, for which paintPicture() draws nothing.
    if (width > 32767)
        return QImage();
    QImage combined(int(width), height + 2, QImage::Format_ARGB32_Premultiplied);
    if (combined.isNull())
        return combined;
    combined.fill(Qt::transparent);
    QPainter p(&combined);
    int x = 1;
    for (const QImage &image : list) {
        // Centred on the tallest picture, plus the top margin: with heights 8 and 4 the pictures
        // start at y = 1 and y = 3.
        p.drawImage(x, G::trunc(height / 2.0 - image.height() / 2.0 + 1), image);
        x += image.width() + 1;
    }
    return combined;
}

} // namespace

QString sReportItem::cardModeText(const QString &text, const QFont &font, const QSizeF &size)
{
    const QFontMetrics metrics(font);
    const int w = metrics.horizontalAdvance(QLatin1Char('.'));
    const int h = metrics.height();
    if (w <= 0 || h <= 0)
        return text;
    const qint64 n = qint64(std::max(0, G::trunc(size.width())) / w)
                     * (std::max(0, G::trunc(size.height())) / h + 1);
    if (n + 200 >= text.size())
        return text;
    return text.left(int(n + 200));
}

void sReportItem::paintPicture(QPainter *painter, const QImage &image, bool fitOnly) const
{
    if (image.isNull())
        return;
    const QSizeF s = size();
    const int width = G::trunc(s.width());
    const int height = G::trunc(s.height());
    // fitOnly overrides the element's own mode, which lets barcodes be fitted whatever pictureMode
    // holds.
    const int mode = fitOnly ? 1 : pictureMode;
    if (mode == 0) {
        painter->drawImage(QPointF(0, 0), image);
        return;
    }
    if (mode != 1)
        return;
    int dx = 0, dy = 0;
    const double scale = G::fitScale(image.width(), image.height(), width, height, &dx, &dy);
    // A long thin picture can scale to less than one unit: a height of 4 at scale 0.1 is 0.4,
    // which would truncate to 0, so each side is kept at 1 or more.
    const int w = std::max(1, G::trunc(image.width() * scale));
    const int h = std::max(1, G::trunc(image.height() * scale));
    int x;
    // Compared as a whole value, not bit by bit: an alignment combined with a vertical flag
    // matches no case and draws nothing. The picture sits at the top of the element in every case.
    switch (alignment) {
    case Qt::AlignLeft:
        x = 0;
        break;
    case Qt::AlignHCenter:
        x = dx;
        break;
    case Qt::AlignRight:
        x = G::trunc(s.width() - w);
        break;
    default:
        return;
    }
    painter->drawImage(QRect(x, 0, w, h), image);
}

void sReportItem::paint(QPainter *painter,
                        const sReportRenderFlags *flags,
                        const sEditorPictures *pictures,
                        const CDataFile::sfiltercond *searchCondition,
                        bool highlight)
{
    // Every branch may read the flags, so they are required; pictures may be null, and the
    // fallbacks below then supply a grey boundary and empty icons.
    if (!painter || !flags)
        return;
    painter->save();
    // Combined with the painter's current transform, not replacing it: content is painted in its
    // container's coordinates, and a block's elements in those of the block.
    painter->setTransform(itemTransform, true);
    // Blocks nest, and each level multiplies its stretch into the painter's: past what the
    // rasteriser takes, the element is left out rather than crash the painter.
    if (!CReportLimits::paintable(painter->deviceTransform())) {
        painter->restore();
        return;
    }
    const QFont f = textFont(font);
    const QSizeF s = size();
    const QRectF r(0, 0, s.width(), s.height());
    const QColor boundary = pictures ? pictures->boundaryColor : QColor(180, 180, 180);
    auto icon = [pictures](int which) {
        return pictures ? pictures->pictures[which] : QImage();
    };
    auto textPen = [this, painter, &f]() {
        painter->setRenderHint(QPainter::TextAntialiasing, true);
        painter->setPen(QPen(color, 1, Qt::SolidLine));
        painter->setFont(f);
    };

    switch (itemKind) {
    case ITEM_CONTAINER:
        if (content) {
            // A shape is left unclipped, because a clip at the outline would cut off any part of
            // its stroke lying outside.
            if (content->kind() != ITEM_SHAPE)
                painter->setClipPath(itemPath, Qt::IntersectClip);
            content->paint(painter, flags, pictures, searchCondition, highlight);
        }
        if ((content && content->frame != 0) || (!flags->dataMode && flags->showBoundaries)) {
            // The outline's stroke straddles the path, so the clip set for the content would hide
            // its outer half. The closing restore() brings the caller's clipping back.
            painter->setClipping(false);
            painter->setBrush(Qt::NoBrush);
            // A frame of the content shows in every mode and in its own colour; the boundary
            // colour is for design mode only.
            painter->setPen(QPen(content && content->frame != 0 ? content->frameColor : boundary,
                                 1,
                                 Qt::SolidLine));
            painter->drawPath(itemPath);
        }
        break;
    case ITEM_PICTURE:
        if (!picture.isNull())
            painter->drawImage(r, picture);
        break;
    case ITEM_TEXT: {
        textPen();
        const double k = enterDesignResolution(painter, painter->font());
        // Measured after the scale is set, so b is already in the scaled frame and only the
        // element's centre needs the factor. The text does not wrap to the element: it is centred
        // on it and may stick out on all sides, with one page unit (k here) of slack around it.
        const QRectF b = painter->boundingRect(QRectF(), alignment, text);
        const QPointF c = scaled(r, k).center();
        painter->drawText(QRectF(c.x() - b.width() / 2 - k,
                                 c.y() - b.height() / 2 - k,
                                 b.width() + 2 * k,
                                 b.height() + 2 * k),
                          alignment,
                          text);
        break;
    }
    case ITEM_FIELD:
        if (flags->cardMode || flags->dataMode) {
            const int width = G::trunc(r.width());
            const int height = G::trunc(r.height());
            // Shortened before highlighting, so the length limit counts only the field's own
            // characters and cannot cut into what highlightText() adds.
            QString t = flags->cardMode ? cardModeText(text, f, s) : text;
            bool mark = false;
            // Without a condition every field is marked. With one, a field is marked when its key
            // is among the searched keys or belongs to the field at fieldIndex; an index outside
            // the collection's fields marks nothing.
            if (highlight) {
                if (!searchCondition) {
                    mark = true;
                } else {
                    mark = searchCondition->searchFields.contains(key);
                    const int fi = searchCondition->fieldIndex;
                    if (!mark && collection && fi >= 0 && fi < collection->fields.size())
                        mark = collection->fields.at(fi).key == key;
                }
            }
            if (mark)
                t = CDataFile::highlightText(collection, t, searchHighlight);
            // Set before the resolution scale, since width and height are in element units; after
            // it the clip would shrink by k.
            painter->setClipRect(QRectF(0, 0, width, height), Qt::IntersectClip);
            const double k = enterDesignResolution(painter, f);
            if (!t.contains(QLatin1Char('<')) && !t.contains(QLatin1Char('&'))) {
                // Plain text shows as its HTML form would, without parsing any: blanks
                // collapse, lines break at "\n" and wrap at words, the block is centred
                // vertically, with the font and colour the HTML form carries.
                QStringList lines = t.split(QLatin1Char('\n'));
                for (QString &line : lines)
                    line = line.simplified();
                // Only the properties listed here carry over from the element's font; others, such
                // as strike-out, are left behind. pointSize() is a whole number, so a fractional
                // size is rounded.
                QFont plain(f.family());
                if (f.pointSize() > 0)
                    plain.setPointSize(f.pointSize());
                else if (f.pixelSize() > 0)
                    plain.setPixelSize(f.pixelSize());
                plain.setBold(f.bold());
                plain.setItalic(f.italic());
                plain.setUnderline(f.underline());
                plain.setStyleStrategy(QFont::PreferAntialias);
                int horizontal = Qt::AlignLeft;
                // Centre wins over left and left over right when several bits are set; anything
                // else, such as justified, falls back to left.
                if (alignment & Qt::AlignHCenter)
                    horizontal = Qt::AlignHCenter;
                else if (!(alignment & Qt::AlignLeft) && (alignment & Qt::AlignRight))
                    horizontal = Qt::AlignRight;
                painter->setFont(plain);
                // rgb() carries no usable alpha and QColor takes it as opaque, so plain text is
                // drawn solid even in a translucent colour.
                painter->setPen(QPen(QColor(color.rgb()), 1, Qt::SolidLine));
                const QString joined = lines.join(QLatin1Char('\n'));
                const QRectF box = scaled(QRectF(0, 0, width, height), k);
                // Centred when it fits; a text taller than the element starts at its top.
                const QFontMetricsF metrics = painter->fontMetrics();
                // A single line that fits the width needs no layout, so its height comes straight
                // from the metrics. Otherwise boundingRect() wraps the text to the box width; its
                // height of 0 does not limit the result.
                const bool oneLine = lines.size() == 1 && metrics.horizontalAdvance(joined) <= box.width();
                const double needed = oneLine ? metrics.height()
                                              : painter->boundingRect(QRectF(0, 0, box.width(), 0),
                                                                      horizontal | Qt::TextWordWrap,
                                                                      joined)
                                                        .height();
                if (needed <= box.height()) {
                    painter->drawText(box, horizontal | Qt::AlignVCenter | Qt::TextWordWrap, joined);
                    break;
                }
                // Taller than the element: the lines that fit whole, from the top; a line cut
                // through its letters at the bottom edge would only be misread.
                QString laidOut = joined;
                // QTextLayout does not break lines at "\n", only at the line separator character.
                laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
                QTextLayout layout(laidOut, plain, painter->device());
                QTextOption option{Qt::Alignment(horizontal)};
                // A word wider than the element is broken inside, instead of running out past the
                // edge.
                option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
                layout.setTextOption(option);
                layout.beginLayout();
                double y = 0;
                int shown = 0;
                for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                    line.setLineWidth(box.width());
                    line.setPosition(QPointF(0, y));
                    y += line.height();
                    // The first line shows even when it does not fit, cut as before.
                    if (shown > 0 && y > box.height())
                        break;
                    ++shown;
                }
                layout.endLayout();
                for (int i = 0; i < shown; ++i)
                    layout.lineAt(i).draw(painter, box.topLeft());
                break;
            }
            const QString html = CDataFile::makeHtmlText(t, alignment, color, f);
            // What a word-wrapping label of the element's size on a transparent ground
            // shows: the text laid out to the width, centred vertically, cut at the edges.
            // Laid out at the resolution it is drawn at, in the same frame as plain texts.
            QTextDocument document;
            document.documentLayout()->setPaintDevice(painter->device());
            document.setDocumentMargin(0);
            document.setDefaultFont(f);
            document.setHtml(html);
            document.setTextWidth(width * k);
            // Back to element units for centring: a document 187.5 high at k = 3.125 is 60 units,
            // which in an element of 100 leaves an offset of 20, or 62.5 in the scaled frame. The
            // offset is truncated before scaling, so it is the same whole unit at any resolution.
            const double docHeight = document.size().height() / k;
            // As a label centres its text: never above its top.
            painter->translate(0, G::trunc(std::max(0.0, (height - docHeight) / 2)) * k);
            QAbstractTextDocumentLayout::PaintContext context;
            // Used for text that the HTML gives no colour of its own.
            context.palette.setColor(QPalette::Text, color);
            document.documentLayout()->draw(painter, context);
        } else {
            textPen();
            // Drawn before the resolution scale, so the icon keeps its size in page units; the
            // text starts 18 units in to leave it room.
            painter->drawImage(QPointF(0, 0), icon(sEditorPictures::DataFieldI));
            const double k = enterDesignResolution(painter, painter->font());
            painter->drawText(scaled(QRectF(18, 0, r.width() - 18, r.height()), k),
                              alignment | Qt::TextWordWrap,
                              text);
        }
        break;
    case ITEM_CAPTION: {
        textPen();
        QRectF box;
        // Free text keeps the same inset in all modes: 2 units at the left and top, 1 at the right
        // and bottom. Other captions show an icon in design mode only.
        if (freeText) {
            box = QRectF(2, 2, r.width() - 3, r.height() - 3);
        } else if (flags->cardMode || flags->dataMode) {
            box = QRectF(1, 0, r.width() - 2, r.height());
        } else {
            painter->drawImage(QPointF(0, 0), icon(sEditorPictures::DataFieldTitleI));
            box = QRectF(18, 0, r.width() - 18, r.height());
        }
        const double k = enterDesignResolution(painter, painter->font());
        painter->drawText(scaled(box, k), alignment | Qt::TextWordWrap, text);
        break;
    }
    case ITEM_SHAPE:
        painter->fillPath(itemPath, color);
        if (penWidth > 0) {
            painter->setBrush(Qt::NoBrush);
            // Qt draws a pen of width 0 as a one-pixel line at any scale, so a width that
            // truncates to 0 still shows.
            painter->setPen(QPen(penColor, G::trunc(penWidth), penStyleOf(penStyle)));
            painter->drawPath(itemPath);
        }
        break;
    case ITEM_FIELD_IMAGE: {
        painter->setFont(QFont(QStringLiteral("Arial"), 36));
        painter->setPen(QPen(designGrey, 1, Qt::SolidLine));
        QImage image;
        if (!flags->dataMode) {
            image = icon(sEditorPictures::RepImage);
        } else if (imageId >= 0 && flags->collection && flags->collection->storage) {
            if (const QImage *stored = flags->collection->storage->getImage(imageId))
                image = *stored;
        }
        paintPicture(painter, image, false);
        if (!flags->dataMode) {
            const double k = enterDesignResolution(painter, painter->font());
            // Shown counting from 1; widened first so that the largest int cannot overflow.
            painter->drawText(scaled(r, k), QString::number(qint64(index) + 1), QTextOption());
        }
        break;
    }
    case ITEM_BLOCK:
        if (flags->dataMode) {
            if (block && index >= 0 && blockDepth < maxBlockDepth) {
                // The block is bound anew at each paint, because other elements may place the same
                // block for another item. Index and page number must be set before bindRecord(),
                // which reads them.
                block->recordIndex = recordIndex;
                block->pageNumber = pageNumber;
                block->bindRecord();
                ++blockDepth;
                block->paint(painter, flags, pictures, false);
                --blockDepth;
            }
        } else {
            painter->setPen(QPen(designGrey, 0));
            // The block's own preview while it is known: it stays valid for the block's life.
            const QImage *preview = block ? block->preview() : blockPreview;
            if (preview && !preview->isNull()) {
                const double opacity = painter->opacity();
                painter->setOpacity(0.8);
                painter->drawImage(r, *preview);
                painter->setOpacity(opacity);
            }
            // With a frame set, the container strokes its outline itself after this content
            // returns, so the plain border would only double it.
            if (frame == 0) {
                painter->setBrush(Qt::NoBrush);
                painter->drawRect(r);
            }
            painter->setFont(QFont(QStringLiteral("Arial"), 24));
            const double k = enterDesignResolution(painter, painter->font());
            painter->drawText(scaled(r, k),
                              QLatin1Char('#') + QString::number(qint64(blockOrder) + 1),
                              QTextOption());
        }
        break;
    case ITEM_RECORD_PICTURES: {
        painter->setFont(QFont(QStringLiteral("Arial"), 36));
        painter->setPen(QPen(designGrey, 1, Qt::SolidLine));
        QImage image;
        if (!flags->dataMode) {
            image = icon(sEditorPictures::RepImage);
        } else if (recordIndex != -1 && recordPictures && !recordPictures->isEmpty()) {
            // 0 shows all pictures in a row and a positive number picks one, counting from 1. A
            // number past the end shows the last: 5 with three pictures gives min(5, 3) - 1 = 2. A
            // negative number shows nothing.
            if (pictureNumber == 0) {
                image = combinePictures(*recordPictures);
            } else if (pictureNumber > 0) {
                image = recordPictures->at(std::min(pictureNumber, recordPictures->size()) - 1);
            }
        }
        paintPicture(painter, image, false);
        break;
    }
    case ITEM_BARCODE:
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
        paintPicture(painter, CReportPE::barcodeImage(barcodeType, text, color), true);
        break;
    default:
        break;
    }
    painter->restore();
}

void sReportItem::paintSelection(QPainter *painter, const sEditorPictures *pictures) const
{
    if (!painter)
        return;
    painter->save();
    // Taken before the reset below: the marks are drawn in untransformed coordinates, so they keep
    // their size at any zoom and stay upright on a turned element.
    const QTransform entry = painter->transform();
    const QColor boundary = pictures ? pictures->boundaryColor : QColor(180, 180, 180);
    QPen pen(boundary, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->resetTransform();
    const QRectF R = entry.mapRect(boundingRect()).adjusted(-2, -2, 1, 1);
    auto pic = [pictures](int which) {
        return pictures ? pictures->pictures[which] : QImage();
    };
    // Asks for room to spare, so that the pictures do not cover a small element: one of 16 x 16
    // needs a rectangle more than 48 wide and 32 high.
    auto fits = [&R](const QImage &image) {
        return R.width() > 3 * image.width() && R.height() > 2 * image.height();
    };

    const QImage move = pic(sEditorPictures::MoveS);
    if (fits(move)) {
        const int halfW = move.width() / 2;
        const int halfH = move.height() / 2;
        painter->drawImage(QPoint(G::trunc(R.left() + R.width() / 2 - halfW),
                                  G::trunc(R.top() - halfH - 1)),
                           move);
    }
    const QImage resize = pic(sEditorPictures::ScaleS);
    const bool resizeDrawn = fits(resize);
    if (resizeDrawn)
        painter->drawImage(QPoint(G::trunc(R.right() - resize.width() + 2),
                                  G::trunc(R.bottom() - resize.height() + 1)),
                           resize);
    const QImage turn = pic(sEditorPictures::RotateS);
    // Needs no size test, as it lies outside the right edge.
    painter->drawImage(QPoint(G::trunc(R.right() + turn.width() / 4),
                              G::trunc(R.bottom() - turn.height() + 1)),
                       turn);
    const QImage natural = pic(sEditorPictures::ScaleResI);
    const QImage fit = pic(sEditorPictures::ScaleI);
    if (content && !fixedContent && fits(natural)) {
        const QPointF c = R.center();
        painter->drawImage(QPointF(c.x() - R.width() / 4 - natural.width() / 2,
                                   c.y() - natural.height() / 2),
                           natural);
        painter->drawImage(QPointF(c.x() + R.width() / 4 - natural.width() / 2,
                                   c.y() - fit.height() / 2),
                           fit);
    }
    painter->drawRect(R);
    painter->drawRect(QRectF(R.left(), R.bottom() - 8, 8, 8));
    painter->drawRect(QRectF(R.left(), R.top(), 8, 8));
    painter->drawRect(QRectF(R.right() - 8, R.top(), 8, 8));
    // The plain square stands in at this corner when the element is too small for the resize
    // picture.
    if (!resizeDrawn)
        painter->drawRect(QRectF(R.right() - 8, R.bottom() - 8, 8, 8));
    const QPointF c = R.center();
    // Two corner squares and the handle take 8 pixels each, 24 together; above 27 the handle stays
    // clear of both. The width test below does the same for the bottom edge.
    if (R.height() > 27) {
        painter->drawEllipse(QRectF(R.left() - 3, c.y() - 4, 6, 8));
        painter->drawEllipse(QRectF(R.right() - 3, c.y() - 4, 6, 8));
    }
    if (R.width() > 27)
        painter->drawEllipse(QRectF(c.x() - 4, R.bottom() - 3, 8, 6));
    painter->drawLine(QPointF(R.left(), R.top() - 2), QPointF(R.right(), R.top() - 2));
    painter->restore();
}
