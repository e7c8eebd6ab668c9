#pragma once

#include "cdatafile.h"
#include "cparserdata.h"
#include "cstorage.h"
#include "ctranslate.h"
#include "templateimagefile.h"

#include <QEventLoop>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <functional>

class CAppSettings;
class CCategoryList;
class CDropBoxManager;
class CEntryDlg;
class CEntryDlgWin;
class CHandOverReceiver;
class CItemPreview;
class CListWidget;
class CPdfOutput;
class CProgressDialog;
class CStatusWidget;
class CTab;
class QAbstractButton;
class QAction;
class QActionGroup;
class QLineEdit;
class QListWidget;
class QMenu;
class QMouseEvent;
class QNetworkAccessManager;
class QNetworkReply;
class QPainter;
class QPrinter;
class QPushButton;
class QSplitter;
class QTableWidget;
class QTableWidgetItem;
class QTextDocument;
class QToolButton;
class QWebPage;

// A command as CShelfkeep::linkCommand takes it: the receiver, a call of its slot, and the
// slot's name, all from the same words so that they cannot disagree.
#define SK_COMMAND(Class, receiver, slot) \
    receiver, [r = static_cast<Class *>(receiver)] { r->slot(); }, #Class "::" #slot

// The one widget inside the main window. It owns the open collection, the settings, the image
// store, the views, the ribbon and the status strip for the program's whole life, and every
// user command is one of its slots. The slots are spread over several source files, one per
// kind of work: cshelfkeep.cpp (construction, start-up, hand-over, exit), cshelfkeep_layout.cpp
// (placement, styles, control state), cshelfkeep_menus.cpp (menus and wiring),
// cshelfkeep_document.cpp (open, save, autosave, backups), cshelfkeep_newdoc.cpp (new
// collections, copies, password), cshelfkeep_support.cpp (preferences, help),
// cshelfkeep_views.cpp (the grid, sorting, category choice, quick search and
// filters), cshelfkeep_cards.cpp (the grid and card views, card templates and their zoom),
// cshelfkeep_editor.cpp (adding, editing, copying and deleting items),
// cshelfkeep_cloud.cpp (cloud backup and restore), cshelfkeep_setup.cpp (collection tools and
// backups), cshelfkeep_csv.cpp (CSV export and import), cshelfkeep_maker.cpp (update check,
// add-ons, template gallery, market look-ups), cshelfkeep_scripts.cpp (the field calculator and
// statistics over some items), cshelfkeep_export.cpp (the PDF list, the full PDF and the HTML
// site), cshelfkeep_output.cpp (the Report manager, the report chooser, the wizards and the print
// preview, PDF and HTML of the selected items) and cshelfkeep_commands.cpp (the commands still
// to come).
class CShelfkeep : public QWidget
{
    Q_OBJECT
public:
    explicit CShelfkeep(QWidget *parent);
    ~CShelfkeep() override;

    // The maker's page opened on the first start.
    static QString firstRunPageAddress();
    // Puts the shipped files where the program looks for them: on a first start the sample
    // collections into the documents folder (and into the recent list); the site parsers when
    // the user has no parser package; the preview templates when the user has none.
    static void seedFolders(CAppSettings *settings, bool firstStart);

    // --- autosave bracket and document work (cshelfkeep_document.cpp) ---
    void suspendAutoSave();
    void resumeAutoSave();
    void loadDatabase(bool showProgress);
    void saveDatabase(bool structureOnly);
    // What loadDatabase and saveDatabase do, with their outcome: false when nothing was
    // loaded, or when the file on disk kept its previous content.
    bool loadCollection(bool showProgress);
    bool writeCollection(bool structureOnly);
    // The write itself, without the guard against a second write meanwhile.
    bool writeCollectionFile(bool structureOnly);
    // Asks for the password of a protected collection file unless `typed` opens it already.
    bool collectionPasswordAccepted(const QString &path, const QString &typed);
    // Loads the file the data file names; on failure binds the collection in memory back to
    // its own file.
    bool openBoundFile(const QString &typedPassword);
    void checkLayouts();
    // Turns the view state kept in the collection's options back into the views' state.
    void restoreViewState();
    // Nesting depth of suspendAutoSave: autosave runs again when the outermost command ends.
    int autoSaveSuspensions = 0;
    // Fast editing in the preview holds one suspension from its start until the preview
    // leaves it; repeated starts and ends count once, so they never end another command's
    // suspension.
    void suspendForFastEdit();
    void endFastEditSuspension();
    bool fastEditSuspended = false;
    // True while the collection file is written (and while a failed write's message shows).
    bool writingCollection = false;
    // The file that the collection in memory was last read from or written to.
    QString boundFolder;
    QString boundFileName;
    // Asks the question (title "Warning") when the open collection is modified and saves on
    // Yes. False only when the save failed: the changes then exist in memory alone.
    bool offerToSave(const QString &question);
    // Saving when the program ends without a question (a quit signal, the end of the desktop
    // session): the item in the preview's editor and a modified collection are written as
    // autosave writes them.
    void saveBeforeQuit();
    // Set by OnExit when a save failed and the user chose not to quit without it.
    bool exitCancelled = false;

