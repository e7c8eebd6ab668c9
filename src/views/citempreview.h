#pragma once

#include "cdatafile.h"
#include "ctranslate.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QWidget>

class CFastEdit;
class CPreviewView;
class CStats;
class QAction;
class QActionGroup;
class QMenu;
class QScrollArea;

// The preview pane beside the item list. It shows one of three things: the current item as an
// HTML page built from the collection's preview layout, the statistics page, or the item
// editor embedded for editing the current item in place (fast edit).
//
// A page is made in two steps. A page template is built once per layout: a template file of
// the user's or the built-in page, whose six area slots ("%%POS0%%" … "%%POS5%%") receive one
// block per placed field. Then for every item shown the value markers of the template
// ("%%%VAR" + key + "," + kind …"%%%") are replaced by the item's field names and values.
// Every text taken from the collection is written HTML-escaped, so a value shows as what it
// is and never becomes markup of the page.
class CItemPreview : public QWidget
{
    Q_OBJECT
public:
    CItemPreview(CDataFile *dataFile, QWidget *parent);

    // --- rendering ---
    // The block of one area slot: one div per field the layout places there.
    QString buildPositionBlock(int area, const CDataFile::layoutType *layout) const;
    // The page of an item from the current page template; empty for no item.
    QString renderItem(CDataFile *dataFile, CDataFile::slinedata *item) const;
    // Removes the field block (its div) around the marker chunk at index.
    static void cutEmptyBlock(QStringList &chunks, int index);
    // The built-in page, its area slots and markers still in it.
    static QString builtInPage(double uiScale);
    // The folder of the user's preview templates, ending in "/".
    QString templateFolder() const;
    // The folder of files copied into the collection (the target of "custom-files:///").
    QString userFilesFolder() const;

    void setItem(CDataFile *dataFile, CDataFile::slinedata *item);
    void refresh();
    void showWelcome();

    // --- pane ---
    void fillTemplateMenu();
    // Fast edit holds the editor by a guarded pointer: the editor window may be rebuilt (and
    // its content deleted) while the pane shows it.
    QWidget *currentFastEditor() const { return fastEditor.data(); }

    CDataFile *dataFile;
    CDataFile::slinedata *item = nullptr;
    QString pageTemplate;
    QUrl baseUrl;
    CPreviewView *view;
    QWidget *viewBackdrop;
    // The statistics page: the panel inside its scroll area.
    QScrollArea *statsArea;
    CStats *stats;
    QScrollArea *fastEditArea;
    CFastEdit *fastEditLabel;
    QPointer<QWidget> fastEditor;
    QMenu *layoutMenu;
    QList<QAction *> layoutActions;
    QActionGroup *layoutGroup;
    QMenu *statMenu;
    QList<QAction *> statActions;
    QActionGroup *statGroup = nullptr;
    // The arrow of the ribbon's Statistic button, under which the settings menu pops up.
    QPointer<QWidget> statMenuAnchor;
    // Where the pages start, and how much height (besides 4 px) is kept free below them.
    int topOffset = 0;
    int bottomReserve = 0;
    QWidget *leftEdge;
    QWidget *topEdge;

signals:
    void signalLoadTemplate();
    // The statistic manager runs with autosave held off; the shell does the holding.
    void suspendAutoSave();
    void resumeAutoSave();

public slots:
    void setHTMLPreview();
    void OnDetails();
    void OnStat();
    void OnFastEdit(QWidget *editor);
    bool isFastEditActive() const;
    void OnPrint();
    void OnTemplateChange(const CDataFile::layoutType *layout);
    void OnTemplateChange();
    void OnLink(const QUrl &url);
    void slotStatsDialog();
    void slotStatsRefresh();
    void slotStatSettings();
    void OnCatChange();
    void updateSize();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    double uiScale() const;
    // The translation table of the settings (the language may change while the pane lives).
    const CTranslationTable *langTable() const;
    // The value text of kind "1" of field f, or a null string when the block is to be dropped.
    QString valueHtml(CDataFile *file,
                      CDataFile::slinedata *record,
                      int f,
                      const QStringList &parts,
                      bool *drop) const;
    QString imageListHtml(CDataFile *file, const CDataFile::ImageList &images,
                          const QStringList &parts) const;
    QString textHtml(CDataFile *file, const QString &text, bool *empty) const;
    // Escapes a plain text for the page and marks the quick-search matches in it.
    QString plainHtml(const CDataFile *file, const QString &text, bool highlight) const;
};
