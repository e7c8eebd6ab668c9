/*
 * Turns typed text or a scanned code into a found item or a new record for the collection. A 200
 * ms tick watches the two edits and starts a search once they rest; the search runs either in the
 * Script engine or over web pages in this dialog, as engineRoad decides. Both roads fill the same
 * parallel lists, with the link or id of a row in ahref at the row's index. Choosing a row fetches
 * the item, and getFields applies it and closes the window. The flags listing and loadingItem
 * decide which late answers still count, and resultCode tells how the dialog ended.
 */
#include "caddlg.h"

#include "cappsettings.h"
#include "ccamscanwidget.h"
#include "cinfodlgwin.h"
#include "clookupnetwork.h"
#include "cparsersettings.h"
#include "cscriptrunner.h"
#include "cthemeresources.h"
#include "ctranslate.h"
#include "script.h"
#include "uihelpers.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QNetworkReply>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>
#include <QWebFrame>
#include <QWebPage>

namespace {

// Shared by all dialogs and read when an item load starts, so a change does not affect a wait that
// is already running.
int itemWaitMs = 20000;
const int dialogWidth = 930;
const int dialogHeight = 410;

} // namespace

void CAddDlg::setItemTimeout(int ms)
{
    itemWaitMs = ms;
}

int CAddDlg::itemTimeout()
{
    return itemWaitMs;
}

// Returns ten or thirteen characters, or an empty string when the text is not a complete code.
// Only ASCII digits and X are kept, so "0-8044-2957-x" becomes "080442957X". An X before the tenth
// place fails the pattern: "Box 1234567890" gives "X1234567890" and thus nothing. The check digit
// is not verified.
QString CAddDlg::normaliseCode(const QString &text)
{
    QString compact;
    for (const QChar c : text) {
        // isDigit accepts the digits of other scripts too; the range test keeps them out of the
        // code.
        if (c.isDigit() && c.unicode() < 128)
            compact += c;
        else if (c == QLatin1Char('X') || c == QLatin1Char('x'))
            compact += QLatin1Char('X');
    }
    static const QRegularExpression valid(QStringLiteral("^(\\d{13}|\\d{9}[\\dX])$"));
    return valid.match(compact).hasMatch() ? compact : QString();
}

// Joins the words with "+" after the prefix: "q=" with "war", an empty word and "peace" gives
// "q=war+peace". Each word is percent-encoded on its own, so a plus sign typed by the user becomes
// %2B and cannot be taken for a separator.
QString CAddDlg::searchAddress(const QString &prefix, const QStringList &words)
{
    QString address = prefix;
    // Tracks the first word written, not the first in the list, so leading empty words leave no
    // stray "+".
    bool first = true;
    for (const QString &word : words) {
        if (word.isEmpty())
            continue;
        if (!first)
            address += QLatin1Char('+');
        address += QString::fromLatin1(QUrl::toPercentEncoding(word));
        first = false;
    }
    return address;
}

QString CAddDlg::tr2(const QString &text) const
{
    return translate(settings ? settings->translations : nullptr, text);
}

