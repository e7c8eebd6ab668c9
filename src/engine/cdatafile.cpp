#include "cdatafile.h"

#include "cappsettings.h"
#include "cstorage.h"

namespace {
constexpr int kDefaultDate = (2000 << 16) | (1 << 8) | 1;
} // namespace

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

void *CDataFile::newValue(int type) const
{
    switch (type) {
    case FT_NUMBER:
        return new double(0.0);
    case FT_INTEGER:
    case FT_TIME:
        return new int(0);
    case FT_DATE:
        return new int(kDefaultDate);
    case FT_RATING:
        return new int(1);
    case FT_NOEDITOR:
        return new int(-1);
    case FT_STRING:
    case FT_TEXT:
    case FT_CATEGORY:
    case FT_FIXEDCATEGORY:
        return new QString;
    case FT_IMAGELIST:
        return new ImageList;
    case FT_TAGS:
        return new QList<int>;
    case FT_ICON:
        return new siconvalue;
    case FT_AUTHORS:
        return new QStringList;
    case FT_FORMULA:
        return new sformulavalue;
    case FT_LOCATION:
        return new slocationvalue;
    default:
        return nullptr;
    }
}

void CDataFile::deleteValue(void *value, int type) const
{
    if (!value)
        return;
    switch (type) {
    case FT_NUMBER:
        delete static_cast<double *>(value);
        break;
    case FT_INTEGER:
    case FT_DATE:
    case FT_RATING:
    case FT_NOEDITOR:
    case FT_TIME:
        delete static_cast<int *>(value);
        break;
    case FT_STRING:
    case FT_TEXT:
    case FT_CATEGORY:
    case FT_FIXEDCATEGORY:
        delete static_cast<QString *>(value);
        break;
    case FT_IMAGELIST:
        delete static_cast<ImageList *>(value);
        break;
    case FT_TAGS:
        delete static_cast<QList<int> *>(value);
        break;
    case FT_ICON:
        delete static_cast<siconvalue *>(value);
        break;
    case FT_AUTHORS:
        delete static_cast<QStringList *>(value);
        break;
    case FT_FORMULA:
        delete static_cast<sformulavalue *>(value);
        break;
    case FT_LOCATION:
        delete static_cast<slocationvalue *>(value);
        break;
    default:
        break;
    }
}

