// The sources this package offers, and its one localisation and category.
PTools.setParserList(["Open Library", "Library of Congress"]);
PTools.setParserLang({"English": "en"});
PTools.setParserIndex({"Books": "books"});
// The sites its sources reach; the program asks no other.
PTools.setParserSites(["https://openlibrary.org", "https://covers.openlibrary.org",
                        "https://www.loc.gov", "https://tile.loc.gov"]);
