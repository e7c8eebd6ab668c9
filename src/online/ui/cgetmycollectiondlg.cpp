/*
 * Imports a member's Colnect list into the collection, or syncs the collection with it, leaving
 * the site to the Script engine. onStart settles which field holds the links and starts the
 * engine; from then on the engine's signals drive the work. checkLinks works out which ids are
 * still to be fetched and hands them back, and finishDetailSearch takes a found item and lets
 * getFields append it. These steps share linksField, mode and onlyNew, so linksField must be
 * settled before the engine starts. Success closes the window, while an error re-enables the
 * controls for another start.
 */
#include "cgetmycollectiondlg.h"

#include "cappsettings.h"
#include "cinfodlgwin.h"
#include "cparsersettings.h"
#include "cthemeresources.h"
#include "ctranslate.h"
#include "script.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

namespace {

const QString linksLabel = QStringLiteral("Links");
// Separates the parts of the parsersName option and the entries of the parserSetting option.
// CParserSettings has its own copy for the latter, and the two must stay equal.
const QString entrySeparator = QStringLiteral("[#]");

// Field types accepted for the links field. A mapping to another type leaves linksField at -1,
// which stops a sync or an import of new items only.
bool holdsLink(int type)
{
    return type == CDataFile::FT_STRING || type == CDataFile::FT_TEXT || type == CDataFile::FT_CATEGORY;
}

} // namespace

CGetMyCollectionDlg::CGetMyCollectionDlg(CDataFile *collection, int mode, QWidget *parent)
    : CParserTools(parent)
    , mode(mode)
{
    dataFile = collection;
    settings = collection ? collection->settings : nullptr;
    registerScriptHost();
    engine = new Script(collection, this);
    CThemeResources *theme = settings ? settings->theme : nullptr;
    auto style = [theme](QWidget *widget, int role) {
        if (theme)
            theme->applyStyle(widget, role);
    };

    statusLabel = new QLabel(QStringLiteral("0/0"), this);
    statusLabel->setAlignment(Qt::AlignCenter);
    statusLabel->setGeometry(10, 10, 540, 25);
    style(statusLabel, 9);
    progressBar = new QProgressBar(this);
    progressBar->setGeometry(10, 40, 540, 25);
    progressBar->setValue(0);
    if (theme)
        progressBar->setStyleSheet(theme->progressStyle);
    auto label = [&](const QString &text, int x) {
        auto *widget = new QLabel(tr2(text), this);
        widget->setGeometry(x, 70, 120, 25);
        style(widget, 9);
        return widget;
    };
    loginLabel = label(QStringLiteral("Login"), 10);
    categoryLabel = label(QStringLiteral("Categories:"), 200);
    localisationLabel = label(QStringLiteral("Localization"), 380);
    loginEdit = new QLineEdit(collection ? collection->options.value(QStringLiteral("ColnectLogin")) : QString(), this);
    loginEdit->setGeometry(10, 95, 180, 25);
    style(loginEdit, 10);
    categoryCombo = new QComboBox(this);
    categoryCombo->setGeometry(200, 95, 170, 25);
    style(categoryCombo, 14);
    localisationCombo = new QComboBox(this);
    localisationCombo->setGeometry(380, 95, 170, 25);
    style(localisationCombo, 14);
    onlyNewCheck = new QCheckBox(tr2(QStringLiteral("Import only new items")), this);
    onlyNewCheck->setGeometry(10, 123, 170, 25);
    // The toggled signal is connected further down, so this call does not reach slotSetOnlyNew.
    // onlyNew keeps its initial true even in mode 1, where the box is unchecked and hidden.
    onlyNewCheck->setChecked(mode == 0);
    onlyNewCheck->setVisible(mode == 0);
    style(onlyNewCheck, 9);
    wishListCheck = new QCheckBox(tr2(QStringLiteral("Import wish list")), this);
    wishListCheck->setGeometry(10, mode == 0 ? 145 : 123, 170, 25);
    style(wishListCheck, 9);
    settingsButton = new QToolButton(this);
    settingsButton->setIcon(QIcon((settings ? settings->imagesFolder : QString()) + QStringLiteral("manager.png")));
    settingsButton->setToolTip(tr2(QStringLiteral("Settings")));
    settingsButton->setGeometry(340, 140, 30, 25);
    style(settingsButton, 1);
    startButton = new QPushButton(tr2(QStringLiteral("Start")), this);
    startButton->setGeometry(380, 140, 80, 25);
    style(startButton, 1);
    abortButton = new QPushButton(tr2(QStringLiteral("Abort")), this);
    abortButton->setGeometry(470, 140, 80, 25);
    style(abortButton, 1);
    style(this, 0);

    connect(startButton, &QPushButton::clicked, this, &CGetMyCollectionDlg::onStart);
    connect(abortButton, &QPushButton::clicked, this, &CGetMyCollectionDlg::onAbort);
    connect(settingsButton, &QToolButton::clicked, this, &CGetMyCollectionDlg::slotOpenParserSet);
    connect(onlyNewCheck, &QCheckBox::toggled, this, &CGetMyCollectionDlg::slotSetOnlyNew);
    connect(engine, &Script::blockInterface, this, &CGetMyCollectionDlg::finishDetailSearch);
    connect(engine, &Script::progress, this, &CGetMyCollectionDlg::progressSync);
    connect(engine, &Script::messageSuccessful, this, &CGetMyCollectionDlg::messageSuccessful);
    connect(engine, &Script::error, this, &CGetMyCollectionDlg::error);
    connect(engine, &Script::checkLinks, this, &CGetMyCollectionDlg::checkLinks);
    connect(this, &CGetMyCollectionDlg::signalNext, &loop, &QEventLoop::quit);
    timer.setSingleShot(true);

    fillParsers();

    resize(560, 180);
    if (QWidget *window = parentWidget())
        window->setWindowTitle(tr2(mode == 0 ? QStringLiteral("Import from Colnect")
                                             : QStringLiteral("Sync with Colnect")));
}

