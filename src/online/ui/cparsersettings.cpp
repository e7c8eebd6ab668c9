/*
 * Edits which collection field receives each value that a parser script delivers, and keeps that
 * mapping as text in the collection's options. The constructor reads the stored rows, reconciles
 * them with the default or declared ones, hides those the script cannot fill and builds a combo
 * box for each. The destructor writes the combo boxes back, so even an instance that was never
 * shown rewrites the option. While the dialog lives, rows holds the mapping as it was loaded, and
 * the user's changes exist only in the combo boxes.
 */
#include "cparsersettings.h"

#include "cappsettings.h"
#include "cdatafile.h"
#include "cparsertools.h"
#include "cthemeresources.h"
#include "ctranslate.h"
#include "script.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopWidget>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The mapping is stored as type, name and field key per row, for example
// 2[,]Title[,]title[#]3[,]Image[,]images.
const QString entrySeparator = QStringLiteral("[#]");
const QString fieldSeparator = QStringLiteral("[,]");

struct SetterName
{
    const char *label;
    const char *setter;
};

// Labels whose setter is not "set" + the label's words.
const SetterName irregular[] = {{"Authors", "setAddAuthor"},
                                {"Language", "setLang"},
                                {"ISBN / ID", "setIsbn"},
                                {"Description", "setDescr"},
                                {"Composition", "setCompositions"}};

// Labels that setterName accepts, compared exactly and with case. An irregular label must be
// listed here as well, because this list is checked first.
const char *const setterLabels[] = {"Format",       "Rating",       "Authors",
                                    "Pages",        "Publisher",    "Edition",
                                    "Year",         "Date",         "Language",
                                    "ISBN / ID",    "Description",  "Price",
                                    "Country",      "Weight",       "Size",
                                    "Code",         "Series",       "Perforations",
                                    "Denomination", "Color",        "Emission",
                                    "Printing",     "Print run",    "Face value",
                                    "Themes",       "Issued on",    "Last issue date",
                                    "Distribution", "Composition",  "Mintage",
                                    "Subject",      "Edge Variety", "Composition Details",
                                    "Variants",     "Usage",        "Use",
                                    "Parts",        "Minifigures",  "Location",
                                    "Artist",       "Subtype",      "Type",
                                    "Rarity",       "Set",          "Game",
                                    "Number",       "Company",      "Manufacturer",
                                    "Brand",        "Beverage",     "Product Line"};

} // namespace

// Entries without exactly three parts are skipped. Empty parts are kept on purpose of the count:
// 2[,]Edition[,] has an empty third part, meaning that no field is chosen, and would be lost if
// empty parts were dropped. A type that is not a number becomes 0.
QList<ParserFieldMap> CParserSettings::readRows(const QString &text)
{
    QList<ParserFieldMap> result;
    if (text.isEmpty())
        return result;
    for (const QString &entry : text.split(entrySeparator, Qt::KeepEmptyParts, Qt::CaseSensitive)) {
        const QStringList parts = entry.split(fieldSeparator, Qt::KeepEmptyParts, Qt::CaseSensitive);
        if (parts.size() != 3)
            continue;
        ParserFieldMap row;
        row.type = parts.at(0).toInt();
        row.name = parts.at(1);
        row.idName = parts.at(2);
        row.isHide = false;
        result.append(row);
    }
    return result;
}

// The order matters: reconcile compares stored rows by position and inserts a missing row at its
// index in this table.
QList<ParserFieldMap> CParserSettings::defaultRows()
{
    static const struct
    {
        int type;
        const char *name;
        const char *idName;
    } table[] = {{2, "Title", "title"},
                 {3, "Image", "images"},
                 {0, "Rating", "rating"},
                 {0, "Price", "price"},
                 {2, "Description", "plot"},
                 {2, "Language", "lang"},
                 {2, "Edition", "edition"},
                 {2, "Authors", "authors"},
                 {2, "Format", "format"},
                 {0, "ISBN / ID", "id"},
                 {0, "Year", "date"},
                 {2, "Publisher", "publ"},
                 {0, "Pages", "pages"},
                 {2, "Series", "series"},
                 {2, "Links", "links"},
                 {2, "Input Title", "inputtitle"},
                 {0, "Input Code", "inputcode"}};
    QList<ParserFieldMap> rows;
    for (const auto &entry : table) {
        ParserFieldMap row;
        row.type = entry.type;
        row.name = QLatin1String(entry.name);
        row.idName = QLatin1String(entry.idName);
        row.isHide = false;
        rows.append(row);
    }
    return rows;
}

