#include "cpdflistreport.h"

#include "cdatafile.h"
#include "coutputgrid.h"
#include "coutputscope.h"
#include "cpdfoutput.h"
#include "cstorage.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QUrl>

// The resolution that Qt's text layout takes lengths in the document to be in; its own
// document printing sizes the page margins with it.
Q_GUI_EXPORT int qt_defaultDpiX();
Q_GUI_EXPORT int qt_defaultDpiY();

namespace {

// Prints the document as Qt's document printing does for a document without a page size
// (2 cm page margins, the page number at the bottom right, the printer's page range), but
// lays the document out once, in place and for the printer. Qt's printing lays out the whole
// document for the screen, copies it, and lays the copy out three more times while it sets
// the printer, the margins and the page size: for a list of tens of thousands of rows that
// was most of the time. The document is left without a layout. False when the document is
// taller than the layout can measure.
bool printPages(QTextDocument *document, QPrinter *printer)
{
    const QMarginsF margins = printer->pageLayout().margins(QPageLayout::Millimeter);
    if (margins.left() == 0 && margins.right() == 0 && margins.top() == 0 && margins.bottom() == 0)
        printer->setPageMargins(QMarginsF(2, 2, 2, 2), QPageLayout::Millimeter);

    QPainter painter(printer);
    if (!painter.isActive())
        return true; // the output file says why

    // Without a page size the layout does nothing, so neither creating it nor setting the
    // margins lays anything out before the printer is its device.
    document->setPageSize(QSizeF(0, 0));
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    layout->setPaintDevice(painter.device());
    const int horizontalMargin = int((2 / 2.54) * qt_defaultDpiX());
    const int verticalMargin = int((2 / 2.54) * qt_defaultDpiY());
    QTextFrameFormat frame = document->rootFrame()->frameFormat();
    frame.setLeftMargin(horizontalMargin);
    frame.setRightMargin(horizontalMargin);
    frame.setTopMargin(verticalMargin);
    frame.setBottomMargin(verticalMargin);
    document->rootFrame()->setFrameFormat(frame);

    const QRectF body(0, 0, printer->width(), printer->height());
    const qreal scaleX = qreal(printer->logicalDpiX()) / qt_defaultDpiX();
    const qreal scaleY = qreal(printer->logicalDpiY()) / qt_defaultDpiY();
    const QPointF pageNumberAt(body.width() - horizontalMargin * scaleX,
                               body.height() - verticalMargin * scaleY
                                       + QFontMetrics(document->defaultFont(), painter.device()).ascent()
                                       + 5 * painter.device()->logicalDpiY() / 72.0);
    document->setPageSize(body.size());

    // Text layout measures lengths in fixed point of 2^25 device pixels: past that the places
    // of the later rows wrap round below zero and those rows would be left off the pages.
    const int pages = document->pageCount();
    bool measured = pages >= 1 || document->isEmpty();
    for (QTextBlock block = document->begin(); measured && block.isValid(); block = block.next())
        measured = layout->blockBoundingRect(block).top() >= 0;
    if (!measured) {
        document->setPageSize(QSizeF(0, 0));
        layout->setPaintDevice(nullptr);
        return false;
    }
    int fromPage = printer->fromPage();
    int toPage = printer->toPage();
    if (fromPage == 0 && toPage == 0) {
        fromPage = 1;
        toPage = pages;
    }
    fromPage = qMax(1, fromPage);
    toPage = qMin(pages, toPage);
    for (int page = fromPage; page <= toPage; ++page) {
        if (page > fromPage && !printer->newPage())
            break;
        painter.save();
        painter.translate(body.left(), body.top() - (page - 1) * body.height());
        const QRectF view(0, (page - 1) * body.height(), body.width(), body.height());
        painter.setClipRect(view);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = view;
        // Black text whatever the system's palette says.
        context.palette.setColor(QPalette::Text, Qt::black);
        layout->draw(&painter, context);

        painter.setClipping(false);
        painter.setFont(QFont(document->defaultFont()));
        const QString number = QString::number(page);
        painter.drawText(qRound(pageNumberAt.x() - painter.fontMetrics().horizontalAdvance(number)),
                         qRound(pageNumberAt.y() + view.top()), number);
        painter.restore();
    }

    // The printer goes away after this: the layout must not keep it, nor its lines.
    document->setPageSize(QSizeF(0, 0));
    layout->setPaintDevice(nullptr);
    return true;
}

} // namespace

