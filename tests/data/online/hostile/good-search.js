PTools.setRequest("https://books.example/search?q=" + encodeURIComponent(PTools.searchName));