CGetMyCollectionDlg::~CGetMyCollectionDlg() = default;

QString CGetMyCollectionDlg::tr2(const QString &text) const
{
    return translate(settings ? settings->translations : nullptr, text);
}

// Coins and English become Coins[#]English; the slots below put Colnect[#] in front before storing
// it.
QString CGetMyCollectionDlg::entryName(const QString &category, const QString &localisation)
{
    return category + entrySeparator + localisation;
}

QString CGetMyCollectionDlg::entryDisplayName(const QString &category, const QString &localisation)
{
    return category + QStringLiteral(" (") + localisation + QLatin1Char(')');
}

// Loads the package into the engine, fills both lists from it and selects the stored choice, or
// the first entry if that choice is gone. Each list is connected only after its selection is set;
// otherwise filling it would run the slots and overwrite the parsersName option with a half-built
// choice.
void CGetMyCollectionDlg::fillParsers()
{
    engine->setParser(loadParserFile(settings));
    engine->setTypeOperation(QStringLiteral("Colnect"));
    QString storedCategory;
    QString storedLocalisation;
    const QStringList stored = dataFile ? dataFile->options.value(QStringLiteral("parsersName")).split(entrySeparator)
                                        : QStringList();
    // The option is read in two layouts. Colnect[#]Coins[#]English has three parts and gives the
    // category Coins and the localisation English.
    if (stored.size() == 3) {
        storedCategory = stored.at(1);
        storedLocalisation = stored.at(2);
    } else if (stored.size() == 2) {
        // In the two-part layout the last nine characters of the first part are cut off, so 14
        // characters keep the first 5. qMax is needed because left() returns the whole string for
        // a negative length.
        storedCategory = stored.at(0).left(qMax(0, stored.at(0).size() - 9));
        storedLocalisation = stored.at(1);
    }
    if (!engine->parser().entries.isEmpty()) {
        for (const QString &category : engine->categoryNames())
            categoryCombo->addItem(category, category);
    }
    const int category = categoryCombo->findData(storedCategory);
    categoryCombo->setCurrentIndex(category >= 0 ? category : 0);
    connect(categoryCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            QOverload<int>::of(&CGetMyCollectionDlg::slotParserSel));
    for (const QString &name : engine->localisationNames()) {
        if (localisationCombo->findData(name) < 0)
            localisationCombo->addItem(name, name);
    }
    const int localisation = localisationCombo->findData(storedLocalisation);
    localisationCombo->setCurrentIndex(localisation >= 0 ? localisation : 0);
    connect(localisationCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CGetMyCollectionDlg::slotParserSelLang);
    // The engine reads the chosen category's field list.
    engine->langName = localisationCombo->currentData().toString();
    if (categoryCombo->count() > 0)
        engine->setFieldsColnect(categoryCombo->currentData().toString());
}

