/*
 * Shows the persons of a data file in a sorted list beside a form, and writes the form back on Add
 * or Apply. Row 0 of the list is blank and row i + 1 stands for persons[i], so sorting the persons
 * and refilling the rows go together in fillPersonList. A change of row runs OnChangeTab, which
 * copies a person into the editors; readForm does the reverse once datesAccepted has passed. The
 * buttons change the data file's own list in memory and set its modified flag. With a null data
 * file the list holds just the blank row.
 */
#include "cpersonsdlg.h"

#include "cappsettings.h"
#include "cdatafile.h"
#include "cdefaulttemplate.h"
#include "cdateedit.h"
#include "celistwidget.h"
#include "cimagemanager.h"
#include "cinfodlgwin.h"
#include "cstorage.h"
#include "cthemeresources.h"
#include "uihelpers.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>

#include <algorithm>

namespace {

// The form's children are placed with absolute coordinates that assume this size; a smaller window
// would cut off the photo strip.
constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kMaxPhotos = 3;

// Style roles of the theme for the parts of this window.
enum {
    ContentRole = 0,
    ButtonRole = 1,
    ListRole = 4,
    LabelRole = 9,
    EditorRole = 10,
    PhotoRole = 13,
    SelectorRole = 14
};

const char kFormSheet[] = "QWidget { background: transparent; border: none; } ";

} // namespace

const QStringList &CPersonsDlg::builtInCountries()
{
    return CDefaultTemplate::countries();
}

// Merges the built-in names with those in use, so OnChangeTab can find the country of a listed
// person in the combo box. Both steps below compare case-sensitively: "Norway" and "norway" stay
// two entries.
QStringList CPersonsDlg::countryEntries(const CPersonList &persons)
{
    QStringList entries = builtInCountries();
    for (const CPersonData &person : persons) {
        if (!person.country.isEmpty())
            entries << person.country;
    }
    entries.sort(Qt::CaseSensitive);
    entries.removeDuplicates();
    return entries;
}

// Two names that differ in case alone compare as equal both ways, which keeps this a strict
// ordering fit for the standard sort functions.
bool CPersonsDlg::lessByLastName(const CPersonData &a, const CPersonData &b)
{
    return a.lastName.toLower() < b.lastName.toLower();
}

// Sorts lowered names paired with their old indexes, then moves the persons into that order. For
// "b", "A", "a" the sorted pairs are (a,1), (a,2), (b,0), so the persons come out as "A", "a",
// "b".
void CPersonsDlg::sortPersons(CPersonList &persons)
{
    // Each key is lowered once rather than at every comparison: collections keep tens of
    // thousands of persons.
    const int n = persons.size();
    QVector<QPair<QString, int>> keys;
    keys.reserve(n);
    for (int i = 0; i < n; ++i)
        keys.append(qMakePair(persons.at(i).lastName.toLower(), i));
    // Stability keeps persons with the same last name in their earlier order, so a refill does not
    // shuffle their rows.
    std::stable_sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) {
        return a.first < b.first;
    });
    // When each key still carries its own position the list was in order already, and no person
    // needs to be moved.
    bool ordered = true;
    for (int i = 0; i < n && ordered; ++i)
        ordered = keys.at(i).second == i;
    if (ordered)
        return;
    QVector<CPersonData> sorted;
    sorted.reserve(n);
    // Each old index occurs once among the keys, so no person is moved from twice; the emptied
    // originals leave with the swap below.
    for (const auto &key : qAsConst(keys))
        sorted.append(std::move(persons[key.second]));
    persons.swap(sorted);
}

// A QDate cannot leave out a part, so the editor's flags decide which parts count. With just the
// year 1950 known, the packed parts are 1950, 0 and 0.
int CPersonsDlg::readDate(const CDateEdit *edit)
{
    const QDate date = edit->date();
    return CDataFile::packDate(edit->yearMissing ? 0 : date.year(),
                               edit->monthMissing ? 0 : date.month(),
                               edit->dayMissing ? 0 : date.day());
}

// The counterpart of readDate: a packed value of 0 stands for no date at all and empties the
// editor.
void CPersonsDlg::showDate(CDateEdit *edit, int packed)
{
    if (packed == 0) {
        edit->setDate(0, 0, 0);
        return;
    }
    // The year keeps its sign: a date before the common era must not come back a year late
    // with a garbled month and day, as dividing the packed value would give.
    int year = 0, month = 0, day = 0;
    CDataFile::unpackDate(packed, &year, &month, &day);
    edit->setDate(year, month, day);
}

