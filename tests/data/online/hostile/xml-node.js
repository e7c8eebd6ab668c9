// Slow on every text node of the reply: a reply of many nodes would take minutes.
var started = new Date().getTime();
while (new Date().getTime() - started < 200) {}
if (PTools.nameXml(0) == "T")
    PTools.addData("name", PTools.currentData);
