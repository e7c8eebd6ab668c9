/*
 * Looks up the items selected in the collection grid one after another and writes what is found
 * back into their records. The constructor copies the selection into a grid of its own; OnOk then
 * walks that grid and takes, per row, either the engine road (a Script object) or the page road (a
 * web page read by the package's scripts). Both roads wait in the nested event loop of waitFor, so
 * the Stop button still works meanwhile. Results gather in found, pass through the field mapping
 * in writeFoundValues, and outcome decides the row's colour and tooltip.
 */
#include "cbookupdatedlg.h"

#include "cappsettings.h"
#include "cdatagrid.h"
#include "cfoundvaluewriter.h"
#include "cgridcells.h"
#include "cgriddelegate.h"
#include "clookupnetwork.h"
#include "cparsersettings.h"
#include "cpicturelimit.h"
#include "cscriptrunner.h"
#include "cstorage.h"
#include "cthemeresources.h"
#include "ctranslate.h"
#include "mytablewidgetitem.h"
#include "script.h"
#include "uihelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QNetworkReply>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QWebFrame>
#include <QWebPage>

namespace {

// The limit of one wait in milliseconds, shared by all dialogs of this class. It applies to each
// wait separately, so an item that needs several waits can take longer in total.
int waitMs = 30000;
// Property of a picture reply that is compared with pictureSerial in imreplyFinished, to tell the
// current item's replies from older ones.
const char *const serialProperty = "skLookupSerial";

} // namespace

// Changes the limit for waits that start afterwards; a wait already running keeps the time its
// timer was started with.
void CBookUpdateDlg::setWaitTimeout(int ms)
{
    waitMs = ms;
}

// The default branch covers TimedOut, the one outcome set during a run that has no case of its
// own.
QColor CBookUpdateDlg::outcomeColour(int outcome)
{
    switch (outcome) {
    case Written:
        return QColor(183, 255, 183);
    case NotFound:
        return QColor(255, 183, 183);
    case NoKey:
        return QColor(255, 184, 149);
    default:
        return QColor(255, 149, 232);
    }
}

// NotFound has two texts: unreachable is set by the engine's connectionFailed signal and reset for
// each row, so the tooltip can tell a failed connection from a missing item.
QString CBookUpdateDlg::outcomeReason(int outcome) const
{
    switch (outcome) {
    case Written:
        return tr2(QStringLiteral("Updated"));
    case NotFound:
        return unreachable ? tr2(QStringLiteral("Unable to connect and get data!"))
                           : tr2(QStringLiteral("Not found"));
    case NoKey: {
        const int idField = dataFile ? dataFile->findFieldByKey(QStringLiteral("id")) : -1;
        const QString title = idField >= 0 ? dataFile->fields.at(idField).title
                                           : QStringLiteral("id");
        return tr2(QStringLiteral("Nothing to look up: the field \"%1\" is empty.")).arg(title);
    }
    default:
        // Rounds up to whole seconds, so a short limit never reads as 0: 30000 ms gives 30, 1500
        // ms gives 2 and 50 ms gives 1.
        return tr2(QStringLiteral("No answer within %1 seconds.")).arg((waitMs + 999) / 1000);
    }
}

QString CBookUpdateDlg::tr2(const QString &text) const
{
    return translate(settings ? settings->translations : nullptr, text);
}

