// The catalogue of predefined fields that the field properties dialog offers.
#include "ctefielddlg.h"

#include "cdefaulttemplate.h"

#include <QHash>

namespace {

// The value lists that the catalogue shares with the standard book template, by key, taken
// from the template itself so that both always offer the same entries.
const QHash<QString, QVector<QString>> &templateLists()
{
    // The lambda runs on the first call only. Later calls return the same hash, so the template is
    // built once and the reference stays valid until the program ends.
    static const QHash<QString, QVector<QString>> lists = [] {
        QHash<QString, QVector<QString>> result;
        CDataFile file(nullptr, nullptr);
        // The file is a throwaway: only its fields are read below, and it is destroyed when the
        // lambda returns. The lists in result are QVector copies and outlive it.
        CDefaultTemplate::build(&file, QStringLiteral("Books"), QImage(1, 1, QImage::Format_RGB32),
                                QString());
        // Fields without a value list are entered too, with an empty list. If two fields shared a
        // key, the later one would win.
        for (const CDataFile::sfielddata &field : qAsConst(file.fields))
            result.insert(field.key, field.values);
        return result;
    }();
    return lists;
}

// One row of the catalogue, kept as plain literals and turned into a full field record by
// fillPredefinedFields.
struct CatalogueRow
{
    // Goes into the record's secondTitle, while title becomes the field's real title. The two
    // differ only for "Virtual Location" (title "Virt.Loc.") and "Custom Field" (title "Custom
    // field").
    const char *listed;
    const char *title;
    // Unique within the table. CTemplateApply matches fields by key, so changing a key here makes
    // the field count as a different one.
    const char *key;
    int type;
    // A plain name is looked up in templateLists() as it stands. The two names with "#" mark lists
    // that are changed after the lookup and need their own branch below.
    const char *list; // key of a template list, "#status", "#subject" or null
    // Becomes bit 0 of the record's flags; set for "price" and "value" only.
    bool currency;
};

// clang-format off
const CatalogueRow kCatalogue[] = {
    {"Publisher", "Publisher", "publ", CDataFile::FT_CATEGORY, nullptr, false},
    {"R.Year", "R.Year", "date", CDataFile::FT_CATEGORY, "date", false},
    {"ISBN / ID", "ISBN / ID", "id", CDataFile::FT_STRING, nullptr, false},
    {"Status", "Status", "stat", CDataFile::FT_FIXEDCATEGORY, "#status", false},
    {"LoC", "LoC", "code1", CDataFile::FT_STRING, nullptr, false},
    {"Dewey", "Dewey", "code2", CDataFile::FT_STRING, nullptr, false},
    {"Quantity", "Quantity", "quantity", CDataFile::FT_INTEGER, nullptr, false},
    {"Price", "Price", "price", CDataFile::FT_NUMBER, nullptr, true},
    {"Est.Value", "Est.Value", "value", CDataFile::FT_NUMBER, nullptr, true},
    {"Rating", "Rating", "rating", CDataFile::FT_RATING, nullptr, false},
    {"My Rating", "My Rating", "myrating", CDataFile::FT_RATING, nullptr, false},
    {"Time", "Time", "time", CDataFile::FT_TIME, nullptr, false},
    {"Geo Location", "Geo Location", "gloc", CDataFile::FT_LOCATION, nullptr, false},
    {"Formula", "Formula", "formula", CDataFile::FT_FORMULA, nullptr, false},
    {"Format", "Format", "format", CDataFile::FT_CATEGORY, "format", false},
    {"Subject", "Subject", "subj", CDataFile::FT_CATEGORY, "#subject", false},
    {"Genre", "Genre", "genre", CDataFile::FT_TAGS, "genre", false},
    {"Series", "Series", "series", CDataFile::FT_CATEGORY, "series", false},
    {"Volume", "Volume", "vol", CDataFile::FT_STRING, nullptr, false},
    {"Location", "Location", "loc", CDataFile::FT_STRING, nullptr, false},
    {"Virtual Location", "Virt.Loc.", "vloc", CDataFile::FT_TEXT, nullptr, false},
    {"Edition", "Edition", "edition", CDataFile::FT_STRING, nullptr, false},
    {"Pages", "Pages", "pages", CDataFile::FT_INTEGER, nullptr, false},
    {"Language", "Language", "lang", CDataFile::FT_CATEGORY, "lang", false},
    {"Country", "Country", "country", CDataFile::FT_CATEGORY, "country", false},
    {"Paper Size", "Paper Size", "psize", CDataFile::FT_CATEGORY, "psize", false},
    {"Rarity", "Rarity", "rar", CDataFile::FT_CATEGORY, "rar", false},
    {"Length", "Length", "length", CDataFile::FT_NUMBER, nullptr, false},
    {"Condition", "Condition", "condition", CDataFile::FT_CATEGORY, "condition", false},
    {"Plot", "Plot", "plot", CDataFile::FT_TEXT, nullptr, false},
    {"Notes", "Notes", "notes", CDataFile::FT_TEXT, nullptr, false},
    {"Comments", "Comments", "comments", CDataFile::FT_TEXT, nullptr, false},
    {"Links", "Links", "links", CDataFile::FT_TEXT, nullptr, false},
    {"Custom Field", "Custom field", "custom", CDataFile::FT_STRING, nullptr, false},
};
// clang-format on

} // namespace

// Rebuilds the list from the table in table order, so an index into predefinedFields is also the
// row's index in kCatalogue. The first call also builds the template that supplies the value
// lists.
void CTEFieldDlg::fillPredefinedFields()
{
    // Clearing first keeps a repeated call from doubling the entries.
    predefinedFields.clear();
    for (const CatalogueRow &row : kCatalogue) {
        CDataFile::sfielddata record;
        record.type = row.type;
        record.title = QString::fromLatin1(row.title);
        record.secondTitle = QString::fromLatin1(row.listed);
        record.key = QString::fromLatin1(row.key);
        // Rows with a null list skip this block, and their values stay as the new record had them.
        if (row.list) {
            const QString list = QString::fromLatin1(row.list);
            if (list == QLatin1String("#status")) {
                // The template's states and one more for books that were sold.
                record.values = templateLists().value(QStringLiteral("stat"));
                // value() returned a copy, so the extra entry reaches this record only and the
                // cached template list stays as it was.
                record.values.append(QStringLiteral("Sold"));
            } else if (list == QLatin1String("#subject")) {
                // The template's subjects; history is offered a second time among the social
                // sciences.
                record.values = templateLists().value(QStringLiteral("subj"));
                // With "Linguistics" at index 7, "History" goes in at 7 and "Linguistics" moves to
                // 8. If it is not in the list, indexOf gives -1 and "History" is added at the end
                // instead of at an invalid position.
                const int at = record.values.indexOf(QStringLiteral("Linguistics"));
                record.values.insert(at < 0 ? record.values.size() : at, QStringLiteral("History"));
            } else {
                // A key the template does not have gives an empty list, not an error.
                record.values = templateLists().value(list);
            }
        }
        // Only bit 0 is touched. Bit 1 has another meaning: CTemplateApply::textOf reads it as
        // "the formula's result is text".
        if (row.currency)
            record.flags |= 1;
        predefinedFields.append(record);
    }
}
