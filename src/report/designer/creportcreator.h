#pragma once

#include "background.h"
#include "ctranslate.h"

#include <QList>
#include <QPoint>
#include <QStringList>
#include <QWidget>

class CAppSettings;
class CDataFile;
class CILItem;
class CPropertiesWidget;
class CReportCanvas;
class CReportCreatorW1;
class CReportCreatorW2;
class CReportCreatorW3;
class CReportPEPages;
class QLabel;
class QPushButton;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;
struct sReportItem;
struct sReportPage;

// The designer in which the user lays out a report (pages and blocks, saved as a report file
// in the collection's picture folder) or a card template (one page, kept in the collection):
// the canvas, a toolbar, the page and block strips, the field palette and the property grid.
class CReportCreator : public QWidget
{
    Q_OBJECT
public:
    enum KIND { DESIGNER_REPORT = 0, DESIGNER_CARD = 1 };

    // Palette codes of the entries that are not fields.
    enum PALETTE_CODE {
        CODE_PAGE_NUMBER = 1000,
        CODE_DATE = 1001,
        CODE_DB_NAME = 1002,
        CODE_TEXT = 2000,
        CODE_IMAGE = 2001,
        CODE_BARCODE = 2002
    };

    CReportCreator(CDataFile *collection, CAppSettings *settings, QWidget *parent, int kind);
    ~CReportCreator() override;

    // Rebuilds the strips from the document and selects the current page; callers call it
    // after loading or preparing a document.
    void refresh();
    void rebuildStrips();
    void updateButtons();
    void syncPagesFromStrip();
    void syncBlocksFromStrip();
    // Writes the document to its place; false (after telling the user) when that failed.
    bool save();
    void applyFieldRow(sReportItem *element, CPropertiesWidget *grid, int row, bool *changed);
    // The window asks before closing; false when it must stay open.
    bool confirmClose();
    // The document as it stands counts as saved: callers call this once they have loaded an
    // existing report or card template into the canvas.
    void takeAsSaved();

    int kind;
    background designerBackground;
    int cardTemplateIndex = -1;
    // The saved mark callers read: -1 until the first successful Save, 0 afterwards.
    int result = -1;
    // Something was edited since the document was last saved or loaded; Close then compares
    // the document with that state.
    bool modified = false;
    // Set while the window closes on the designer's own behalf.
    bool closing = false;
    // The document as last saved or loaded; null while it was neither.
    QByteArray savedDocument;
    CDataFile *collection;
    CAppSettings *settings;
    const CTranslationTable *translations;

    QPushButton *zoomNormalButton;
    QPushButton *zoomInButton;
    QPushButton *zoomOutButton;
    QPushButton *propertiesButton;
    QPushButton *deleteButton;
    QPushButton *gridButton;
    QPushButton *snapButton;
    QPushButton *boundariesButton;
    QPushButton *frontButton;
    QPushButton *backButton;
    QPushButton *saveButton;
    QPushButton *closeButton;
    QSplitter *splitter;
    CReportCreatorW1 *pagePanel;
    CReportCreatorW2 *canvasPanel;
    CReportCreatorW3 *fieldPanel;
    QTreeWidget *palette;
    QLabel *fieldsLabel;
    QLabel *propertiesLabel;
    CReportCanvas *canvas;
    CPropertiesWidget *grid;
    CReportPEPages *pages;
    QList<QTreeWidgetItem *> paletteItems;
    QStringList barcodeKeys;
    QStringList fieldKeys;
    bool addCaption = false;

public slots:
    void OnOk();
    void OnCancel();
    void OnProperties();
    void slotOnBackground();
    void OnDelete();
    void OnAddField(QPoint point);
    void OnBlockItemDropped(CILItem *item, QPoint globalPos);
    void OnPageSelectionChanged();
    void OnPropertyChanged();
    void OnUpdateWidgetGeometry();
    void OnAddBlock();
    void OnDelBlock();
    void OnBlockProp();
    void OnAddPage();
    void OnDelPage();
    void OnPageProp();
    void OnPageSelected(CILItem *item);
    void OnListDrop();
    void OnBlockDrop();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString caption(const char *text) const;
    QPushButton *makeToolButton(const char *icon, const QString &tip);
    void buildPalette();
    void markModified();
    // The document in its file form; empty when it cannot be written.
    QByteArray documentBytes() const;
    // True when the document differs from what was last saved or loaded, or was neither.
    bool changedSinceSaved() const;
    void closeWindow();
    void refreshTile(CILItem *tile, const sReportPage *page, bool withCount);
    static QString repeatText(int count);
    QList<sReportPage *> firstGroup() const;
    void setPageSize(sReportPage *page, double widthInches, double heightInches);
    // Shows the rows of the selected element again after the grid's own signal is over.
    void rebuildRowsLater();
    bool rowsRebuildPending = false;
};