// Keeps the stored rows if types and names match the defaults in order. Otherwise each default is
// enforced by name: rows of another type and repeats are removed, and a missing row is inserted at
// its default index. Stored Title(2), Price(2) against Title(2), Image(3), Price(0) first gains
// Image at index 1; then Price(2) is dropped and the default Price(0) appended, with its default
// field. Stored rows whose names are not among the defaults stay, so an empty default list changes
// nothing.
QList<ParserFieldMap> CParserSettings::reconcile(const QList<ParserFieldMap> &stored,
                                                 const QList<ParserFieldMap> &defaults)
{
    bool same = !stored.isEmpty() && stored.size() == defaults.size();
    for (int i = 0; same && i < stored.size(); ++i)
        same = stored.at(i).type == defaults.at(i).type && stored.at(i).name == defaults.at(i).name;
    if (same)
        return stored;

    QList<ParserFieldMap> rows = stored;
    for (int i = 0; i < defaults.size(); ++i) {
        const ParserFieldMap &wanted = defaults.at(i);
        bool kept = false;
        bool restart = true;
        while (restart) {
            restart = false;
            kept = false;
            // j moves on only when a row is kept, since removeAt slides the next row into the same
            // position.
            for (int j = 0; j < rows.size();) {
                if (rows.at(j).name != wanted.name) {
                    ++j;
                } else if (rows.at(j).type != wanted.type) {
                    rows.removeAt(j);
                    restart = true;
                    break;
                } else if (!kept) {
                    kept = true;
                    ++j;
                } else {
                    rows.removeAt(j);
                }
            }
        }
        if (!kept) {
            if (rows.size() > i)
                rows.insert(i, wanted);
            else
                rows.append(wanted);
        }
    }
    return rows;
}