void CGetMyCollectionDlg::slotParserSel(int index)
{
    slotParserSel(categoryCombo->itemData(index).toString());
}

// Points the engine at the category's fields and stores the choice at once, in the three-part
// layout that fillParsers reads back.
void CGetMyCollectionDlg::slotParserSel(const QString &category)
{
    engine->setFieldsColnect(category);
    if (dataFile)
        dataFile->options.insert(QStringLiteral("parsersName"),
                                 QStringLiteral("Colnect") + entrySeparator
                                         + entryName(category, localisationCombo->currentData().toString()));
}

void CGetMyCollectionDlg::slotParserSelLang(int index)
{
    const QString name = localisationCombo->itemData(index).toString();
    engine->setLang(name);
    if (dataFile)
        dataFile->options.insert(QStringLiteral("parsersName"),
                                 QStringLiteral("Colnect") + entrySeparator
                                         + entryName(categoryCombo->currentData().toString(), name));
}

// The dialog writes its mapping to the collection's options when it is destroyed at the end of
// this method, so the result of exec() does not matter. The next onStart reads the new mapping.
void CGetMyCollectionDlg::slotOpenParserSet()
{
    CParserSettings dialog(dataFile, engine->fieldSelection(QStringLiteral("Colnect")), this, false);
    dialog.exec();
}

void CGetMyCollectionDlg::slotSetOnlyNew(bool on)
{
    onlyNew = on;
}

// The Abort button is not in the list, so a run can still be stopped.
void CGetMyCollectionDlg::disableControls()
{
    for (QWidget *widget : {static_cast<QWidget *>(categoryCombo), static_cast<QWidget *>(localisationCombo),
                            static_cast<QWidget *>(settingsButton), static_cast<QWidget *>(loginEdit),
                            static_cast<QWidget *>(startButton), static_cast<QWidget *>(onlyNewCheck),
                            static_cast<QWidget *>(wishListCheck)})
        widget->setEnabled(false);
}

void CGetMyCollectionDlg::enableControls()
{
    timer.disconnect();
    resultState = 0;
    timer.stop();
    for (QWidget *widget : {static_cast<QWidget *>(categoryCombo), static_cast<QWidget *>(localisationCombo),
                            static_cast<QWidget *>(settingsButton), static_cast<QWidget *>(loginEdit),
                            static_cast<QWidget *>(startButton), static_cast<QWidget *>(onlyNewCheck),
                            static_cast<QWidget *>(wishListCheck)})
        widget->setEnabled(true);
}

