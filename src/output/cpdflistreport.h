#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class CDataFile;
class QPrinter;
class QTableWidget;
class QTextDocument;

// The PDF list: the grid as the user sees it (shown columns in screen order, the given rows,
// the cells' display texts, small pictures in the thumbnail column) as an HTML table that Qt's
// text layout puts on the pages of a PDF printer, the header row repeated on every page.
class CPdfListReport
{
public:
    CPdfListReport(CDataFile *collection, QTableWidget *grid);

    // Makes the table of the rows and keeps it here; the thumbnails become resources of the
    // document and its default style sheet the list's. False when a stop request came first
    // (the document and the table are then left empty).
    bool build(QTextDocument *document, const QList<int> &rows);
    // The table made last as one HTML text.
    QString html() const;
    // The resource name of an item's n-th thumbnail.
    static QString thumbnailName(int record, int n);
    // Prints the table made last as PDF into the file, with the pictures of the document; the
    // file is replaced only by a whole PDF. The pages are those of Qt's document printing of
    // html(): 2 cm page margins, the page number at the bottom right, the printer's page range.
    // False with the reason when it could not be written, and with no reason when
    // stopRequested said stop (the earlier file is kept then too). Calls progress as the
    // pages are written.
    bool print(const QTextDocument *document, QPrinter *printer, const QString &path,
               QString *error = nullptr) const;

    CDataFile *collection;
    QTableWidget *grid;
    std::function<bool()> stopRequested;
    // Progress from 0 to 100, one step per row.
    std::function<void(double)> progress;
    // How many rows are laid out together at first. The pages are cut into parts of about
    // this size, each laid out alone with the column widths of the whole table.
    int rowsPerPart = 400;

    // The rows of a column that decide its width: the widest cells unwrapped, the widest
    // words and the widest letters (estimated; the layout itself measures these rows).
    struct Widest
    {
        QVector<QPair<double, int>> whole;
        QVector<QPair<double, int>> word;
        QVector<QPair<double, int>> letter;
    };

private:
    QString head;
    QString headerRow;
    QStringList bodyRows;
    QVector<Widest> widest;

    friend class CPdfListPrinter;
};
