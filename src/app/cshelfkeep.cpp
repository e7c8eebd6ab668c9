#include "cshelfkeep.h"

#include "cappsettings.h"
#include "ccategorylist.h"
#include "cdatagrid.h"
#include "cinfodlgwin.h"
#include "centrydlgwin.h"
#include "citempreview.h"
#include "clistview.h"
#include "cdrawbutton.h"
#include "clistwidget.h"
#include "clocalhandoverreceiver.h"
#include "cmakeraddresses.h"
#include "cpdfpagerenderer.h"
#include "cprogressdialog.h"
#include "cstatuswidget.h"
#include "ctab.h"
#include "cuihooks.h"
#include "curlopener.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStandardPaths>
#include <QToolButton>
#include <QTreeWidget>
#include <QWebPage>
#include <QWebSettings>

#include <cstdlib>
#include <ctime>

namespace {
// Merges a shipped folder tree into the user's folder, creating the target with its parents;
// what the user already has stays. A missing source leaves the target unchanged.
void installFolder(const QString &source, const QString &target)
{
    if (!QFileInfo(source).isDir())
        return;
    QDir().mkpath(target);
    copyDirFiles(source, target);
}
} // namespace

QString CShelfkeep::firstRunPageAddress()
{
    return CMakerAddresses::firstRunPage();
}

