PTools.setParserSel(["Title", "Authors", "Publisher", "Year", "Pages", "ISBN / ID", "Code",
                     "Language", "Description", "Subject", "Links", "Images"]);