// Loops until the links mapping is settled. A pass either sets linksField, leaves it at -1 or, if
// the user accepts the default, stores a mapping to the links key and goes round again; the next
// pass then finds a non-empty key and leaves the loop. A sync and an import of new items only need
// the field to recognise items; a full import can do without it.
void CGetMyCollectionDlg::onStart()
{
    for (;;) {
        disableControls();
        linksField = -1;
        const QString selection = engine->fieldSelection(QStringLiteral("Colnect"));
        QString linksKey;
        bool mapped = false;
        {
            // Never shown, just built to get the reconciled rows. The inner block matters: the
            // destructor writes the mapping back to the parserSetting option, and that must happen
            // before the code below reads and changes the option.
            CParserSettings mapping(dataFile, selection, nullptr, false);
            for (const ParserFieldMap &row : qAsConst(mapping.rows)) {
                if (row.name == linksLabel) {
                    mapped = true;
                    linksKey = row.idName;
                    break;
                }
            }
        }
        if (!mapped || linksKey.isEmpty()) {
            const bool hasLinks = dataFile->findFieldByKey(QStringLiteral("links")) >= 0;
            if (hasLinks) {
                // Declining the default leaves linksField at -1. A full import then goes on, and
                // the other cases end at the check after the loop.
                if (CInfoDlgWin::customQuestion(tr2(QStringLiteral("Question")),
                                                tr2(QStringLiteral("Links field is not set!")),
                                                tr2(QStringLiteral("Set Default")), settings, this)
                    == 0) {
                    QList<ParserFieldMap> rows =
                            CParserSettings::readRows(dataFile->options.value(QStringLiteral("parserSetting")));
                    bool found = false;
                    for (ParserFieldMap &row : rows) {
                        if (row.name == linksLabel) {
                            row.idName = QStringLiteral("links");
                            found = true;
                        }
                    }
                    if (!found)
                        rows.append({2, QStringLiteral("links"), linksLabel, false});
                    // Entries are written in the order readRows expects, type, name and key, for
                    // example 2[,]Links[,]links.
                    QStringList entries;
                    for (const ParserFieldMap &row : qAsConst(rows))
                        entries.append(QString::number(row.type) + QStringLiteral("[,]") + row.name
                                       + QStringLiteral("[,]") + row.idName);
                    dataFile->options.insert(QStringLiteral("parserSetting"), entries.join(entrySeparator));
                    continue;
                }
            } else if (mode == 1) {
                CInfoDlgWin::message(tr2(QStringLiteral("Error")), tr2(QStringLiteral("Links field is missing!")),
                                     settings, this);
                enableControls();
                return;
            } else if (onlyNew) {
                if (CInfoDlgWin::customQuestion(tr2(QStringLiteral("Question")),
                                                tr2(QStringLiteral("Links field is missing!")),
                                                tr2(QStringLiteral("Continue")), settings, this)
                    != 0) {
                    enableControls();
                    return;
                }
                // Accepting turns this run into a full import. The box is cleared as well, so
                // later starts keep that choice until the user ticks it again.
                onlyNew = false;
                onlyNewCheck->setChecked(false);
            }
        } else {
            const int field = dataFile->findFieldByKey(linksKey);
            if (field >= 0 && holdsLink(dataFile->fields.at(field).type))
                linksField = field;
            // A mapping to a field the collection lacks (or that cannot hold a link) would
            // otherwise end the start without a word.
            else if (mode == 1 || onlyNew)
                CInfoDlgWin::message(tr2(QStringLiteral("Error")), tr2(QStringLiteral("Links field is missing!")),
                                     settings, this);
        }
        break;
    }
    // Catches the cases that left the loop without a usable field: a declined default, or a
    // mapping to a missing or unsuitable one.
    if (linksField < 0 && (mode == 1 || onlyNew)) {
        enableControls();
        return;
    }
    dataFile->options.insert(QStringLiteral("ColnectLogin"), loginEdit->text());
    added = 0;
    // The controls stay disabled after this call. The error slot enables them again; success or
    // Abort closes the window instead.
    engine->importColnect(QStringLiteral("Colnect"), categoryCombo->currentText(),
                          localisationCombo->currentText(), loginEdit->text(), wishListCheck->isChecked());
}

// Returns an empty string if no links field is set or if the item's value list is too short to
// reach it.
QString CGetMyCollectionDlg::linkOf(const CDataFile::slinedata *item) const
{
    if (linksField < 0 || linksField >= item->values.size())
        return QString();
    return dataFile->getValueText(item->values, linksField, false);
}

// Takes the pointer out of records before freeing the item, so the list never holds a dead one.
// clearRecord must come before delete because it is given the item's own values.
void CGetMyCollectionDlg::removeItem(int position)
{
    CDataFile::slinedata *item = dataFile->records.at(position);
    dataFile->records.remove(position);
    dataFile->clearRecord(item->values);
    delete item;
    dataFile->modified = true;
}