CShelfkeep::CShelfkeep(QWidget *parent)
    : QWidget(parent)
{
    // Quick search: any field contains the text, not case-sensitive.
    fastSearchParam.link = CDataFile::LINK_OR;
    fastSearchParam.op = CDataFile::OP_CONTAINS;
    fastSearchParam.fieldIndex = 0;
    fastSearchParam.caseSensitive = false;
    lastCategorySelection = qMakePair(QString(), -1);

    downloadTimer.setSingleShot(true);
    connect(&downloadTimer, &QTimer::timeout, this, &CShelfkeep::slotDownloadDataClose);
    progressDlg = new CProgressDialog(this);
    progressDlg->setModal(true);
    connect(progressDlg, &CProgressDialog::canceled, this, &CShelfkeep::slotDownloadDataClose);

    std::srand(unsigned(std::time(nullptr)));

    settings = new CAppSettings(this);
    settings->load();
    firstStart = settings->firstRun;
    langTable = settings->translations;
    initTempFolder();
    cardSetMenu = new QMenu(this);

    // The image store has no image folder until a collection is loaded or saved.
    storageSettings = new CStorage::settings;
    storageSettings->tempFolder = getTempPath();
    storage = new CStorage(this, *storageSettings);
    dataFile = new CDataFile(storage, settings, false);
    dataFile->noImage.load(settings->imagesFolder + QStringLiteral("noimage.png"));
    dbHeader = dataFile;
    dbState = dataFile;

    updateManager = new QNetworkAccessManager(this);
    connect(updateManager, &QNetworkAccessManager::finished, this, &CShelfkeep::replyFinished);
    statusWidget = new CStatusWidget(this);
    statusWidget->resize(220, 44);
    statusWidget->setStyleSheet(
            QStringLiteral("QWidget { background: transparent; border: none; }"));
    autoSaveTimer = new QTimer(this);
    connect(autoSaveTimer, &QTimer::timeout, this, &CShelfkeep::OnSaveAfterClosing);
    resumeAutoSave();

    auto makeItemButton = [this](const char *text, const QString &icon) {
        auto *button = new QToolButton(this);
        button->resize(80, 55);
        button->setIcon(QIcon(settings->imagesFolder + icon));
        button->setIconSize(QSize(32, 32));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setText(translate(langTable, QString::fromUtf8(text)));
        return button;
    };
    addButton = makeItemButton("Add", QStringLiteral("add.png"));
    addWebButton = makeItemButton("Add (Web)", QStringLiteral("wadd.png"));
    deleteButton = makeItemButton("Delete", QStringLiteral("delete.png"));

    outerSplitter = new QSplitter(Qt::Horizontal, this);
    innerSplitter = new QSplitter(Qt::Horizontal, this);
    listWidget = new CListWidget(storage, settings, dataFile, &fastSearchParam, innerSplitter);
    categoryList = new CCategoryList(settings, outerSplitter);
    categoryList->setContextMenuPolicy(Qt::CustomContextMenu);
    preview = new CItemPreview(dataFile, innerSplitter);
    connect(preview, &CItemPreview::suspendAutoSave, this, &CShelfkeep::suspendAutoSave);
    connect(preview, &CItemPreview::resumeAutoSave, this, &CShelfkeep::resumeAutoSave);
    connect(categoryList, &CCategoryList::itemSelected, this, &CShelfkeep::OnCatItemSelected);
    connect(categoryList,
            &CCategoryList::customContextMenuRequested,
            this,
            &CShelfkeep::OnThreeMouseContext);
    connect(categoryList,
            &CCategoryList::signalItemDoubleClicked,
            this,
            &CShelfkeep::OnThumbItemDoubleClicked);
    outerSplitter->addWidget(categoryList);
    outerSplitter->addWidget(innerSplitter);
    innerSplitter->addWidget(listWidget);
    innerSplitter->addWidget(preview);
    listWidget->setMinimumHeight(32);
    preview->setMinimumHeight(28);
    categoryList->setMinimumWidth(100);
    listWidget->setMinimumWidth(150);
    preview->setMinimumWidth(200);
    categoryList->tree->setColumnCount(1);
    categoryList->tree->setHeaderHidden(true);

    buildMenus();

    connect(listWidget->cardScaleSlider, &QSlider::valueChanged, this, &CShelfkeep::slotScaledThumbs);
    connect(listWidget->rowHeightSlider, &QSlider::valueChanged, this, &CShelfkeep::slotScaledGrid);
    listWidget->rowHeight = &rowHeight;
    ribbon = new CTab(dataFile, mainWindow());
    listWidget->heightAnchor = ribbon->heightButton;
    listWidget->scaleAnchor = ribbon->scaleButton;
    ribbon->move(7, 0);
    connectRibbon();

    connectViews();

    logoButton = new QPushButton(this);
    logoButton->resize(88, 44);
    logoButton->setStyleSheet(
            QStringLiteral("QWidget, QPushButton { background:transparent; "
                           "border-image: url(%1logo1.png); } \t\t\t\t\t\t "
                           "QPushButton:hover { border-image: url(%1logo1h.png); }")
                    .arg(settings->imagesFolder));
    linkCommand(logoButton, SK_COMMAND(CShelfkeep, this, OnLogo));

    const int themeIndex = qBound(0, settings->currentTheme(), qMax(0, styleActions.size() - 1));
    if (themeIndex < styleActions.size()) {
        styleActions.at(themeIndex)->setChecked(true);
        styleActions.at(themeIndex)->activate(QAction::Trigger);
    }

    title = QStringLiteral("Books Folio Shelfkeep");
    addOnManager = new QNetworkAccessManager(this);
    mainWindow()->setWindowTitle(title);

    restoreGeometry();

    // The stored default layout collapses the category tree to nothing; a new user would not
    // know it is there. The first start shows it; the user's own choice is kept afterwards.
    if (firstStart)
        settings->layoutIndex = 0;
    const int layoutIndex = qBound(0, settings->layoutIndex, layoutActions.size() - 1);
    layoutActions.at(layoutIndex)->setChecked(true);
    layoutActions.at(layoutIndex)->activate(QAction::Trigger);

    seedFolders(settings, firstStart);
    updateControlStatus(false);
    statusWidget->showMessage(
            translate(langTable, QStringLiteral("Starting Tavrin Books Folio Shelfkeep...")));

    startupTimer = new QTimer(this);
    connect(startupTimer, &QTimer::timeout, this, &CShelfkeep::OnTVTimer);
    startupTimer->start(15);

    checkUpdatesWhenDue();
    forcedAddOnUpdate = false;
    onUpdateAddOns();

    pdfPage = new QWebPage(this);
    CPdfPageRenderer::configurePage(pdfPage);
    connect(pdfPage, &QWebPage::loadFinished, this, &CShelfkeep::OnGFPDFLoadFinished);

    auto *receiver = new CLocalHandOverReceiver(QString(), this);
    udpSocket = receiver;
    receiver->listen(); // without its socket the program works on, without hand-over
    connect(receiver, &CHandOverReceiver::listReceived, this, &CShelfkeep::onHandOverList);

    // The file association of ".zfk" is installed with the program's desktop files; nothing
    // is written at run time.

    // Engine operations (backups, restores) report and ask through these hooks; once this
    // widget is gone they only log and cancel.
    const QPointer<CShelfkeep> self(this);
    CUiHooks::setMessageHandler([self](const QString &caption, const QString &text) {
        if (self)
            CInfoDlgWin::message(caption, text, self->settings, self);
        else
            qWarning("%s: %s", qPrintable(caption), qPrintable(text));
    });
    CUiHooks::setFolderChooser([self](const QString &caption) {
        return self ? QFileDialog::getExistingDirectory(self, caption, self->settings->getDocsPath())
                    : QString();
    });
    connect(settings, &CAppSettings::credentialStoreUnavailable, this, [this] {
        CInfoDlgWin::message(translate(langTable, QStringLiteral("Warning")),
                             translate(langTable,
                                       QStringLiteral("No password store is available: the cloud "
                                                      "account stays signed in for this session "
                                                      "only.")),
                             settings,
                             this);
    });
}