    // --- views (cshelfkeep_views.cpp) ---
    // Rebuilds the grid's columns and rows from the collection; with keepSort the header's
    // sort is stored first and applied again afterwards.
    void refillGrid(bool keepSort);
    void fillGridRow(int row, int record);
    void setGridCell(int row, int column, int record, const QString &text, const QVariant &sortKey);
    // True when the item fails the filters or the category panel's choice.
    bool isFilteredOut(CDataFile::slinedata *item);
    // The quick-search settings and the tag filter as the collection's options keep them.
    void restoreSearchSettings();
    void restoreTagFilter();
    void refreshAfterFilterChange();
    bool reverseAuthorNames = false;
    // The header's menu: "Fields" with one action per grid column, and its "Alignment" part.
    QMenu *fieldsMenu = nullptr;
    QMenu *alignMenu = nullptr;
    QActionGroup *alignGroup = nullptr;
    QList<QAction *> fieldsActions;
    // The field list of the open Search Settings dialog; null otherwise.
    QListWidget *searchFieldList = nullptr;
    // The formula line of the field calculator while its window exists, else null.
    QLineEdit *calcFormulaEdit = nullptr;
    void checkForUpdates();

    // --- the statistics page (cshelfkeep_stats.cpp) ---
    // After a collection was loaded or made: its settings, then a computation over it.
    void statsAfterLoad();
    // After a change of data: settings read again, ordinary cache entries dropped, recomputed.
    void statsDataChanged();

    // --- the preview pane (cshelfkeep_preview.cpp) ---
    // Checks one of the preview's three ribbon buttons (Details, Statistic, Edit) and clears
    // the other two.
    void checkPreviewButton(QAbstractButton *chosen);
    // Renders the grid's current item as it is stored now. After a refill left the grid
    // without a current row, the item shown before becomes current again while the grid still
    // has its row; otherwise the page empties.
    void showCurrentItem();
    // The item editor while the preview shows it for fast editing, or null.
    CEntryDlg *fastEditEditor() const;
    // Saves the item in the fast-edit editor when the user changed it; true when it wrote.
    bool saveFastEdit();
    // Saves what fast editing changed and lets go of its item (the pane shows something else,
    // or the collection closes).
    void leaveFastEdit();

    // --- style ---
    void applyInterfaceStyle();

    // --- items (cshelfkeep_editor.cpp) ---
    // The item editor built for the open collection's template, look and formats: the window
    // is made again whenever one of them has changed since it was built.
    CEntryDlg *itemEditor();
    // What the editor window was built for.
    QByteArray entryDlgBuiltFor;
    // The record index of a grid row, or -1 when its id names no record.
    int gridRowRecord(int row) const;
    // The record indexes of the rows whose first cell is selected, in row order.
    QList<int> selectedGridRecords() const;
    // Writes the given fields' cells of the records' grid rows again; sorts the grid once
    // when its sort column is among them.
    void rewriteGridRows(const QList<int> &records, const QSet<int> &fields);

