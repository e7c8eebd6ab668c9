#include "cpdflistreport.h"

#include "cdatafile.h"
#include "coutputgrid.h"
#include "coutputscope.h"
#include "cpdfoutput.h"
#include "cstorage.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QPaintDevice>
#include <QPrinter>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextFrame>
#include <QTextTable>
#include <QThread>
#include <QThreadPool>
#include <QUrl>
#include <QWaitCondition>

#include <algorithm>
#include <atomic>
#include <memory>

// The resolution that Qt's text layout takes lengths in the document to be in; its own
// document printing sizes the page margins with it.
Q_GUI_EXPORT int qt_defaultDpiX();
Q_GUI_EXPORT int qt_defaultDpiY();

namespace {

const QString cellPadding = QStringLiteral("td {\r\npadding: 4px 4px 4px 4px; }\r\nth {\r\npadding: 4px 4px 4px 4px; }");
const QString tableEnd = QStringLiteral("</tbody></table>");

QString listStyleSheet()
{
    return QStringLiteral("* {font-size: 8pt; } ") + cellPadding + QLatin1Char(' ');
}

// Keeps the few largest values with their rows, largest first.
void keepWidest(QVector<QPair<double, int>> *list, double value, int row)
{
    const int kept = 4;
    if (list->size() == kept && value <= list->last().first)
        return;
    const auto at = std::upper_bound(list->begin(), list->end(), value,
                                     [](double v, const QPair<double, int> &p) { return v > p.first; });
    list->insert(at, qMakePair(value, row));
    if (list->size() > kept)
        list->removeLast();
}

// A part of the list laid out alone; its pictures are those of the list's document, read
// under the lock as parts are laid out on several threads at once.
class CListPart : public QTextDocument
{
public:
    CListPart(const QTextDocument *pictures, QMutex *picturesLock)
        : pictures(pictures)
        , picturesLock(picturesLock)
    {}

protected:
    QVariant loadResource(int type, const QUrl &name) override
    {
        if (pictures) {
            // A name the list's document does not hold makes it look further and keep what it
            // found: that writes to it.
            QMutexLocker locked(picturesLock);
            const QVariant found = pictures->resource(type, name);
            if (found.isValid())
                return found;
        }
        return QTextDocument::loadResource(type, name);
    }

private:
    const QTextDocument *pictures;
    QMutex *picturesLock;
};

// What the text layout asks of its device, the printer's figures read once: the printer
// itself is busy writing pages on the printing thread while parts are laid out on others.
class CLayoutDevice : public QPaintDevice
{
public:
    explicit CLayoutDevice(const QPaintDevice *like)
    {
        values[PdmWidth] = like->width();
        values[PdmHeight] = like->height();
        values[PdmWidthMM] = like->widthMM();
        values[PdmHeightMM] = like->heightMM();
        values[PdmNumColors] = like->colorCount();
        values[PdmDepth] = like->depth();
        values[PdmDpiX] = like->logicalDpiX();
        values[PdmDpiY] = like->logicalDpiY();
        values[PdmPhysicalDpiX] = like->physicalDpiX();
        values[PdmPhysicalDpiY] = like->physicalDpiY();
        values[PdmDevicePixelRatio] = like->devicePixelRatio();
        values[PdmDevicePixelRatioScaled] = int(like->devicePixelRatioF() * devicePixelRatioFScale());
    }

    QPaintEngine *paintEngine() const override { return nullptr; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        return metric >= 0 && metric < count ? values[metric] : 0;
    }

private:
    static const int count = PdmDevicePixelRatioScaled + 1;
    int values[count] = {};
};

QTextTable *tableOf(const QTextDocument *document)
{
    const QList<QTextFrame *> frames = document->rootFrame()->childFrames();
    return frames.isEmpty() ? nullptr : qobject_cast<QTextTable *>(frames.first());
}

// A part laid out: the list's rows from start up to end, and where the next part begins:
// the last of its rows that begins a page other than its first (-1 when none does), and
// that page (counted from 0).
struct CLaidOutPart
{
    int start = 0;
    int end = 0;
    std::unique_ptr<QTextDocument> document;
    bool measurable = true;
    int pages = 0;
    int cut = -1;
    int cutPage = 0;
};

// A part asked of the layout threads; done once it is laid out or it was given up before.
struct CPartJob
{
    int start = 0;
    int size = 0;
    std::atomic<bool> givenUp {false};
    QMutex mutex;
    QWaitCondition ready;
    bool done = false;
    std::unique_ptr<CLaidOutPart> part;
};

} // namespace