// Builds the dialog for a fixed set of items: later changes of the selection in collectionGrid do
// not reach it. The order of the steps matters, because the source boxes are filled from the
// engine and the package, and the buttons are placed from the size that applyStyles sets.
CBookUpdateDlg::CBookUpdateDlg(CDataFile *data,
                               CAppSettings *settings,
                               QTableWidget *collectionGrid,
                               CStorage *storage,
                               QWidget *parent)
    : CParserTools(parent)
    , storage(storage)
    , settings(settings)
{
    dataFile = data;
    CThemeResources *theme = settings ? settings->theme : nullptr;

    // 1.-2. Progress bar and grid.
    progressBar = new QProgressBar(this);
    progressBar->setGeometry(410, 320, 160, 25);
    progressBar->setValue(0);
    if (theme)
        progressBar->setStyleSheet(theme->progressStyle);
    grid = new CDataGrid(this);
    grid->setGeometry(10, 10, 560, 280);
    grid->verticalHeader()->hide();
    grid->setRowCount(0);
    imageDelegate = new iconDelegate(data, grid, storage, this);
    grid->setItemDelegateForColumn(1, imageDelegate);
    setupColumns();

    // 3.-4. Engine and the settings button.
    newEngine();
    settingsButton = new QToolButton(this);
    settingsButton->setIcon(
            QIcon((settings ? settings->imagesFolder : QString()) + QStringLiteral("manager.png")));
    settingsButton->resize(30, 25);
    settingsButton->setToolTip(tr2(QStringLiteral("Settings")));
    if (theme)
        theme->applyStyle(settingsButton, 1);
    connect(settingsButton, &QToolButton::clicked, this, &CBookUpdateDlg::slotOpenParserSet);

    // 5. One row per selected item, in the order of the selection.
    if (collectionGrid) {
        // With sorting on, writing a cell of the sorted column could move the row, and the
        // remaining cells would land in another row.
        const bool sorting = grid->isSortingEnabled();
        grid->setSortingEnabled(false);
        for (QTableWidgetItem *selected : collectionGrid->selectedItems()) {
            // selectedItems returns one entry per selected cell; taking only the cell of column 0
            // adds each row once.
            if (selected->column() != 0)
                continue;
            const int row = grid->rowCount();
            grid->insertRow(row);
            bool ok = false;
            // Column 0 carries the item's id, not its position, because the order of the grid need
            // not be the order of the records.
            const int id = collectionGrid->item(selected->row(), 0)->data(Qt::UserRole).toInt(&ok);
            const int position = ok ? data->findRecordIndex(id) : -1;
            if (position < 0 || position >= data->records.size())
                break;
            grid->setRowHeight(row, 21);
            fillRow(row, position);
        }
        grid->setSortingEnabled(sorting);
    }

    // 6. Source choice.
    sourceLabel = new QLabel(tr2(QStringLiteral("Source")), this);
    sourceLabel->setGeometry(10, 295, 140, 24);
    localisationLabel = new QLabel(tr2(QStringLiteral("Localization")), this);
    localisationLabel->setGeometry(155, 295, 140, 24);
    sourceCombo = new QComboBox(this);
    sourceCombo->setGeometry(10, 320, 140, 25);
    localisationCombo = new QComboBox(this);
    localisationCombo->setGeometry(155, 320, 140, 25);
    autoSource = new QCheckBox(tr2(QStringLiteral("Auto source")), this);
    autoSource->setGeometry(310, 320, 160, 20);
    autoSource->setChecked(false);

    // 7.-11. The package and the remembered choice.
    package = loadParserFile(settings);
    engine->setParser(package);
    connect(localisationCombo,
            qOverload<int>(&QComboBox::currentIndexChanged),
            this,
            &CBookUpdateDlg::slotParserSave);
    if (!package.entries.isEmpty())
        sourceCombo->addItems(engine->parserNames());
    const QString key = QStringLiteral("parsersUpdaterName");
    // Until this dialog has a choice of its own, it starts from the one stored under parsersName.
    if (data->options.value(key).isEmpty())
        data->options.insert(key, data->options.value(QStringLiteral("parsersName")));
    // The stored form is source[#]localisation, so "Goodreads[#].Com" gives the source Goodreads
    // and the wanted localisation .Com. Any other number of parts leaves the first source and no
    // wanted localisation. The text must be read before fillLocalizations runs, since filling the
    // box overwrites the stored option.
    const QStringList parts = data->options.value(key).split(QStringLiteral("[#]"));
    int sourceIndex = 0;
    QString wanted;
    if (parts.size() == 2) {
        sourceIndex = engine->parserNames().indexOf(parts.at(0));
        wanted = parts.at(1);
    }
    sourceCombo->setCurrentIndex(sourceIndex);
    engine->setTypeOperation(sourceCombo->currentText());
    fillLocalizations(wanted);
    // Connected only after the remembered source is set; otherwise restoring it would run
    // slotParserSel, which asks for no particular localisation.
    connect(sourceCombo,
            qOverload<int>(&QComboBox::currentIndexChanged),
            this,
            &CBookUpdateDlg::slotParserSel);

    // 12.-13. Title and buttons.
    titleText = tr2(QStringLiteral("Book Updater"));
    if (parentWidget())
        parentWidget()->setWindowTitle(titleText);
    startButton = new QPushButton(tr2(QStringLiteral("Start")), this);
    startButton->resize(80, 20);
    connect(startButton, &QPushButton::clicked, this, &CBookUpdateDlg::OnOk);
    closeButton = new QPushButton(tr2(QStringLiteral("Close")), this);
    closeButton->resize(80, 20);
    connect(closeButton, &QPushButton::clicked, this, &CBookUpdateDlg::OnExit);

    // 14. The page of the page road.
    page = newReadingPage(true);

    // 15.-16. Styles, size and button places.
    applyStyles();
    // Uses the 580 by 400 size just set: Start goes to x 200 and Close to x 300, both at y 370,
    // which leaves 20 pixels between the two 80 pixel buttons.
    startButton->move(width() / 2 - 90, height() - 30);
    closeButton->move(width() / 2 + 10, height() - 30);

    // 17.-18. Item pictures and the scripts' host.
    pictureManager = new CLookupNetworkManager(this);
    connect(pictureManager,
            &QNetworkAccessManager::finished,
            this,
            &CBookUpdateDlg::imreplyFinished);
    registerScriptHost();

    // 19.-20. Window frame and the settings button's place.
    if (parentWidget())
        parentWidget()->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                                       | Qt::CustomizeWindowHint);
    settingsButton->move(width() - 45, height() - 35);
}

