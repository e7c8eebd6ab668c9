/*
 * Holds a collection in memory: field definitions, records, persons and view state. A record
 * carries untyped value pointers in the order of the fields, and a field's type decides through
 * valueKind which C++ object stands behind its pointer. newValue and deleteValue make and free
 * those objects, while initRecord, copyRecord and clearRecord work on whole records. Field
 * lookups, the grid's column list and the matching of author names complete it.
 */
#include "cdatafile.h"

#include "cappsettings.h"
#include "cstorage.h"

#include <cstddef>
#include <new>
#include <type_traits>

namespace {
constexpr int kDefaultDate = CDataFile::packDate(2000, 1, 1);
} // namespace

// A header-only object stops before any set-up, and its destructor skips clear to match. Otherwise
// the storage is kept but not owned; the destructor's clear still calls it, so it must outlive
// this object.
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

// Afterwards isNull is true. defaultRecord itself survives and only its values are freed. The grid
// columns are not touched here; the next updateGridColumns empties them.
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

// Several field types share one kind: dates, times and ratings are all plain ints. An unknown type
// gives VK_NONE, for which newValue returns null, so code that reads a record's values must allow
// for null pointers.
CDataFile::VALUE_KIND CDataFile::valueKind(int type)
{
    switch (type) {
    case FT_NUMBER:
        return VK_DOUBLE;
    case FT_INTEGER:
    case FT_DATE:
    case FT_RATING:
    case FT_NOEDITOR:
    case FT_TIME:
        return VK_INT;
    case FT_STRING:
    case FT_TEXT:
    case FT_CATEGORY:
    case FT_FIXEDCATEGORY:
        return VK_TEXT;
    case FT_IMAGELIST:
        return VK_IMAGELIST;
    case FT_TAGS:
        return VK_TAGS;
    case FT_ICON:
        return VK_ICON;
    case FT_AUTHORS:
        return VK_AUTHORS;
    case FT_FORMULA:
        return VK_FORMULA;
    case FT_LOCATION:
        return VK_LOCATION;
    default:
        return VK_NONE;
    }
}

namespace {
// Calls `f` with a null pointer of the value object type of `kind` (nothing for VK_NONE).
template<typename F>
void forValueType(CDataFile::VALUE_KIND kind, F &&f)
{
    // The pointer only carries a type, which f recovers with decltype. A kind without a case here
    // would get no value object from makeValue.
    switch (kind) {
    case CDataFile::VK_DOUBLE:
        f(static_cast<double *>(nullptr));
        break;
    case CDataFile::VK_INT:
        f(static_cast<int *>(nullptr));
        break;
    case CDataFile::VK_TEXT:
        f(static_cast<QString *>(nullptr));
        break;
    case CDataFile::VK_IMAGELIST:
        f(static_cast<CDataFile::ImageList *>(nullptr));
        break;
    case CDataFile::VK_TAGS:
        f(static_cast<QList<int> *>(nullptr));
        break;
    case CDataFile::VK_ICON:
        f(static_cast<CDataFile::siconvalue *>(nullptr));
        break;
    case CDataFile::VK_AUTHORS:
        f(static_cast<QStringList *>(nullptr));
        break;
    case CDataFile::VK_FORMULA:
        f(static_cast<CDataFile::sformulavalue *>(nullptr));
        break;
    case CDataFile::VK_LOCATION:
        f(static_cast<CDataFile::slocationvalue *>(nullptr));
        break;
    case CDataFile::VK_NONE:
        break;
    }
}

template<typename T>
using ValueType = std::remove_pointer_t<T>;

// Every value object is made behind a small header that names its kind, so that it is freed
// as what it was made whatever the field list says by then: a field list emptied, shortened or
// retyped while items still hold values must neither leak them nor free them as another type.
// The header is as large as the strictest alignment of the value objects.
constexpr std::size_t kValueHeader = 8;

// Puts header and value in one block and returns the address behind the header: an int takes 8 + 4
// bytes and its pointer is block + 8. T() starts plain numbers at 0.
void *makeValue(CDataFile::VALUE_KIND kind)
{
    void *value = nullptr;
    forValueType(kind, [kind, &value](auto *type) {
        using T = ValueType<decltype(type)>;
        static_assert(alignof(T) <= kValueHeader, "the header keeps the value aligned");
        char *block = static_cast<char *>(::operator new(kValueHeader + sizeof(T)));
        new (block) CDataFile::VALUE_KIND(kind);
        try {
            value = new (block + kValueHeader) T();
        } catch (...) {
            ::operator delete(block);
            throw;
        }
    });
    return value;
}

// Steps back from the value to its header, so it works only for pointers that came from makeValue.
CDataFile::VALUE_KIND kindOf(const void *value)
{
    return *reinterpret_cast<const CDataFile::VALUE_KIND *>(static_cast<const char *>(value)
                                                             - kValueHeader);
}
} // namespace

