PTools.setParserSel(["Title", "Authors", "Publisher", "Year", "Pages", "ISBN / ID", "Code",
                     "Description", "Subject", "Links", "Images"]);