// Prints the list as Qt's document printing prints the whole table (2 cm page margins, the
// page number at the bottom right, the printer's page range), but lays it out in parts of a
// few hundred rows. One layout of the whole list took time growing faster than the list: Qt
// draws the table's frame and repeated header for every page of the table whenever it draws
// one page, and the file carried those strokes too; past about 2^25 device pixels the layout's
// fixed point wraps round and the later rows would be lost. Each part is a table of its own
// with the header row and the column widths of the whole table (Qt's own widths, found by
// laying out the rows that decide them), and parts meet where a row begins a page: from there
// on a part's pages are those of the whole table.
//
// Laying out takes longer than drawing, so the parts are laid out on other threads a few
// ahead of the page being drawn. Where the next part begins is known only once the part
// before it is laid out; the parts ahead begin where the pages so far say they will (as many
// rows on from the last as the last one went on), and one is used only when it begins
// exactly where the part before says. When it does not, the parts ahead are given up and
// laid out again from there: the parts, and so the file, are those of one part after another.
class CPdfListPrinter
{
public:
    CPdfListPrinter(const CPdfListReport &list, const QTextDocument *pictures, QPrinter *printer, QPainter *painter)
        : list(list)
        , pictures(pictures)
        , printer(printer)
        , painter(painter)
        , layoutDevice(painter->device())
        , horizontalMargin(int((2 / 2.54) * qt_defaultDpiX()))
        , verticalMargin(int((2 / 2.54) * qt_defaultDpiY()))
        , body(0, 0, printer->width(), printer->height())
        , printingThread(QThread::currentThread())
    {
        // A few threads at most: the pages are drawn here one after another, and the
        // parts laid out ahead are held in memory until then.
        threads.setMaxThreadCount(qBound(1, QThread::idealThreadCount() - 1, 3));
        // A thread that ended while drawing waits would take the fonts of its parts with it.
        threads.setExpiryTimeout(-1);
        ahead = threads.maxThreadCount() + 1;
    }

    ~CPdfListPrinter()
    {
        giveUpAhead();
        threads.waitForDone();
        // The parts go while the threads whose fonts they were laid out with are still there.
        givenUp.clear();
    }

    // False when a part is taller than the layout can measure.
    bool run()
    {
        rows = list.bodyRows.size();
        count = qMax(1, list.rowsPerPart);
        if (rows > count)
            widths = columnWidths();
        if (widths.isEmpty())
            count = qMax(rows, 1);

        fromPage = qMax(1, printer->fromPage());
        toPage = printer->toPage() > 0 ? printer->toPage() : INT_MAX;

        std::unique_ptr<CLaidOutPart> part = take(ask(0, count));
        int size = count;
        for (;;) {
            if (!part->measurable)
                return false;
            if (part->end >= rows) {
                draw(part->document.get(), part->pages);
                carryOn(rows);
                return true;
            }
            if (part->cut < 0) {
                // No row of this part begins a page after its first: a longer one from there.
                size *= 2;
                giveUpAhead();
                part = take(ask(part->start, size));
                continue;
            }
            if (size == count)
                lastStep = part->cut - part->start;
            size = count;
            // The next part begins where this one begins its last page.
            if (jobs.isEmpty() || jobs.first()->start != part->cut) {
                giveUpAhead();
                ask(part->cut, count);
            }
            fillAhead();
            if (!draw(part->document.get(), part->cutPage) || !carryOn(part->cut))
                return true;
            part = take(jobs.first());
        }
    }

