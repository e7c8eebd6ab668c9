#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class CDataFile;
class QTableWidget;

// Writes one page as UTF-8 text (no byte-order mark); false when the file cannot be opened or
// written.
bool writeUtf8TextFile(const QString &path, const QString &text);

// Writes grid rows as a small static web site into a folder: "index.html" with the grid's
// shown columns (each row linking to its item's page, thumbnails in the thumbnail column),
// "items/item<id>.html" per item made from the preview's page template, and the pictures
// under "items/images/". Every text of the collection goes into the pages escaped, so it
// shows as text and never becomes markup; files are written only below the folder.
class CHtmlSiteExport
{
public:
    enum RESULT { EXPORT_DONE = 0, EXPORT_CANCELLED = 1, EXPORT_INDEX_FAILED = 2 };

    CHtmlSiteExport(CDataFile *collection, QTableWidget *grid, const QString &folder);

    // Creates the folder, "items" and "items/images"; false when one cannot be made.
    bool makeFolders();
    // The index page, the item pages and their pictures for the rows (grid row numbers, in
    // the order given). A stop request is honoured after each row and page: what this run
    // wrote is removed again and EXPORT_CANCELLED returned.
    int run(const QList<int> &rows);

    // The text of the index page for the rows; writes the thumbnails as it goes.
    QString indexPage(const QList<int> &rows, bool *stopped);
    // The page template made ready for the site: a template's own folder is copied into
    // "items" and the template's references to it made relative.
    QString prepareTemplate();
    // One item's page from the prepared template; copies the pictures it shows.
    QString itemPage(const QString &pageTemplate, int record);
    // A Text value as HTML: escaped, line feeds as "<br />", web links (http, https, ftp) as
    // anchors and local file links as the bare file name in brackets.
    static QString textWithLinks(const QString &text);
    // True for a name that stays inside the folder it is joined to.
    static bool isPlainFileName(const QString &name);
    // Removes every file and folder that this run created.
    void removeWritten();

    CDataFile *collection;
    QTableWidget *grid;
    QString folder;
    // The preview's page template (value markers in it), the current layout's template name
    // ("default" for the built-in page) and the folder of the preview templates ("/" ending).
    QString pageTemplate;
    QString templateName = QStringLiteral("default");
    QString templateRoot;
    // The web map link of a location.
    std::function<QString(double, double)> mapUrl;
    std::function<bool()> stopRequested;
    // Progress from 0 to 100: the index takes the first 30, the item pages the rest.
    std::function<void(double)> progress;

    QStringList writtenFiles;
    QStringList createdFolders;
    QSet<QString> writtenSet;

private:
    bool stopNow() const { return stopRequested && stopRequested(); }
    void step(double value);
    bool noteWrite(const QString &path, bool ok);
    bool makeFolder(const QString &path);
    bool copyTree(const QString &source, const QString &target);
    QString replaceMarker(const QString &part, int field, int record);
    QString pictureBlock(const QStringList &args, const void *value);

    double done = 0.0;
};
