// The item address: the Books API for the chosen edition ("OLID:..." or "ISBN:...").
PTools.requestDetail = "https://openlibrary.org/api/books?bibkeys="
        + encodeURIComponent(PTools.itemId) + "&format=json&jscmd=data";
