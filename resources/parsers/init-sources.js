// The sources this package offers, and its one localisation and category.
PTools.setParserList(["Open Library", "Library of Congress"]);
PTools.setParserLang({"English": "en"});
PTools.setParserIndex({"Books": "books"});