// The page and the engine are deleted here, while the child widgets still exist; Qt deletes those
// only after this body has run.
CBookUpdateDlg::~CBookUpdateDlg()
{
    running = false;
    delete page;
    delete engine;
}

// Replaces the engine. Anything still wanted from the old one has to be read before the call. On
// the first call, from the constructor, the package is not loaded yet, so the constructor hands it
// to the engine itself.
void CBookUpdateDlg::newEngine()
{
    // A lookup that ran out of time may still answer; a fresh engine never hands that answer
    // to the next item.
    if (engine) {
        disconnect(engine, nullptr, this, nullptr);
        engine->abort();
        engine->abortRequest();
        engine->deleteLater();
    }
    engine = new Script(dataFile, nullptr);
    // Only sets a flag and does not end a wait; the flag later chooses the tooltip text of a
    // NotFound row.
    connect(engine, &Script::connectionFailed, this, [this] { unreachable = true; });
    if (!package.entries.isEmpty())
        engine->setParser(package);
}

void CBookUpdateDlg::applyStyles()
{
    if (settings && settings->theme) {
        CThemeResources *theme = settings->theme;
        theme->applyStyle(this, 0);
        theme->applyStyle(startButton, 23);
        theme->applyStyle(closeButton, 24);
        theme->applyStyle(sourceLabel, 9);
        theme->applyStyle(localisationLabel, 9);
        theme->applyStyle(sourceCombo, 14);
        theme->applyStyle(localisationCombo, 14);
        theme->applyStyle(autoSource, 18);
    }
    // The size is set even without a theme, because the constructor computes button places from
    // it.
    resize(580, 400);
    if (parentWidget())
        parentWidget()->setFixedSize(580, 400);
}

// --- the grid ---------------------------------------------------------------------------------

void CBookUpdateDlg::setupColumns()
{
    grid->clear();
    const QList<CDataFile::sgridcolumn> &columns = dataFile->gridColumns;
    grid->setColumnCount(columns.size());
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // A grid position of 0 marks a hidden column; the count of the others is the number of
    // ordering passes below.
    int visible = 0;
    for (int i = 0; i < columns.size(); ++i) {
        const CDataFile::sgridcolumn &column = columns.at(i);
        grid->setColumnWidth(i, column.width);
        QTableWidgetItem *header = grid->horizontalHeaderItem(i);
        // The clear() above also removed the header items, so a column may have none until one is
        // set here.
        if (!header) {
            header = new QTableWidgetItem;
            grid->setHorizontalHeaderItem(i, header);
        }
        header->setText(tr2(column.title));
        header->setData(Qt::UserRole, column.fieldIndex);
        grid->setColumnHidden(i, column.gridPosition == 0);
        if (column.gridPosition != 0)
            ++visible;
    }
    grid->clearSelection();
    QHeaderView *headerView = grid->horizontalHeader();
    headerView->setSortIndicatorShown(true);
    headerView->setSectionsClickable(true);
    headerView->setSectionsMovable(true);
    // Visible columns in the order of their grid positions.
    for (int pass = 0; pass < visible; ++pass) {
        for (int v = 0; v + 1 < columns.size(); ++v) {
            // v counts places on screen, and logicalIndex turns a place into the column number
            // that gridColumns uses. Swapping sections changes only what the user sees, so grid
            // column c stays entry c of gridColumns, which fillRow relies on.
            const int a = headerView->logicalIndex(v);
            const int b = headerView->logicalIndex(v + 1);
            if (a < 0 || b < 0)
                continue;
            const int pa = columns.at(a).gridPosition;
            const int pb = columns.at(b).gridPosition;
            if (pa != 0 && pb != 0 && pa > pb)
                headerView->swapSections(v, v + 1);
        }
    }
    grid->setSortingEnabled(false);
    grid->setSortingEnabled(true);
    grid->setIconSize(QSize(62, 62));
}

