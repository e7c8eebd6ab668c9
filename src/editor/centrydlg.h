#pragma once

#include "cdatafile.h"
#include "ctranslate.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

class CAppSettings;
class CCamWidget;
class CImageManager;
class CStorage;
class CWView;
class QGraphicsScene;
class QGraphicsSceneMouseEvent;
class QGraphicsView;
class QImage;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStackedWidget;
class QTimer;
class QWebElement;
class QWebPage;

// The item editor's content: the pages of field editors built from the collection's template,
// the page list at the right edge and the buttons along the bottom. One content serves every
// edit of the open collection: a single item, a new item, the default values or a batch of
// items (then only the fields the user touched come back set).
class CEntryDlg : public QWidget
{
    Q_OBJECT
public:
    // One placed field: [0] its title label, [1] its editor; the index of its field.
    struct sfieldeditor
    {
        QList<QWidget *> widgets;
        int field = -1;
    };

    CEntryDlg(QWidget *parent, CStorage *storage, CAppSettings *settings);
    ~CEntryDlg() override;

    // Builds the pages and field editors from the collection's template. Runs once per
    // content; a changed template gets a new window.
    void updateLayout(CDataFile *dataFile);
    // Loads an item into the built editors. isNew shows the collection's default values
    // (the item receives them on OK); massEdit marks every editor untouched so that only the
    // fields the user changes come back set; resetPage shows the first page and centres the
    // window.
    void updateLayout(CDataFile *dataFile,
                      CDataFile::slinedata *item,
                      bool isNew,
                      int index,
                      bool massEdit,
                      bool resetPage);

    // The editor entry of a field, or null when the field has no editor.
    const sfieldeditor *editorOf(int field) const;
    // The text a Number editor shows for a value: the shortest form that reads back as
    // exactly the same number.
    static QString numberText(double value);
    // Lets go of the loaded item everywhere the editors keep it (before it is freed).
    void releaseItem();
    // Whether the last OnOk refused to write (a value on screen that cannot be stored); the
    // window then stays open.
    bool refused() const { return lastRefused; }
    // Whether an editor shows something else than the loaded item holds (always true for a
    // new item or a batch).
    bool hasChanges() const;
    // The page the web image search shows for the pictures found: four cells a row.
    static QString pictureGridHtml(const QStringList &addresses);

    QString title;
    QPushButton *applyButton;
    QPushButton *leftButton;
    QPushButton *rightButton;
    QPushButton *okButton;
    QPushButton *cancelButton;
    QPushButton *editTemplateButton;
    QStackedWidget *pageStack;
    QListWidget *pageList;
    double scale = 1.0;
    QList<sfieldeditor> editors;
    // The template's pages, then the "Web search" and "Manage images" pages.
    QList<QWidget *> pageWidgets;
    // The web image search: the phrase searched for and the address field of the browser.
    QLineEdit *phraseEdit = nullptr;
    QLineEdit *addressEdit = nullptr;
    CDataFile::slinedata *item = nullptr;
    int itemIndex = 0;
    CDataFile *dataFile = nullptr;
    CStorage *storage;
    CAppSettings *settings;
    const CTranslationTable *translations = nullptr;
    // The hidden page that reads a site's search results; owned here.
    QWebPage *searchPage = nullptr;
    QGraphicsScene *webScene = nullptr;
    QGraphicsView *webViewer = nullptr;
    CWView *webView = nullptr;
    QPushButton *auctionButton = nullptr;
    QPushButton *bookshopButton = nullptr;
    QPushButton *collectablesButton = nullptr;
    QPushButton *catalogueButton = nullptr;
    QPushButton *openUrlButton = nullptr;
    QPushButton *backButton = nullptr;
    QPushButton *snapshotButton = nullptr;
    // The Image List editor of the field at index 2: the list that pictures from the web and
    // the camera go to; null when that field is not an Image List.
    CImageManager *imageTarget = nullptr;
    QRect imageTargetHome;
    QLabel *webHint = nullptr;
    QWidget *webFrame = nullptr;
    CCamWidget *camera = nullptr;
    QTimer *searchTimer = nullptr;
    // How long a site may take to answer a search.
    int searchTimeoutMs = 20000;
    // The picture addresses of the last result page, in document order.
    QStringList imageUrls;
    // The site of the running or last search: 0 auction, 1 bookshop, 2 collectables auction,
    // 3 catalogue.
    int searchMode = 0;
    // 0 saved, 10 the template editor was asked for, -1 nothing written.
    int result = -1;
    bool massEdit = false;
    // True while Control is held: a Control-click resets a changed field in a batch.
    bool ctrlHeld = false;
    bool enterHeld = false;
    // Set when more than the edited item's grid row needs refreshing after a save (stepping
    // through items); cleared by every item load.
    bool refillNeeded = false;

signals:
    void moveLeft();
    void moveRight();
    void itemUpdated(CDataFile::slinedata *item);

public slots:
    void OnEditTemplate();
    void OnApply();
    void OnExit();
    void OnOk(bool keepOpen = false);
    void OnCancel();
    void OnEBaySearch();
    void OnDelcampe();
    void OnColnect();
    void OnGoogleSearch();
    void OnAmazonSearch();
    void OnWebBack();
    // Takes ownership of the picture.
    void OnImageCaptured(QImage *picture);
    void OnWebCaptured();
    void OnFormulaUpdated();
    void OnChangeTab(QListWidgetItem *current, QListWidgetItem *previous);
    void OnWebDoubleClick(QGraphicsSceneMouseEvent *event);
    void OnWebClick(QGraphicsSceneMouseEvent *event);
    void pageFinished(bool ok);
    void pageTimeout();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The web image search (centrydlg_web.cpp).
    void createSearchPage();
    void buildWebPage(QWidget *page);
    void buildCameraPage(QWidget *page);
    void layoutWebPane();
    void placeWebHint();
    void resetWebPane(const QString &phrase);
    void stopSearchPage();
    void setSearchBusy(bool busy);
    void collectImageUrls(const QWebElement &element);
    void searchAuction(const QString &phrase);
    void searchBookshop(const QString &phrase);
    void searchCollectablesAuction(const QString &phrase);
    void searchCatalogue(const QString &phrase, const QString &section);
    void startSearch(const QString &phrase, const QString &path, const QString &tail, int mode);
    // Stores a picture and appends it to the designated image list; false (after telling the
    // user) when the store refused it.
    bool storePicture(const QImage &picture);
    bool imageTargetFull() const;

    void applyTheme();
    void closeWindow();
    void setMarks();
    void loadEditor(int k, const void *value, bool isNew, bool defaults);
    // What editor k holds, in a form that compares equal exactly when nothing was changed.
    QVariant editorState(int k) const;
    void storeEditor(int k, const QVariant &state);
    // The first editor whose value on screen cannot be stored, or -1; *message says why.
    int invalidEditor(QString *message) const;
    void showEditorPage(int k);
    QString tr2(const char *text) const;

    // What every editor showed right after the load; a field whose editor still shows it is
    // left as the item holds it.
    QList<QVariant> loadedStates;
    bool loadedAsNew = false;
    bool lastRefused = false;
};