    // --- collection tools (cshelfkeep_setup.cpp) ---
    // Rebuilds the previews of every item from its pictures, with a progress window that can
    // be cancelled; with newKeys the previews are made anew at the current quality. False when
    // cancelled: the items not reached keep the previews they had.
    bool refreshIcons(bool newKeys);
    // Makes the item editor window again from the template (titles, formats may have changed).
    void rebuildItemEditor();
    // Puts the editor back into the preview when fast editing was on.
    void fastEditCheck();
    void refreshViewsAfterSetup();
    // Shows the grid's current item in the preview again (formats or layout changed).
    void showCurrentItemAgain();
    // The folder of files kept with the collection: "custom-files" in its image folder.
    QString userFilesFolder() const;

    // --- CSV transfer (cshelfkeep_csv.cpp) ---
    // Asks for the options and a file name and writes the records (indexes, in this order);
    // the grid commands write ratings as stars. False when nothing was written.
    bool exportCsv(const QList<int> &records, bool fromGrid);

    // --- output (cshelfkeep_output.cpp) ---
    // The collection grid that every output takes its items from.
    QTableWidget *outputGrid() const;
    // The stop flag of the long exports: cleared when one starts, set by onStopReport.
    bool stopReport = false;
    // The record indexes of the selected rows that the grid shows, in its order; valid is
    // false when a row names no item.
    QList<int> selectedItemRecords(bool *valid) const;

    // --- exports (cshelfkeep_export.cpp) ---
    // The PDF list of the grid and the HTML site: Report manager codes 1 and 2. With
    // givenRows the site takes the grid rows in reportRecords instead of asking for the scope.
    void exportPdfList();
    void exportHtmlSite(bool givenRows);
    // The progress window of the long exports: 250 x 80 with its own Cancel button.
    CProgressDialog *makeExportProgress(int maximum, bool setsStopFlag);
    // The page-load chain shared by the full PDF, the item PDF and the print preview: the
    // hidden web page lays out each record of reportRecords in turn and its slices are painted
    // on reportPrinter. Autosave and the hand-over wait until the chain has ended.
    // Asks for the PDF file and sets reportPrinter up for it (save dialog and page set-up);
    // false when the user cancelled.
    bool preparePdfChain();
    // Starts the chain; false when nothing could be started (no records, or the printer
    // cannot be painted on: the user has then been told).
    bool startReportChain();
    void loadReportItem(int record);
    // Ends the chain: the PDF is closed and takes its name, or is removed after a cancel or an
    // error (which is then shown).
    void endReportChain(bool cancelled, const QString &error);
    QTextDocument *listReportDoc = nullptr;
    QList<int> reportRecords;
    int reportIndex = 0;
    QPrinter *reportPrinter = nullptr;
    QPainter *reportPainter = nullptr;
    QString reportFileName;
    CProgressDialog *reportProgress = nullptr;
    // The PDF under way, written under a working name until the chain ends well.
    CPdfOutput *reportOutput = nullptr;
    bool reportChainRunning = false;

    // --- members shared by the commands ---
    bool busy = false;
    QString title;
    CAppSettings *settings = nullptr;
    CTranslationTable *langTable = nullptr;
    CStorage::settings *storageSettings = nullptr;
    CStorage *storage = nullptr;
    CDataFile *dataFile = nullptr;
    // The data file keeps its header and its view state as members of its own: both point at it.
    CDataFile *dbHeader = nullptr;
    CDataFile *dbState = nullptr;
    CEntryDlgWin *entryDlgWin = nullptr;
    CProgressDialog *progressDlg = nullptr;
    QTimer downloadTimer;
    QTimer installerTimer;
    QNetworkAccessManager *updateManager = nullptr;
    QNetworkAccessManager *addOnManager = nullptr;
    CParserData parserData;
    CStatusWidget *statusWidget = nullptr;
    QTimer *autoSaveTimer = nullptr;
    QToolButton *addButton = nullptr;
    QToolButton *addWebButton = nullptr;
    QToolButton *deleteButton = nullptr;
    QPushButton *logoButton = nullptr;
    QSplitter *outerSplitter = nullptr;
    QSplitter *innerSplitter = nullptr;
    CListWidget *listWidget = nullptr;
    CCategoryList *categoryList = nullptr;
    CItemPreview *preview = nullptr;
    CTab *ribbon = nullptr;
    QWebPage *pdfPage = nullptr;
    // The hand-over receiver (a local socket in the user's runtime folder).
    CHandOverReceiver *udpSocket = nullptr;
    // True while a hand-over is being acted on (its questions and messages may be open).
    bool handingOver = false;
    // True when a hand-over may open a collection now: nothing modal is open, no command
    // holds the window busy and no other hand-over is under way.
    bool handOverWelcome() const;
    // Opens the collection the data file names without the database manager. When it does not
    // open and nothing was open before, the database manager follows, as on a start without a
    // collection, rather than leaving an empty window.
    void openNamedCollection();
    QTimer *startupTimer = nullptr;
    int startupTicks = 0;
    int rowHeight = 64;
    CDataFile::sfiltercond fastSearchParam;
    int fastSearchTimer = -1;
    bool silentUpdateCheck = false;
    bool forcedAddOnUpdate = false;