// The order matters: widgets come before the connections that use them, the engine and the script
// host before the sources are loaded, and the tick starts last because its handler reads nearly
// all of them.
CAddDlg::CAddDlg(CDataFile *data, CAppSettings *settings, QWidget *parent)
    : CParserTools(parent)
    , settings(settings)
{
    // 1. Members, the engine and the collection.
    windowTitleText = tr2(QStringLiteral("Add"));
    // The engine gets no QObject parent, so the destructor has to delete it.
    script = new Script(data, nullptr);
    dataFile = data;
    setMouseTracking(true);
    CThemeResources *theme = settings ? settings->theme : nullptr;
    auto style = [theme](QWidget *widget, int role) {
        if (theme)
            theme->applyStyle(widget, role);
    };
    const QString images = settings ? settings->imagesFolder : QString();
    placeholder = QPixmap(images + QStringLiteral("noimage.png"));
    // A missing or unreadable picture file gives a null pixmap; a plain grey square then keeps the
    // result rows uniform.
    if (placeholder.isNull()) {
        placeholder = QPixmap(64, 64);
        placeholder.fill(QColor(220, 220, 220));
    } else {
        placeholder = placeholder.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }

    // 2. The widgets.
    const int h = dialogHeight;
    auto label = [&](const QString &text, int x, int y, int w) {
        auto *widget = new QLabel(text, this);
        widget->setGeometry(x, y, w, 24);
        style(widget, 9);
        return widget;
    };
    titleLabel = label(tr2(QStringLiteral("Title")) + QStringLiteral(", ")
                               + tr2(QStringLiteral("Author")),
                       10,
                       5,
                       200);
    titleEdit = new QLineEdit(this);
    titleEdit->setGeometry(10, 30, 500, 24);
    style(titleEdit, 10);
    // Places the button inside the right end of the edit, so the edit needs its geometry first: at
    // x 10 and width 500 the button starts at 488. It is created after the edit and therefore lies
    // on top of it. The tick shows and hides it.
    auto clearButton = [&](QLineEdit *edit) {
        auto *button = new QPushButton(this);
        button->setGeometry(edit->x() + edit->width() - 22, edit->y() + 2, 20, 20);
        button->hide();
        if (theme)
            button->setStyleSheet(theme->closeButtonStyle);
        connect(button, &QPushButton::clicked, edit, &QLineEdit::clear);
        return button;
    };
    titleClear = clearButton(titleEdit);
    resultList = new QListWidget(this);
    resultList->setGeometry(10, 60, 500, 250);
    resultList->setIconSize(QSize(64, 64));
    resultList->setMovement(QListView::Static);
    resultList->setSpacing(1);
    resultList->setWordWrap(true);
    resultList->setMinimumHeight(64);
    style(resultList, 4);
    codeLabel = label(tr2(QStringLiteral("ISBN / Barcode")), 530, 5, 200);
    codeEdit = new QLineEdit(this);
    codeEdit->setGeometry(520, 30, 200, 24);
    style(codeEdit, 10);
    codeClear = clearButton(codeEdit);
    camera = new CCamScanWidget(settings, this);
    camera->setGeometry(520, 60, 400, 300);
    auto toolButton = [&](const QString &text, const QString &icon, int x) {
        auto *button = new QToolButton(this);
        button->setText(text);
        button->setIcon(QIcon(images + icon));
        button->setIconSize(QSize(24, 24));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setGeometry(x, h - 60, 120, 44);
        style(button, 1);
        return button;
    };
    autoAddButton = toolButton(tr2(QStringLiteral("Auto-Add")), QStringLiteral("badd.png"), 10);
    connect(autoAddButton, &QToolButton::clicked, this, &CAddDlg::OnAdd);
    manualButton = toolButton(tr2(QStringLiteral("Manual")), QStringLiteral("badd.png"), 140);
    connect(manualButton, &QToolButton::clicked, this, &CAddDlg::OnManual);
    searchDiscButton = toolButton(tr2(QStringLiteral("Search on disc")),
                                  QStringLiteral("badd.png"),
                                  270);
    searchDiscButton->hide();
    connect(searchDiscButton, &QToolButton::clicked, this, &CAddDlg::OnSearch);
    sourceLabel = label(tr2(QStringLiteral("Get info from:")), 340, h - 65, 120);
    localisationLabel = label(tr2(QStringLiteral("Localization")), 525, h - 65, 120);
    sourceList = new QComboBox(this);
    sourceList->setGeometry(340, h - 41, 170, 25);
    style(sourceList, 14);
    localisationList = new QComboBox(this);
    localisationList->setGeometry(525, h - 41, 170, 25);
    style(localisationList, 14);
    settingsButton = new QToolButton(this);
    settingsButton->setIcon(QIcon(images + QStringLiteral("manager.png")));
    settingsButton->setToolTip(tr2(QStringLiteral("Settings")));
    settingsButton->setGeometry(710, h - 41, 30, 25);
    style(settingsButton, 1);
    connect(settingsButton, &QToolButton::clicked, this, &CAddDlg::slotOpenParserSet);
    style(this, 0);
    // The text never runs under the clear buttons.
    for (QLineEdit *edit : {titleEdit, codeEdit})
        edit->setStyleSheet(edit->styleSheet()
                            + QStringLiteral(" QWidget { padding: 0px 22px 0px 0px; }"));

    // 3. The result page and the list.
    searchPage = newReadingPage(false);
    connect(searchPage, &QWebPage::loadFinished, this, &CAddDlg::pageFinished);
    connect(resultList, &QListWidget::itemDoubleClicked, this, &CAddDlg::OnItemDoubleClicked);
    connect(camera, &CCamScanWidget::codeReady, this, &CAddDlg::OnCodeReady);

    // 4. The window.
    resize(dialogWidth, dialogHeight);
    // The dialog is a panel inside a parent window, and title, size and flags belong to that
    // window. Equal minimum and maximum sizes make it fixed.
    if (QWidget *window = parentWidget()) {
        window->setWindowTitle(windowTitleText);
        window->setMinimumSize(dialogWidth, dialogHeight);
        window->setMaximumSize(dialogWidth, dialogHeight);
        window->resize(dialogWidth, dialogHeight);
        QWidget *owner = window->parentWidget();
        const QWidget *over = owner ? (owner->parentWidget() ? owner->parentWidget() : owner)
                                    : nullptr;
        centreWindowOver(window, over, QSize(dialogWidth, dialogHeight));
        // Qt hides a visible window when its flags change, so the window has to be shown after
        // this.
        window->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                               | Qt::CustomizeWindowHint);
    }

    // 5.-7. Engine signals, picture managers and the scripts' host.
    connect(script, &Script::searchResult, this, &CAddDlg::searchResult);
    connect(script, &Script::statusMes, this, &CAddDlg::statusMes);
    connect(script, &Script::blockInterface, this, &CAddDlg::finish);
    // Only a failed search is noted here. A failed item lookup is recognised in finish by its
    // empty item.
    connect(script, &Script::connectionFailed, this, [this] {
        if (!loadingItem)
            searchFailed = true;
    });
    // On the page road an item with pictures is built when this signal arrives; one without
    // pictures is built directly in ppageFinished.
    connect(this, &CParserTools::loadedImage, this, qOverload<>(&CAddDlg::getFields));
    pictureManager = new CLookupNetworkManager(this);
    pictureManager2 = new CLookupNetworkManager(this);
    connect(pictureManager, &QNetworkAccessManager::finished, this, &CParserTools::imreplyFinished);
    connect(pictureManager2,
            &QNetworkAccessManager::finished,
            this,
            &CParserTools::imreplyFinished2);
    registerScriptHost();
    itemTimer = new QTimer(this);
    itemTimer->setSingleShot(true);
    connect(itemTimer, &QTimer::timeout, this, &CAddDlg::ppageTimeout);

    // 8. Sources, then the tick.
    initSources();
    tickTimer = startTimer(200);
}