// Runs once when the row is added and again after a successful lookup; the second time setCell
// updates the existing cells, so the row shows the values just written.
void CBookUpdateDlg::fillRow(int row, int record)
{
    const CDataFile::slinedata *item = dataFile->records.at(record);
    for (int c = 0; c < dataFile->gridColumns.size(); ++c) {
        QString text;
        QVariant key;
        CGridCells::cellContent(dataFile,
                                item->values,
                                dataFile->gridColumns.at(c),
                                false,
                                &text,
                                &key);
        setCell(row, c, record, key, text);
    }
}

// Creates the cell on first use and updates it in place afterwards. New cells lack the editable
// flag, so the user cannot type into them. The sort key is stored apart from the shown text, and
// column 0 also keeps the item id by which OnOk finds the record again.
void CBookUpdateDlg::setCell(
        int row, int column, int record, const QVariant &key, const QString &text)
{
    QTableWidgetItem *cell = grid->item(row, column);
    if (!cell) {
        cell = new MyTableWidgetItem;
        cell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        cell->setText(text);
        cell->setData(MyTableWidgetItem::SortKeyRole, key);
        if (column == 0)
            cell->setData(Qt::UserRole, dataFile->records.at(record)->itemId);
        grid->setItem(row, column, cell);
        return;
    }
    cell->setText(text);
    cell->setData(MyTableWidgetItem::SortKeyRole, key);
    if (column == 0)
        cell->setData(Qt::UserRole, dataFile->records.at(record)->itemId);
}

void CBookUpdateDlg::colourRow(int row, const QColor &colour)
{
    for (int c = 0; c < grid->columnCount(); ++c) {
        if (QTableWidgetItem *cell = grid->item(row, c))
            cell->setBackground(colour);
    }
}

// --- sources and mapping ----------------------------------------------------------------------

bool CBookUpdateDlg::engineRoad(const QString &source) const
{
    return Script::servesSource(package, source);
}

// The localisation is put in capitals to match the package's entry names: Goodreads with .Com is
// looked up as "Goodreads[#].COM". Callers take a negative result to mean that there is no such
// entry.
int CBookUpdateDlg::pageEntry(const QString &source, const QString &localisation) const
{
    return package.entryPosition(source + QStringLiteral("[#]") + localisation.toUpper());
}

// The engine has priority over the page road. Goodreads is accepted even without an entry for the
// localisation, in which case runPageRoad uses entry 0; the check for an empty package ensures
// that there is one.
bool CBookUpdateDlg::pageRoad(const QString &source, const QString &localisation) const
{
    if (engineRoad(source) || package.entries.isEmpty())
        return false;
    return source == QLatin1String("Goodreads") || pageEntry(source, localisation) >= 0;
}

// Gives the prefix stored in front of a link, for example "Goodreads(.Com)", or an empty string
// when the boxes name no package entry. OnOk takes this form apart again when "Auto source" is on.
QString CBookUpdateDlg::pageParserEntry() const
{
    if (pageEntry(sourceCombo->currentText(), localisationCombo->currentText()) < 0)
        return QString();
    return sourceCombo->currentText() + QLatin1Char('(') + localisationCombo->currentText()
           + QLatin1Char(')');
}

// Refilling the box changes its current index, which fires slotParserSave, so the stored choice
// follows without a separate save. A wanted name that is not in the list falls back to the first
// entry.
void CBookUpdateDlg::fillLocalizations(const QString &wanted)
{
    localisationCombo->clear();
    if (engineRoad(sourceCombo->currentText()))
        localisationCombo->addItems(engine->localisationNames());
    else
        localisationCombo->addItem(QStringLiteral(".Com"));
    const int index = localisationCombo->findText(wanted, Qt::MatchExactly);
    localisationCombo->setCurrentIndex(index >= 0 ? index : 0);
}

// The engine is told the new source before its localisation names are asked for. The empty wanted
// name selects the first of them.
void CBookUpdateDlg::slotParserSel(int)
{
    engine->setTypeOperation(sourceCombo->currentText());
    fillLocalizations(QString());
}

// Writes the form that the constructor splits, under a key separate from parsersName, so a choice
// made here leaves that option as it is.
void CBookUpdateDlg::slotParserSave(int)
{
    dataFile->options.insert(QStringLiteral("parsersUpdaterName"),
                             sourceCombo->currentText() + QStringLiteral("[#]")
                                     + localisationCombo->currentText());
}