    // Stopped by the reader before the last page.
    bool stopped = false;

private:
    // After the pages before the given row: the progress moves on, the window stays drawn and
    // the reader may stop. False once stopped.
    bool carryOn(int done)
    {
        if (list.progress)
            list.progress(rows > 0 ? 100.0 * done / rows : 100.0);
        QCoreApplication::processEvents();
        stopped = list.stopRequested && list.stopRequested();
        return !stopped;
    }

    // Asks for the part of the given size beginning at the row, after those asked already.
    std::shared_ptr<CPartJob> ask(int start, int size)
    {
        auto job = std::make_shared<CPartJob>();
        job->start = start;
        job->size = size;
        jobs << job;
        CPartJob *raw = job.get();
        threads.start([this, raw] {
            std::unique_ptr<CLaidOutPart> part;
            if (!raw->givenUp) {
                part = layOutPart(raw->start, raw->size);
                // Each thread has fonts of its own, gone with the thread: the lines let go of
                // those they keep from their layout, so that they are drawn with the printing
                // thread's fonts.
                for (QTextBlock block = part->document->begin(); block.isValid(); block = block.next()) {
                    if (QTextLayout *lines = block.layout())
                        lines->setFont(lines->font());
                }
                // The layout's timer that tells of its new size would be left to a thread
                // that runs no events: it goes off here, and the part is drawn and deleted on
                // the printing thread.
                QCoreApplication::processEvents();
                part->document->moveToThread(printingThread);
            }
            QMutexLocker locked(&raw->mutex);
            raw->part = std::move(part);
            raw->done = true;
            raw->ready.wakeAll();
        });
        return job;
    }

    // Keeps a few parts asked ahead, each beginning where the one before is expected to begin
    // its last page: as far on as the last part drawn did.
    void fillAhead()
    {
        forgetGivenUp();
        const int step = lastStep > 0 ? lastStep : count;
        while (!jobs.isEmpty() && jobs.size() < ahead) {
            const int start = jobs.last()->start + step;
            if (jobs.last()->start + count >= rows || start >= rows)
                return;
            ask(start, count);
        }
    }

    void giveUpAhead()
    {
        for (const auto &job : jobs)
            job->givenUp = true;
        givenUp << jobs;
        jobs.clear();
    }

    // Lets go of the parts given up whose threads are done with them.
    void forgetGivenUp()
    {
        givenUp.erase(std::remove_if(givenUp.begin(), givenUp.end(),
                                     [](const std::shared_ptr<CPartJob> &job) {
                                         QMutexLocker locked(&job->mutex);
                                         return job->done;
                                     }),
                      givenUp.end());
    }

    // Waits for the part asked first and takes it.
    std::unique_ptr<CLaidOutPart> take(const std::shared_ptr<CPartJob> &job)
    {
        std::unique_ptr<CLaidOutPart> part;
        {
            QMutexLocker locked(&job->mutex);
            while (!job->done)
                job->ready.wait(&job->mutex);
            part = std::move(job->part);
        }
        jobs.removeOne(job);
        return part;
    }

    std::unique_ptr<CLaidOutPart> layOutPart(int start, int size) const
    {
        auto part = std::make_unique<CLaidOutPart>();
        part->start = start;
        part->end = qMin(rows, start + size);
        part->document = layOut(list.bodyRows.mid(start, part->end - start), widths);
        QTextDocument *document = part->document.get();
        part->measurable = measurable(document);
        part->pages = document->pageCount();
        QTextTable *table = tableOf(document);
        if (!part->measurable || !table || table->rows() < 3 || table->columns() < 1)
            return part;
        // The first row below the header, at the top of the first page: a row that begins a
        // later page stands as far below that page's top.
        const qreal pageHeight = document->pageSize().height();
        const qreal first = rowTop(document, table, 1);
        for (int r = table->rows() - 1; r >= 2; --r) {
            const qreal top = rowTop(document, table, r);
            const int page = int(top / pageHeight);
            if (page >= 1 && qAbs(top - (first + page * pageHeight)) < 1.0 / 128) {
                part->cut = start + r - 1;
                part->cutPage = page;
                break;
            }
        }
        return part;
    }

