#include "cdatafile.h"

#include "cappsettings.h"
#include "cstorage.h"

// Model operations. Stub bodies are replaced by the collection engine work.

CDataFile::CDataFile(CStorage *storage, CAppSettings *settings, bool headerOnly)
    : headerOnly(headerOnly)
{
    if (headerOnly)
        return;
    this->storage = storage;
    this->settings = settings;
    defaultRecord = new slinedata;
    if (settings)
        currentFolder = settings->getDocsPath();
    clear();
    oldVersion = false;
}

CDataFile::~CDataFile()
{
    if (!headerOnly)
        clear();
    delete defaultRecord;
}

void CDataFile::clear()
{
    filters.clear();
    for (slinedata *record : qAsConst(records)) {
        clearRecord(record->values);
        delete record;
    }
    records.clear();
    if (defaultRecord)
        clearRecord(defaultRecord->values);
    fields.clear();
    pages.clear();
    persons.clear();
    nextItemId = 0;
    passwordSet = 0;
    password.clear();
    rowHeight = 0;
    extraText.clear();
    currencySymbol.clear();
    decimalsMode = 0;
    currencyPosition = 0;
    sortKey = 0;
    categoryIndex = 0;
    quickFilterOn = false;
    if (storage)
        storage->resetImageCounter();
    folder.clear();
    fileName.clear();
    modified = false;
    activeFilter = 0;
    lastFilter = 0;
    statsSettings.clear();
    cardViewState.clear();
    cardTemplates.clear();
    options.clear();
    layoutTexts.clear();
    currentLayout = 0;
    previewCount = 1;
}

bool CDataFile::isNull() const
{
    return folder.isEmpty() || fileName.isEmpty() || !defaultRecord
           || defaultRecord->values.isEmpty();
}

bool CDataFile::isEmpty() const
{
    return records.isEmpty();
}

void *CDataFile::newValue(int) const
{
    return nullptr;
}

void CDataFile::deleteValue(void *, int) const { }

void CDataFile::initRecord(slinedata *record)
{
    for (const sfielddata &field : qAsConst(fields))
        record->values.append(newValue(field.type));
    record->itemId = nextItemId++;
    record->uniqueId = 0;
    record->modified = QDateTime::currentDateTimeUtc();
}

void CDataFile::clearRecord(QVector<void *> &values) const
{
    for (int i = 0; i < values.size() && i < fields.size(); ++i)
        deleteValue(values[i], fields[i].type);
    values.clear();
}

void CDataFile::copyRecord(const QVector<void *> &, QVector<void *> &) { }

int CDataFile::findRecordIndex(int itemId) const
{
    for (int i = 0; i < records.size(); ++i) {
        if (records[i]->itemId == itemId)
            return i;
    }
    return -1;
}

int CDataFile::findFieldByKey(const QString &key) const
{
    return findKeyInFields(fields, key);
}

int CDataFile::findKeyInFields(const QVector<sfielddata> &fieldList, const QString &key)
{
    for (int i = 0; i < fieldList.size(); ++i) {
        if (fieldList[i].key == key)
            return i;
    }
    return -1;
}

int CDataFile::findFieldByType(int type) const
{
    for (int i = 0; i < fields.size(); ++i) {
        if (fields[i].type == type)
            return i;
    }
    return -1;
}

QString CDataFile::getTypeName(int)
{
    return QStringLiteral("-");
}

void CDataFile::updateGridColumns() { }

QString CDataFile::resolveAuthor(const QString &name)
{
    return name;
}