// Gives the call to look for in a script, or an empty string for an unlisted label. Print run
// becomes PTools.setPrintRun by joining its capitalised words, while Authors is irregular and
// becomes PTools.setAddAuthor.
QString CParserSettings::setterName(const QString &label)
{
    bool known = false;
    for (const char *name : setterLabels)
        known = known || label == QLatin1String(name);
    if (!known)
        return QString();
    for (const SetterName &entry : irregular) {
        if (label == QLatin1String(entry.label))
            return QStringLiteral("PTools.") + QLatin1String(entry.setter);
    }
    QString name = QStringLiteral("PTools.set");
    for (const QString &word : label.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        name += word.left(1).toUpper() + word.mid(1);
    return name;
}

// Decides which collection fields a row's combo box lists. A number row takes the types of a
// string row plus 0, 1 and 10; an image row takes type 6 alone. This also affects stored mappings:
// a field that is not offered cannot be selected, so the row falls back to None and is saved that
// way.
bool CParserSettings::offers(int rowType, int fieldType)
{
    switch (rowType) {
    case ParserFieldMap::TYPE_NUMBER:
        return fieldType == 0 || fieldType == 1 || fieldType == 2 || fieldType == 3
               || fieldType == 4 || fieldType == 7 || fieldType == 10 || fieldType == 13;
    case ParserFieldMap::TYPE_STRING:
        return fieldType == 2 || fieldType == 3 || fieldType == 4 || fieldType == 7
               || fieldType == 13;
    case ParserFieldMap::TYPE_IMAGE:
        return fieldType == 6;
    // A declared list of names or a category would otherwise offer no field at all, and the
    // row would lose its field the first time the mapping is stored.
    case ParserFieldMap::TYPE_STRING_LIST:
        return fieldType == 13 || fieldType == 3 || fieldType == 4;
    case ParserFieldMap::TYPE_CATEGORY:
        return fieldType == 7 || fieldType == 3 || fieldType == 4;
    default:
        return false;
    }
}

// Asks a temporary engine for the fields the package declares. An empty package gives an empty
// list, with which reconcile leaves the stored rows as they are.
QList<ParserFieldMap> CParserSettings::declaredRows(CAppSettings *settings)
{
    const CParserData package = CParserTools::loadParserFile(settings);
    if (package.entries.isEmpty())
        return {};
    Script engine;
    engine.setParser(package);
    return engine.declaredFields();
}

CParserSettings::CParserSettings(CDataFile *data,
                                 const QString &script,
                                 QWidget *parent,
                                 bool updater)
    : QDialog(parent)
    , collection(data)
{
    CAppSettings *settings = data ? data->settings : nullptr;
    const CTranslationTable *table = settings ? settings->translations : nullptr;
    CThemeResources *theme = settings ? settings->theme : nullptr;
    auto style = [theme](QWidget *widget, int role) {
        if (theme)
            theme->applyStyle(widget, role);
    };

    // 1. The window.
    setWindowTitle(translate(table, QStringLiteral("Parser Settings")));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::CustomizeWindowHint);
    scrollArea = new QScrollArea(this);
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea->setBackgroundRole(QPalette::Dark);
    frame = new QFrame;
    frame->resize(300, 300);
    gridLayout = new QGridLayout(frame);
    scrollArea->setWidget(frame);
    doneButton = new QPushButton(translate(table, QStringLiteral("Done")), this);
    doneButton->setFixedSize(80, 20);
    style(doneButton, 23);
    // Done only closes the dialog. Saving happens in the destructor, so closing it from the title
    // bar keeps the changes too.
    connect(doneButton, &QPushButton::clicked, this, &QDialog::accept);
    mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(3, 3, 3, 9);
    mainLayout->addWidget(scrollArea);
    buttonLayout = new QHBoxLayout;
    buttonLayout->setSpacing(50);
    buttonLayout->addWidget(doneButton);
    mainLayout->addLayout(buttonLayout);

    // 2. The key; the updater starts from the add mapping.
    if (updater) {
        // The add mapping is copied only while the updater has none of its own; after that the two
        // options are independent.
        settingsKey = QStringLiteral("parserUpdaterSetting");
        if (data && data->options.value(settingsKey).isEmpty())
            data->options.insert(settingsKey, data->options.value(QStringLiteral("parserSetting")));
    } else {
        settingsKey = QStringLiteral("parserSetting");
    }

    // 3.-5. Stored rows reconciled with the defaults.
    const QList<ParserFieldMap> stored = readRows(data ? data->options.value(settingsKey)
                                                       : QString());
    // Scripts with this marker name their fields between semicolons, the others are searched for
    // setter calls. The semicolons force a whole-name match: ;Print run; does not count as a row
    // named Print.
    const bool declared = script.contains(QLatin1String("NEW_SCRIPT"));
    const QList<ParserFieldMap> defaults = declared ? declaredRows(settings) : defaultRows();
    rows = reconcile(stored, defaults);

    // 6. Which rows the script can fill.
    if (!script.isEmpty()) {
        for (ParserFieldMap &row : rows) {
            QString probe;
            if (declared)
                probe = script.contains(QLatin1Char(';') + row.name + QLatin1Char(';')) ? row.name
                                                                                        : QString();
            else
                probe = setterName(row.name);
            row.isHide = probe.isEmpty() || !script.contains(probe);
            // These three have no entry in setterLabels, so the probe alone would hide them for a
            // script that uses setters. The same holds for the two input rows below, which are
            // exempt only for such scripts.
            if (row.name == QLatin1String("Links") || row.name == QLatin1String("Image")
                || row.name == QLatin1String("Title"))
                row.isHide = false;
            if (!declared
                && (row.name == QLatin1String("Input Code")
                    || row.name == QLatin1String("Input Title")))
                row.isHide = false;
        }
    }

    // 7. One label and one combo box per row.
    int shown = 0;
    // Hidden rows get a combo box too, because the destructor saves from rowWidgets and would
    // otherwise drop their mapping.
    for (int k = 0; k < rows.size(); ++k) {
        const ParserFieldMap &row = rows.at(k);
        auto *label = new QLabel(QStringLiteral("<font color=\"black\">%1</font>").arg(row.name),
                                 frame);
        label->setMaximumSize(120, 20);
        style(label, 9);
        gridLayout->addWidget(label, k, 0);
        auto *combo = new QComboBox(frame);
        combo->setFixedSize(120, 20);
        style(combo, 14);
        gridLayout->addWidget(combo, k, 1);
        combo->addItem(translate(table, QStringLiteral("None")), QString());
        if (data) {
            for (const CDataFile::sfielddata &field : qAsConst(data->fields)) {
                if (offers(row.type, field.type))
                    combo->addItem(field.title, field.key);
            }
        }
        const int current = combo->findData(row.idName);
        // Index 0 is None and -1 means not found, so only a real field is selected here.
        if (current > 0 && !row.idName.isEmpty())
            combo->setCurrentIndex(current);
        if (row.isHide) {
            label->hide();
            combo->hide();
        } else {
            ++shown;
        }
        rowWidgets.append({row.name, combo, row.type});
    }

    // 8. Size by the rows shown.
    frame->setFixedSize(275, 25 * shown + 65);
    setFixedWidth(285);
    const QScreen *screen = QGuiApplication::primaryScreen();
    const int available = screen ? screen->availableGeometry().height() : 1000;
    // Ten visible rows need 370 pixels on a screen with 1000 available. Forty would reach 1200 in
    // the test, so the height becomes 890 and the scroll area takes the rest.
    const int height = 25 * shown + 200 < available ? 25 * shown + 120 : available - 110;
    setMaximumHeight(height);
    resize(285, height);
}

// Saves the mapping under the key chosen in the constructor. The combo boxes can still be read
// here because QWidget deletes its children only after this body has run. The collection must
// outlive the dialog; with a null collection nothing is stored.
CParserSettings::~CParserSettings()
{
    if (!collection)
        return;
    QStringList entries;
    for (const RowWidget &row : qAsConst(rowWidgets)) {
        entries << QString::number(row.type) + fieldSeparator + row.name + fieldSeparator
                           + row.combo->currentData().toString();
    }
    collection->options.insert(settingsKey, entries.join(entrySeparator));
}