void CDataFile::initRecord(slinedata *record)
{
    record->values.reserve(record->values.size() + fields.size());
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

namespace {
template<typename T>
void copyValue(const void *source, void *target)
{
    *static_cast<T *>(target) = *static_cast<const T *>(source);
}
} // namespace

void CDataFile::copyRecord(const QVector<void *> &source, QVector<void *> &target)
{
    const int count = qMin(fields.size(), qMin(source.size(), target.size()));
    for (int i = 0; i < count; ++i) {
        const void *from = source.at(i);
        void *to = target[i];
        if (!from || !to)
            continue;
        switch (fields.at(i).type) {
        case FT_NUMBER:
            copyValue<double>(from, to);
            break;
        case FT_LOCATION:
            copyValue<slocationvalue>(from, to);
            break;
        case FT_INTEGER:
        case FT_DATE:
        case FT_RATING:
        case FT_NOEDITOR:
        case FT_TIME:
            copyValue<int>(from, to);
            break;
        case FT_STRING:
        case FT_TEXT:
        case FT_CATEGORY:
        case FT_FIXEDCATEGORY:
            copyValue<QString>(from, to);
            break;
        case FT_TAGS:
            copyValue<QList<int>>(from, to);
            break;
        case FT_AUTHORS:
            copyValue<QStringList>(from, to);
            break;
        case FT_ICON:
            copyValue<siconvalue>(from, to);
            break;
        case FT_FORMULA:
            copyValue<sformulavalue>(from, to);
            break;
        case FT_IMAGELIST: {
            // A copy never shares a picture file with its source: every picture is stored anew.
            ImageList images = *static_cast<const ImageList *>(from);
            if (storage) {
                for (simageitem &image : images) {
                    const QString preview = storage->findPreviewFile(image.id);
                    const simageitem copy = storage->addImageFile(
                            storage->imagePathFromPreview(preview));
                    image.id = copy.id;
                }
            }
            *static_cast<ImageList *>(to) = images;
            break;
        }
        default:
            break;
        }
    }
}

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

QString CDataFile::getTypeName(int type)
{
    switch (type) {
    case FT_NUMBER:
        return QStringLiteral("Number");
    case FT_INTEGER:
        return QStringLiteral("Integer");
    case FT_DATE:
        return QStringLiteral("Date");
    case FT_STRING:
        return QStringLiteral("String");
    case FT_TEXT:
        return QStringLiteral("Text");
    case FT_IMAGELIST:
        return QStringLiteral("Image List");
    case FT_CATEGORY:
        return QStringLiteral("Category");
    case FT_FIXEDCATEGORY:
        return QStringLiteral("Fixed Category");
    case FT_TAGS:
        return QStringLiteral("Tags");
    case FT_RATING:
        return QStringLiteral("Rating");
    case FT_ICON:
        return QStringLiteral("Icon");
    case FT_AUTHORS:
        return QStringLiteral("Authors");
    case FT_FORMULA:
        return QStringLiteral("Formula");
    case FT_LOCATION:
        return QStringLiteral("Location");
    case FT_TIME:
        return QStringLiteral("Time");
    default:
        return QStringLiteral("-");
    }
}

void CDataFile::updateGridColumns()
{
    shownRecord = -1;
    gridColumns.clear();
    smallIcon = QImage();
    if (isNull())
        return;
    if (!icon.isNull())
        smallIcon = icon.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    for (int i = 0; i < fields.size(); ++i) {
        const sfielddata &field = fields.at(i);
        if (field.gridFlag != 1 && field.type != FT_ICON)
            continue;
        sgridcolumn column;
        column.title = field.title;
        column.key = field.key;
        column.secondTitle = field.secondTitle;
        column.values = field.values;
        column.fieldIndex = i;
        column.gridPosition = field.gridPosition;
        column.width = field.gridWidth;
        column.type = field.type;
        column.gridFlag = field.gridFlag;
        gridColumns.append(column);
    }
}

QString CDataFile::resolveAuthor(const QString &name)
{
    const QString simple = name.simplified();
    if (simple.isEmpty())
        return QString(); // nothing to match, and no nameless person is made

    QString first;
    QString last;
    const QStringList parts = name.split(QLatin1Char(','));
    const bool hadComma = parts.size() >= 2;
    if (hadComma) {
        first = parts.at(1).simplified();
        last = parts.at(0).simplified();
    } else {
        QStringList words = simple.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        last = words.takeLast();
        first = words.join(QLatin1Char(' '));
    }
    const QString full = (first + QLatin1Char(' ') + last).simplified();
    const QString reversed = (last + QLatin1Char(',') + first).simplified();

    for (const CPersonData &person : qAsConst(persons)) {
        const QString personFull = person.firstName + QLatin1Char(' ') + person.lastName;
        if (personFull.compare(full, Qt::CaseInsensitive) == 0)
            return personFull;
        if (full.compare(person.pseudonym, Qt::CaseInsensitive) != 0) {
            const QString personReversed = person.lastName + QLatin1Char(',') + person.firstName;
            if (personReversed.compare(reversed, Qt::CaseInsensitive) == 0)
                return person.lastName + QStringLiteral(", ") + person.firstName;
            continue;
        }
        return person.pseudonym;
    }

    CPersonData person;
    person.firstName = first;
    person.lastName = last;
    int at = 0;
    while (at < persons.size()) {
        const CPersonData &other = persons.at(at);
        const QString otherReversed = other.lastName + QLatin1Char(',') + other.firstName;
        if (otherReversed.compare(reversed, Qt::CaseInsensitive) > 0)
            break;
        ++at;
    }
    persons.insert(at, person);
    if (first.isEmpty())
        return last;
    return hadComma ? last + QStringLiteral(", ") + first : first + QLatin1Char(' ') + last;
}