// The pages and the engine are deleted by hand while the widgets and lists that their slots use
// still exist.
CAddDlg::~CAddDlg()
{
    if (tickTimer >= 0)
        killTimer(tickTimer);
    delete searchPage;
    delete itemPage;
    delete script;
}

// --- sources ----------------------------------------------------------------------------------

void CAddDlg::initSources()
{
    // Clearing and refilling the boxes emits index changes. Connected slots would save those
    // passing states over the remembered source, so the connections are cut first and made again
    // after the choice is restored.
    disconnect(sourceList, nullptr, this, nullptr);
    disconnect(localisationList, nullptr, this, nullptr);
    disconnect(localisationList, nullptr, script, nullptr);
    sourceList->clear();
    parserData = loadParserFile(settings);
    script->setParser(parserData);
    // A package without entries leaves the controls disabled, which also stops the tick from
    // searching. The settings button is not among those controls and stays usable.
    if (parserData.entries.isEmpty()) {
        disableControls();
        return;
    }
    enableControls();
    sourceList->addItems(script->parserNames());
    const QString remembered = dataFile ? dataFile->options.value(QStringLiteral("parsersName"))
                                        : QString();
    QString localisation;
    if (!remembered.isEmpty()) {
        // The stored form is the source, "[#]" and the localisation: "Amazon[#].Com" splits into
        // "Amazon" and ".Com". A value without the separator gives an empty localisation, and
        // fillLocalisations then picks the first one.
        const QStringList parts = remembered.split(QStringLiteral("[#]"));
        localisation = parts.value(1);
        // A source that the package no longer has gives index -1, so nothing is selected and the
        // current text is empty.
        sourceList->setCurrentIndex(sourceList->findText(parts.at(0), Qt::MatchExactly));
    } else {
        sourceList->setCurrentIndex(0);
    }
    connect(sourceList,
            qOverload<int>(&QComboBox::currentIndexChanged),
            this,
            qOverload<int>(&CAddDlg::slotParserSel));
    slotParserSel(QString(), localisation);
}