    // --- the maker's services (cshelfkeep_maker.cpp) ---
    // The add-on request in flight: only its answer is acted on.
    QNetworkReply *pendingAddOnReply = nullptr;
    // Set by a cancel (or a service that went silent); every step ends at once while it is set.
    bool addOnCancelled = false;
    QStringList localTemplateFiles;
    QStringList packageFilesToFetch;
    // Package bodies received and found readable, newest last.
    QList<QByteArray> packageDownloads;
    QList<QAction *> templateActions;
    // How long the services may stay silent, in ms: the add-on requests after the index, a
    // file fetched while the progress window shows, the installer's first bytes.
    int addOnWaitMs = 30000;
    int fileWaitMs = 20000;
    int installerWaitMs = 30000;
    // Fetches an address and waits for it (the progress window's Cancel ends the wait): the
    // body of an answer 200 that arrived whole within fileWaitMs and `limit` bytes; otherwise
    // empty with *ok false.
    QByteArray downloadSync(const QString &url, qint64 limit, bool *ok = nullptr);
    // The preview templates' folder and the user's parser package folder.
    QString localTemplateFolder() const;
    QString userPackageFolder() const;
    // The installer download's progress window, following updateSize and loadedBytes; the
    // caller deletes it.
    CProgressDialog *makeDownloadProgress();
    // The update check's answer could not be read or did not come: said on the command only.
    void updateCheckFailed(bool silent);
    // Opens the first ten selected items' search addresses that `address` builds.
    void lookUpSelection(const std::function<QString(const QString &title, const QString &id)> &address);
    // Sends one request of the add-on refresh; its answer goes to `step`.
    void sendAddOnRequest(const QString &path, void (CShelfkeep::*step)(QNetworkReply *), bool watched);
    bool altDown = false;
    bool aDown = false;
    QEventLoop eventLoop;
    CDropBoxManager *dropBoxManager = nullptr;
    // True when no settings file existed when the settings were loaded.
    bool firstStart = false;

    // Working members of the document commands.
    QString identityStash[4];
    QPair<QString, int> lastCategorySelection;
    // The collection file and pictures that the next new collection starts from.
    QByteArray templateBytes;
    TemplateImageFiles templateFiles;

    // --- new collections (cshelfkeep_newdoc.cpp) ---
    // Asks for a folder, runs the new-collection wizard and creates the collection; false
    // when nothing was created.
    bool newDatabase(bool fromTemplate);
    // Offers to translate a new collection's field titles and value lists into the interface
    // language; true when it did.
    bool localizeTemplate();

    // --- command wiring (cshelfkeep_menus.cpp, cshelfkeep_commands.cpp) ---
    // Every ribbon control, item button and menu entry reaches its command through one link,
    // known by the command's name ("CShelfkeep::OnSaveDoc").
    // Test seam: when set, each command is reported to it by name before it runs; the command
    // runs only when it returns false.
    std::function<bool(const QString &command)> commandFilter;
    // Commands whose work comes with later parts of the program: their controls and menu
    // entries stay disabled until then.
    static const QStringList &commandsToCome();
    // The controls and menu entries linked to each command (a widget or an action, and the
    // command's name).
    QList<QPair<QObject *, QString>> commandControls;
    // True when the command may run now (no test filter took it).
    bool commandAllowed(const QString &command) const;
    // Disables every control and menu entry of a command still to come.
    void disableCommandsToCome();