// The settings window gets the script that belongs to the chosen source: the engine's field
// selection, or script 2 of the package entry, the one pageFinished runs on the item page. Without
// an entry the script is empty.
void CBookUpdateDlg::slotOpenParserSet()
{
    const QString source = sourceCombo->currentText();
    QString script;
    if (engineRoad(source)) {
        script = engine->fieldSelection(source);
    } else {
        const int entry = pageEntry(source, localisationCombo->currentText());
        script = entry >= 0 ? package.entries.at(entry).scripts.value(2) : QString();
    }
    CParserSettings dialog(dataFile, script, this, true);
    dialog.exec();
}

// --- the run ----------------------------------------------------------------------------------

void CBookUpdateDlg::startRun()
{
    // The mapping may have been edited since the last run, so the first write of this run has to
    // read it again.
    runMappingRead = false;
    settingsButton->setEnabled(false);
    // The rows and the source must not change under a running lookup. Start stays enabled, since
    // it serves as the Stop button.
    for (QWidget *w : std::initializer_list<QWidget *> {grid,
                                                        closeButton,
                                                        autoSource,
                                                        sourceCombo,
                                                        localisationCombo})
        w->setEnabled(false);
    running = true;
    progressBar->setValue(0);
    startButton->setText(tr2(QStringLiteral("Stop")));
}

// Runs twice when the user stops a lookup: first from the button, where stepDone ends the wait in
// progress, then from the OnOk call that was waiting, once it sees that running is false. Whatever
// is added here must therefore bear being repeated.
void CBookUpdateDlg::stopRun()
{
    for (QWidget *w : std::initializer_list<QWidget *> {grid,
                                                        closeButton,
                                                        autoSource,
                                                        sourceCombo,
                                                        localisationCombo})
        w->setEnabled(true);
    running = false;
    settingsButton->setEnabled(true);
    grid->clearSelection();
    startButton->setText(tr2(QStringLiteral("Start")));
    emit stepDone();
}

// Blocks the caller but keeps events flowing until the signal arrives, the user stops the run or
// waitMs has passed. It returns false only for the time-out, which also sets outcome to TimedOut.
// A stop returns true like an answer, so callers have to test running as well. The signal must
// come after the call: one emitted earlier is not seen, and the wait then lasts its full time.
bool CBookUpdateDlg::waitFor(QObject *sender, const char *signal)
{
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    connect(&timer, &QTimer::timeout, this, &CBookUpdateDlg::slotTimeOut);
    connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    // The signal is given as text from the SIGNAL macro, which lets one function wait for the
    // engine, the page or this dialog.
    const QMetaObject::Connection awaited = connect(sender, signal, &loop, SLOT(quit()));
    const QMetaObject::Connection stop = connect(this,
                                                 &CBookUpdateDlg::stepDone,
                                                 &loop,
                                                 &QEventLoop::quit);
    timer.start(waitMs);
    loop.exec();
    timer.stop();
    disconnect(awaited);
    disconnect(stop);
    return !timedOut;
}

void CBookUpdateDlg::slotTimeOut()
{
    outcome = TimedOut;
}