// The one switch between the two roads. It is evaluated afresh from the selected source on each
// call, so the source must not change while an item is loading; OnAdd disables the box for that
// reason.
bool CAddDlg::engineRoad() const
{
    return Script::servesSource(parserData, sourceList->currentText());
}

// Engine sources, and an empty selection, offer the engine's localisations; page sources have just
// ".Com". An unknown wish falls back to the first row.
void CAddDlg::fillLocalisations(const QString &wanted)
{
    localisationList->clear();
    if (engineRoad() || sourceList->currentText().isEmpty())
        localisationList->addItems(script->localisationNames());
    else
        localisationList->addItem(QStringLiteral(".Com"));
    const int index = localisationList->findText(wanted, Qt::MatchExactly);
    localisationList->setCurrentIndex(index >= 0 ? index : 0);
}

// Used when the sources are loaded. The boxes are set before their save slot is connected, so
// restoring a choice does not write it back on the first run. The unique connections keep a
// repeated call from doubling the slots.
void CAddDlg::slotParserSel(const QString &, const QString &localisation)
{
    script->setTypeOperation(sourceList->currentText());
    fillLocalisations(localisation);
    script->setLang(localisationList->currentText());
    connect(sourceList,
            qOverload<int>(&QComboBox::currentIndexChanged),
            this,
            &CAddDlg::slotParserSave,
            Qt::UniqueConnection);
    connect(localisationList,
            qOverload<int>(&QComboBox::currentIndexChanged),
            this,
            &CAddDlg::slotParserSave,
            Qt::UniqueConnection);
    connect(localisationList,
            &QComboBox::currentTextChanged,
            script,
            &Script::setLang,
            Qt::UniqueConnection);
}

void CAddDlg::slotParserSel(int)
{
    script->setTypeOperation(sourceList->currentText());
    // Refilling would report several passing localisations to the engine and the options. The
    // signals are held back, and the final state is passed on once by the two calls below.
    const QSignalBlocker blocker(localisationList);
    fillLocalisations(QString());
    script->setLang(localisationList->currentText());
    slotParserSave(0);
}

void CAddDlg::slotParserSave(int)
{
    // Forgetting the last query makes the next tick treat unchanged text as new, so a change of
    // source or localisation repeats the search.
    lastTitle.clear();
    lastCode.clear();
    if (dataFile) {
        dataFile->options.insert(QStringLiteral("parsersName"),
                                 sourceList->currentText() + QStringLiteral("[#]")
                                         + localisationList->currentText());
    }
}

// Finds the package entry of a page source by a name such as "Source[#].COM", with the
// localisation in capitals. Without a match the first entry serves, and -1 means an empty package.
// In an entry, script 0 gives the search address, script 1 reads the result page and script 2 the
// item page.
int CAddDlg::pageEntryIndex() const
{
    const QString name = sourceList->currentText() + QStringLiteral("[#]")
                         + localisationList->currentText().toUpper();
    const int index = parserData.entryPosition(name);
    if (index >= 0)
        return index;
    return parserData.entries.isEmpty() ? -1 : 0;
}

// Unlike pageEntryIndex it has no fallback: the label is empty unless the package has exactly this
// entry. The localisation keeps its shown spelling, as in "Source(.Com)".
QString CAddDlg::pageEntryLabel() const
{
    const QString name = sourceList->currentText() + QStringLiteral("[#]")
                         + localisationList->currentText().toUpper();
    if (parserData.entryPosition(name) < 0)
        return QString();
    return sourceList->currentText() + QLatin1Char('(') + localisationList->currentText()
           + QLatin1Char(')');
}

QString CAddDlg::selectionScript()
{
    if (engineRoad())
        return script->fieldSelection(sourceList->currentText());
    const int entry = pageEntryIndex();
    // value(2) gives an empty script when the entry has fewer than three.
    return entry >= 0 ? parserData.entries.at(entry).scripts.value(2) : QString();
}

