// The values of one item from a loc.gov item reply.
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
    var item = reply && reply.item ? reply.item : null;
    if (!item) {
        PTools.setRequest({});
        return;
    }
    function list(value) {
        if (value instanceof Array)
            return value;
        return value ? [value] : [];
    }
    // "Smith, John, 1950-" becomes "John Smith".
    function person(text) {
        var parts = String(text).split(",");
        var kept = [];
        for (var i = 0; i < parts.length; ++i) {
            var part = parts[i].replace(/^\s+|\s+$/g, "").replace(/\.$/, "");
            if (part !== "" && !/\d/.test(part))
                kept.push(part);
        }
        if (kept.length >= 2)
            return kept.slice(1).join(" ") + " " + kept[0];
        return kept.join(" ");
    }
    var record = {};
    record["Title"] = String(item.title || "").replace(/\s*\/\s*$/, "");
    var people = list(item.contributor_names || item.contributors);
    var authors = [];
    for (var p = 0; p < people.length; ++p) {
        var name = person(people[p]);
        if (name !== "")
            authors.push(name);
    }
    record["Authors"] = authors.join(", ");
    var published = String(list(item.created_published)[0] || "");
    var colon = published.indexOf(" : ");
    if (colon >= 0) {
        var publisher = published.substring(colon + 3);
        var comma = publisher.lastIndexOf(",");
        record["Publisher"] = (comma >= 0 ? publisher.substring(0, comma) : publisher)
                                  .replace(/^\s+|\s+$/g, "");
    }
    var year = String(item.date || published).match(/\d{4}/);
    record["Year"] = year ? year[0] : "";
    var medium = String(list(item.medium)[0] || "");
    var pages = medium.match(/(\d+)\s*p\./);
    record["Pages"] = pages ? pages[1] : "";
    record["ISBN / ID"] = String(list(item.isbn || item.number_isbn)[0] || "");
    record["Code"] = String(list(item.number_lccn || item.library_of_congress_control_number)[0] || "");
    record["Language"] = String(list(item.language)[0] || "");
    record["Description"] = String(list(item.description || item.notes)[0] || "");
    record["Subject"] = list(item.subject_headings || item.subjects).join(", ");
    record["Links"] = String(item.id || item.url || "");
    var images = list(item.image_url);
    if (images.length > 0)
        record["imgUrl"] = String(images[images.length - 1]);
    for (var label in record) {
        if (record[label] === "")
            delete record[label];
    }
    PTools.setRequest(record);
})();
