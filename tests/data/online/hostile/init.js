// One page source, reaching one declared site.
PTools.setParserList(["Evil"]);
PTools.setParserLang({"English": "en"});
PTools.setParserIndex({"Books": "books"});
PTools.setParserSites(["https://books.example"]);