CShelfkeep::~CShelfkeep()
{
    // The editor's content may lie in the preview pane (fast edit), which goes first.
    if (entryDlgWin)
        entryDlgWin->reclaimContent();
    QWidget *window = mainWindow();
    settings->windowWidth = window->isMaximized() ? -5 : width();
    settings->windowHeight = height();
    settings->windowX = window->x();
    settings->windowY = window->y();
    const QList<int> outer = outerSplitter->sizes();
    const QList<int> inner = innerSplitter->sizes();
    settings->splitterSizes[0] = outer.value(0);
    settings->splitterSizes[1] = outer.value(1);
    settings->splitterSizes[2] = inner.value(0);
    settings->splitterSizes[3] = inner.value(1);
    settings->save();

    for (QAction *action : qAsConst(cardSetActions)) {
        disconnect(action, &QAction::triggered, this, &CShelfkeep::OnCatChange);
        delete action;
    }
    cardSetActions.clear();
    delete cardSetGroup;
    cardSetGroup = nullptr;

    // The windows, views and panels (the item editor with its camera panel among them, and
    // the ribbon beside this widget) keep plain pointers to the collection, the image store,
    // the settings and members of this widget, and use them while they go: the camera panel
    // parks its open camera in the settings. So everything this widget made goes first, while
    // those objects still exist, and they go last, in the order they use each other.
    delete ribbon;
    ribbon = nullptr;
    QList<QPointer<QObject>> made;
    for (QObject *child : children()) {
        if (child->isWidgetType())
            made.append(child);
    }
    for (QObject *child : children()) {
        if (!child->isWidgetType() && child != settings && child != storage)
            made.append(child);
    }
    for (const QPointer<QObject> &child : qAsConst(made))
        delete child.data();
    entryDlgWin = nullptr;
    delete dataFile;
    dataFile = nullptr;
    dbHeader = dbState = nullptr;
    delete storage;
    storage = nullptr;
    delete storageSettings;
    storageSettings = nullptr;
    delete settings;
    settings = nullptr;
}

QWidget *CShelfkeep::mainWindow() const
{
    return parentWidget() ? parentWidget() : const_cast<CShelfkeep *>(this);
}

void CShelfkeep::restoreGeometry()
{
    QWidget *window = mainWindow();
    window->setMinimumSize(1000, 400);
    QScreen *screen = window->screen();
    settings->screenNumber = qMax(0, QGuiApplication::screens().indexOf(screen));
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 650);

    int w = 1024;
    int h = 650;
    int x = (area.width() - w) / 2;
    int y = (area.height() - h) / 2;
    if (settings->saveGeometry) {
        w = settings->windowWidth;
        h = settings->windowHeight;
        x = settings->windowX;
        y = settings->windowY;
    }
    if (w > area.width())
        w = area.width();
    if (h > area.height())
        h = area.height();
    if (x < area.left())
        x = area.left();
    if (y < area.top())
        y = area.top();
    if (x > area.right() - w)
        x = area.left();
    if (y > area.bottom() - h)
        y = area.top();

    if (w == -5) {
        window->resize(1024, 650);
        window->move((area.width() - 1024) / 2, (area.height() - 650) / 2);
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
    } else {
        window->resize(w, h);
        window->move(x, y);
    }
    update();
}

