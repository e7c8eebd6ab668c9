// The search address of the loc.gov JSON API (books format), every typed word
// percent-encoded; an ISBN is searched without its hyphens.
(function () {
    var text = PTools.searchCode || PTools.searchName;
    var compact = String(text).replace(/[\s-]/g, "").toUpperCase().replace(/^ISBN:?/, "");
    if (/^(\d{9}[\dX]|\d{13})$/.test(compact))
        text = compact;
    PTools.setRequest("https://www.loc.gov/books/?q=" + encodeURIComponent(text)
                      + "&fo=json&c=20");
})();
