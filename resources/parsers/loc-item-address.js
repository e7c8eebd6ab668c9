// The item address: the item's own page in JSON, always over https.
(function () {
    var address = String(PTools.itemId).replace(/^http:/, "https:");
    address = address.replace(/[?#].*$/, "");
    PTools.requestDetail = address + (address.charAt(address.length - 1) === "/" ? "" : "/")
            + "?fo=json";
})();
