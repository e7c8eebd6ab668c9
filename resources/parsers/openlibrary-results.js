// The result list of a search reply (search API) or of a Books API reply (an ISBN search).
(function () {
    var records = [];
    var reply = null;
    if (PTools.findAllElements("body") > 0) {
        var texts = PTools.getElements(0, 0, "pre");
        try {
            reply = JSON.parse(texts.length > 0 ? texts[0] : "");
        } catch (e) {
            reply = null;
        }
    }
    function cover(id, size) {
        return id ? "https://covers.openlibrary.org/b/id/" + id + "-" + size + ".jpg" : "";
    }
    function label(title, authors, year) {
        var text = title || "";
        if (authors && authors.length > 0)
            text += " / " + authors.join(", ");
        if (year)
            text += " (" + year + ")";
        return text;
    }
    if (reply && reply.docs instanceof Array) {
        for (var i = 0; i < reply.docs.length; ++i) {
            var doc = reply.docs[i];
            var edition = doc.cover_edition_key
                    || (doc.edition_key instanceof Array && doc.edition_key.length > 0
                        ? doc.edition_key[0] : "");
            if (!edition)
                continue;
            records.push({"name": label(doc.title, doc.author_name, doc.first_publish_year),
                          "id": "OLID:" + edition,
                          "image": cover(doc.cover_i, "S")});
        }
    } else if (reply && typeof reply === "object") {
        for (var key in reply) {
            var book = reply[key];
            var names = [];
            if (book.authors instanceof Array) {
                for (var a = 0; a < book.authors.length; ++a)
                    names.push(book.authors[a].name);
            }
            var year = String(book.publish_date || "").match(/\d{4}/);
            records.push({"name": label(book.title, names, year ? year[0] : ""),
                          "id": key,
                          "image": book.cover && book.cover.small ? book.cover.small : ""});
        }
    }
    PTools.setRequest(records);
})();