// One button both starts and stops. During a run this slot is entered a second time from inside
// waitFor's event loop; that inner call only stops, and the outer one, still in its loop over the
// rows, leaves when it finds running false.
void CBookUpdateDlg::OnOk()
{
    if (running) {
        stopRun();
        return;
    }
    startRun();
    updateRan = 1;
    double progress = 0.0;
    // Progress is summed as a double so that dropped fractions do not add up: with 3 rows the step
    // is 33.33 and the bar shows 33, then 66. The full 100 is set after the loop.
    const double step = grid->rowCount() > 0 ? 100.0 / grid->rowCount() : 100.0;
    // A row keeps its place while the run writes and colours it.
    grid->setSortingEnabled(false);
    const int idField = dataFile->findFieldByKey(QStringLiteral("id"));
    const int linksField = dataFile->findFieldByKey(QStringLiteral("links"));
    for (int i = 0; i < grid->rowCount(); ++i) {
        if (!running) {
            stopRun();
            grid->setSortingEnabled(true);
            return;
        }
        // Each row starts with nothing found and the outcome Written. Later steps only replace
        // Written by a failure, so testing for it tells whether all went well so far.
        found.clear();
        outcome = Written;
        unreachable = false;
        grid->selectRow(i);
        QTableWidgetItem *cell = grid->item(i, 0);
        bool ok = false;
        const int id = cell ? cell->data(Qt::UserRole).toInt(&ok) : 0;
        const int position = ok ? dataFile->findRecordIndex(id) : -1;
        if (position < 0 || position >= dataFile->records.size())
            break;
        recordIndex = position;
        sourcePrefix.clear();
        CDataFile::slinedata *item = dataFile->records.at(position);

        QString source = sourceCombo->currentText();
        QString localisation = localisationCombo->currentText();
        if (linksField >= 0 && autoSource->isChecked()
            && dataFile->fields.at(linksField).type != 6) {
            const QString links = dataFile->getValueText(item->values, linksField, false);
            if (!links.isEmpty()) {
                // "Amazon(.Com): address" is cut at the first colon to "Amazon(.Com)", becomes
                // "Amazon[#].Com" and splits into source and localisation. If this does not give
                // two filled parts, the choice of the boxes stands. The uncut prefix is kept for
                // the link that pageFinished writes.
                QString t = links.section(QLatin1Char(':'), 0, 0);
                sourcePrefix = t;
                t.replace(QLatin1Char('('), QStringLiteral("[#]"));
                t.remove(QLatin1Char(')'));
                const QStringList parts = t.split(QStringLiteral("[#]"));
                if (parts.size() == 2 && !parts.at(0).isEmpty() && !parts.at(1).isEmpty()) {
                    source = parts.at(0);
                    localisation = parts.at(1);
                }
            }
        }
        // A source that neither road serves leaves its row without colour or tooltip; only the
        // progress moves on.
        if (engineRoad(source) || pageRoad(source, localisation)) {
            if (idField < 0) {
                stopRun();
                grid->setSortingEnabled(true);
                return;
            }
            const int type = dataFile->fields.at(idField).type;
            QString key;
            // Values of these two types are stored as pointers to QString, and an unset value is
            // null. In every other case the key stays empty and the row gets NoKey without a
            // lookup.
            if ((type == 3 || type == 4) && item->values.value(idField))
                key = *static_cast<const QString *>(item->values.at(idField));
            if (key.isEmpty())
                outcome = NoKey;
            else if (engineRoad(source))
                runEngineRoad(source, localisation, key);
            else
                runPageRoad(key);
            // A row whose lookup was stopped keeps its old colour, as its outcome says nothing
            // about the item.
            if (!running) {
                stopRun();
                grid->setSortingEnabled(true);
                return;
            }
            if (outcome == Written)
                fillRow(i, recordIndex);
            colourRow(i, outcomeColour(outcome));
            for (int c = 0; c < grid->columnCount(); ++c) {
                if (QTableWidgetItem *cell = grid->item(i, c))
                    cell->setToolTip(outcomeReason(outcome));
            }
        }
        progress += step;
        progressBar->setValue(int(progress));
    }
    progressBar->setValue(100);
    stopRun();
    grid->setSortingEnabled(true);
}

// Amazon sources are asked for the item directly by its key; other sources need a search first and
// then the details of the first result. Either way the values are taken from the engine at the end
// and written by writeFoundValues.
void CBookUpdateDlg::runEngineRoad(const QString &source,
                                   const QString &localisation,
                                   const QString &key)
{
    engine->setTypeOperation(source);
    engine->setLang(localisation);
    // What the engine found for the previous item is not this item's.
    engine->found.clear();
    // Picture replies still under way for an earlier item no longer match the serial and are
    // dropped.
    ++pictureSerial;
    bool answered = false;
    if (source.contains(QLatin1String("Amazon"))) {
        engine->getDetailByIsbn(key);
        answered = waitFor(engine, SIGNAL(fieldsClose()));
    } else {
        // A source of the package's own: the key is searched, and the first result is the item.
        engineIds.clear();
        // Two receivers share this signal: this one keeps the ids, the one inside waitFor ends the
        // wait. It is connected before the search starts and removed afterwards, so repeated
        // lookups do not pile up connections.
        const QMetaObject::Connection results = connect(engine,
                                                        &Script::searchResult,
                                                        this,
                                                        [this](const QStringList &,
                                                               const QStringList &,
                                                               const QStringList &ids) {
                                                            engineIds = ids;
                                                        });
        engine->search(QString(), key, source, QStringLiteral("Books"), localisation);
        answered = waitFor(engine, SIGNAL(searchResult(QStringList, QStringList, QStringList)));
        disconnect(results);
        // A stop also counts as answered, so running is tested before another request is sent.
        if (answered && running) {
            if (engineIds.isEmpty()) {
                outcome = NotFound;
                return;
            }
            engine->getDetail(engineIds.first());
            answered = waitFor(engine, SIGNAL(fieldsClose()));
        }
    }
    // Copied before newEngine replaces the engine, so that values which arrived ahead of a
    // time-out are not lost.
    const FoundItem result = engine->foundItem();
    if (!answered)
        newEngine();
    // Values that came in before a time-out are still written, but the row keeps the TimedOut
    // colour. An answer without values means NotFound.
    if (!result.values.isEmpty()) {
        found = result;
        writeFoundValues();
    } else if (answered && outcome == Written) {
        outcome = NotFound;
    }
}