// Compares the engine's ids with the collection and passes those still to be fetched to
// syncColnect. A match uses up one id: ids 5 and 7 against records 5 and 9 leave 7 to fetch and,
// in mode 1, put record 9 up for deletion. A full import skips the comparison and passes the whole
// list.
void CGetMyCollectionDlg::checkLinks(const QStringList &ids)
{
    if (linksField < 0 && onlyNew)
        return;
    QStringList wanted = ids;
    if (onlyNew || mode == 1) {
        QList<int> gone;
        // Going from last to first fills gone with falling positions, such as 8, 5, 2. Removing in
        // that order keeps the remaining positions valid; in rising order each removal would shift
        // the later ones down.
        for (int i = dataFile->records.size() - 1; i >= 0; --i) {
            const QString id = engine->parseColnectLink(linkOf(dataFile->records.at(i)));
            // Only items that came from the site are matched: an item of the user's own is
            // neither matched nor removed.
            if (id.isEmpty())
                continue;
            if (wanted.removeOne(id))
                continue;
            if (mode == 1)
                gone.append(i);
        }
        // Records are deleted only if question() returns 0. With another answer they stay, and the
        // missing items are still fetched.
        if (!gone.isEmpty()
            && CInfoDlgWin::question(tr2(QStringLiteral("Question")),
                                     tr2(QStringLiteral("Items no longer on the list:")) + QLatin1Char(' ')
                                             + QString::number(gone.size()) + QStringLiteral("\r\n")
                                             + tr2(QStringLiteral("Do You want to delete them?")),
                                     settings, this)
                       == 0) {
            for (int position : qAsConst(gone))
                removeItem(position);
        }
    }
    engine->syncColnect(wanted);
}

void CGetMyCollectionDlg::progressSync(int percent, const QString &text)
{
    if (mode == 1 && linksField < 0)
        return;
    statusLabel->setText(text);
    progressBar->setValue(percent);
}

void CGetMyCollectionDlg::finishDetailSearch(bool busy)
{
    if (busy)
        return;
    found = engine->foundItem();
    getFields();
}

// Turns found into a record unless its link is already there. checkLinks compared ids before the
// fetch; this test compares the whole link text and also sees records added earlier in the same
// run.
void CGetMyCollectionDlg::getFields()
{
    if (mode == 1 && linksField < 0)
        return;
    if (onlyNew || mode == 1) {
        const QString link = found.values.value(linksLabel);
        for (const CDataFile::slinedata *item : qAsConst(dataFile->records)) {
            if (linkOf(item) == link)
                return;
        }
    }
    applyFields(engine->fieldSelection(QStringLiteral("Colnect")));
    if (!newItem)
        return;
    // From here on the record belongs to the list, and removeItem is what frees it. Clearing
    // newItem keeps this pointer from being appended a second time.
    dataFile->records.append(newItem);
    newItem = nullptr;
    dataFile->modified = true;
    ++added;
}

// resultState is set first because closeWindow reads it to choose between accept and reject.
void CGetMyCollectionDlg::messageSuccessful(const QString &)
{
    resultState = 1;
    closeWindow();
}

void CGetMyCollectionDlg::error(const QString &text)
{
    CInfoDlgWin::message(tr2(QStringLiteral("Error")), text, settings, this);
    enableControls();
}

// Can be entered twice for one click: closeWindow rejects the dialog, whose rejected signal is
// connected to this slot. The second pass ends in closeWindow, because QDialog hides itself before
// it emits that signal and the window is then no longer visible.
void CGetMyCollectionDlg::onAbort()
{
    engine->abort();
    if (resultState != 0) {
        resultState = -1;
        abortFlag = true;
        loop.quit();
    }
    closeWindow();
}

void CGetMyCollectionDlg::closeWindow()
{
    if (auto *window = qobject_cast<QDialog *>(parentWidget())) {
        if (window->isVisible()) {
            if (resultState == 1)
                window->accept();
            else
                window->reject();
        }
    }
}
