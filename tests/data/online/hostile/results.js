// The result list: the text of every paragraph of class "t".
var records = [];
if (PTools.findAllElements("body") > 0) {
    var texts = PTools.getElements(0, 0, "p.t");
    for (var i = 0; i < texts.length; ++i)
        records.push({"name": texts[i], "id": String(i), "image": ""});
}
PTools.setRequest(records);
