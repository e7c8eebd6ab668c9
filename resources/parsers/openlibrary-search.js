// The search address. An ISBN (10 digits, the last may be X, or 13 digits; hyphens, blanks
// and a leading "ISBN" allowed) asks the Books API for that very edition; other text goes to
// the search API. Every word typed is percent-encoded.
(function () {
    function isbnOf(text) {
        var compact = String(text).replace(/[\s-]/g, "").toUpperCase().replace(/^ISBN:?/, "");
        return /^(\d{9}[\dX]|\d{13})$/.test(compact) ? compact : "";
    }
    var isbn = isbnOf(PTools.searchCode) || isbnOf(PTools.searchName);
    if (isbn !== "") {
        PTools.setRequest("https://openlibrary.org/api/books?bibkeys=ISBN:" + isbn
                          + "&format=json&jscmd=data");
        return;
    }
    PTools.setRequest("https://openlibrary.org/search.json?q="
                      + encodeURIComponent(PTools.searchName)
                      + "&fields=key,title,author_name,first_publish_year,cover_i,"
                      + "cover_edition_key,edition_key&limit=20");
})();