// The package entry's scripts have fixed roles: 0 is the address prefix of the search, 1 reads the
// result page and 2 reads the item page. The key is percent-encoded before it is added to the
// prefix, so a blank in it becomes %20.
void CBookUpdateDlg::runPageRoad(const QString &key)
{
    CScriptRunner::beginLookup();
    entryIndex = pageEntry(sourceCombo->currentText(), localisationCombo->currentText());
    if (entryIndex < 0)
        entryIndex = 0;
    const QString prefix = package.entries.value(entryIndex).scripts.value(0);
    const QUrl address(prefix + QString::fromLatin1(QUrl::toPercentEncoding(key)),
                       QUrl::TolerantMode);
    // An address that is not loaded would never send loadFinished, so it is counted as NotFound at
    // once instead of waiting out the limit.
    if (isLoadable(address)) {
        page->mainFrame()->load(address);
        waitFor(page, SIGNAL(loadFinished(bool)));
    } else {
        outcome = NotFound;
    }
    if (!running)
        return;
    // The success flag of loadFinished is not used; pageFinished judges the load by whether the
    // document has content.
    if (outcome == Written)
        pageFinished();
    // Replaces the item's document, so that the next lookup does not begin on its content.
    page->mainFrame()->load(QUrl(QStringLiteral("about:blank")));
}

// Works in two stages: script 1 picks a link from the loaded result page, then the linked item
// page is loaded and script 2 collects its values. Each stage that yields nothing sets outcome to
// NotFound and returns, and the record stays untouched.
void CBookUpdateDlg::pageFinished()
{
    checkVals.clear();
    const QWebElement document = page->mainFrame()->documentElement();
    // A missing document or an empty body is taken as a page without a result.
    if (document.isNull() || document.findFirst(QStringLiteral("body")).firstChild().isNull()) {
        outcome = NotFound;
        return;
    }
    // Emptied before script 1 runs, so that a link left from the previous item cannot be taken for
    // this one's.
    ahref.clear();
    ahrefi.clear();
    ahreftext.clear();
    ahrefpx.clear();
    const QStringList scripts = package.entries.value(entryIndex).scripts;
    runScriptOnElements(document, scripts.value(1));
    if (ahref.isEmpty()) {
        outcome = NotFound;
        return;
    }
    const QString url = ahref.first();
    // Stored with its source in front, as in "Goodreads(.Com): address". A prefix taken from the
    // item's own link by "Auto source" comes before the one made from the boxes.
    setValue(QStringLiteral("Links"),
             (sourcePrefix.isEmpty() ? pageParserEntry() : sourcePrefix) + QStringLiteral(": ")
                     + url);
    const QUrl address(url, QUrl::TolerantMode);
    if (!isLoadable(address)) {
        outcome = NotFound;
        return;
    }
    page->mainFrame()->load(address);
    waitFor(page, SIGNAL(loadFinished(bool)));
    if (!running || outcome != Written)
        return;
    // A new serial and a zero count before script 2 runs keep replies for earlier items out of
    // this item's picture count.
    ++pictureSerial;
    pendingPictures = 0;
    runScriptOnElements(page->mainFrame()->documentElement(), scripts.value(2));
    // The values are written once every picture the page asked for has answered; a page that
    // asks for none is written at once.
    if (pendingPictures > 0)
        waitFor(this, SIGNAL(signalFieldUpdated()));
    else
        writeFoundValues();
    // When the picture wait runs out, nothing has been written for the item. These two lines make
    // its late replies fail the check in imreplyFinished, so they cannot trigger a write into the
    // next item's record.
    pendingPictures = 0;
    ++pictureSerial;
}

// Counts off the pictures of the current page. The last reply writes the values, and the signal
// sent by that write ends the wait in pageFinished.
void CBookUpdateDlg::imreplyFinished(QNetworkReply *reply)
{
    const QImage picture = CPictureLimit::readData(reply->readAll());
    // The deletion waits until control is back in the event loop, so the property can still be
    // read below.
    reply->deleteLater();
    // An answer for an item whose wait has ended is dropped, never applied to the next item.
    if (reply->property(serialProperty).toInt() != pictureSerial || pendingPictures <= 0)
        return;
    if (!picture.isNull())
        found.pictures.append(picture);
    // Unreadable pictures count too, or the wait would run to its limit: with three requested and
    // one unreadable, the count goes 2, 1, 0 and two pictures are written.
    if (--pendingPictures == 0)
        writeFoundValues();
}