// --- controls and the tick --------------------------------------------------------------------

void CAddDlg::setControlsEnabled(bool on)
{
    for (QWidget *widget : std::initializer_list<QWidget *> {titleEdit,
                                                             codeEdit,
                                                             autoAddButton,
                                                             manualButton,
                                                             searchDiscButton,
                                                             resultList,
                                                             sourceList,
                                                             localisationList,
                                                             titleClear,
                                                             codeClear})
        widget->setEnabled(on);
}

void CAddDlg::disableControls()
{
    setControlsEnabled(false);
}

void CAddDlg::enableControls()
{
    setControlsEnabled(true);
}

void CAddDlg::showLine(const QString &text)
{
    resultList->clear();
    resultList->addItem(text);
}

// Waits until typing rests. The first tick that sees a new text sets the count to 0 and the fourth
// unchanged one brings it to 4, so a search starts about 800 ms after the change was noticed.
void CAddDlg::timerEvent(QTimerEvent *)
{
    if (!sourceList->isEnabled())
        return;
    const QString title = titleEdit->text();
    QString code = codeEdit->text();
    titleClear->setVisible(!title.isEmpty());
    codeClear->setVisible(!code.isEmpty());
    // Tests the raw code, before it is normalised: a half-typed code is not an empty query and
    // must not wipe the list.
    if (title.isEmpty() && code.isEmpty() && !listing)
        resultList->clear();
    // From here an incomplete code counts as empty, so it starts no search of its own.
    code = normaliseCode(code);
    if (title == pendingTitle && code == pendingCode) {
        // The cap keeps the counter from growing without end while the dialog stands idle.
        if (stableTicks < 1000)
            ++stableTicks;
    } else {
        stableTicks = 0;
        pendingTitle = title;
        pendingCode = code;
        // After a failed connection the query still counts as done, so it is not repeated at every
        // tick. The next edit forgets it, and typing a letter and deleting it again then retries
        // the same text.
        if (searchFailed) {
            searchFailed = false;
            lastTitle.clear();
            lastCode.clear();
        }
    }
    if (stableTicks > 3 && (title != lastTitle || code != lastCode)) {
        lastTitle = title;
        lastCode = code;
        // Tells a searchResult loop that is still downloading covers to stop, since its rows
        // belong to the old query.
        queryChanged = true;
        // A single letter is remembered as handled but not searched for.
        if (title.size() > 1 || code.size() > 1) {
            if (!listing)
                showLine(tr2(QStringLiteral("Searching online ...")));
            startSearch(title, code);
        }
    }
}

void CAddDlg::startSearch(const QString &title, const QString &code)
{
    CScriptRunner::beginLookup();
    inputTitle(title);
    inputCode(code);
    if (engineRoad()) {
        script->search(title,
                       code,
                       sourceList->currentText(),
                       QStringLiteral("Books"),
                       localisationList->currentText());
        return;
    }
    if (!sourceList->isEnabled())
        return;
    // Commas become spaces and the second simplified call closes the gaps: "Smith, John" ends as
    // the words "Smith" and "John".
    QString query = (title + QLatin1Char(' ') + code).simplified();
    query.replace(QLatin1Char(','), QLatin1Char(' '));
    query = query.simplified();
    const QStringList words = query.split(QLatin1Char(' '));
    ahref.clear();
    ahreftext.clear();
    ahrefi.clear();
    ahrefpx.clear();
    const int entry = pageEntryIndex();
    const QString s = entry >= 0 ? parserData.entries.at(entry).scripts.value(0) : QString();
    QString address;
    // A single line is an address prefix to which the words are added. Text with a line break is a
    // script that leaves the finished address in urlScr.
    if (!s.contains(QLatin1Char('\n'))) {
        address = searchAddress(s, words);
    } else {
        recName = title;
        recCode = code;
        // Cleared first, so a script that sets no address leads to no load instead of repeating
        // the previous one.
        urlScr.clear();
        runScript(s);
        urlScr.replace(QLatin1Char(' '), QLatin1Char('+'));
        address = urlScr;
    }
    const QUrl url(address, QUrl::TolerantMode);
    if (!address.isEmpty() && isLoadable(url))
        searchPage->mainFrame()->load(url);
}

