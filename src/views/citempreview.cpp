// The preview pane: its three modes (item page, statistics, fast edit), its layout, the
// Layout menu and the links of the page. The pages themselves are in citempreview_render.cpp.
#include "citempreview.h"

#include "cappsettings.h"
#include "cfastedit.h"
#include "cinfodlgwin.h"
#include "cpreviewview.h"
#include "cstats.h"
#include "cstatsdlg.h"
#include "cstatsdlgwin.h"
#include "curlopener.h"
#include "uihelpers.h"

#include <QAction>
#include <QActionGroup>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOption>

// Three pages share the same place in the pane, and each mode slot shows one and hides the other
// two. fillTemplateMenu triggers the current layout's action, which has OnTemplateChange build the
// page. Clicked links come back through OnLink, which decides what may be opened. The statistics
// slots work on one shared panel, and a changed setting clears its cache before the panel is
// recalculated. updateSize lays everything out on each resize and when fast edit takes an editor.
CItemPreview::CItemPreview(CDataFile *dataFile, QWidget *parent)
    : QWidget(parent)
    , dataFile(dataFile)
{
    // The menus are owned by the widget two levels up where there is one, so they are destroyed
    // with it and not with the pane.
    QWidget *menuParent = parent && parent->parentWidget() ? parent->parentWidget() : this;
    layoutMenu = new QMenu(translate(langTable(), QStringLiteral("Layout")), menuParent);
    layoutGroup = new QActionGroup(this);

    viewBackdrop = new QWidget(this);
    viewBackdrop->move(0, 2);
    view = new CPreviewView(dataFile, this);
    view->move(2, 4);
    connect(view, &QWebView::linkClicked, this, &CItemPreview::OnLink);
    connect(view, &CPreviewView::pictureOpened, this, [](const QString &path) {
        CUrlOpener::openFile(path);
    });

    statMenu = new QMenu(menuParent);
    statsArea = new QScrollArea(this);
    stats = new CStats(dataFile, statsArea);
    stats->resize(100, int(280 * uiScale()));
    statsArea->setWidget(stats);
    statsArea->setStyleSheet(QStringLiteral("QScrollArea {background: white;}"));
    statsArea->move(0, 2);

    fastEditArea = new QScrollArea(this);
    // Created without a parent because setWidget hands it to the scroll area, which then owns it.
    fastEditLabel = new CFastEdit;
    fastEditArea->setWidget(fastEditLabel);
    fastEditArea->setStyleSheet(QStringLiteral("QScrollArea {background: white;}"));
    fastEditArea->hide();
    fastEditLabel->setMinimumWidth(int(800 * uiScale()));

    OnDetails();

    // Later children lie above earlier siblings, so these two strips, created after the pages,
    // cover the left and top edge. resizeEvent keeps them 5 px thick.
    leftEdge = new QWidget(this);
    topEdge = new QWidget(this);
}

double CItemPreview::uiScale() const
{
    return dataFile && dataFile->settings ? dataFile->settings->uiScale : 1.0;
}

const CTranslationTable *CItemPreview::langTable() const
{
    return dataFile && dataFile->settings ? dataFile->settings->translations : nullptr;
}

// --- modes ------------------------------------------------------------------------------------

void CItemPreview::OnDetails()
{
    view->show();
    viewBackdrop->show();
    stats->hide();
    statsArea->hide();
    fastEditArea->hide();
}

void CItemPreview::OnStat()
{
    view->hide();
    viewBackdrop->hide();
    fastEditArea->hide();
    statsArea->show();
    stats->show();
    stats->recalc();
    stats->repaint();
}

