PTools.setRequestAmazonCommon("https://books.example/xml?q=" + encodeURIComponent(PTools.searchName));
