// The default field mapping: output labels of the sources to the keys of the book template.
PTools.setFieldsSetTmp([
    {"name": "Title", "idName": "title", "type": "TYPE_STRING", "isHide": false},
    {"name": "Authors", "idName": "authors", "type": "TYPE_STRING_LIST", "isHide": false},
    {"name": "Publisher", "idName": "publ", "type": "TYPE_CATEGORY", "isHide": false},
    {"name": "Year", "idName": "date", "type": "TYPE_YEAR", "isHide": false},
    {"name": "Pages", "idName": "pages", "type": "TYPE_NUMBER", "isHide": false},
    {"name": "ISBN / ID", "idName": "id", "type": "TYPE_STRING", "isHide": false},
    {"name": "Code", "idName": "code1", "type": "TYPE_STRING", "isHide": false},
    {"name": "Language", "idName": "lang", "type": "TYPE_CATEGORY", "isHide": false},
    {"name": "Description", "idName": "plot", "type": "TYPE_STRING", "isHide": false},
    {"name": "Subject", "idName": "", "type": "TYPE_STRING", "isHide": false},
    {"name": "Links", "idName": "links", "type": "TYPE_STRING", "isHide": false},
    {"name": "Images", "idName": "images", "type": "TYPE_IMAGE", "isHide": false}
]);