CPdfListReport::CPdfListReport(CDataFile *collection, QTableWidget *grid)
    : collection(collection)
    , grid(grid)
{}

QString CPdfListReport::thumbnailName(int record, int n)
{
    // Record and picture numbers are kept apart: 1 and 12 must not meet 11 and 2.
    return QStringLiteral("mydata://i%1_%2.jpg").arg(record).arg(n);
}

bool CPdfListReport::build(QTextDocument *document, const QList<int> &rows)
{
    const QString padding = QStringLiteral("td {\r\npadding: 4px 4px 4px 4px; }\r\nth {\r\npadding: 4px 4px 4px 4px; }");
    QString html = QStringLiteral("<head><style type=\"text/css\">\r\n") + padding
                   + QStringLiteral(" </style> </head> <body> <table rules=\"all\" border=\"1\"> <thead>");
    const QList<int> columns = COutputGrid::shownColumns(grid);
    const int thumb = COutputGrid::thumbColumn(grid, collection);
    const bool thumbIsIcon = thumb >= 0 && [&] {
        const QTableWidgetItem *header = grid->horizontalHeaderItem(thumb);
        const int field = header ? header->data(Qt::UserRole).toInt() : -1;
        return field >= 0 && field < collection->fields.size()
               && collection->fields.at(field).type == CDataFile::FT_ICON;
    }();

    html += QStringLiteral("<tr>");
    for (int c : columns) {
        html += QStringLiteral("<th>");
        if (const QTableWidgetItem *header = grid->horizontalHeaderItem(c)) {
            QString text = header->text().toHtmlEscaped();
            html += text.replace(QChar(0x2605), QLatin1String("&#9734;"));
        }
        html += QStringLiteral("</th>");
    }
    html += QStringLiteral("</tr></thead><tbody>");

    const double step = rows.isEmpty() ? 0.0 : 100.0 / rows.size();
    double done = 0.0;
    for (int row : rows) {
        html += QStringLiteral("<tr>");
        for (int c : columns) {
            html += QStringLiteral("<td>");
            const QTableWidgetItem *cell = grid->item(row, c);
            if (!cell) {
                html += QStringLiteral("&nbsp;");
            } else if (c == thumb) {
                const int record = COutputScope::rowRecord(grid, collection, row);
                if (record >= 0 && thumbIsIcon && collection->storage) {
                    const QList<QImage *> previews = collection->storage->getRecordPreviews(record);
                    for (int n = 0; n < previews.size(); ++n) {
                        const QImage small = previews.at(n)->scaled(80, 80, Qt::KeepAspectRatio, Qt::SmoothTransformation);
                        const QString name = thumbnailName(record, n);
                        // Kept as JPEG bytes, decoded when the page is painted: tens of
                        // thousands of decoded thumbnails would not fit in memory.
                        QByteArray bytes;
                        QBuffer buffer(&bytes);
                        buffer.open(QIODevice::WriteOnly);
                        small.save(&buffer, "JPG");
                        document->addResource(QTextDocument::ImageResource, QUrl(name), bytes);
                        html += QStringLiteral("<img border=\"1\" width=\"%1\" height=\"%2\" src=\"%3\" />")
                                        .arg(small.width() / 2)
                                        .arg(small.height() / 2)
                                        .arg(name);
                    }
                }
            } else {
                html += COutputGrid::cellHtml(cell->text());
            }
            html += QStringLiteral("</td>");
        }
        html += QStringLiteral("</tr>");
        if (stopRequested && stopRequested()) {
            document->clear();
            return false;
        }
        done += step;
        if (progress)
            progress(done);
        QCoreApplication::processEvents();
    }
    html += QStringLiteral("</tbody></table>");
    document->setDefaultStyleSheet(QStringLiteral("* {font-size: 8pt; } ") + padding + QLatin1Char(' '));
    document->setHtml(html);
    return true;
}

bool CPdfListReport::print(QTextDocument *document, QPrinter *printer, const QString &path, QString *error)
{
    CPdfOutput output(path);
    output.attach(printer);
    if (!printPages(document, printer)) {
        output.discard();
        if (error)
            *error = QStringLiteral("The list is too long for one PDF file: choose fewer items.");
        return false;
    }
    if (output.commit())
        return true;
    if (error)
        *error = output.errorString();
    return false;
}
