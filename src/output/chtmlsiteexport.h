#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class CDataFile;
class COutputFile;
class QImage;
class QTableWidget;

// Writes one page as UTF-8 text (no byte-order mark) through a working name; false when the
// file cannot be written whole.
bool writeUtf8TextFile(const QString &path, const QString &text);

// Writes grid rows as a small static web site into a folder: "index.html" with the grid's
// shown columns (each row linking to its item's page, thumbnails in the thumbnail column),
// "items/item<id>.html" per item made from the preview's page template, and the pictures
// under "items/images/". Every text of the collection goes into the pages escaped, so it
// shows as text and never becomes markup; files are written only below the folder.
// Every file of the site is written under a working name first; only when all of them were
// written whole do they take their names. A failed or stopped export leaves the folder's
// earlier files as they were.
class CHtmlSiteExport
{
public:
    enum RESULT { EXPORT_DONE = 0, EXPORT_CANCELLED = 1, EXPORT_INDEX_FAILED = 2, EXPORT_FAILED = 3 };

    CHtmlSiteExport(CDataFile *collection, QTableWidget *grid, const QString &folder);
    ~CHtmlSiteExport();

    // Creates the folder, "items" and "items/images"; false when one cannot be made.
    bool makeFolders();
    // The index page, the item pages and their pictures for the rows (grid row numbers, in
    // the order given). A stop request is honoured after each row and page: what this run
    // wrote is removed again and EXPORT_CANCELLED returned. A file that cannot be written
    // ends the export the same way with EXPORT_INDEX_FAILED (the index) or EXPORT_FAILED
    // (anything else) and the reason in errorText.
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
    // Brings the files written so far to the disk and gives them their names (run() does
    // this once all of the site was written); false with errorText when one could not.
    bool placeStaged();
    // Removes every file and folder that this run created, and the files not placed yet.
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

    // The files this run placed, and the folders it made.
    QStringList writtenFiles;
    QStringList createdFolders;
    // The file that could not be written and the system's reason.
    QString errorText;

private:
    bool stopNow() const { return stopRequested && stopRequested(); }
    void step(double value);
    // Writes a file of the site under its working name; false (errorText set) when it could
    // not be written whole.
    bool stage(const QString &path, const QByteArray &bytes);
    bool stageCopy(const QString &source, const QString &path);
    bool stageImage(const QString &path, const QImage &image, const char *format);
    bool writeStaged(const QString &path, const std::function<bool(COutputFile *)> &content);
    bool writeFailed() const { return !errorText.isEmpty(); }
    bool makeFolder(const QString &path);
    bool copyTree(const QString &source, const QString &target);
    QString replaceMarker(const QString &part, int field, int record);
    QString pictureBlock(const QStringList &args, const void *value);

    double done = 0.0;
    // The files written under their working names, in the order they take their names.
    std::vector<std::unique_ptr<COutputFile>> staged;
    QSet<QString> stagedSet;
};