    // A part of the table laid out for the printer: the header row and the given rows, the
    // columns at the given widths (Qt's own when none are given).
    std::unique_ptr<QTextDocument> layOut(const QStringList &rows, const QVector<QTextLength> &widths) const
    {
        std::unique_ptr<QTextDocument> document(new CListPart(pictures, &picturesLock));
        document->setDefaultStyleSheet(listStyleSheet());
        document->setHtml(list.head + list.headerRow + rows.join(QString()) + tableEnd);
        QTextTable *table = tableOf(document.get());
        if (table && !widths.isEmpty()) {
            QTextTableFormat format = table->format();
            format.setColumnWidthConstraints(widths);
            table->setFormat(format);
        }
        // Without a page size the layout does nothing, so neither creating it nor setting the
        // margins lays anything out before the printer's figures are its device.
        document->setPageSize(QSizeF(0, 0));
        document->documentLayout()->setPaintDevice(const_cast<CLayoutDevice *>(&layoutDevice));
        QTextFrameFormat frame = document->rootFrame()->frameFormat();
        frame.setLeftMargin(horizontalMargin);
        frame.setRightMargin(horizontalMargin);
        frame.setTopMargin(verticalMargin);
        frame.setBottomMargin(verticalMargin);
        document->rootFrame()->setFrameFormat(frame);
        document->setPageSize(body.size());
        return document;
    }

