#include "cpdflistreport.h"

#include "cdatafile.h"
#include "coutputgrid.h"
#include "coutputscope.h"
#include "cpdfoutput.h"
#include "cstorage.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QPrinter>
#include <QTableWidget>
#include <QTextDocument>
#include <QUrl>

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
    document->print(printer);
    if (output.commit())
        return true;
    if (error)
        *error = output.errorString();
    return false;
}