// --- results ----------------------------------------------------------------------------------

void CAddDlg::addResultRow(const QString &text, const QPixmap &picture)
{
    auto *item = new QListWidgetItem(QIcon(picture.isNull() ? placeholder : picture), text);
    item->setSizeHint(QSize(480, 68));
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    resultList->addItem(item);
}

// Runs the entry's result script over the loaded page and makes one row for each text it
// collected. The lists are emptied just before the script, because rows and links are matched by
// index.
void CAddDlg::pageFinished(bool ok)
{
    checkVals.clear();
    if (!ok)
        return;
    ahref.clear();
    ahreftext.clear();
    ahrefi.clear();
    ahrefpx.clear();
    const int entry = pageEntryIndex();
    if (entry >= 0)
        runScriptOnElements(searchPage->mainFrame()->documentElement(),
                            parserData.entries.at(entry).scripts.value(1));
    resultList->clear();
    // Every result keeps its own row; a picture that did not arrive shows the placeholder.
    for (int i = 0; i < ahreftext.size(); ++i)
        addResultRow(ahreftext.at(i), ahrefpx.value(i));
    if (ahreftext.isEmpty())
        resultList->addItem(tr2(CScriptRunner::lookupStopped() ? CScriptRunner::stopReason()
                                                                : QStringLiteral("Not found")));
}

// Builds the rows of an engine search, fetching covers one by one. The wait for a cover can let
// ticks and clicks in, so this method may be interrupted by a new query or a double click;
// queryChanged and addRequested carry those events into the loop.
void CAddDlg::searchResult(const QStringList &pictures,
                           const QStringList &texts,
                           const QStringList &keys)
{
    queryChanged = false;
    ahref = keys;
    ahreftext = texts;
    ahrefi = pictures;
    ahrefpx.clear();
    resultList->clear();
    listing = true;
    addRequested = false;
    for (int i = 0; i < keys.size(); ++i) {
        if (queryChanged) {
            // A lone "Searching online ..." line already belongs to the new query and stays. Rows
            // of the old query are removed together with their lists, so no row can point to an
            // outdated key.
            const bool searching = resultList->count() == 1
                                   && resultList->item(0)->text()
                                              == tr2(QStringLiteral("Searching online ..."));
            if (!searching) {
                resultList->clear();
                ahref.clear();
                ahreftext.clear();
                ahrefi.clear();
                ahrefpx.clear();
                if (titleEdit->text().size() > 1 || codeEdit->text().size() > 1)
                    resultList->addItem(tr2(QStringLiteral("Searching online ...")));
            }
            break;
        }
        // The user has chosen a row, so the remaining covers are not fetched. With the fourth row
        // chosen during the seventh download, ahref already holds all keys and the row index is
        // valid.
        if (addRequested)
            break;
        // A result without a cover needs no download.
        const QString link = pictures.value(i);
        const QImage picture = link.isEmpty() ? QImage() : script->downloadPixmap(link);
        addResultRow(QString(texts.value(i)).remove(QLatin1Char('\\')), QPixmap::fromImage(picture));
    }
    // Must be reset before the postponed double click is replayed; otherwise that call would only
    // set addRequested again.
    listing = false;
    if (addRequested)
        OnItemDoubleClicked(resultList->currentItem());
}

void CAddDlg::statusMes(const QString &text)
{
    if (!text.isEmpty())
        showLine(tr2(text));
}

// --- choosing a result ------------------------------------------------------------------------

void CAddDlg::OnItemDoubleClicked(QListWidgetItem *)
{
    // While rows are still being added the choice is only noted, and searchResult carries it out
    // when its loop has ended.
    if (listing) {
        addRequested = true;
        return;
    }
    const int row = resultList->currentRow();
    // A line such as "Not found" has no key at its index, so a double click on it does nothing.
    if (row >= 0 && row < ahref.size())
        OnAdd();
}

