#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>

class CAppSettings;
class CDataFile;
class QDataStream;
struct sEditorPictures;
struct sReportItem;
struct sReportPage;
struct sReportRenderFlags;

// The owner of one report document: its page groups, its blocks and the view settings that
// are stored with it. This class holds the document only and needs no widgets; the
// designer's canvas builds on it (and overrides OnZoomNormal), while printing, PDF output
// and the card view use it directly to load, bind and render.
class CReportPE
{
public:
    // The version written; the reader takes every version up to it (256 is the oldest
    // layout; lower numbers read as that layout).
    static constexpr int REPORT_FILE_VERSION = 262;

    // Builds the editor pictures (from the settings' picture folder) and the editor render
    // flags, then starts a new report. Either pointer may be null.
    CReportPE(CDataFile *collection, CAppSettings *settings);
    virtual ~CReportPE();
    CReportPE(const CReportPE &) = delete;
    CReportPE &operator=(const CReportPE &) = delete;

    // One group with one page "Untitled" (A4), grid and snap on, steps 10.
    void newReport();
    // Deletes every page, group and block; no current page afterwards.
    void clearReport();

    // 0 when written; -1 with nothing written when there is no page group or the first
    // group has no page.
    int saveReport(QDataStream &stream);
    // 0 when read. -1 for a wrong magic (the document is kept but has no current page), a
    // version above REPORT_FILE_VERSION (a new empty report), or a damaged or cut file (the
    // structure of a new empty report, but no current page). A caller treats a missing
    // current page as a failed load.
    int loadReport(QDataStream &stream);
    // The head of a report file, as the lists of reports and cards show it: its name and
    // preview picture. False when the stream holds no report this program reads (no magic
    // text, a version above REPORT_FILE_VERSION). Where the head is cut short after the
    // version, what was read is kept and `whole` (when given) is false.
    static bool readHeader(QDataStream &stream, QString &name, QImage &preview,
                           bool *whole = nullptr);

    // The canvas's return to normal zoom; the document itself has nothing to do.
    virtual void OnZoomNormal() {}

    // Removes a block from the document: every block element showing it, on every page of
    // every group and in every block, is deleted with its container, then the block. The
    // first page of the first group becomes current when the block was. Nothing happens for
    // a page that is not in the block list.
    void deleteBlock(sReportPage *block);
    // The identity text of a block: a number unique among the blocks in memory for the
    // block's life, kept in the key of the block elements that show it. The loader gives a
    // block the number its elements were saved with when no other block holds it, so that
    // loading and saving again gives the same bytes.
    static QString blockIdentity(const sReportPage *block);
    // The block whose identity text this is, or null.
    sReportPage *findBlock(const QString &identity) const;

    // Barcode (types 1 to 10) or QR Code (type 0) picture of a text; null when the text
    // cannot be encoded or the type is unknown.
    static QImage barcodeImage(int type, const QString &text, const QColor &colour);
    static QImage qrCodeImage(const QString &text, const QColor &colour);

    // --- document ---
    CDataFile *collection = nullptr;
    CAppSettings *settings = nullptr;
    QString reportName;
    QString fileName;
    // Owned; lent to every page.
    sEditorPictures *editorPictures = nullptr;
    // The canvas's paint options (owned); show boundaries is stored with the report.
    sReportRenderFlags *editorFlags = nullptr;
    int gridShown = 1;
    int snap = 1;
    double gridStepX = 10.0;
    double gridStepY = 10.0;
    // The page or block the canvas shows and edits; null after a refused load.
    sReportPage *currentPage = nullptr;
    // The pages of the report in output order; owned.
    QList<QList<sReportPage *>> pageGroups;
    // Sub-pages placed on pages by ITEM_BLOCK elements; owned.
    QList<sReportPage *> blocks;

private:
    // Gives a block the identity number written in text when it is a plain number that no
    // other block of the document holds; false otherwise.
    bool adoptIdentity(sReportPage *block, const QString &text);
    // The block contents of every page of every group, in order.
    QList<sReportItem *> blockElements() const;
    QString tr(const char *text) const;
};