void *CDataFile::newValue(int type) const
{
    void *value = makeValue(valueKind(type));
    // The three types set here are all VK_INT, which makes the casts valid; the others keep what
    // makeValue gave them.
    switch (type) {
    case FT_DATE:
        *static_cast<int *>(value) = kDefaultDate;
        break;
    case FT_RATING:
        *static_cast<int *>(value) = 1;
        break;
    case FT_NOEDITOR:
        *static_cast<int *>(value) = -1;
        break;
    default:
        break;
    }
    return value;
}

void CDataFile::deleteValue(void *value)
{
    if (!value)
        return;
    // The header picks the destructor. The memory is then released from the block's start, the
    // address operator new returned.
    forValueType(kindOf(value), [value](auto *type) {
        using T = ValueType<decltype(type)>;
        static_cast<T *>(value)->~T();
    });
    ::operator delete(static_cast<char *>(value) - kValueHeader);
}

void CDataFile::initRecord(slinedata *record)
{
    // Values are appended, so a record that already holds some must go through clearRecord first,
    // or they no longer line up with the fields.
    record->values.reserve(record->values.size() + fields.size());
    for (const sfielddata &field : qAsConst(fields))
        record->values.append(newValue(field.type));
    record->itemId = nextItemId++;
    record->uniqueId = 0;
    record->modified = QDateTime::currentDateTimeUtc();
}

void CDataFile::clearRecord(QVector<void *> &values)
{
    for (void *value : qAsConst(values))
        deleteValue(value);
    values.clear();
}

// Copies by position into value objects the target already has. With 5 fields, 5 source values and
// 3 target values, the first 3 are copied. The kind comes from the field list and not from the
// headers, so both records must have been built for the current fields, or the cast treats an
// object as the wrong type.
void CDataFile::copyRecord(const QVector<void *> &source, QVector<void *> &target)
{
    const int count = qMin(fields.size(), qMin(source.size(), target.size()));
    for (int i = 0; i < count; ++i) {
        const void *from = source.at(i);
        void *to = target[i];
        if (!from || !to)
            continue;
        const VALUE_KIND kind = valueKind(fields.at(i).type);
        if (kind != VK_IMAGELIST) {
            forValueType(kind, [from, to](auto *type) {
                using T = ValueType<decltype(type)>;
                *static_cast<T *>(to) = *static_cast<const T *>(from);
            });
            continue;
        }
        // A copy never shares a picture file with its source: every picture is stored anew.
        ImageList images = *static_cast<const ImageList *>(from);
        // Only the id changes; the item's other members stay as copied. Without storage the ids
        // are copied unchanged.
        if (storage) {
            for (simageitem &image : images) {
                const QString preview = storage->findPreviewFile(image.id);
                const simageitem copy = storage->addImageFile(
                        storage->imagePathFromPreview(preview));
                image.id = copy.id;
            }
        }
        *static_cast<ImageList *>(to) = images;
    }
}

// An itemId is the number initRecord gave, not a position, so the list is searched; -1 means no
// such record.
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

// Keys must match exactly, case included, and the first of equal keys wins.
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
    // FT_NOEDITOR ends here as well, although it does store an int.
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
        // Icon fields get a column even when gridFlag is not 1; the flag is copied along so that
        // the two cases can be told apart.
        if (field.gridFlag != 1 && field.type != FT_ICON)
            continue;
        sgridcolumn column;
        column.title = field.title;
        column.key = field.key;
        column.secondTitle = field.secondTitle;
        column.values = field.values;
        // Skipped fields make column and field numbers differ: if only fields 0 and 2 are shown,
        // column 1 has fieldIndex 2. Columns are copies, so they must be rebuilt after the fields
        // change.
        column.fieldIndex = i;
        column.gridPosition = field.gridPosition;
        column.width = field.gridWidth;
        column.type = field.type;
        column.gridFlag = field.gridFlag;
        gridColumns.append(column);
    }
}

// Returns the stored form of a typed name, adding a person when the lookup finds none. "Doe, Jane"
// and "Jane Doe" both give full "Jane Doe" and reversed "Doe,Jane", so either spelling is looked
// up under the same two texts.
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
        // Without a comma the last word is the last name: "Mary Ann Smith" splits into Mary Ann
        // and Smith. takeLast has a word to take, as simple is not empty here.
        QStringList words = simple.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        last = words.takeLast();
        first = words.join(QLatin1Char(' '));
    }
    const QString full = (first + QLatin1Char(' ') + last).simplified();
    const QString reversed = (last + QLatin1Char(',') + first).simplified();

    QString canonical;
    if (persons.lookup(full, reversed, &canonical))
        return canonical;

    CPersonData person;
    person.firstName = first;
    person.lastName = last;
    persons.addSorted(person, reversed);
    // A new person's name is returned in the order typed, with spaces tidied; a single word comes
    // back without a stray comma or space.
    if (first.isEmpty())
        return last;
    return hadComma ? last + QStringLiteral(", ") + first : first + QLatin1Char(' ') + last;
}