// Fetches the chosen item. The tick is stopped and the controls are disabled so that no new search
// can replace the lists or the source meanwhile; itemLoadFailed restores both. Without a usable
// row it goes on as a manual entry.
void CAddDlg::OnAdd()
{
    disableControls();
    if (tickTimer >= 0) {
        killTimer(tickTimer);
        tickTimer = -1;
    }
    const int row = resultList->currentRow();
    if (row < 0 || row >= ahref.size()) {
        OnManual();
        return;
    }
    loadingItem = true;
    CScriptRunner::beginLookup();
    if (engineRoad()) {
        resultList->clear();
        resultList->addItem(tr2(QStringLiteral("Downloading item info ...")));
        // The engine has no limit of its own; a stalled site must not leave the window
        // disabled.
        itemTimer->start(itemWaitMs);
        script->getDetail(ahref.at(row));
        return;
    }
    QString address = ahref.at(row);
    // Drops the query part from the last question mark on: "item/5?ref=2" becomes "item/5". A
    // question mark in first place is left alone.
    const int question = address.lastIndexOf(QLatin1Char('?'));
    if (question > 0)
        address = address.left(question);
    slotLoadCollectPage(address);
    setValue(QStringLiteral("Links"), pageEntryLabel() + QStringLiteral(": ") + address);
    resultList->clear();
    resultList->addItem(tr2(QStringLiteral("Downloading item info ...")));
    itemTimer->start(itemWaitMs);
}

// Each item gets a new page. Deleting the old one also ends its connection, so a late load of an
// earlier item cannot report here. If the address is not loadable nothing starts, and the item
// timer ends the wait.
void CAddDlg::slotLoadCollectPage(const QString &address)
{
    delete itemPage;
    itemPage = newReadingPage(false);
    connect(itemPage, &QWebPage::loadFinished, this, &CAddDlg::ppageFinished);
    const QUrl url(address, QUrl::StrictMode);
    if (isLoadable(url))
        itemPage->mainFrame()->load(url);
}

void CAddDlg::ppageFinished(bool ok)
{
    checkVals.clear();
    if (ok) {
        // Reset before the item script runs, because the count afterwards tells whether the item
        // must wait for pictures.
        pendingPictures = 0;
        const int entry = pageEntryIndex();
        if (entry >= 0 && itemPage)
            runScriptOnElements(itemPage->mainFrame()->documentElement(),
                                parserData.entries.at(entry).scripts.value(2));
        if (CScriptRunner::lookupStopped()) {
            itemLoadFailed(CScriptRunner::stopReason());
            return;
        }
        // An item page that asks for no picture is complete once it has been read.
        if (pendingPictures == 0 && loadingItem)
            getFields();
        return;
    }
    // A load that fails once the dialog is no longer visible brings no message.
    if (isVisible())
        itemLoadFailed();
}

// Returns the dialog from item loading to searching. An empty reason gives the general connection
// message.
void CAddDlg::itemLoadFailed(const QString &reason)
{
    // The load is closed before the message appears, so a timeout or a late engine answer during
    // it cannot report the same item again.
    loadingItem = false;
    itemTimer->stop();
    // Pictures of the given-up item that answer later build nothing: the user was told the
    // load failed and may be searching again.
    ++pictureSerial;
    pendingPictures = 0;
    CInfoDlgWin::message(tr2(QStringLiteral("Error")),
                         tr2(reason.isEmpty() ? QStringLiteral("Unable to connect and get data!") : reason),
                         settings,
                         this);
    resultList->clear();
    // With the last query forgotten, the restarted tick repeats the search for the text still in
    // the edits and fills the emptied list again.
    lastTitle.clear();
    lastCode.clear();
    // OnAdd stopped the tick and set it to -1; the test prevents a second timer beside a running
    // one.
    if (tickTimer < 0)
        tickTimer = startTimer(200);
    enableControls();
}

void CAddDlg::ppageTimeout()
{
    if (itemPage) {
        // Stopping a page can itself report a failed load. Disconnecting first keeps that from
        // showing the failure message twice.
        disconnect(itemPage, &QWebPage::loadFinished, this, &CAddDlg::ppageFinished);
        itemPage->triggerAction(QWebPage::Stop);
    }
    if (engineRoad())
        script->abortRequest();
    // A negative code means that no command has ended the dialog yet.
    if (resultCode < 0)
        itemLoadFailed();
}

// --- building the item ------------------------------------------------------------------------