    // --- menus (cshelfkeep_menus.cpp) ---
    QMenu *itemMenu = nullptr;
    QMenu *ebayMenu = nullptr;
    QMenu *exportMenu = nullptr;
    QMenu *importMenu = nullptr;
    QAction *importCsvAction = nullptr;
    QMenu *layoutMenu = nullptr;
    QActionGroup *layoutGroup = nullptr;
    QList<QAction *> layoutActions;
    QMenu *styleMenu = nullptr;
    QActionGroup *styleGroup = nullptr;
    QList<QAction *> styleActions;
    QMenu *templateMenu = nullptr;
    QActionGroup *templateGroup = nullptr;
    // The separator above the template menu's "Update Add-ons" entry.
    QAction *templateMenuEnd = nullptr;
    QMenu *cardSetMenu = nullptr;
    QActionGroup *cardSetGroup = nullptr;
    QList<QAction *> cardSetActions;

signals:
    void updateSize(int);
    void loadedBytes(int);

public slots:
    // Start-up, hand-over and exit.
    void OnTVTimer();
    void listenUPDParam();
    void OnExit();

    // Placement, styles and control state.
    void updateControlStatus(bool selectionAnyway);
    void updateControlStatus();
    void OnStyleChange();
    void OnApplyStyle(int index);
    void OnLayoutChange();
    void OnMaximize();
    void OnHide();

    // Open and save.
    void OnSaveDoc();
    void OnOpenDoc(bool direct);
    void OnOpenDoc();
    bool selectFirsItem();

    // New collections, copies and password.
    void OnNewDoc(bool fromTemplate);
    void OnNewDoc();
    void slotCreatDBDialog();
    void OnSaveTemplate();
    void OnLoadTemplate();
    void OnSaveCopy(bool templateOnly);
    void OnSaveCopy();
    void OnSetPassword();

    // Autosave and backups.
    void OnAutoSave();
    void OnSaveAfterClosing();
    void manualBackupNow();
    void OnBackupManager();

    // Items (cshelfkeep_editor.cpp).
    // A new item (defaults), an item found online, or a batch edit of the given records.
    void OnAddItem(bool batch, QList<int> *records, bool online);
    void OnAddItem(bool batch, QList<int> *records);
    void OnAddItem(bool batch);
    void OnAddItem();
    void onSelectItem(int record);
    void OnAddItemNoWeb();
    void OnAddItemWeb();
    void OnDelItem();
    void OnEditItem();
    void OnEditItems();
    void OnCopyItem();
    void OnMoveLeft(bool right);
    void OnMoveLeft();
    void OnMoveRight();
    void OnUpdateCellData(CDataFile::slinedata *item);
    quint64 OnGenerateStaticID(int record);
    void OnChectDBToUStaticID();

    // Collection tools.
    void OnChangeStructure(bool silent);
    void OnChangeStructure();
    void OnEditTemplate(bool fromEditor);
    void OnEditTemplate();
    void OnPreferences();
    void OnShowUserFiles();
    void OnDataDefValues();
    void OnLayoutManager();
    void OnCurSettings();
    void OnRefreshAll();
    void OnLayoutSettings();
    void OnAuthorsMgr();
    void OnCategoryManager();

    // Field calculator and item statistics (cshelfkeep_scripts.cpp).
    void OnFieldCalculator();
    void OnShowFormulaEditor();
    void OnCalcSelectedItemsStat(bool allRows);
    void OnCalcSelectedItemsStat();
    void OnCalcVisibleItemsStat();

    // Help and support.
    void OnManual();
    void OnSupport();
    void OnRequest(bool bug);
    void OnRequest();
    void OnContact();
    void OnAbout();
    void OnLogo();

