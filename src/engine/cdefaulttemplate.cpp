/*
 * Fills a collection with a ready-made book template: two pages, the fields with their choice
 * lists, and starting values for new records. The content sits in constant tables; build walks
 * kFields, makeField turns each row into a field, and applyPreviewPlacement then sets preview area
 * and order by key. That placement step also works on field lists that did not come from build,
 * which is why it knows more keys than the template has. In build the fields must be in place
 * before the default record is touched, because positions found by key index both the fields and
 * the record's values.
 */
#include "cdefaulttemplate.h"

#include <QDir>
#include <QIcon>
#include <QPixmap>
#include <QRandomGenerator>

#include <iterator>

namespace {

// clang-format off
const char *const kStatus[] = {
    "In collection",
    "On loan",
    "For sale",
    "Wanted",
    "On order",
    "Missed",
};

// Format is a category field, whose value is held as text and not as a position, so rewording an
// entry here does not change text already in a record.
const char *const kFormat[] = {
    "Audio Book",
    "Brochure",
    "EBook",
    "Hardcover",
    "Kindle",
    "Magazine",
    "Paperback",
    "Mini Hardcover",
    "Softcover",
    "Turtleback",
};

// Subject is a tag field: a record holds positions in the field's copy of this list, so 0 stands
// for "Fiction" and 2 for "Animals". Each collection gets its own copy when it is built, and a
// change of order here affects collections built afterwards.
const char *const kSubject[] = {
    "Fiction",
    "Adventures",
    "Animals",
    "Pets",
    "Humanities",
    "Fine arts",
    "History",
    "Law",
    "Literature",
    "Performing arts",
    "Philosophy",
    "Religion",
    "Spiritual",
    "Social sciences",
    "Anthropology",
    "Business",
    "Economics",
    "Communication",
    "Education",
    "Geography",
    "Linguistics",
    "Languages",
    "Political science",
    "Psychology",
    "Sociology",
    "Curricula",
    "Professional licensing",
    "Examinations",
    "Science",
    "Health",
    "Lifestyle",
    "Agriculture",
    "Military",
    "Food",
    "Recreational",
    "Survival",
    "Self improvement",
    "Trades",
    "Transportation",
    "Computers",
    "Computer hardware",
    "Computer networking",
    "Computer programming",
    "Computer science",
    "Computer software",
    "Console game programming",
    "Information technology",
    "Internet",
    "Open source",
    "Mathematics",
    "Elementary arithmetic",
    "Engineering",
    "Biomedical engineering",
    "Chemical engineering",
    "Civil engineering",
    "Electrical engineering",
    "Mechanical engineering",
    "Nuclear engineering",
    "Systems engineering",
};

// Also stored by position. A record with 8 and 12 is shown as "Fiction; Mystery; ", so adding new
// entries at the end keeps the existing numbers the same.
const char *const kGenre[] = {
    "Adventure",
    "Animals",
    "Autobiography",
    "Comedy",
    "Coocking",
    "Crime",
    "Epic",
    "Fantasy",
    "Fiction",
    "Health",
    "Horror",
    "Legal",
    "Mystery",
    "Nature",
    "Poetry",
    "Psychological",
    "Reference",
    "Religious",
    "Romantic",
    "School",
    "Science Fiction",
    "Scientific",
    "Tales",
    "Thriller",
    "Travel",
    "War",
};

// Choices for the Series category; the record holds the chosen wording itself.
const char *const kSeries[] = {
    "For Dummies",
    "For Professionals",
    "Series",
    "Classic",
    "Millenium",
    "Vintage",
};

// The commas in entries such as "Chinese, Mandarin" are part of the name. Each array element is
// one choice and nothing here splits it.
const char *const kLanguage[] = {
    "Afrikaans",
    "Albanian",
    "Amharic",
    "Arabic",
    "Armenian",
    "Assamese",
    "Aymara",
    "Azerbaijani",
    "Basque",
    "Belarusian",
    "Bengali",
    "Bislama",
    "Bosnian",
    "Bulgarian",
    "Burmese",
    "Catalan",
    "Chinese, Mandarin",
    "Chinese, Cantonese",
    "Croatian",
    "Czech",
    "Danish",
    "Dhivehi",
    "Dutch",
    "Dzongkha",
    "English",
    "Estonian",
    "Fijian",
    "Filipino",
    "Finnish",
    "French",
    "Frisian",
    "Gagauz",
    "Galician",
    "Georgian",
    "German",
    "Greek",
    "Guarani",
    "Gujarati",
    "Haitian Creole",
    "Hebrew",
    "Hindi",
    "Hiri Motu",
    "Hungarian",
    "Icelandic",
    "Indonesian",
    "Inuinnaqtun",
    "Inuktitut",
    "Irish",
    "Italian",
    "Japanese",
    "Kannada",
    "Kashmiri",
    "Kazakh",
    "Khmer",
    "Korean",
    "Kurdish",
    "Kyrgyz",
    "Lao",
    "Latin",
    "Latvian",
    "Lithuanian",
    "Luxembourgish",
    "Macedonian",
    "Malagasy",
    "Malay",
    "Malayalam",
    "Maltese",
    "Manx Gaelic",
    "Maori",
    "Marathi",
    "Mayan",
    "Moldovan",
    "Mongolian",
    "Montenegrin",
    "Nahuatl",
    "Ndebele",
    "Nepali",
    "New Zealand SL",
    "Northern Sotho",
    "Norwegian",
    "Occitan",
    "Oriya",
    "Ossetian",
    "Papiamento",
    "Pashto",
    "Persian",
    "Polish",
    "Portuguese",
    "Punjabi",
    "Quechua",
    "Romanian",
    "Romansh",
    "Russian",
    "Sanskrit",
    "Sarikoli",
    "Scottish Gaelic",
    "Serbian",
    "Shona",
    "Sindhi",
    "Sinhala",
    "Slovak",
    "Slovene",
    "Somali",
    "Sotho",
    "Spanish",
    "Sranan Tongo",
    "Swahili",
    "Swati",
    "Swedish",
    "Tagalog",
    "Tamil",
    "Telugu",
    "Tetum",
    "Thai",
    "Tok Pisin",
    "Tsonga",
    "Tswana",
    "Turkish",
    "Turkmen",
    "Ukrainian",
    "Urdu",
    "Uzbek",
    "Venda",
    "Vietnamese",
    "Welsh",
    "Xhosa",
    "Yiddish",
    "Yoruba",
    "Zulu",
};

// Serves two users: the Country field copies it into its choices, and countries() hands it out as
// a list. An edit changes both.
const char *const kCountry[] = {
    "Afghanistan",
    "Akrotiri",
    "Albania",
    "Algeria",
    "American Samoa",
    "Andorra",
    "Angola",
    "Anguilla",
    "Antarctica",
    "Antigua and Barbuda",
    "Argentina",
    "Armenia",
    "Aruba",
    "Ashmore and Cartier Islands",
    "Australia",
    "Austria",
    "Azerbaijan",
    "Bahamas",
    "Bahrain",
    "Bangladesh",
    "Barbados",
    "Bassas da India",
    "Belarus",
    "Belgium",
    "Belize",
    "Benin",
    "Bermuda",
    "Bhutan",
    "Bolivia",
    "Bosnia and Herzegovina",
    "Botswana",
    "Bouvet Island",
    "Brazil",
    "British Indian Ocean Territory",
    "British Virgin Islands",
    "Brunei",
    "Bulgaria",
    "Burkina Faso",
    "Burma",
    "Burundi",
    "Cambodia",
    "Cameroon",
    "Canada",
    "Cape Verde",
    "Cayman Islands",
    "Central African Republic",
    "Chad",
    "Chile",
    "China",
    "Christmas Island",
    "Clipperton Island",
    "Cocos (Keeling) Islands",
    "Colombia",
    "Comoros",
    "Congo, Democratic Republic of the",
    "Congo, Republic of the",
    "Cook Islands",
    "Coral Sea Islands",
    "Costa Rica",
    "Cote d'Ivoire",
    "Croatia",
    "Cuba",
    "Cyprus",
    "Czech Republic",
    "Denmark",
    "Dhekelia",
    "Djibouti",
    "Dominica",
    "Dominican Republic",
    "Ecuador",
    "Egypt",
    "El Salvador",
    "Equatorial Guinea",
    "Eritrea",
    "Estonia",
    "Ethiopia",
    "Europa Island",
    "Falkland Islands (Islas Malvinas)",
    "Faroe Islands",
    "Fiji",
    "Finland",
    "France",
    "French Guiana",
    "French Polynesia",
    "French Southern and Antarctic Lands",
    "Gabon",
    "Gambia",
    "Gaza Strip",
    "Georgia",
    "Germany",
    "Ghana",
    "Gibraltar",
    "Glorioso Islands",
    "Greece",
    "Greenland",
    "Grenada",
    "Guadeloupe",
    "Guam",
    "Guatemala",
    "Guernsey",
    "Guinea",
    "Guinea-Bissau",
    "Guyana",
    "Haiti",
    "Heard Island and McDonald Islands",
    "Holy See (Vatican City)",
    "Honduras",
    "Hong Kong",
    "Hungary",
    "Iceland",
    "India",
    "Indonesia",
    "Iran",
    "Iraq",
    "Ireland",
    "Isle of Man",
    "Israel",
    "Italy",
    "Jamaica",
    "Jan Mayen",
    "Japan",
    "Jersey",
    "Jordan",
    "Juan de Nova Island",
    "Kazakhstan",
    "Kenya",
    "Kiribati",
    "Korea, North",
    "Korea, South",
    "Kuwait",
    "Kyrgyzstan",
    "Laos",
    "Latvia",
    "Lebanon",
    "Lesotho",
    "Liberia",
    "Libya",
    "Liechtenstein",
    "Lithuania",
    "Luxembourg",
    "Macau",
    "Macedonia",
    "Madagascar",
    "Malawi",
    "Malaysia",
    "Maldives",
    "Mali",
    "Malta",
    "Marshall Islands",
    "Martinique",
    "Mauritania",
    "Mauritius",
    "Mayotte",
    "Mexico",
    "Micronesia, Federated States of",
    "Moldova",
    "Monaco",
    "Mongolia",
    "Montserrat",
    "Morocco",
    "Mozambique",
    "Namibia",
    "Nauru",
    "Navassa Island",
    "Nepal",
    "Netherlands",
    "Netherlands Antilles",
    "New Caledonia",
    "New Zealand",
    "Nicaragua",
    "Niger",
    "Nigeria",
    "Niue",
    "Norfolk Island",
    "Northern Mariana Islands",
    "Norway",
    "Oman",
    "Pakistan",
    "Palau",
    "Panama",
    "Papua New Guinea",
    "Paracel Islands",
    "Paraguay",
    "Peru",
    "Philippines",
    "Pitcairn Islands",
    "Poland",
    "Portugal",
    "Puerto Rico",
    "Qatar",
    "Reunion",
    "Romania",
    "Russia",
    "Rwanda",
    "Saint Helena",
    "Saint Kitts and Nevis",
    "Saint Lucia",
    "Saint Pierre and Miquelon",
    "Saint Vincent and the Grenadines",
    "Samoa",
    "San Marino",
    "Sao Tome and Principe",
    "Saudi Arabia",
    "Senegal",
    "Serbia and Montenegro",
    "Seychelles",
    "Sierra Leone",
    "Singapore",
    "Slovakia",
    "Slovenia",
    "Solomon Islands",
    "Somalia",
    "South Africa",
    "South Georgia and the South Sandwich Islands",
    "Spain",
    "Spratly Islands",
    "Sri Lanka",
    "Sudan",
    "Suriname",
    "Svalbard",
    "Swaziland",
    "Sweden",
    "Switzerland",
    "Syria",
    "Taiwan",
    "Tajikistan",
    "Tanzania",
    "Thailand",
    "Timor-Leste",
    "Togo",
    "Tokelau",
    "Tonga",
    "Trinidad and Tobago",
    "Tromelin Island",
    "Tunisia",
    "Turkey",
    "Turkmenistan",
    "Turks and Caicos Islands",
    "Tuvalu",
    "Uganda",
    "Ukraine",
    "United Arab Emirates",
    "United Kingdom",
    "United States",
    "Uruguay",
    "Uzbekistan",
    "Vanuatu",
    "Venezuela",
    "Vietnam",
    "Virgin Islands",
    "Wake Island",
    "Wallis and Futuna",
    "West Bank",
    "Western Sahara",
    "Yemen",
    "Zambia",
    "Zimbabwe",
};

// These are plain text choices. The fractions and the "x" are copied as written and not turned
// into numbers.
const char *const kPaperSize[] = {
    "15 x 12",
    "12 x 9 1/2",
    "9 x 6",
    "8 x 10",
    "7 3/8 x 5",
    "6 3/4 x 4",
    "6 1/2 x 4",
    "6 x 9",
    "3 7/8 x 2 13/16",
    "5 1/2 x 3 1/2",
    "3 x 2",
};

// Ordered from commonest to rarest and not by alphabet; makeField keeps this order in the field's
// choices.
const char *const kRarity[] = {
    "Common",
    "Average",
    "Uncommon",
    "Scarce",
    "Rare",
    "Impossible",
};

// Runs from best to worst, and that order carries over to the field's choices.
const char *const kCondition[] = {
    "New",
    "As New",
    "Fine",
    "Very Good",
    "Good",
    "Fair",
    "Poor",
};
// clang-format on

struct FieldRow
{
    // Shown text, decoded as UTF-8, while the key below is read as Latin-1 and should stay plain
    // ASCII.
    const char *title;
    // The stable identity of a field. build finds "quantity" and "stat" by it and previewPlacement
    // compares it exactly, case included, so renaming a key here means changing those lookups too.
    const char *key;
    // Also fixes the C++ type behind a record's value pointer: build writes an int for an integer
    // field and a QString for a fixed category.
    int type;
    // The rows use 1 for the main data and 2 for the details, matching the order in which build
    // appends the two pages. Thumbnail has 0 and no cells.
    int page;
    int label[4]; // row, column, height, width in 8-pixel steps
    // Same four numbers as the label. Wherever a row has cells, the editor starts on the row where
    // its label ends: Title has its label at row 1 with height 2, so its editor is at row 3.
    int editor[4];
    // The non-zero positions differ from each other: Thumbnail has 1, Title 2, Authors 3, R.Year
    // 4, Format 5 and Rating 7. The remaining rows carry 0.
    int gridPosition;
    int gridWidth;
    int gridFlag;
    int previewArea; // 0 centre, 1 right, 2 bottom, 3 left, 4 header, 5 header right
    // Independent of the order of the table: in area 3, Authors has 2, R.Year 3 and Publisher 4,
    // though their rows stand the other way round. No two rows share a number.
    int previewOrder;
    int previewStyle;
    // Bit 0 marks an amount of money, which getValueText can print with the currency symbol. Price
    // and Est.Value have it set.
    int flags;
    int spareNumber;
    const char *const *values; // null with count -1: the years 1900 to 2049
    // Must match the length of the array behind values, which is why the rows take it from
    // std::size. Zero goes with a null pointer and means no preset choices.
    int valueCount;
};

// clang-format off
const FieldRow kFields[] = {
    {"Title", "title", CDataFile::FT_STRING, 1, {1, 1, 2, 80}, {3, 1, 4, 80}, 2, 250, 1, 4, 0, 0x0001, 0, 1, nullptr, 0},
    {"Thumbnail", "thumb", CDataFile::FT_ICON, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 1, 70, 0, 0, 100, 0, 0, 0, nullptr, 0},
    {"Images", "images", CDataFile::FT_IMAGELIST, 1, {48, 1, 2, 40}, {50, 1, 16, 80}, 0, 130, 3, 1, 1, 0x0001, 0, 4, nullptr, 0},
    {"Publisher", "publ", CDataFile::FT_CATEGORY, 1, {8, 1, 2, 40}, {10, 1, 3, 40}, 0, 80, 1, 3, 4, 0, 0, 2, nullptr, 0},
    {"R.Year", "date", CDataFile::FT_CATEGORY, 1, {8, 43, 2, 18}, {10, 43, 3, 18}, 4, 60, 1, 3, 3, 0, 0, 2, nullptr, -1},
    {"ISBN / ID", "id", CDataFile::FT_STRING, 1, {8, 62, 2, 19}, {10, 62, 3, 19}, 0, 80, 1, 0, 15, 0x8001, 0, 6, nullptr, 0},
    {"Status", "stat", CDataFile::FT_FIXEDCATEGORY, 1, {42, 1, 2, 20}, {44, 1, 3, 20}, 0, 100, 1, 2, 34, 0, 0, 6, kStatus, int(std::size(kStatus))},
    {"LoC", "code1", CDataFile::FT_STRING, 1, {14, 62, 2, 19}, {16, 62, 3, 19}, 0, 80, 1, 3, 5, 0, 0, 6, nullptr, 0},
    {"Rating", "rating", CDataFile::FT_RATING, 1, {42, 22, 2, 19}, {44, 22, 3, 19}, 7, 65, 1, 0, 16, 0, 0, 5, nullptr, 0},
    {"Format", "format", CDataFile::FT_CATEGORY, 1, {14, 1, 2, 40}, {16, 1, 3, 40}, 5, 80, 1, 3, 7, 0, 0, 6, kFormat, int(std::size(kFormat))},
    {"Subject", "subj", CDataFile::FT_TAGS, 1, {20, 66, 2, 15}, {22, 66, 21, 15}, 0, 120, 1, 3, 8, 0, 0, 6, kSubject, int(std::size(kSubject))},
    {"Genre", "genre", CDataFile::FT_TAGS, 1, {20, 43, 2, 22}, {22, 43, 21, 22}, 0, 100, 1, 3, 9, 0, 0, 6, kGenre, int(std::size(kGenre))},
    {"Series", "series", CDataFile::FT_CATEGORY, 1, {20, 1, 2, 27}, {22, 1, 3, 27}, 0, 80, 1, 3, 10, 0, 0, 6, kSeries, int(std::size(kSeries))},
    {"Authors", "authors", CDataFile::FT_AUTHORS, 1, {26, 1, 2, 40}, {28, 1, 13, 40}, 3, 150, 1, 3, 2, 0x8001, 0, 6, nullptr, 0},
    {"Dewey", "code2", CDataFile::FT_STRING, 1, {14, 43, 2, 18}, {16, 43, 3, 18}, 0, 80, 1, 3, 6, 0, 0, 6, nullptr, 0},
    {"Volume", "vol", CDataFile::FT_STRING, 1, {20, 29, 2, 12}, {22, 29, 3, 12}, 0, 60, 1, 3, 11, 0, 0, 6, nullptr, 0},
    {"Location", "loc", CDataFile::FT_STRING, 1, {44, 43, 2, 21}, {46, 43, 3, 21}, 0, 80, 1, 3, 12, 0, 0, 6, nullptr, 0},
    {"Virt.Loc.", "vloc", CDataFile::FT_STRING, 1, {44, 65, 2, 16}, {46, 65, 3, 16}, 0, 80, 1, 3, 13, 0, 0, 6, nullptr, 0},
    {"Edition", "edition", CDataFile::FT_STRING, 2, {0, 50, 2, 31}, {2, 50, 3, 31}, 0, 80, 1, 0, 17, 0, 0, 6, nullptr, 0},
    {"Pages", "pages", CDataFile::FT_INTEGER, 2, {0, 22, 2, 14}, {2, 22, 3, 14}, 0, 60, 1, 0, 18, 0, 0, 6, nullptr, 0},
    {"Language", "lang", CDataFile::FT_CATEGORY, 2, {6, 1, 2, 29}, {8, 1, 3, 29}, 0, 65, 1, 0, 19, 0, 0, 6, kLanguage, int(std::size(kLanguage))},
    {"Country", "country", CDataFile::FT_CATEGORY, 2, {6, 31, 2, 29}, {8, 31, 3, 29}, 0, 80, 1, 0, 20, 0, 0, 3, kCountry, int(std::size(kCountry))},
    {"Plot", "plot", CDataFile::FT_TEXT, 2, {18, 1, 2, 80}, {20, 1, 16, 80}, 0, 80, 3, 2, 31, 0, 0, 1, nullptr, 0},
    {"Notes", "notes", CDataFile::FT_TEXT, 2, {49, 1, 2, 80}, {51, 1, 9, 80}, 0, 80, 1, 2, 32, 0, 0, 6, nullptr, 0},
    {"Links", "links", CDataFile::FT_TEXT, 2, {37, 1, 2, 80}, {39, 1, 9, 80}, 0, 80, 3, 2, 33, 0, 0, 1, nullptr, 0},
    {"Paper Size", "psize", CDataFile::FT_CATEGORY, 2, {0, 1, 2, 20}, {2, 1, 3, 20}, 0, 80, 1, 0, 21, 0, 0, 6, kPaperSize, int(std::size(kPaperSize))},
    {"Rarity", "rar", CDataFile::FT_CATEGORY, 2, {6, 61, 2, 20}, {8, 61, 3, 20}, 0, 80, 1, 0, 22, 0, 0, 6, kRarity, int(std::size(kRarity))},
    {"Length", "length", CDataFile::FT_NUMBER, 2, {0, 37, 2, 11}, {2, 37, 3, 11}, 0, 60, 1, 0, 23, 0, 0, 3, nullptr, 0},
    {"Condition", "condition", CDataFile::FT_CATEGORY, 2, {12, 1, 2, 24}, {14, 1, 3, 24}, 0, 80, 1, 0, 24, 0, 0, 6, kCondition, int(std::size(kCondition))},
    {"Price", "price", CDataFile::FT_NUMBER, 2, {12, 27, 2, 16}, {14, 27, 3, 16}, 0, 60, 1, 0, 25, 0, 1, 3, nullptr, 0},
    {"Est.Value", "value", CDataFile::FT_NUMBER, 2, {12, 45, 2, 16}, {14, 45, 3, 16}, 0, 80, 1, 0, 26, 0, 1, 3, nullptr, 0},
    {"Quantity", "quantity", CDataFile::FT_INTEGER, 2, {12, 63, 2, 18}, {14, 63, 3, 18}, 0, 80, 1, 0, 27, 0, 0, 3, nullptr, 0},
    {"Custom field 1", "custom1", CDataFile::FT_STRING, 2, {61, 1, 2, 40}, {63, 1, 3, 40}, 0, 80, 1, 2, 41, 0x0101, 0, 2, nullptr, 0},
    {"Custom field 2", "custom2", CDataFile::FT_STRING, 2, {61, 42, 2, 39}, {63, 42, 3, 39}, 0, 80, 1, 2, 42, 0x0101, 0, 2, nullptr, 0},
};
// clang-format on

struct Placement
{
    const char *key;
    // Uses the same area numbers as previewArea in FieldRow.
    int area;
    // Continues after 41 and 42, the orders of the template's own two custom fields.
    int order;
};

// Fields of collections written before fields had their own preview placement get it from
// here; keys beyond the template's own leave room for further custom fields.
const Placement kExtraPlacements[] = {
        {"custom3", 2, 43},
        {"custom4", 2, 44},
        {"custom5", 2, 45},
        {"custom6", 2, 46},
        {"custom7", 2, 47},
        {"custom8", 2, 48},
        {"custom9", 2, 49},
};

// Packs row and column into one number: {8, 43} gives 8 * 256 + 43 = 2091. The column must stay
// below 256 or it would spill into the row.
int cellPosition(const int cell[4])
{
    return cell[0] * 256 + cell[1];
}

// Packs height and width in the same way, so a cell 2 high and 80 wide gives 592. The width is
// limited to 255 for the same reason.
int cellSize(const int cell[4])
{
    return cell[2] * 256 + cell[3];
}

// Copies one table row into a field that owns its strings and choices, so later changes to a
// collection do not reach the constant tables.
CDataFile::sfielddata makeField(const FieldRow &row)
{
    CDataFile::sfielddata field;
    field.type = row.type;
    field.title = QString::fromUtf8(row.title);
    field.key = QString::fromLatin1(row.key);
    field.page = row.page;
    // Index 0 holds the label's place and index 1 the editor's, in both cells and cellSizes.
    field.cells[0] = cellPosition(row.label);
    field.cellSizes[0] = cellSize(row.label);
    field.cells[1] = cellPosition(row.editor);
    field.cellSizes[1] = cellSize(row.editor);
    field.gridPosition = row.gridPosition;
    field.gridWidth = row.gridWidth;
    field.gridFlag = row.gridFlag;
    field.previewArea = row.previewArea;
    field.previewOrder = row.previewOrder;
    field.previewStyle = row.previewStyle;
    field.flags = row.flags;
    field.spareNumber = row.spareNumber;
    // The negative count has to be tested before values is used, since the pointer is null for the
    // year list. The loop adds 150 entries, "1900" to "2049", as text because R.Year is a
    // category.
    if (row.valueCount < 0) {
        for (int year = 1900; year < 2050; ++year)
            field.values.append(QString::number(year));
    } else {
        // With a count of zero the body never runs, so the null pointer of a field without choices
        // is not read.
        for (int i = 0; i < row.valueCount; ++i)
            field.values.append(QString::fromUtf8(row.values[i]));
    }
    return field;
}

// A missing picture gives an empty icon (not one that names a file that is not there).
QIcon pageIcon(const QString &path)
{
    // Loading into a QImage first lets a missing or unreadable file show up as a null image before
    // an icon is made.
    const QImage image(path);
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

} // namespace

// Draws a number from 0 to 32767 and writes it in lower-case hexadecimal without padding, so 255
// gives "ff" and the longest result is "7fff". Two collections can draw the same text, so it does
// not identify one uniquely.
QString CDefaultTemplate::randomIdText()
{
    return QString::number(QRandomGenerator::global()->bounded(32768), 16);
}

// Searches the template rows first and the extra placements second, and the first match wins. When
// the key is unknown it returns false and leaves both outputs untouched, so callers must check the
// result. Both pointers must be valid.
bool CDefaultTemplate::previewPlacement(const QString &key, int *area, int *order)
{
    for (const FieldRow &row : kFields) {
        // The icon row is passed over, so "thumb" is reported as unknown and Thumbnail keeps the
        // area 0 and order 100 that makeField gave it.
        if (row.type != CDataFile::FT_ICON && key == QLatin1String(row.key)) {
            *area = row.previewArea;
            *order = row.previewOrder;
            return true;
        }
    }
    for (const Placement &placement : kExtraPlacements) {
        if (key == QLatin1String(placement.key)) {
            *area = placement.area;
            *order = placement.order;
            return true;
        }
    }
    return false;
}

// Changes the list in place. Fields with a known key get their area and order overwritten,
// including values set by hand, while unknown keys keep what they had. Running it twice gives the
// same result as running it once.
void CDefaultTemplate::applyPreviewPlacement(QVector<CDataFile::sfielddata> &fields)
{
    for (CDataFile::sfielddata &field : fields) {
        // These are just starting values; they are never copied to the field when the lookup
        // fails.
        int area = 0;
        int order = 0;
        if (previewPlacement(field.key, &area, &order)) {
            field.previewArea = area;
            field.previewOrder = order;
        }
    }
}

// The collection must not be null, and its earlier content is given up. The images folder supplies
// the page icons and the fallback collection icon; pictures missing from it do not stop the build.
void CDefaultTemplate::build(CDataFile *collection,
                             const QString &name,
                             const QImage &icon,
                             const QString &imagesFolder)
{
    const QDir images(imagesFolder);
    // Has to come first: name, icon, pages and fields are set or appended below, and clearing
    // later would undo them.
    collection->clear();
    collection->name = name;
    // A caller's icon takes precedence. If the fallback picture cannot be loaded either, the
    // collection's icon is a null image.
    collection->icon = icon.isNull() ? QImage(images.filePath(QStringLiteral("ctbook01.png")))
                                     : icon;

    CDataFile::spage main;
    main.name = QStringLiteral("Main");
    main.icon = pageIcon(images.filePath(QStringLiteral("grp1.png")));
    CDataFile::spage details;
    details.name = QStringLiteral("Item details");
    details.icon = pageIcon(images.filePath(QStringLiteral("grp2.png")));
    collection->pages.append(main);
    collection->pages.append(details);

    collection->headerNumber = 100;
    collection->idText = randomIdText();

    // Fields are appended in table order, so rows may be moved without harm to the code below,
    // which finds them by key.
    for (const FieldRow &row : kFields)
        collection->fields.append(makeField(row));

    applyPreviewPlacement(collection->fields);
    // A collection without a default record still gets its pages and fields; just the starting
    // values are left out.
    if (collection->defaultRecord) {
        // Must follow the field list and come before the two writes below, which fill slots that
        // have to exist already.
        collection->initRecord(collection->defaultRecord);
        // A reference, so the writes land in the default record itself and not in a copy.
        QVector<void *> &values = collection->defaultRecord->values;
        // The position found by key is used directly in the record's values, which run parallel to
        // the fields. Quantity is an integer field, so its slot is written as an int and starts at
        // one copy.
        const int quantity = collection->findFieldByKey(QStringLiteral("quantity"));
        if (quantity >= 0 && values.at(quantity))
            *static_cast<int *>(values[quantity]) = 1;
        // Status holds text, so the first choice is copied as a string. With the table above that
        // is "In collection", and putting another entry first in kStatus would change the default.
        const int status = collection->findFieldByKey(QStringLiteral("stat"));
        if (status >= 0 && values.at(status) && !collection->fields.at(status).values.isEmpty())
            *static_cast<QString *>(values[status]) = collection->fields.at(status).values.first();
    }
}

// Returns a reference to one shared list that lives until the program ends, so callers can keep it
// without copying.
const QStringList &CDefaultTemplate::countries()
{
    // Built on the first call and reused afterwards. C++ guarantees that this initialisation runs
    // once even if several threads arrive together.
    static const QStringList names = [] {
        QStringList list;
        list.reserve(int(std::size(kCountry)));
        for (const char *name : kCountry)
            list << QString::fromUtf8(name);
        return list;
    }();
    return names;
}