void CAddDlg::finish(bool busy)
{
    if (busy || !loadingItem)
        return; // a late answer of a lookup that was given up
    itemTimer->stop();
    // A reply the engine could not read brings nothing: that is a failed load, not an empty
    // item.
    if (script->foundItem().isEmpty()) {
        itemLoadFailed();
        return;
    }
    getFields(selectionScript());
}

void CAddDlg::getFields()
{
    getFields(QString());
}

// Both roads end here. The engine's item has to be copied into found before applyFields runs,
// while a page source keeps what its own scripts collected. Result code 1 marks a looked-up item,
// and receivers of signalNextStep get it after the window was asked to close.
void CAddDlg::getFields(const QString &selection)
{
    loadingItem = false;
    itemTimer->stop();
    resultCode = 1;
    if (engineRoad())
        found = script->foundItem();
    applyFields(selection);
    closeWindow();
    emit signalNextStep();
}

// --- other commands ---------------------------------------------------------------------------

void CAddDlg::OnManual()
{
    if (tickTimer >= 0) {
        killTimer(tickTimer);
        tickTimer = -1;
    }
    auto *item = new CDataFile::slinedata;
    // The values are set up before the defaults are copied, and both come before the typed text,
    // so non-empty input wins over a default.
    dataFile->initRecord(item);
    if (dataFile->defaultRecord)
        dataFile->copyRecord(dataFile->defaultRecord->values, item->values);
    const QString title = titleEdit->text();
    const QString code = codeEdit->text();
    for (int f = 0; f < dataFile->fields.size() && f < item->values.size(); ++f) {
        const CDataFile::sfielddata &field = dataFile->fields.at(f);
        // The values are untyped pointers; the cast to QString below is made for these two field
        // types alone.
        if (field.type != 3 && field.type != 4)
            continue;
        auto *value = static_cast<QString *>(item->values[f]);
        if (!value)
            continue;
        if (field.key == QLatin1String("title") && !title.isEmpty())
            *value = title;
        else if (field.key == QLatin1String("id") && !code.isEmpty())
            *value = code;
    }
    newItem = item;
    resultCode = 0;
    closeWindow();
}

void CAddDlg::OnSearch()
{
    // A code of its own lets the opener tell the disc search from a found item (1) and a manual
    // record (0).
    resultCode = 10;
    closeWindow();
}

void CAddDlg::slotOpenParserSet()
{
    CParserSettings dialog(dataFile, selectionScript(), this, false);
    dialog.exec();
}

// The old title is removed so that the search goes by the code alone. Both edits change within one
// call, so the tick sees them together and starts one search.
void CAddDlg::OnCodeReady(const QString &code)
{
    codeEdit->setText(code);
    titleEdit->clear();
}

void CAddDlg::OnExit()
{
    if (tickTimer >= 0) {
        killTimer(tickTimer);
        tickTimer = -1;
    }
    closeWindow();
}

void CAddDlg::OnHide()
{
    window()->showMinimized();
}

void CAddDlg::closeWindow()
{
    // Closes the top-level window that holds this panel, not just the panel.
    window()->close();
}

// --- window behaviour -------------------------------------------------------------------------

void CAddDlg::mousePressEvent(QMouseEvent *event)
{
    pressX = event->x();
    pressY = event->y();
    dragging = true;
    // With the mouse grabbed, the release arrives even outside the panel. Each grab needs the
    // releaseMouse call in the release handler.
    grabMouse();
}

void CAddDlg::mouseMoveEvent(QMouseEvent *event)
{
    // Mouse tracking delivers moves without a pressed button, which the flag filters out. Moves at
    // the press point need no action.
    if (!dragging || (event->x() == pressX && event->y() == pressY))
        return;
    QWidget *win = window();
    // Positions are relative to the panel, which moves along with the window. Pressed at x 100 and
    // moved to 110, the window shifts by 10 and the pointer is at 100 again, so the press point is
    // never updated.
    win->move(win->x() + event->x() - pressX, win->y() + event->y() - pressY);
}

void CAddDlg::mouseReleaseEvent(QMouseEvent *)
{
    dragging = false;
    releaseMouse();
}

void CAddDlg::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (settings && settings->theme)
        settings->theme->paintBackground(&painter, this, 2, false);
}

void CAddDlg::resizeEvent(QResizeEvent *event)
{
    dialogResizeHook(this, event);
}