    // Views.
    void selectAllStart();
    void selectAllEnd();
    void OnList();
    void OnRowList(bool withIcons);
    void OnRowList();
    void OnThumb();
    void OnDetails();
    void OnStat();
    void OnFastEdit();
    // The ribbon's Edit button: fast edit on, or, when it is on, back to the item page or the
    // statistics page the collection shows otherwise.
    void OnFastEditButton();
    void OnFilterTrig();
    void OnTagsTrig();
    void OnFilter();
    void OnSearch();
    void slotScaledThumbs(int value);
    void slotScaledGrid(int value);
    void slotOnThumbSet();
    void OnCatChange();
    void OnThumbSelSet();
    void onExport();
    void onImport();
    void onLayout();
    void onStyle();
    void slotUpdateThumbsSelect();
    void selectCardOfItem(int itemId);
    void stopEditorCamera();
    void OnGridItemDoubleClicked(QTableWidgetItem *item);
    void OnGridItemChanged(QTableWidgetItem *current, QTableWidgetItem *previous);
    void OnGridMouseClick(QMouseEvent *event);
    void OnGridMouseClicked(int column, Qt::SortOrder order);
    void OnThumbMouseContext(QPoint point);
    void OnThreeMouseContext(QPoint point);
    void OnClickColumnAlign();
    void OnGridListMouseClick(QMouseEvent *event);
    void OnCatItemSelected(int index);
    void OnThumbItemChanged(bool force);
    void OnThumbItemChanged();
    void OnThumbItemDoubleClicked();
    void OnGridRowListChange();
    void OnSectionMoved(int logicalIndex, int oldVisualIndex, int newVisualIndex);
    void OnSectionResized(int logicalIndex, int oldSize, int newSize);
    void slotSubSortingList();
    void slotSubSorting();
    // The ribbon's sub-sort as a grid column and order; a negative column for none.
    void headerSubSort(int *column, Qt::SortOrder *order) const;
    int slotSearchSetting(QStringList &fields, CDataFile::FILTERS_OP &op);
    void OnClearSelSearchFiled();
    void OnSelAllSearchFiled();
    void slotOnSearchSetting();
    void slotOnSearch(QString text);

    // CSV transfer.
    void OnExportCSV();
    void OnImportCSV();
    void OnExportCSVSel(bool visible);
    void OnExportCSVSel();
    void OnExportCSVVisible();

    // Online lookup, updates and add-ons.
    void onForcedUpdate();
    void onUpdate();
    void onUpdateAddOns();
    void slotRepFinPars(QNetworkReply *reply);
    void slotLoadParsersList(QNetworkReply *reply);
    void slotLoadItemTemplates(QNetworkReply *reply);
    void OnBookUpdater();
    void OnLookAmazon();
    void OnLookEBay(QString site);
    void OnLookEBayCom();
    void OnLookEBayCoUk();
    void OnLookEBayFr();
    void OnLookEBayDe();
    void OnLookEBayEs();
    void OnLookEBayIt();
    void OnLookDelcampe();
    void replyFinished(QNetworkReply *reply);
    void slotDownloadDataClose();
    void OnUpdateTemplatesSet();
    void OnTemplateSelected();
    void OnPopupTemplates();
    void OnDownloadUpdate();

    // Printing and output.
    void OnPrintItem();
    void OnSavePDFItem();
    void OnSaveHTMLItem();
    void OnPrintPreview();
    void OnReport();
    void OnTACT();
    void OnGenFullPDFReport();
    void OnGFPDFLoadFinished(bool ok);
    void printPreview(QPrinter *printer);
    void printReportPreview(QPrinter *printer);
    void slotOnContentList(int kind);
    void slotOnContentList();
    void slotOnCards();
    void onStopReport();

    // Cloud backup.
    void OnSendDropBox();
    void onSyncDropBox();

private slots:
    void setValueUpdateRpogress(qint64 received, qint64 total);
    void outMessageBox(QString text);
    void dropBoxTokenExpired(QString link);
    void regDropBox();
    void onHandOverList(const QStringList &arguments);

protected:
    void timerEvent(QTimerEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Online lookup (cshelfkeep_online.cpp): the add window's new item, or null when the user
    // closed it without one.
    CDataFile::slinedata *itemFromWeb();
    void buildMenus();
    void connectViews();
    void connectRibbon();
    // Ties a button's click or an action's trigger (`control`) to `run`, which calls the
    // command `name` of `receiver`.
    QObject *linkCommand(QObject *control,
                         QObject *receiver,
                         const std::function<void()> &run,
                         const char *name);
    void restoreGeometry();
    void checkUpdatesWhenDue();
    // The main window (the parent of the central widget and of the ribbon).
    QWidget *mainWindow() const;

    QStringList pendingHandOver;
};
