// The XML service source, reaching one declared site.
PTools.setParserList(["Amazon"]);
PTools.setParserLang({"English": "en"});
PTools.setParserIndex({"Books": "books"});
PTools.setParserSites(["https://books.example"]);