    // Text layout measures lengths in fixed point of 2^25 device pixels: past that the places
    // of the later rows wrap round below zero and those rows would be left off the pages.
    static bool measurable(QTextDocument *document)
    {
        if (document->pageCount() < 1 && !document->isEmpty())
            return false;
        QAbstractTextDocumentLayout *layout = document->documentLayout();
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            // A block's own lines are placed below its top: one that wrapped round lies above.
            if (layout->blockBoundingRect(block).top() < 0 || block.layout()->boundingRect().top() < 0)
                return false;
        }
        return true;
    }

    static QRectF cellRect(QTextDocument *document, QTextTable *table, int row, int column)
    {
        return document->documentLayout()->blockBoundingRect(table->cellAt(row, column).firstCursorPosition().block());
    }

    // The top of a row's cells.
    static qreal rowTop(QTextDocument *document, QTextTable *table, int row)
    {
        qreal top = cellRect(document, table, row, 0).top();
        for (int c = 1; c < table->columns(); ++c)
            top = qMin(top, cellRect(document, table, row, c).top());
        return top;
    }

    // Where each column begins and, for the last, where the table ends: the same in two
    // layouts exactly when their columns are as wide.
    static QVector<qreal> columnSpans(QTextDocument *document)
    {
        QVector<qreal> spans;
        QTextTable *table = tableOf(document);
        if (!table || table->columns() < 1 || table->rows() < 1)
            return spans;
        QVector<qreal> starts;
        for (int c = 0; c < table->columns(); ++c)
            starts << cellRect(document, table, 0, c).left();
        for (int c = 0; c + 1 < starts.size(); ++c)
            spans << starts.at(c + 1) - starts.at(c);
        spans << document->documentLayout()->frameBoundingRect(table).right() - starts.last();
        return spans;
    }

    // The column widths Qt gives the whole table, as widths for the parts: Qt's widths come
    // from each column's widest cell, widest word and, when the table is too wide for the
    // page, widest letter, so the rows that hold those decide them. Empty when they cannot be
    // matched; the list is then laid out whole.
    QVector<QTextLength> columnWidths() const
    {
        QVector<int> deciding;
        for (const CPdfListReport::Widest &column : list.widest) {
            for (const auto *values : {&column.whole, &column.word, &column.letter}) {
                for (const auto &value : *values)
                    deciding << value.second;
            }
        }
        std::sort(deciding.begin(), deciding.end());
        deciding.erase(std::unique(deciding.begin(), deciding.end()), deciding.end());
        QStringList rows;
        for (int row : deciding)
            rows << list.bodyRows.at(row);
        const QVector<qreal> target = columnSpans(layOut(rows, {}).get());
        if (target.isEmpty())
            return {};

        // A fixed width w in the document becomes w times this in device pixels.
        const qreal scale = qreal(layoutDevice.logicalDpiY()) / qt_defaultDpiY();
        QVector<qreal> widths = target; // wider than the columns by their borders and spacing
        for (int round = 0; round < 3; ++round) {
            QVector<QTextLength> lengths;
            for (qreal width : widths)
                lengths << QTextLength(QTextLength::FixedLength, width / scale);
            const QVector<qreal> spans = columnSpans(layOut({}, lengths).get());
            if (spans.size() != target.size())
                return {};
            bool same = true;
            for (int c = 0; c < spans.size(); ++c) {
                same = same && qAbs(spans.at(c) - target.at(c)) < 1.0 / 128;
                widths[c] -= spans.at(c) - target.at(c);
            }
            if (same)
                return lengths;
        }
        return {};
    }

    // Draws the first pages of the part as the next pages of the file. False past the last
    // page asked for.
    bool draw(QTextDocument *document, int pages)
    {
        QAbstractTextDocumentLayout *layout = document->documentLayout();
        const qreal scaleX = qreal(printer->logicalDpiX()) / qt_defaultDpiX();
        const qreal scaleY = qreal(printer->logicalDpiY()) / qt_defaultDpiY();
        const QPointF pageNumberAt(body.width() - horizontalMargin * scaleX,
                                   body.height() - verticalMargin * scaleY
                                           + QFontMetrics(document->defaultFont(), painter->device()).ascent()
                                           + 5 * painter->device()->logicalDpiY() / 72.0);
        for (int page = 0; page < pages; ++page) {
            ++number;
            if (number < fromPage)
                continue;
            if (number > toPage)
                return false;
            if (drawn && !printer->newPage())
                return false;
            drawn = true;
            painter->save();
            painter->translate(body.left(), body.top() - page * body.height());
            const QRectF view(0, page * body.height(), body.width(), body.height());
            painter->setClipRect(view);
            QAbstractTextDocumentLayout::PaintContext context;
            context.clip = view;
            // Black text whatever the system's palette says.
            context.palette.setColor(QPalette::Text, Qt::black);
            layout->draw(painter, context);

            painter->setClipping(false);
            painter->setFont(QFont(document->defaultFont()));
            const QString text = QString::number(number);
            painter->drawText(qRound(pageNumberAt.x() - painter->fontMetrics().horizontalAdvance(text)),
                              qRound(pageNumberAt.y() + view.top()), text);
            painter->restore();
        }
        return number < toPage;
    }

    const CPdfListReport &list;
    const QTextDocument *pictures;
    mutable QMutex picturesLock;
    QPrinter *printer;
    QPainter *painter;
    const CLayoutDevice layoutDevice;
    const int horizontalMargin;
    const int verticalMargin;
    const QRectF body;
    QThread *const printingThread;
    int rows = 0;
    int count = 0;
    QVector<QTextLength> widths;
    int fromPage = 1;
    int toPage = INT_MAX;
    int number = 0;
    bool drawn = false;

    // How far on from its first row the last whole part drawn began its last page.
    int lastStep = 0;
    int ahead = 1;
    // The parts asked ahead in the order they follow one another, and those given up that
    // may still be laid out.
    QList<std::shared_ptr<CPartJob>> jobs;
    QList<std::shared_ptr<CPartJob>> givenUp;
    // Last: the threads end before anything they use goes.
    QThreadPool threads;
};

CPdfListReport::CPdfListReport(CDataFile *collection, QTableWidget *grid)
    : collection(collection)
    , grid(grid)
{}

QString CPdfListReport::thumbnailName(int record, int n)
{
    // Record and picture numbers are kept apart: 1 and 12 must not meet 11 and 2.
    return QStringLiteral("mydata://i%1_%2.jpg").arg(record).arg(n);
}

QString CPdfListReport::html() const
{
    return head + headerRow + bodyRows.join(QString()) + tableEnd;
}