CPersonsDlg::CPersonsDlg(QWidget *parent, CStorage *storage, CAppSettings *settings, CDataFile *data)
    : QWidget(parent)
    , dataFile(data)
    , storage(storage)
    , settings(settings)
    , langTable(settings ? settings->translations : nullptr)
{
    // Gives a button its size, text and slot; its position comes later from layoutContent, because
    // it depends on the window's height.
    auto button = [this](const char *text, int width, void (CPersonsDlg::*slot)()) {
        auto *b = new QPushButton(translate(langTable, QString::fromLatin1(text)), this);
        b->resize(width, 20);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    closeButton = button("Close", 80, &CPersonsDlg::OnOk);
    addButton = button("Add", 80, &CPersonsDlg::OnAdd);
    applyButton = button("Apply", 120, &CPersonsDlg::OnApply);
    deleteButton = button("Delete", 80, &CPersonsDlg::OnDelete);
    clearButton = button("Clear", 80, &CPersonsDlg::OnClear);

    form = new QWidget(this);
    personList = new QListWidget(this);

    // Each editor, then its label above it.
    auto label = [this](const QString &text, int x, int y, int w) {
        // Labels are collected as they are made so that setupWindow can style them in one loop;
        // one added after that call would stay unstyled.
        auto *l = new QLabel(text, form);
        l->setGeometry(x, y, w, 25);
        labels << l;
        return l;
    };
    auto line = [this](int x, int y, int w) {
        auto *e = new QLineEdit(form);
        e->setGeometry(x, y, w, 25);
        return e;
    };
    auto text = [this](int x, int y, int w, int h) {
        auto *e = new QPlainTextEdit(form);
        e->setGeometry(x, y, w, h);
        return e;
    };
    const QString dataPath = settings ? settings->appFolder : QString();
    const QString mask = data ? data->dateFormat : QString();
    auto date = [&](int x) {
        auto *e = new CDateEdit(dataPath, form);
        e->setGeometry(x, 75, 120, 25);
        e->setFormat(mask);
        return e;
    };

    firstNameEdit = line(0, 25, 180);
    label(translate(langTable, QStringLiteral("First Name")), 0, 0, 180);
    lastNameEdit = line(190, 25, 180);
    label(translate(langTable, QStringLiteral("Last Name")), 190, 0, 180);
    pseudonymEdit = line(380, 25, 190);
    pseudonymLabel = label(translate(langTable, QStringLiteral("Pseudonym")), 380, 0, 190);
    linksEdit = text(0, 325, 570, 50);
    label(translate(langTable, QStringLiteral("Links")), 0, 300, 570);
    bioEdit = text(0, 125, 570, 75);
    label(translate(langTable, QStringLiteral("Bio")), 0, 100, 570);
    infoEdit = text(0, 225, 570, 75);
    label(translate(langTable, QStringLiteral("Additional Info")), 0, 200, 570);
    bornEdit = date(0);
    label(translate(langTable, QStringLiteral("Born")), 0, 50, 120);
    diedEdit = date(130);
    label(translate(langTable, QStringLiteral("Died")), 130, 50, 120);
    genderCombo = new QComboBox(form);
    genderCombo->setGeometry(260, 75, 120, 25);
    label(translate(langTable, QStringLiteral("Gender")), 260, 50, 120);
    countryCombo = new QComboBox(form);
    countryCombo->setGeometry(390, 75, 160, 25);
    label(translate(langTable, QStringLiteral("Country")), 390, 50, 120);
    // The pseudonym is hidden but still takes part: OnChangeTab loads it and readForm stores it,
    // so Apply keeps a pseudonym the user cannot see.
    pseudonymEdit->hide();
    pseudonymLabel->hide();

    genderCombo->addItem(QStringLiteral("-"));
    genderCombo->addItem(translate(langTable, QStringLiteral("Female")));
    genderCombo->addItem(translate(langTable, QStringLiteral("Male")));
    countryCombo->setEditable(true);
    // A typed country does not become an entry by pressing Enter; it joins the list once a person
    // carries it and countryEntries runs again.
    countryCombo->setInsertPolicy(QComboBox::NoInsert);

    // The data file's own storage comes first; the one passed to the constructor serves when there
    // is no data file.
    photoManager = new CImageManager(nullptr,
                                     form,
                                     kMaxPhotos,
                                     data ? data->storage : storage,
                                     settings,
                                     this,
                                     1.0);
    photoManager->setGeometry(0, 400, 570, 130);
    photoManager->dataFile = data;
    label(translate(langTable, QStringLiteral("Photos")), 0, 375, 570);

    // A new date editor shows 1 January 2000; the empty form must not hand that date to a
    // person added from it.
    bornEdit->setDate(0, 0, 0);
    diedEdit->setDate(0, 0, 0);

    connect(personList, &QListWidget::currentItemChanged, this, &CPersonsDlg::OnChangeTab);
    // setupWindow styles and places the widgets made above, so it has to follow them. The
    // connection is made before the list is filled so that later row changes reach OnChangeTab.
    setupWindow();
    fillPersonList();
    // No row is current after the first fill, so there is no person for these two buttons to act
    // on.
    applyButton->setEnabled(false);
    deleteButton->setEnabled(false);
}

CPersonsDlg::~CPersonsDlg() = default;

void CPersonsDlg::setupWindow()
{
    QWidget *host = parentWidget();
    if (host)
        host->setWindowTitle(translate(langTable, QStringLiteral("Authors Manager")));
    if (CThemeResources *theme = settings ? settings->theme : nullptr) {
        theme->applyStyle(this, 0, ContentRole);
        for (QPushButton *b :
             {applyButton, addButton, deleteButton, clearButton, closeButton})
            theme->applyStyle(b, 0, ButtonRole);
        theme->applyStyle(personList, 0, ListRole);
        for (QLabel *l : qAsConst(labels))
            theme->applyStyle(l, 0, LabelRole);
        // The casts give the braced list a single element type; the different editor pointers
        // would not let the compiler deduce one.
        for (QWidget *e : {static_cast<QWidget *>(firstNameEdit),
                           static_cast<QWidget *>(lastNameEdit),
                           static_cast<QWidget *>(pseudonymEdit),
                           static_cast<QWidget *>(linksEdit),
                           static_cast<QWidget *>(bioEdit),
                           static_cast<QWidget *>(infoEdit),
                           static_cast<QWidget *>(bornEdit),
                           static_cast<QWidget *>(diedEdit)})
            theme->applyStyle(e, 0, EditorRole);
        theme->applyStyle(genderCombo, 0, SelectorRole);
        theme->applyStyle(countryCombo, 0, SelectorRole);
        theme->applyStyle(photoManager, 0, PhotoRole);
        theme->applyStyle(photoManager->imageList, 0, ListRole);
    }
    // The transparent form lets the background drawn by paintEvent show through.
    form->setStyleSheet(QString::fromLatin1(kFormSheet));

    personList->setMovement(QListView::Static);
    personList->setFlow(QListView::TopToBottom);
    personList->setViewMode(QListView::ListMode);
    personList->setSelectionMode(QAbstractItemView::SingleSelection);
    personList->setUniformItemSizes(true);

    resize(kWidth, kHeight);
    // A hidden widget gets its resize event only when it is shown, so the parts are placed here by
    // hand.
    layoutContent();
    if (host) {
        host->resize(kWidth, kHeight);
        host->setFixedSize(kWidth, kHeight);
        // CustomizeWindowHint turns off the default title bar hints, which leaves just the title
        // and the close button. Qt hides a visible window when its flags change, so this belongs
        // before showing it.
        host->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                             | Qt::CustomizeWindowHint);
        const QWidget *over = host->parentWidget() ? host->parentWidget()->window() : nullptr;
        centreWindowOver(host, over, QSize(kWidth, kHeight));
    }
}

