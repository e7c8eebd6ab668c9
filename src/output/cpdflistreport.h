#pragma once

#include <QList>
#include <QString>

#include <functional>

class CDataFile;
class QPrinter;
class QTableWidget;
class QTextDocument;

// The PDF list: the grid as the user sees it (shown columns in screen order, the given rows,
// the cells' display texts, small pictures in the thumbnail column) as an HTML table in a
// text document that Qt's text printing lays out on the pages of a PDF printer.
class CPdfListReport
{
public:
    CPdfListReport(CDataFile *collection, QTableWidget *grid);

    // Fills the document with the table of the rows; the thumbnails become resources of the
    // document. False when a stop request came first (the document is then left empty).
    bool build(QTextDocument *document, const QList<int> &rows);
    // The resource name of an item's n-th thumbnail.
    static QString thumbnailName(int record, int n);
    // Prints the document as PDF into the file, which is replaced only by a whole PDF; false
    // with the reason when it could not be written. The pages are those of Qt's document
    // printing; the document is laid out for the printer on the way (its page size and page
    // margins change) and is left without a layout.
    static bool print(QTextDocument *document, QPrinter *printer, const QString &path,
                      QString *error = nullptr);

    CDataFile *collection;
    QTableWidget *grid;
    std::function<bool()> stopRequested;
    // Progress from 0 to 100, one step per row.
    std::function<void(double)> progress;
};