void CShelfkeep::seedFolders(CAppSettings *settings, bool firstStart)
{
    const QString dataFolder = settings->dataRoot;
    if (firstStart) {
        const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                             + QStringLiteral("/Tavrin Folio Shelfkeep Docs");
        installFolder(settings->appFolder + QStringLiteral("samples"), docs);
        settings->addCollectionsFromFolder(docs);
        settings->save();
    }
    if (!QFile::exists(dataFolder + QStringLiteral("/TavrinFS/parser") + QStringLiteral(".prb")))
        installFolder(settings->templatesFolder + QStringLiteral("parsers"),
                      dataFolder + QStringLiteral("/TavrinFS"));
    const QString previewTemplates = dataFolder + QStringLiteral("/TavrinFS/templatePreview")
                                     + QStringLiteral(".zfk") + QLatin1Char('/');
    if (QDir(previewTemplates).entryList({QStringLiteral("*.html")}, QDir::Files).isEmpty())
        installFolder(settings->templatesFolder + QStringLiteral("templatePreview"),
                      dataFolder + QStringLiteral("/TavrinFS/templatePreview")
                              + QStringLiteral(".zfk"));
}

void CShelfkeep::checkUpdatesWhenDue()
{
    const int code = settings->updateCheckInterval;
    if (code <= 0)
        return;
    QDateTime due = settings->lastUpdateCheck;
    if (code == 1)
        due = due.addDays(1);
    else if (code == 2)
        due = due.addDays(7);
    else
        due = due.addMonths(1);
    if (QDateTime::currentDateTimeUtc() > due) {
        silentUpdateCheck = true;
        checkForUpdates();
    }
}

void CShelfkeep::OnTVTimer()
{
    ++startupTicks;
    if (startupTicks < 5) {
        mainWindow()->update();
        return;
    }
    startupTimer->stop();
    startupTimer->deleteLater();
    startupTimer = nullptr;
    if (firstStart)
        CUrlOpener::openWebPage(firstRunPageAddress());
    preview->showWelcome();
    if (!dataFile->fileName.isEmpty() || !dataFile->folder.isEmpty())
        openNamedCollection();
    else
        OnOpenDoc(false);
    mainWindow()->update();
}

void CShelfkeep::onHandOverList(const QStringList &arguments)
{
    pendingHandOver = arguments;
    listenUPDParam();
}

bool CShelfkeep::handOverWelcome() const
{
    return !busy && !handingOver && !QApplication::activeModalWidget()
           && !QApplication::activePopupWidget();
}

// A later start of the program handed its arguments over: open the collection it names. While
// a modal window, a popup or the hand-over's own question or message is open, or a command
// holds the window busy, the request is dropped, never queued: it would otherwise open another
// collection under a window that still works on this one.
void CShelfkeep::listenUPDParam()
{
    const QStringList list = pendingHandOver;
    pendingHandOver.clear();
    if (list.size() < 2 || !handOverWelcome() || !CHandOverMessage::isCollectionPath(list.at(1)))
        return;
    // Only an existing regular file: a pipe would block the reader, and a path nobody can
    // open would only fill the recent list and the settings file.
    const QFileInfo info(list.at(1));
    if (!CHandOverMessage::isOpenableCollection(info.absoluteFilePath()))
        return;
    handingOver = true;
    // A save that failed said so; the changes stay open rather than being replaced.
    if (offerToSave(QStringLiteral("Would you like to save changes?"))) {
        settings->addRecentFile(info.absoluteFilePath(), true);
        dataFile->fileName = info.fileName();
        dataFile->folder = info.absolutePath();
        openNamedCollection();
    }
    // Requests that came while this one was under way are not acted on afterwards either.
    udpSocket->dropWaiting();
    handingOver = false;
}

void CShelfkeep::openNamedCollection()
{
    const bool wasOpen = !dataFile->isNull();
    OnOpenDoc(true);
    if (!wasOpen && dataFile->isNull())
        OnOpenDoc(false);
}

// Closing the main window: offer to save, then end the event loop. Only a save that failed
// can keep the window open.
void CShelfkeep::OnExit()
{
    exitCancelled = false;
    // A save that failed leaves the changes in memory only: quit without them only when the
    // user says so.
    if (!offerToSave(QStringLiteral("Save changes?"))
        && CInfoDlgWin::question(translate(langTable, QStringLiteral("Warning")),
                                 translate(langTable, QStringLiteral("Can't save DB!"))
                                         + QStringLiteral("\r\n")
                                         + translate(langTable,
                                                     QStringLiteral("Quit without saving?")),
                                 settings,
                                 this)
                   != 0) {
        exitCancelled = true;
        return;
    }
    QCoreApplication::exit(0);
}