bool CPdfListReport::build(QTextDocument *document, const QList<int> &rows)
{
    head = QStringLiteral("<head><style type=\"text/css\">\r\n") + cellPadding
           + QStringLiteral(" </style> </head> <body> <table rules=\"all\" border=\"1\"> <thead>");
    headerRow.clear();
    bodyRows.clear();
    widest.clear();
    const QList<int> columns = COutputGrid::shownColumns(grid);
    const int thumb = COutputGrid::thumbColumn(grid, collection);
    const bool thumbIsIcon = thumb >= 0 && [&] {
        const QTableWidgetItem *header = grid->horizontalHeaderItem(thumb);
        const int field = header ? header->data(Qt::UserRole).toInt() : -1;
        return field >= 0 && field < collection->fields.size()
               && collection->fields.at(field).type == CDataFile::FT_ICON;
    }();

    headerRow += QStringLiteral("<tr>");
    for (int c : columns) {
        headerRow += QStringLiteral("<th>");
        if (const QTableWidgetItem *header = grid->horizontalHeaderItem(c)) {
            QString text = header->text().toHtmlEscaped();
            headerRow += text.replace(QChar(0x2605), QLatin1String("&#9734;"));
        }
        headerRow += QStringLiteral("</th>");
    }
    headerRow += QStringLiteral("</tr></thead><tbody>");

    // Rough widths of the cells' letters, enough to tell which rows decide the columns.
    QFont font = document->defaultFont();
    font.setPointSizeF(8);
    const QFontMetricsF metrics(font);
    QVector<qreal> advances(0x10000, -1);
    auto advance = [&](QChar ch) {
        qreal &known = advances[ch.unicode()];
        if (known < 0)
            known = metrics.horizontalAdvance(ch);
        return known;
    };
    widest.resize(columns.size());

    const double step = rows.isEmpty() ? 0.0 : 100.0 / rows.size();
    double done = 0.0;
    for (int row : rows) {
        const int index = bodyRows.size();
        QString html = QStringLiteral("<tr>");
        for (int k = 0; k < columns.size(); ++k) {
            const int c = columns.at(k);
            double whole = 0;
            double word = 0;
            double letter = 0;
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
                        whole += small.width() / 2 + 1;
                        word = qMax(word, double(small.width() / 2));
                    }
                    letter = word;
                }
            } else {
                const QString text = cell->text();
                html += COutputGrid::cellHtml(text);
                double run = 0;
                for (const QChar ch : text) {
                    const double w = advance(ch.unicode() == 0x2605 ? QChar(0x2606) : ch);
                    whole += w;
                    letter = qMax(letter, w);
                    run = ch.isSpace() ? 0 : run + w;
                    word = qMax(word, run);
                }
            }
            html += QStringLiteral("</td>");
            keepWidest(&widest[k].whole, whole, index);
            keepWidest(&widest[k].word, word, index);
            keepWidest(&widest[k].letter, letter, index);
        }
        html += QStringLiteral("</tr>");
        bodyRows << html;
        if (stopRequested && stopRequested()) {
            document->clear();
            headerRow.clear();
            bodyRows.clear();
            widest.clear();
            return false;
        }
        done += step;
        if (progress)
            progress(done);
        QCoreApplication::processEvents();
    }
    document->setDefaultStyleSheet(listStyleSheet());
    return true;
}

bool CPdfListReport::print(const QTextDocument *document, QPrinter *printer, const QString &path, QString *error) const
{
    CPdfOutput output(path);
    output.attach(printer);
    bool measured = true;
    bool stopped = false;
    {
        const QMarginsF margins = printer->pageLayout().margins(QPageLayout::Millimeter);
        if (margins.left() == 0 && margins.right() == 0 && margins.top() == 0 && margins.bottom() == 0)
            printer->setPageMargins(QMarginsF(2, 2, 2, 2), QPageLayout::Millimeter);
        QPainter painter(printer);
        if (painter.isActive()) {
            CPdfListPrinter pages(*this, document, printer, &painter);
            measured = pages.run();
            stopped = pages.stopped;
        }
        // otherwise the output file says why
    }
    if (stopped) {
        output.discard();
        if (error)
            error->clear();
        return false;
    }
    if (!measured) {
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
