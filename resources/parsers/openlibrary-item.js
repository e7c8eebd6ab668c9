// The values of one edition from a Books API reply.
(function () {
    var reply = null;
    if (PTools.findAllElements("body") > 0) {
        var texts = PTools.getElements(0, 0, "pre");
        try {
            reply = JSON.parse(texts.length > 0 ? texts[0] : "");
        } catch (e) {
            reply = null;
        }
    }
    var book = null;
    if (reply && typeof reply === "object") {
        for (var key in reply) {
            book = reply[key];
            break;
        }
    }
    if (!book) {
        PTools.setRequest({});
        return;
    }
    // Catalogues give some names as "Last, First" (with dates after a further comma); the
    // collection keeps a person as "First Last", and the list below is joined with commas.
    function personName(name) {
        var parts = name.split(",");
        if (parts.length < 2)
            return name.trim();
        var last = parts[0].trim();
        var firstName = parts[1].trim();
        if (firstName === "" || /^[\d\s-]+$/.test(firstName))
            return last;
        return firstName + " " + last;
    }
    function withoutCommas(name) {
        return name.replace(/,/g, "");
    }
    function names(list, form) {
        var result = [];
        if (list instanceof Array) {
            for (var i = 0; i < list.length; ++i) {
                var name = typeof list[i] === "string" ? list[i] : list[i].name;
                if (name)
                    result.push(form(String(name)));
            }
        }
        return result;
    }
    function first(list) {
        return list instanceof Array && list.length > 0 ? String(list[0]) : "";
    }
    var record = {};
    var title = book.title || "";
    if (book.subtitle)
        title += ": " + book.subtitle;
    record["Title"] = title;
    record["Authors"] = names(book.authors, personName).join(", ");
    record["Publisher"] = names(book.publishers, withoutCommas).join("; ");
    var year = String(book.publish_date || "").match(/\d{4}/);
    record["Year"] = year ? year[0] : "";
    record["Pages"] = book.number_of_pages ? String(book.number_of_pages)
                                           : String(book.pagination || "");
    var ids = book.identifiers || {};
    record["ISBN / ID"] = first(ids.isbn_13) || first(ids.isbn_10);
    record["Code"] = first(ids.lccn);
    var notes = book.notes;
    if (notes && typeof notes === "object")
        notes = notes.value;
    if (!notes && book.excerpts instanceof Array && book.excerpts.length > 0)
        notes = book.excerpts[0].text;
    record["Description"] = notes ? String(notes) : "";
    record["Subject"] = names(book.subjects, withoutCommas).join(", ");
    record["Links"] = book.url ? String(book.url) : "";
    if (book.cover)
        record["imgUrl"] = book.cover.large || book.cover.medium || book.cover.small || "";
    for (var label in record) {
        if (record[label] === "")
            delete record[label];
    }
    PTools.setRequest(record);
})();
