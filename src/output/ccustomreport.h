#pragma once

#include "ctranslate.h"
#include "sdbfile.h"

#include <QList>
#include <QMarginsF>
#include <QWidget>

#include <functional>

class CAppSettings;
class CDataFile;
class QTableWidget;
class CReportPE;
class QLabel;
class QListWidget;
class QPainter;
class QPrinter;
class QPushButton;
class QToolButton;

// The "Choose Report" window's content: the report files kept in the collection's image
// folder, with New, Copy, Add, Delete and Edit, and printing or PDF output of the chosen
// report over a list of items.
class CCustomReport : public QWidget
{
    Q_OBJECT
public:
    CCustomReport(CDataFile *collection, CAppSettings *settings, QWidget *window);

    // Reads the name and the preview of a report file; false when it is no report file this
    // program can read (wrong magic, newer version, unreadable).
    bool readHeader(const QString &path, sDBFile *out) const;
    void scanFolder();
    void fillList();
    // Makes current the entry of that report file; nothing when none is listed.
    void selectReport(const QString &path);
    void updateButtons();
    // The folder the reports are kept in (the collection's image folder), with "/".
    QString reportFolder() const;
    // The first "report" + N + ".fsr" (N from 1) not taken in the folder; empty when none.
    static QString freeReportName(const QString &folder, const QString &prefix = QStringLiteral("report"));
    // The entry index of the current list item, or -1.
    int currentEntry() const;

    // 0 prints, 1 writes a PDF.
    void printReport(int pdf);
    // Sets a printer up as the PDF command does before it asks for the page: 300 dpi, the
    // margins in millimetres and the document name.
    static void preparePdfPrinter(QPrinter *printer, const QString &docName, const QMarginsF &margins);
    // Prints the items through the report onto a printer that is ready, one report page per
    // printed page, each rendered into the printable area at the printer's resolution.
    // pageDone runs after each page with the next unused item position and returns false to
    // stop. Returns the number of pages printed.
    static int renderPages(CReportPE *report,
                           const QList<int> &records,
                           QPrinter *printer,
                           QPainter *painter,
                           const std::function<bool(int position)> &pageDone);

    QList<sDBFile> entries;
    int result = -1;
    QPushButton *doneButton;
    CDataFile *collection;
    CAppSettings *settings;
    CTranslationTable *translations;
    QListWidget *reportList;
    QLabel *preview;
    QToolButton *printButton;
    QToolButton *pdfButton;
    QToolButton *editButton;
    QToolButton *newButton;
    QToolButton *copyButton;
    QToolButton *deleteButton;
    QToolButton *addButton;
    // Positions in the collection's item list, in print order.
    QList<int> printRecords;
    // When set, printing takes its items from this grid (the collection grid of the main
    // window's list container), asking the scope when something is selected.
    QTableWidget *gridHost = nullptr;
    int selectedIndex = 0;
    bool stopRequested = false;

public slots:
    void onStopReport();
    void OnOk();
    void OnNew();
    void OnItemChanged();
    void OnEdit();
    void OnAdd();
    void OnCopy();
    void OnDelete();
    void OnPrint();
    void OnPDF();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString caption(const char *text) const;
    // The grid's rows in the scope the user picks, as record indexes; false when the
    // question was closed or a row names no item.
    bool collectGridRecords();
    // Loads the report file into the document; false (after the message) when it cannot be
    // read whole.
    bool loadDocument(const QString &path, CReportPE *report);
    void showError(const QString &text);
};