// Puts found into the record at recordIndex through the field mapping, and marks the collection as
// modified only if something really changed. Both roads end here, so found and recordIndex have to
// belong to the same item when it is called.
void CBookUpdateDlg::writeFoundValues()
{
    // The mapping cannot change while a run writes (its window is opened only between runs),
    // so it is read once per run rather than once per item.
    if (!runMappingRead || !running) {
        // The settings dialog is never shown here; it is built only to read its mapping rows.
        CParserSettings mapping(dataFile, QString(), this, true);
        runMapping = mapping.rows;
        // Outside a run the flag stays false, so the next call reads the mapping afresh.
        runMappingRead = running;
    }
    if (recordIndex < 0 || recordIndex >= dataFile->records.size())
        return;
    CDataFile::slinedata *item = dataFile->records.at(recordIndex);
    // A copy, because rows may be removed for this item alone while runMapping serves the rest of
    // the run.
    QList<ParserFieldMap> rows = runMapping;
    // The item keeps its pictures when none were found.
    if (found.pictures.isEmpty()) {
        // Goes backwards so that removing a row does not shift those still to be checked.
        for (int r = rows.size() - 1; r >= 0; --r) {
            const int f = dataFile->findFieldByKey(rows.at(r).idName);
            if (f >= 0 && dataFile->fields.at(f).type == 6)
                rows.removeAt(r);
        }
    }
    // The field texts before the write are kept to find out afterwards whether any of them
    // differs.
    QStringList before;
    for (int f = 0; f < dataFile->fields.size(); ++f)
        before << dataFile->getValueText(item->values, f, false);
    CFoundValueWriter::writeValues(dataFile, item->values, found, rows);
    // Found pictures count as a change without comparison; the texts are compared only when there
    // are none, and the loop ends at the first difference.
    bool changed = !found.pictures.isEmpty();
    for (int f = 0; f < dataFile->fields.size() && !changed; ++f)
        changed = before.at(f) != dataFile->getValueText(item->values, f, false);
    const int iconField = dataFile->findFieldByType(11);
    const int imagesField = dataFile->findFieldByType(6);
    // Runs after the write, so the storage gets the new image list. It needs a field of type 11,
    // an images field with a value and a storage; otherwise the previews are left alone.
    if (iconField >= 0 && imagesField >= 0 && storage && item->values.value(imagesField)) {
        const auto *images = static_cast<const CDataFile::ImageList *>(item->values.at(imagesField));
        storage->loadPreviews(dataFile->findRecordIndex(item->itemId), *images, true, false);
    }
    if (changed) {
        // Changed values must reach the file, or closing the program would lose them.
        dataFile->modified = true;
        changedItems = true;
    }
    // Sent even when nothing changed, because pageFinished may be waiting for it.
    emit signalFieldUpdated();
}

// --- window behaviour -------------------------------------------------------------------------

void CBookUpdateDlg::OnExit()
{
    // Closes the top-level window around this widget; closing the widget alone would leave an
    // empty frame on screen.
    window()->close();
}

void CBookUpdateDlg::OnHide()
{
    window()->showMinimized();
}

// Only a press in the top 28 pixels starts a drag, but each press grabs the mouse, which
// mouseReleaseEvent has to undo.
void CBookUpdateDlg::mousePressEvent(QMouseEvent *event)
{
    if (event->y() < 28) {
        dragging = true;
        pressX = event->x();
        pressY = event->y();
    }
    grabMouse();
}

// Positions are relative to this widget, which moves along with its window, so the press point
// stays the reference for the whole drag. Pressed at x 100 and now at 112, the window moves 12 to
// the right and the pointer is over 100 again.
void CBookUpdateDlg::mouseMoveEvent(QMouseEvent *event)
{
    if (!dragging || (event->x() == pressX && event->y() == pressY))
        return;
    QWidget *win = window();
    win->move(win->x() + event->x() - pressX, win->y() + event->y() - pressY);
}

// Frees the mouse even if no drag was started, since the press grabbed it in either case.
void CBookUpdateDlg::mouseReleaseEvent(QMouseEvent *)
{
    dragging = false;
    releaseMouse();
}

// Without a theme nothing is drawn by hand and the widget keeps its plain look.
void CBookUpdateDlg::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (settings && settings->theme) {
        settings->theme->paintBackground(&painter, this, 1, false);
        CThemeResources::setCaptionFont(&painter);
        CThemeResources::setSectionFont(&painter);
    }
}

void CBookUpdateDlg::resizeEvent(QResizeEvent *event)
{
    dialogResizeHook(this, event);
}