void CPersonsDlg::fillPersonList()
{
    personList->setUpdatesEnabled(false);
    // If a row was current, clearing drops it and runs OnChangeTab, which empties the form.
    // Callers that need the form's content must read it before the refill.
    personList->clear();
    // One insertion for all rows: the list lays itself out once, not once per person.
    QStringList rows {QString()};
    if (dataFile) {
        // This reorders the data file's list itself, not a copy, so that rows and indexes match.
        // An index taken before this call may point to another person afterwards.
        sortPersons(dataFile->persons);
        rows.reserve(dataFile->persons.size() + 1);
        for (const CPersonData &person : qAsConst(dataFile->persons))
            rows << person.lastName + QStringLiteral(", ") + person.firstName;
    }
    personList->addItems(rows);
    personList->setUpdatesEnabled(true);
}

// Turns the current row into an index in persons, or -1 for the blank row, no row or no data file.
// With 3 persons, row 3 gives index 2 and row 0 gives -1.
int CPersonsDlg::currentPerson() const
{
    const int row = personList->currentRow();
    if (!dataFile || row < 1 || row > dataFile->persons.size())
        return -1;
    return row - 1;
}

void CPersonsDlg::OnChangeTab(QListWidgetItem *, QListWidgetItem *)
{
    countryCombo->clear();
    if (dataFile)
        countryCombo->addItems(countryEntries(dataFile->persons));
    // Filling an empty combo box selects its first entry. Without this reset a person with no
    // country would show that entry, and readForm would store it.
    countryCombo->setEditText(QString());

    const int p = currentPerson();
    if (p < 0) {
        firstNameEdit->clear();
        lastNameEdit->clear();
        pseudonymEdit->clear();
        linksEdit->clear();
        bioEdit->clear();
        infoEdit->clear();
        genderCombo->setCurrentIndex(0);
        bornEdit->setDate(0, 0, 0);
        diedEdit->setDate(0, 0, 0);
        applyButton->setEnabled(false);
        deleteButton->setEnabled(false);
        photoManager->clearImages();
        return;
    }
    const CPersonData &person = dataFile->persons.at(p);
    applyButton->setEnabled(true);
    deleteButton->setEnabled(true);
    firstNameEdit->setText(person.firstName);
    lastNameEdit->setText(person.lastName);
    pseudonymEdit->setText(person.pseudonym);
    linksEdit->setPlainText(person.links);
    bioEdit->setPlainText(person.biography);
    infoEdit->setPlainText(person.additionalInfo);
    // The combo box has "-" in front, so a stored 0 becomes index 1 (Female) and 1 becomes index 2
    // (Male); other values show "-".
    genderCombo->setCurrentIndex(person.gender < 0 || person.gender > 1 ? 0 : person.gender + 1);
    const int country = countryCombo->findText(person.country,
                                               Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (country >= 0 && !person.country.isEmpty())
        countryCombo->setCurrentIndex(country);
    showDate(bornEdit, person.born);
    showDate(diedEdit, person.died);
    photoManager->clearImages();
    for (const CDataFile::simageitem &photo : person.photos) {
        if (photo.id != 0)
            photoManager->addImageItem(photo, false);
    }
    photoManager->imageList->setCurrentRow(0);
    photoManager->updateButtons();
}

// Overwrites the fields that the form covers and leaves the rest of the person, such as isNew, as
// it was. Callers check the dates first.
void CPersonsDlg::readForm(CPersonData &person) const
{
    person.firstName = firstNameEdit->text();
    person.lastName = lastNameEdit->text();
    person.pseudonym = pseudonymEdit->text();
    person.links = linksEdit->toPlainText();
    person.biography = bioEdit->toPlainText();
    person.additionalInfo = infoEdit->toPlainText();
    person.country = countryCombo->currentText();
    const int row = genderCombo->currentIndex();
    // Reverses the shift made in OnChangeTab: index 1 gives 0, index 2 gives 1, and "-" is stored
    // as -1.
    person.gender = row == 1 ? 0 : row == 2 ? 1 : -1;
    person.born = readDate(bornEdit);
    person.died = readDate(diedEdit);
    person.photos = photoManager->images;
}

bool CPersonsDlg::datesAccepted()
{
    // A date editor keeps its last accepted date while the text shows something else (30
    // February): storing that older date would silently differ from what the user sees.
    const struct
    {
        const CDateEdit *edit;
        const char *title;
    } dates[] = {{bornEdit, "Born"}, {diedEdit, "Died"}};
    // Stops at the first date that is refused, so the user sees one message at a time, Born before
    // Died.
    for (const auto &date : dates) {
        if (date.edit->textIsValid())
            continue;
        CInfoDlgWin::message(translate(langTable, QStringLiteral("Error")),
                             translate(langTable, QStringLiteral("The date in the field"))
                                     + QStringLiteral(" \"")
                                     + translate(langTable, QString::fromLatin1(date.title))
                                     + QStringLiteral("\" ")
                                     + translate(langTable, QStringLiteral("is not a valid date.")),
                             settings,
                             this);
        return false;
    }
    return true;
}

void CPersonsDlg::OnAdd()
{
    if (!dataFile || !datesAccepted())
        return;
    CPersonData person;
    // The refill sorts the list, so the new person's index is not known in advance. The mark
    // travels with the person and finds it even among equal names.
    person.isNew = true;
    readForm(person);
    dataFile->persons.append(person);
    fillPersonList();
    for (int i = 0; i < dataFile->persons.size(); ++i) {
        if (dataFile->persons.at(i).isNew) {
            // Selecting the row loads the person back through OnChangeTab. The mark is then
            // removed so that the next Add finds its own person, not this one.
            personList->setCurrentRow(i + 1);
            dataFile->persons[i].isNew = false;
            break;
        }
    }
    dataFile->modified = true;
}

void CPersonsDlg::OnApply()
{
    const int p = currentPerson();
    if (p < 0 || !datesAccepted())
        return;
    // Only the row's text changes and nothing is sorted, so row p + 1 still stands for person p. A
    // changed last name moves to its place at the next refill.
    personList->item(p + 1)->setText(lastNameEdit->text() + QStringLiteral(", ")
                                     + firstNameEdit->text());
    CPersonData &person = dataFile->persons[p];
    const QString extra1 = person.extra1;
    const QString extra2 = person.extra2;
    readForm(person);
    person.extra1 = extra1;
    person.extra2 = extra2;
    dataFile->modified = true;
}

void CPersonsDlg::OnDelete()
{
    const QString question = translate(langTable, QStringLiteral("Are You sure?"))
                             + QStringLiteral("\r\n")
                             + translate(langTable,
                                         QStringLiteral("Do You want to DELETE selected person?"));
    // An answer of 0 lets the deletion go on; any other value leaves the list as it is.
    if (CInfoDlgWin::question(QStringLiteral("Question"), question, settings, this) != 0)
        return;
    if (!dataFile)
        return;
    const int p = currentPerson();
    // The later persons move down by one index while the rows still show the old list, so the
    // refill must follow at once.
    if (p >= 0)
        dataFile->persons.remove(p);
    fillPersonList();
    dataFile->modified = true;
}

void CPersonsDlg::OnClear()
{
    firstNameEdit->clear();
    lastNameEdit->clear();
    pseudonymEdit->clear();
    linksEdit->clear();
    bioEdit->clear();
    infoEdit->clear();
    genderCombo->setCurrentIndex(0);
    bornEdit->setDate(0, 0, 0);
    diedEdit->setDate(0, 0, 0);
    // The list keeps its current row, so an enabled Apply would write the cleared form over that
    // person. Add stays available for entering a new one.
    applyButton->setEnabled(false);
    deleteButton->setEnabled(false);
    photoManager->clearImages();
    if (dataFile)
        dataFile->modified = true;
}

void CPersonsDlg::OnHide()
{
    if (QWidget *host = parentWidget())
        host->showMinimized();
}

// Closing does not read the form: what was typed since the last Add or Apply does not reach the
// list of persons.
void CPersonsDlg::OnOk()
{
    if (QWidget *host = parentWidget())
        host->close();
}

void CPersonsDlg::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (settings && settings->theme)
        settings->theme->paintBackground(&painter, this, 1, false);
}

void CPersonsDlg::resizeEvent(QResizeEvent *event)
{
    dialogResizeHook(this, event);
    layoutContent();
}

// Keeps the buttons 30 pixels above the bottom edge and gives the form what is right of the list.
// At 800 x 600 the form is 580 x 540, which holds its 570 pixel wide editors and the photo strip
// ending at 530.
void CPersonsDlg::layoutContent()
{
    const int w = width();
    const int h = height();
    applyButton->move(10, h - 30);
    addButton->move(160, h - 30);
    deleteButton->move(250, h - 30);
    clearButton->move(360, h - 30);
    closeButton->move(w - 90, h - 30);
    form->setGeometry(220, 5, w - 220, h - 60);
    personList->setGeometry(10, 10, 200, h - 70);
}
