// The result list of a loc.gov search reply.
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
    var results = reply && reply.results instanceof Array ? reply.results : [];
    for (var i = 0; i < results.length; ++i) {
        var r = results[i];
        if (!r.id)
            continue;
        var text = r.title || "";
        if (r.contributor instanceof Array && r.contributor.length > 0)
            text += " / " + r.contributor.join("; ");
        if (r.date)
            text += " (" + r.date + ")";
        var image = r.image_url instanceof Array && r.image_url.length > 0 ? r.image_url[0] : "";
        records.push({"name": text, "id": String(r.id), "image": image});
    }
    PTools.setRequest(records);
})();