void CItemPreview::OnFastEdit(QWidget *editor)
{
    // A null editor is allowed: the area is then shown without one, and updateSize draws no
    // picture.
    fastEditor = editor;
    view->hide();
    viewBackdrop->hide();
    stats->hide();
    statsArea->hide();
    fastEditArea->show();
    if (editor) {
        // setParent hides a widget, so an editor already in place is not parented again, and show
        // comes after this step.
        if (editor->parentWidget() != fastEditLabel)
            editor->setParent(fastEditLabel);
        editor->show();
        // The first pass reads the scroll bar before it resizes the label, and that resize can
        // show or hide the bar. The second pass then works with the right bar width.
        updateSize();
        updateSize();
    }
}

bool CItemPreview::isFastEditActive() const
{
    // Hidden is asked rather than visible, so the mode counts as active even while the pane itself
    // is not on screen.
    return !fastEditArea->isHidden();
}

void CItemPreview::updateSize()
{
    const int w = width();
    const int h = height();
    const double s = uiScale();
    // The panel takes the pane's height while that leaves room for its charts, else it keeps
    // its own and the area scrolls.
    if (260 * s < h - 20) {
        // At scale 1 and a height of 300, 260 is below 280 and the panel becomes 296 high. At a
        // height of 280 the test fails, and it gets 274 with the bar on.
        stats->resize(stats->width(), h - 4);
        statsArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else {
        stats->resize(stats->width(), int(260 * s + 14));
        statsArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
    const QSize pageSize(w, qMax(0, h - 4 - bottomReserve));
    for (QWidget *page : {static_cast<QWidget *>(view), viewBackdrop,
                          static_cast<QWidget *>(statsArea)}) {
        page->move(0, topOffset);
        page->resize(pageSize);
    }
    fastEditArea->resize(w, h);
    fastEditLabel->setMinimumWidth(int(800 * s));
    const int bar = fastEditArea->verticalScrollBar()->isVisible()
                            ? fastEditArea->verticalScrollBar()->width()
                            : 0;
    // With scale 1 and a 17 px bar, a pane 1000 wide gives 983; one 700 wide gives 800, and the
    // area scrolls sideways.
    fastEditLabel->resize(qMax(fastEditLabel->minimumWidth(), w - bar), int(570 * s));
    if (fastEditArea->isVisible() && fastEditor) {
        fastEditor->resize(fastEditLabel->size());
        // The label shows a picture of the editor underneath it, so that the pane never shows
        // an empty frame while the editor lays itself out.
        QPixmap picture(fastEditLabel->size());
        picture.fill(Qt::white);
        fastEditor->render(&picture, QPoint(), QRegion(),
                           QWidget::DrawWindowBackground | QWidget::DrawChildren);
        fastEditLabel->setPixmap(picture);
    }
}

// A QWidget subclass gets its style sheet background only when it draws PE_Widget itself.
void CItemPreview::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void CItemPreview::resizeEvent(QResizeEvent *)
{
    updateSize();
    leftEdge->resize(5, height());
    topEdge->resize(width(), 5);
}

// --- the Layout menu --------------------------------------------------------------------------

void CItemPreview::fillTemplateMenu()
{
    qDeleteAll(layoutActions);
    layoutActions.clear();
    layoutMenu->clear();
    if (!dataFile)
        return;
    for (int i = 0; i < dataFile->layouts.size(); ++i) {
        const QString name = dataFile->layouts.at(i).name;
        // Only the first layout's name is looked up for translation; the others are shown as
        // stored. The group as parent also takes the action in and makes the choice exclusive.
        auto *action = new QAction(i == 0 ? translate(langTable(), name) : name, layoutGroup);
        action->setCheckable(true);
        layoutMenu->addAction(action);
        layoutActions << action;
        connect(action, &QAction::triggered, this,
                static_cast<void (CItemPreview::*)()>(&CItemPreview::OnTemplateChange));
    }
    if (dataFile->currentLayout >= unsigned(layoutActions.size()))
        dataFile->currentLayout = 0;
    if (layoutActions.isEmpty())
        return;
    QAction *current = layoutActions.at(int(dataFile->currentLayout));
    current->setChecked(true);
    // Checking alone emits no triggered signal. Activating does, and that runs OnTemplateChange,
    // so filling the menu also rebuilds the page.
    current->activate(QAction::Trigger);
}

// --- links ------------------------------------------------------------------------------------

void CItemPreview::OnLink(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")
        || scheme == QLatin1String("mailto")) {
        CUrlOpener::open(url);
        return;
    }
    if (!url.isLocalFile())
        return;
    // A file link opens the file with its own program: only a file kept with the collection,
    // and only when the user agrees, since a text may name any file at all.
    QUrl local = url;
    // With a host set, toLocalFile would return a network path starting with //localhost, which
    // names a different place.
    if (local.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        local.setHost(QString());
    // canonicalFilePath resolves links and .. parts, and returns an empty text for a file that
    // does not exist.
    const QString path = QFileInfo(local.toLocalFile()).canonicalFilePath();
    const QString folder = QFileInfo(userFilesFolder()).canonicalFilePath();
    // The added slash keeps a neighbour such as custom-files2 from passing as the folder.
    if (path.isEmpty() || folder.isEmpty() || !path.startsWith(folder + QLatin1Char('/')))
        return;
    const CAppSettings *settings = dataFile ? dataFile->settings : nullptr;
    const int answer = CInfoDlgWin::question(
            translate(langTable(), QStringLiteral("Question")),
            translate(langTable(), QStringLiteral("Open this file?")) + QStringLiteral("\r\n")
                    + QFileInfo(path).fileName(),
            const_cast<CAppSettings *>(settings),
            this);
    if (answer == 0)
        CUrlOpener::openFile(path);
}

// --- statistics -------------------------------------------------------------------------------

void CItemPreview::OnPrint() { }

void CItemPreview::slotStatsDialog()
{
    slotStatsRefresh();
    emit suspendAutoSave();
    auto *window = new CStatsDlgWin(dataFile, dataFile ? dataFile->settings : nullptr, stats, this);
    // Centred over the main window, not at its corner, and kept on its screen.
    window->resize(window->content->size());
    centreWindowOver(window, this->window(), window->size());
    fitWindowToScreen(window);
    window->exec();
    emit resumeAutoSave();
    delete window;
}

void CItemPreview::slotStatsRefresh()
{
    stats->clearCache(true);
    stats->recalc();
    stats->repaint();
}

void CItemPreview::slotStatSettings()
{
    for (QAction *action : qAsConst(statActions))
        action->disconnect();
    // The actions are children of the old group, so they go first; deleting the group first would
    // delete them and leave dangling pointers in statActions.
    qDeleteAll(statActions);
    statActions.clear();
    statMenu->clear();
    delete statGroup;
    statGroup = new QActionGroup(this);
    const QStringList names = stats->settingNames();
    for (int i = 0; i < names.size(); ++i) {
        auto *action = new QAction(names.at(i), statGroup);
        action->setCheckable(true);
        action->setChecked(i == stats->calc.selectedIndex);
        statMenu->addAction(action);
        statActions.append(action);
        connect(action, &QAction::triggered, this, &CItemPreview::OnCatChange);
    }
    // Without an anchor, or once its widget is gone, the menu opens at the pane's top left corner.
    if (statMenuAnchor)
        statMenu->popup(statMenuAnchor->mapToGlobal(statMenuAnchor->pos()) - QPoint(0, 39));
    else
        statMenu->popup(mapToGlobal(QPoint(0, 0)));
}

void CItemPreview::OnCatChange()
{
    // An action's position in statActions is its index in settingNames, and therefore the value
    // stored as selectedIndex.
    int checked = -1;
    for (int i = 0; i < statActions.size() && checked < 0; ++i)
        if (statActions.at(i)->isChecked())
            checked = i;
    if (checked < 0)
        return;
    stats->calc.selectedIndex = checked;
    stats->saveSettings();
    stats->clearCache(true);
    stats->recalc();
    if (dataFile)
        dataFile->modified = true;
    stats->repaint();
}
