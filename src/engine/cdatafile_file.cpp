/*
 * Writes a book collection to a binary stream, reads it back, and sets and checks its password.
 * The stream carries no tags or offsets, so save and parseDocument must handle the same items in
 * the same order, and the reading side skips items that the file's version is too old to hold.
 * load parses into a scratch instance, swaps the result into the open one, then sets up storage,
 * previews, formulas and grid columns. readCollectionInfo stops after the first header items,
 * which makes it cheap for listing files. Item values are untyped pointers whose real type follows
 * from the field's type, so fields have to be known before any record is read or written.
 */
#include "cdatafile.h"

#include "cappsettings.h"
#include "ccollectionstream.h"
#include "cdefaulttemplate.h"
#include "collectioninfo.h"
#include "cprogress.h"
#include "cstorage.h"
#include "cstreamformat.h"
#include "cstringcipher.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cstring>
#include <utility>

namespace {

// Five plus five plus nine plus four plus two characters and the closing zero give the 26 bytes of
// kMagicBytes; the two must change together.
const char kMagic[] = "BooksFolioShelfkeepFile->"; // written with its closing zero byte
constexpr int kMagicBytes = 26;

// Format versions at which items were added to the file.
enum : int {
    // The readers test version >= one of these, so a file of version 519 has a date format but no
    // statistics settings. The writers test nothing and always emit the newest layout. A new item
    // therefore needs a number here, a write, and a read guarded by that number at the same place
    // in the stream.
    V_FILTERS = 512,
    V_ROWHEIGHT = 513,
    V_PREVIEWPLACE = 514,
    V_CURRENCY = 515,
    V_SORTKEY = 516, // also the field's preview style
    V_FIELDFLAGS = 518,
    V_DATEFORMAT = 519,
    V_STATS = 520,
    V_CARDVIEW = 521,
    V_CARDTEMPLATES = 528,
    V_OPTIONS = 529,
    V_LAYOUTS = 530,
    V_ITEMSTAMP = 531, // also the preview count
    V_COUNTRY = 532,
    V_STATSVERSION = 533,
    V_CAPTIONS = 534, // also the field options
    V_MAXIMAGESIZE = 535 // also the grid alignment
};

// Smallest stored sizes, used to refuse counts that cannot fit in what is left of a file.
constexpr qint64 kMinFieldBytes = 72;
constexpr qint64 kMinPageBytes = 8;
// Six texts or lists (24), three ints (12), two extras (8) and the photo count (4). The country is
// left out because files before V_COUNTRY do not hold it, and a larger minimum could refuse a good
// old file.
constexpr qint64 kMinPersonBytes = 48;
constexpr qint64 kItemStampBytes = 9 + 8; // modified time and unique id

bool writeMagic(QDataStream &stream)
{
    // writeBytes puts a 32-bit length in front, so the mark takes 30 bytes in the file and
    // readMagic has to take the length off first.
    stream.writeBytes(kMagic, kMagicBytes);
    return true;
}

bool readMagic(QDataStream &stream)
{
    quint32 length = 0;
    stream >> length; // not checked: the 26 bytes that follow decide
    char bytes[kMagicBytes];
    if (stream.readRawData(bytes, kMagicBytes) != kMagicBytes)
        return false;
    // The comparison includes the closing zero, so a longer word that merely begins the same way
    // does not match.
    return CStreamFormat::ok(stream) && std::memcmp(bytes, kMagic, kMagicBytes) == 0;
}

// Must agree with what writeValue emits for the same kind. A figure above the true smallest size
// would make parseDocument refuse good files; one below it only weakens the check on the item
// count.
qint64 valueMinBytes(int type)
{
    switch (CDataFile::valueKind(type)) {
    case CDataFile::VK_DOUBLE:
        return 8;
    case CDataFile::VK_ICON:
        return 12;
    case CDataFile::VK_FORMULA:
        // A double (8), two text lengths (4 + 4), the spare int (4) and the spare text's length
        // (4).
        return 24;
    case CDataFile::VK_LOCATION:
        return 16;
    case CDataFile::VK_NONE:
        return 0;
    default:
        return 4; // an int, or the length or count in front of a text or a list
    }
}

void writeImageList(QDataStream &stream, const QList<CImageItem> &images)
{
    stream << qint32(images.size());
    for (const CImageItem &image : images)
        stream << qint32(image.id) << image.caption;
}

bool readImageList(QDataStream &stream, QList<CImageItem> &images, int version)
{
    // The count comes from the file, so it is checked before reserve: a damaged one could
    // otherwise ask for a huge allocation. An entry takes at least 8 bytes with a caption (id and
    // text length) and 4 without.
    qint32 count = 0;
    stream >> count;
    if (!CStreamFormat::ok(stream)
        || !CCollectionStream::countFits(stream, count, version >= V_CAPTIONS ? 8 : 4))
        return CCollectionStream::fail(stream);
    images.clear();
    images.reserve(count);
    for (qint32 i = 0; i < count; ++i) {
        CImageItem image;
        qint32 id = 0;
        stream >> id;
        image.id = id;
        // Files older than V_CAPTIONS hold ids only, so the id serves as caption: picture 17 gets
        // the caption "17".
        if (version >= V_CAPTIONS)
            stream >> image.caption;
        else
            image.caption = QString::number(id);
        images.append(image);
    }
    return CStreamFormat::ok(stream);
}

// The value must have been made by newValue for this same type, since the casts are unchecked.
// Ints are widened or narrowed to fixed stream types so that the file does not depend on the size
// of the members. readValue mirrors this switch case by case, and kinds without a case write
// nothing.
void writeValue(QDataStream &stream, int type, const void *value)
{
    switch (CDataFile::valueKind(type)) {
    case CDataFile::VK_DOUBLE:
        stream << *static_cast<const double *>(value);
        break;
    case CDataFile::VK_INT:
        stream << qint32(*static_cast<const int *>(value));
        break;
    case CDataFile::VK_TEXT:
        stream << *static_cast<const QString *>(value);
        break;
    case CDataFile::VK_IMAGELIST:
        writeImageList(stream, *static_cast<const CDataFile::ImageList *>(value));
        break;
    case CDataFile::VK_TAGS: {
        const auto &tags = *static_cast<const QList<int> *>(value);
        stream << qint32(tags.size());
        for (const int tag : tags)
            stream << qint32(tag);
        break;
    }
    case CDataFile::VK_ICON: {
        const auto &icon = *static_cast<const CDataFile::siconvalue *>(value);
        // The number goes out as 4 bytes and the key as 8; readValue takes them back in exactly
        // these widths.
        stream << qint32(icon.number) << qint64(icon.previewKey);
        break;
    }
    case CDataFile::VK_AUTHORS: {
        const auto &names = *static_cast<const QStringList *>(value);
        stream << qint32(names.size());
        for (const QString &name : names)
            stream << name;
        break;
    }
    case CDataFile::VK_FORMULA: {
        const auto &formula = *static_cast<const CDataFile::sformulavalue *>(value);
        stream << formula.number << formula.text << formula.expression
               << qint32(formula.spareNumber) << formula.spareText;
        break;
    }
    case CDataFile::VK_LOCATION: {
        const auto &location = *static_cast<const CDataFile::slocationvalue *>(value);
        stream << location.latitude << location.longitude;
        break;
    }
    default:
        break;
    }
}

// An int count, then that many elements stored as `Stored` (Tags, Authors).
template<typename Stored, typename Item>
bool readCounted(QDataStream &stream, QList<Item> &list)
{
    qint32 count = 0;
    stream >> count;
    // Both element types start with at least 4 bytes, an int or a text's length, which gives the
    // smallest size used here.
    if (!CStreamFormat::ok(stream) || !CCollectionStream::countFits(stream, count, 4))
        return CCollectionStream::fail(stream);
    // Earlier content is dropped only after the count has passed, so a refused count leaves the
    // list as it was.
    list.clear();
    list.reserve(count);
    // Stops at the first failed element instead of filling the list with defaults up to the count.
    for (qint32 i = 0; i < count && CStreamFormat::ok(stream); ++i) {
        Stored element {};
        stream >> element;
        list.append(Item(element));
    }
    return CStreamFormat::ok(stream);
}

// Reads one value into an object made by newValue for the same type.
bool readValue(QDataStream &stream, int type, void *value, int version)
{
    switch (CDataFile::valueKind(type)) {
    case CDataFile::VK_DOUBLE:
        stream >> *static_cast<double *>(value);
        break;
    case CDataFile::VK_INT: {
        qint32 number = 0;
        stream >> number;
        *static_cast<int *>(value) = number;
        break;
    }
    case CDataFile::VK_TEXT:
        stream >> *static_cast<QString *>(value);
        break;
    case CDataFile::VK_IMAGELIST:
        return readImageList(stream, *static_cast<CDataFile::ImageList *>(value), version);
    case CDataFile::VK_TAGS:
        return readCounted<qint32>(stream, *static_cast<QList<int> *>(value));
    case CDataFile::VK_ICON: {
        auto &icon = *static_cast<CDataFile::siconvalue *>(value);
        qint32 number = 0;
        qint64 key = 0;
        stream >> number >> key;
        icon.number = number;
        icon.previewKey = key;
        break;
    }
    case CDataFile::VK_AUTHORS:
        return readCounted<QString>(stream, *static_cast<QStringList *>(value));
    case CDataFile::VK_FORMULA: {
        auto &formula = *static_cast<CDataFile::sformulavalue *>(value);
        qint32 spare = 0;
        stream >> formula.number >> formula.text >> formula.expression >> spare
                >> formula.spareText;
        formula.spareNumber = spare;
        break;
    }
    case CDataFile::VK_LOCATION: {
        auto &location = *static_cast<CDataFile::slocationvalue *>(value);
        stream >> location.latitude >> location.longitude;
        break;
    }
    default:
        break;
    }
    // Covers the cases that break out of the switch. A stream keeps its first error, so one check
    // after several reads is enough.
    return CStreamFormat::ok(stream);
}

// The texts of Category and Fixed Category values read so far. A collection repeats a few
// hundred such texts over all its items; items holding the same text share one copy of it,
// which spares memory and keeps the texts in the processor's cache when views group by them.
using SharedTexts = QSet<QString>;

// Relies on QString's implicit sharing: assigning the known text drops this item's own buffer and
// adds a reference to the common one. Changing the text of one item later detaches it, so the
// others keep theirs. The set may go away after loading, because the items hold their own
// references.
void shareCategoryTexts(const CDataFile &file, CDataFile::slinedata *record, SharedTexts &shared)
{
    for (int i = 0; i < file.fields.size() && i < record->values.size(); ++i) {
        const int type = file.fields.at(i).type;
        // Fields of other types must be skipped before the cast below, as their values need not be
        // a QString.
        if ((type != CDataFile::FT_CATEGORY && type != CDataFile::FT_FIXEDCATEGORY)
            || !record->values.at(i))
            continue;
        QString &text = *static_cast<QString *>(record->values.at(i));
        if (text.isEmpty())
            continue;
        const auto found = shared.constFind(text);
        // With three items that hold "Poetry", the first puts its text into the set and the other
        // two take over that copy.
        if (found == shared.constEnd())
            shared.insert(text);
        else
            text = *found;
    }
}

// The values of one item, without the work that follows reading (previews, formulas).
bool readItemValues(const CDataFile &file,
                    QDataStream &stream,
                    CDataFile::slinedata *record,
                    int version,
                    SharedTexts *shared = nullptr)
{
    // Files before V_ITEMSTAMP have no stamp: the id becomes 0 and the modified time keeps what
    // the record already had.
    record->uniqueId = 0;
    if (version >= V_ITEMSTAMP) {
        quint64 uniqueId = 0;
        stream >> record->modified >> uniqueId;
        record->uniqueId = uniqueId;
    }
    const QVector<CDataFile::sfielddata> &fields = file.fields;
    // The list's current size is the index of the next missing value, so objects are added in
    // field order. Values already present are read over in place, which requires that they were
    // made for the same field types.
    while (record->values.size() < fields.size())
        record->values.append(file.newValue(fields.at(record->values.size()).type));
    for (int i = 0; i < fields.size(); ++i) {
        void *value = record->values.at(i);
        // A type for which newValue gives no object takes no bytes in the file, and writeRecord
        // leaves it out in the same way. Failure leaves the record partly filled, and the caller
        // has to deal with that.
        if (value && !readValue(stream, fields.at(i).type, value, version))
            return false;
    }
    if (shared)
        shareCategoryTexts(file, record, *shared);
    return CStreamFormat::ok(stream);
}

void writeField(QDataStream &stream, const CDataFile::sfielddata &field)
{
    // This order is the file format, and readField follows it item by item. The sizes of cells and
    // cellSizes are not stored, so changing either array's length would shift everything behind
    // it.
    stream << qint32(field.type) << field.title << field.key << field.secondTitle << field.values;
    stream << qint32(field.gridPosition) << qint32(field.spareNumber) << qint32(field.page);
    for (const int cell : field.cells)
        stream << qint32(cell);
    for (const int size : field.cellSizes)
        stream << qint32(size);
    stream << qint32(field.gridWidth) << qint32(field.gridFlag);
    stream << qint32(field.previewOrder) << qint32(field.previewArea);
    stream << qint32(field.previewStyle);
    stream << qint32(field.flags) << field.style;
    stream << field.options;
    stream << qint8(field.gridAlignment);
}

// The square size that older files meant by a stored width.
QSize convertedImageSize(const QSize &size)
{
    // Pairs of stored width and square side; only the width is looked up. A stored 800 x 600
    // becomes 800 x 800 and a width of 2816 becomes 3072 x 3072, while a width not listed, such as
    // 1000, leaves the size unchanged.
    static const int widths[][2] = {{320, 320},
                                    {640, 640},
                                    {800, 800},
                                    {1024, 1024},
                                    {1280, 1280},
                                    {1600, 1600},
                                    {2048, 2048},
                                    {2816, 3072},
                                    {4000, 4096}};
    for (const auto &pair : widths) {
        if (size.width() == pair[0])
            return QSize(pair[1], pair[1]);
    }
    return size;
}

// Fills the field and, as a side effect, also sets two values of the whole file, the largest image
// size and the preview quality, because both depend on the field's options. The image size must
// therefore have been read before the fields.
bool readField(CDataFile &file, QDataStream &stream, CDataFile::sfielddata &field, int version)
{
    // Buffer of the width used in the file; values pass through it into members whose own type may
    // differ.
    qint32 numbers[3] = {0, 0, 0};
    stream >> numbers[0] >> field.title >> field.key >> field.secondTitle;
    field.type = numbers[0];
    if (!CStreamFormat::ok(stream) || !CCollectionStream::readStrings(stream, field.values))
        return false;
    stream >> numbers[0] >> numbers[1] >> numbers[2];
    field.gridPosition = numbers[0];
    field.spareNumber = numbers[1];
    field.page = numbers[2];
    for (int &cell : field.cells) {
        qint32 number = 0;
        stream >> number;
        cell = number;
    }
    for (int &size : field.cellSizes) {
        qint32 number = 0;
        stream >> number;
        size = number;
    }
    stream >> numbers[0] >> numbers[1];
    // A stored width of zero or less would leave a column without room, so it becomes 32.
    field.gridWidth = numbers[0] <= 0 ? 32 : numbers[0];
    field.gridFlag = numbers[1];
    if (version >= V_PREVIEWPLACE) {
        stream >> numbers[0] >> numbers[1];
        field.previewOrder = numbers[0];
        field.previewArea = numbers[1];
    }
    if (version >= V_SORTKEY) {
        stream >> numbers[0];
        field.previewStyle = numbers[0];
    }
    if (version >= V_FIELDFLAGS) {
        stream >> numbers[0] >> field.style;
        field.flags = numbers[0];
    } else {
        // Older files have no flags, so they are derived from the key: fields keyed "price" or
        // "value" get 1, and other keys get 0.
        field.flags = (field.key == QLatin1String("price") || field.key == QLatin1String("value"))
                              ? 1
                              : 0;
        field.style.clear();
    }
    if (version >= V_CAPTIONS)
        stream >> field.options;
    if (version >= V_MAXIMAGESIZE) {
        qint8 alignment = 0;
        stream >> alignment;
        field.gridAlignment = alignment;
    }
    if (!CStreamFormat::ok(stream))
        return false;

    // Runs again for each field without the mark, which changes nothing further: a converted side
    // either maps to itself, as 1024 does, or is not in the table, as 3072.
    if (field.options.value(QStringLiteral("SUBVERSION")) != QLatin1String("1"))
        file.maxImageSize = convertedImageSize(file.maxImageSize);
    // Marks the field as converted, so that the size is not converted again after the next save
    // and load.
    field.options.insert(QStringLiteral("SUBVERSION"), QStringLiteral("1"));
    unsigned char quality = static_cast<unsigned char>(
            field.options.value(QStringLiteral("PREVIEW_QUALITY")).toInt());
    // A missing or unreadable option gives 0 and ends up as 1 here.
    if (quality < 1 || quality > 3)
        quality = 1;
    // save writes the same quality into every field. When fields differ, the one read last
    // decides.
    file.previewQuality = quality;
    return true;
}

void writePerson(QDataStream &stream, const CPersonData &person)
{
    stream << person.firstName << person.lastName << person.pseudonym << person.links
           << person.biography << person.additionalInfo;
    stream << qint32(person.born) << qint32(person.died) << qint32(person.gender);
    stream << person.extra1 << person.extra2 << person.country;
    writeImageList(stream, person.photos);
}

bool readPerson(QDataStream &stream, CPersonData &person, int version)
{
    // The three ints are read as fixed 32-bit values and then handed to the members.
    qint32 numbers[3] = {0, 0, 0};
    stream >> person.firstName >> person.lastName >> person.pseudonym >> person.links
            >> person.biography >> person.additionalInfo;
    stream >> numbers[0] >> numbers[1] >> numbers[2];
    person.born = numbers[0];
    person.died = numbers[1];
    person.gender = numbers[2];
    stream >> person.extra1 >> person.extra2;
    if (version >= V_COUNTRY)
        stream >> person.country;
    // The photos come last and bring their own count check; readImageList also needs the version,
    // since captions came later than the list itself.
    return CStreamFormat::ok(stream) && readImageList(stream, person.photos, version);
}

// Reads the header items that every reader needs (name to icon).
struct HeaderItems
{
    QString name;
    QString idText;
    qint32 passwordSet = 0;
    QString password;
    qint32 headerNumber = 0;
    // Lets readCollectionInfo tell the number of items without reading them. parseDocument ignores
    // it and uses the count stored directly before the items.
    qint32 itemCount = 0;
    QImage icon;
};

bool readHeaderItems(QDataStream &stream, HeaderItems &header)
{
    // The same order as at the start of save, after the mark and the version. Both readers of a
    // file come through here, so a change affects collection lists as well as loading.
    stream >> header.name >> header.idText >> header.passwordSet >> header.password
            >> header.headerNumber >> header.itemCount;
    return CStreamFormat::ok(stream) && CCollectionStream::readImage(stream, header.icon);
}

// The header items that a header-only instance keeps (name to the statistics version).
void adoptHeader(CDataFile &to, CDataFile &from)
{
    // Holds exactly what parseDocument reads before its header-only exit, apart from the two
    // counts, plus the old-version mark. An item added to that part of the file must be swapped
    // here too, or its value is lost with the scratch instance.
    std::swap(to.name, from.name);
    std::swap(to.idText, from.idText);
    std::swap(to.passwordSet, from.passwordSet);
    std::swap(to.password, from.password);
    std::swap(to.headerNumber, from.headerNumber);
    std::swap(to.icon, from.icon);
    std::swap(to.statsSettings, from.statsSettings);
    std::swap(to.cardViewState, from.cardViewState);
    std::swap(to.cardTemplates, from.cardTemplates);
    std::swap(to.options, from.options);
    std::swap(to.layoutTexts, from.layoutTexts);
    std::swap(to.currentLayout, from.currentLayout);
    std::swap(to.previewCount, from.previewCount);
    std::swap(to.statsVersion, from.statsVersion);
    std::swap(to.oldVersion, from.oldVersion);
}

// Everything a load replaces. `from` is left with what `to` held, and frees it when it goes.
void adoptDocument(CDataFile &to, CDataFile &from)
{
    // Members that are read after the header-only exit belong in the list below. One left out
    // would keep the value of the collection that was open before.
    adoptHeader(to, from);
    std::swap(to.maxImageSizeFlag, from.maxImageSizeFlag);
    std::swap(to.fields, from.fields);
    std::swap(to.records, from.records);
    std::swap(*to.defaultRecord, *from.defaultRecord); // the record itself is never replaced
    std::swap(to.pages, from.pages);
    std::swap(to.filters, from.filters);
    std::swap(to.persons, from.persons);
    std::swap(to.rowHeight, from.rowHeight);
    std::swap(to.extraText, from.extraText);
    std::swap(to.sortKey, from.sortKey);
    std::swap(to.categoryIndex, from.categoryIndex);
    std::swap(to.currencyPosition, from.currencyPosition);
    std::swap(to.currencySymbol, from.currencySymbol);
    std::swap(to.decimalsMode, from.decimalsMode);
    std::swap(to.dateFormat, from.dateFormat);
    std::swap(to.nextItemId, from.nextItemId);
    std::swap(to.baseName, from.baseName);
    std::swap(to.quickFilterOn, from.quickFilterOn);
    std::swap(to.previewQuality, from.previewQuality);
    std::swap(to.maxImageSize, from.maxImageSize);
    std::swap(to.currentFolder, from.currentFolder);
    std::swap(to.modified, from.modified);
    std::swap(to.activeFilter, from.activeFilter);
    std::swap(to.lastFilter, from.lastFilter);
    std::swap(to.fileName, from.fileName);
    std::swap(to.folder, from.folder);
}

// The image folder of a collection file: beside the file, named after it. For a file reached
// through a symbolic link that is beside the file the link leads to.
QString imageFolderOf(const QString &folderPath, const QString &filePath)
{
    // The folder and the file name are joined without a separator, so folderPath must end with a
    // slash. "/data/" and "my.books.abc" give "/data/my.books/": only the last suffix is removed.
    const QFileInfo file(CDataFile::followLinks(folderPath + QFileInfo(filePath).fileName()));
    return file.path() + QLatin1Char('/') + file.completeBaseName() + QLatin1Char('/');
}

QString withoutTrailingSlash(QString path)
{
    // The size check keeps the root folder "/" from becoming an empty path.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// Reads items 3 to the end into a fresh instance; nothing outside it is touched.
bool parseDocument(CDataFile &file,
                   QDataStream &stream,
                   int version,
                   const QString &folder,
                   const QString &filePath,
                   CProgress *progress)
{
    HeaderItems header;
    // On failure the function returns at once with the instance half filled. That is acceptable
    // because load then drops the scratch instance, whose records go with it.
    if (!readHeaderItems(stream, header))
        return false;
    file.name = header.name;
    file.idText = header.idText;
    file.passwordSet = header.passwordSet;
    file.password = header.password;
    file.headerNumber = header.headerNumber;
    file.icon = header.icon;
    // A header-only instance does not take these over in adoptHeader, so they are not set for it.
    if (!file.headerOnly) {
        const QFileInfo info(filePath);
        file.currentFolder = folder;
        file.baseName = info.completeBaseName();
        file.folder = withoutTrailingSlash(folder);
        file.fileName = info.fileName();
    }

    qint32 fieldCount = 0;
    stream >> fieldCount;
    // The count stands here, but the fields themselves follow only after the header's settings.
    // The check is thus a loose upper bound that still keeps the later reserve within the size of
    // the file.
    if (!CStreamFormat::ok(stream)
        || !CCollectionStream::countFits(stream, fieldCount, kMinFieldBytes))
        return false;
    if (version >= V_STATS && !CCollectionStream::readStrings(stream, file.statsSettings))
        return false;
    if (version >= V_CARDVIEW && !CCollectionStream::readStrings(stream, file.cardViewState))
        return false;
    if (version >= V_CARDTEMPLATES && !CCollectionStream::readByteArrays(stream, file.cardTemplates))
        return false;
    if (version >= V_OPTIONS)
        stream >> file.options;
    if (version >= V_LAYOUTS) {
        quint32 layout = 0;
        if (!CCollectionStream::readStrings(stream, file.layoutTexts))
            return false;
        stream >> layout;
        file.currentLayout = layout;
    }
    if (version >= V_ITEMSTAMP) {
        quint8 count = 1;
        stream >> count;
        file.previewCount = count;
    }
    if (version >= V_STATSVERSION)
        stream >> file.statsVersion;
    if (!CStreamFormat::ok(stream))
        return false;
    // Leaves the rest of the stream unread, so a header-only load does not notice damage in
    // fields, items or persons.
    if (file.headerOnly)
        return true;

    // Starts from an invalid size, so a file before V_MAXIMAGESIZE does not inherit the limit of
    // the collection that was open; readField leaves an invalid size as it is.
    file.maxImageSize = QSize();
    file.maxImageSizeFlag = false;
    if (version >= V_MAXIMAGESIZE) {
        bool flag = false;
        stream >> file.maxImageSize >> flag;
        file.maxImageSizeFlag = flag;
    }
    file.fields.reserve(fieldCount);
    for (qint32 i = 0; i < fieldCount; ++i) {
        CDataFile::sfielddata field;
        if (!readField(file, stream, field, version))
            return false;
        file.fields.append(field);
    }

    qint32 pageCount = 0;
    stream >> pageCount;
    if (!CStreamFormat::ok(stream)
        || !CCollectionStream::countFits(stream, pageCount, kMinPageBytes))
        return false;
    // The pages list is not reserved and grows one entry at a time; a failing icon ends the load
    // like any other damaged item.
    for (qint32 i = 0; i < pageCount; ++i) {
        CDataFile::spage page;
        stream >> page.name;
        if (!CStreamFormat::ok(stream) || !CCollectionStream::readIcon(stream, page.icon))
            return false;
        file.pages.append(page);
    }

    qint32 itemCount = 0;
    qint32 valuesPerItem = 0; // informative only: every item holds one value per field
    stream >> itemCount >> valuesPerItem;
    // The least an item can take is its stamp plus the minimum of each field's value. With one
    // text and one icon field in a version 531 file that is 17 + 4 + 12 = 33 bytes, so with 330
    // bytes left a count of 11 is refused.
    qint64 itemBytes = version >= V_ITEMSTAMP ? kItemStampBytes : 0;
    for (const CDataFile::sfielddata &field : qAsConst(file.fields))
        itemBytes += valueMinBytes(field.type);
    // In an old file whose fields store nothing the sum is 0, which could not limit the count; at
    // least 1 byte per item is assumed.
    if (!CStreamFormat::ok(stream)
        || !CCollectionStream::countFits(stream, itemCount, qMax<qint64>(1, itemBytes)))
        return false;

    // The default record stands in front of the items and is there even when the item count is 0,
    // so it has to be read in every case.
    file.initRecord(file.defaultRecord);
    if (!readItemValues(file, stream, file.defaultRecord, version))
        return false;

    file.records.reserve(itemCount);
    // Shared by all items of this load, while the default record is read without it.
    SharedTexts shared;
    int shown = -1;
    for (qint32 i = 0; i < itemCount; ++i) {
        auto *record = new CDataFile::slinedata;
        file.initRecord(record);
        file.records.append(record); // owned from here on, also when reading fails
        if (!readItemValues(file, stream, record, version, &shared))
            return false;
        if (progress) {
            // Maps the items to 10 through 98 percent. With 200 items, the first gives (0 + 1) *
            // 0.9 + 10 = 10.9, shown as 10, and the last (97 + 1) * 0.9 + 10 = 98.2, shown as 98.
            // The 64-bit product keeps i * 98 from overflowing in very large files.
            const int percent = int(((qint64(i) * 98 / itemCount) + 1) * 0.9 + 10);
            // Reports only when the whole number changes, so event processing does not run for
            // each of many thousand items.
            if (percent != shown) {
                shown = percent;
                progress->setProgressValue(percent);
                progress->processEvents();
            }
        }
    }

    qint32 personCount = 0;
    stream >> personCount;
    if (!CStreamFormat::ok(stream)
        || !CCollectionStream::countFits(stream, personCount, kMinPersonBytes))
        return false;
    file.persons.reserve(personCount);
    for (qint32 i = 0; i < personCount; ++i) {
        CPersonData person;
        if (!readPerson(stream, person, version))
            return false;
        file.persons.append(person);
    }

    // From here on each block exists only from its version on. They stand in file order, not in
    // version order: the sort key (516) comes after the date format (519).
    if (version >= V_FILTERS && !file.readFilters(stream))
        return false;
    if (version >= V_ROWHEIGHT) {
        qint32 rowHeight = 0;
        stream >> rowHeight >> file.extraText;
        file.rowHeight = rowHeight;
    }
    if (version >= V_CURRENCY) {
        qint32 decimals = 0;
        qint32 position = 0;
        stream >> decimals >> position >> file.currencySymbol;
        file.decimalsMode = decimals;
        file.currencyPosition = position;
    }
    if (version >= V_DATEFORMAT)
        stream >> file.dateFormat;
    if (version >= V_SORTKEY) {
        qint32 sortKey = 0;
        qint32 category = 0;
        stream >> sortKey >> category;
        file.sortKey = sortKey;
        file.categoryIndex = category;
    }
    // Catches a failure in any of the plain reads since the filters, because the stream's status
    // stays set after the first error.
    if (!CStreamFormat::ok(stream))
        return false;

    // Such files lack some or all of the preview settings of their fields, so the placement is
    // applied to the complete list once reading has succeeded.
    if (version < V_SORTKEY)
        CDefaultTemplate::applyPreviewPlacement(file.fields);
    return true;
}

} // namespace

// Returns nothing, so a failed write shows only in the stream's status, which the caller has to
// check. It also changes the instance: the current folder, the base name, the storage folders and
// the options of the fields are updated.
void CDataFile::save(QDataStream &stream,
                     const QString &folderPath,
                     const QString &filePath,
                     bool structureOnly,
                     bool keepUnusedImages)
{
    CStreamFormat::apply(stream);
    currentFolder = folderPath;
    baseName = QFileInfo(filePath).completeBaseName();
    // Without a folder, as when writing to memory, the storage keeps its folders and none are
    // created.
    if (storage && !folderPath.isEmpty()) {
        storage->storageSettings.imageFolder = imageFolderOf(folderPath, filePath);
        QDir().mkpath(storage->storageSettings.imageFolder);
        if (settings && !settings->dataRoot.isEmpty()) {
            // The id and base name together form the folder name, so two collections with the same
            // file name but different ids use different caches. load must build the identical path
            // to find the previews again.
            storage->storageSettings.cacheFolder = settings->dataRoot + QStringLiteral("/TavrinFS/")
                                                   + idText + baseName + QStringLiteral(".cch/");
            QDir().mkpath(storage->storageSettings.cacheFolder);
        }
    }

    // A structure-only file gets the count 0 in both places but still holds the fields, pages,
    // default record, persons and filters.
    const qint32 itemCount = structureOnly ? 0 : qint32(records.size());
    writeMagic(stream);
    stream << qint32(fileVersion) << name << idText << qint32(passwordSet) << password
           << qint32(headerNumber) << itemCount << icon << qint32(fields.size());
    stream << statsSettings << cardViewState << cardTemplates << options << layoutTexts
           << quint32(currentLayout) << quint8(previewCount) << statsVersion;
    stream << maxImageSize << maxImageSizeFlag;

    const QString quality = QString::number(previewQuality);
    for (sfielddata &field : fields) {
        // Written into the live fields, not into copies. Without the mark the next load would run
        // the size conversion, and without the quality it would fall back to 1.
        field.options.insert(QStringLiteral("SUBVERSION"), QStringLiteral("1"));
        field.options.insert(QStringLiteral("PREVIEW_QUALITY"), quality);
        writeField(stream, field);
    }

    stream << qint32(pages.size());
    for (const spage &page : qAsConst(pages))
        stream << page.name << page.icon;

    stream << itemCount;
    stream << qint32(itemCount > 0 ? records.first()->values.size() : 0);
    // Stands in when there is no default record. It has no values, so writeRecord writes the
    // default for every field and the reader still finds the record it expects.
    slinedata emptyDefault;
    writeRecord(stream, defaultRecord ? defaultRecord : &emptyDefault);
    for (int i = 0; i < itemCount; ++i)
        writeRecord(stream, records.at(i));

    stream << qint32(persons.size());
    for (const CPersonData &person : qAsConst(persons))
        writePerson(stream, person);

    writeFilters(stream);
    stream << qint32(rowHeight) << extraText;
    stream << qint32(decimalsMode) << qint32(currencyPosition) << currencySymbol;
    stream << dateFormat;
    stream << qint32(sortKey) << qint32(categoryIndex);

    // Comes after the records and persons have been written; callers that still need pictures no
    // longer referred to pass keepUnusedImages.
    if (!keepUnusedImages)
        removeUnusedImages();
}

// Returns 0 on success, -1 when the data is not a collection or is damaged, and -1000 when it was
// written in a newer format, so the caller can tell the last two cases apart.
int CDataFile::load(QDataStream &stream,
                    const QString &folderPath,
                    const QString &filePath,
                    CProgress *progress)
{
    CStreamFormat::apply(stream);
    const CCollectionStream::SizeScope sizeScope(stream);
    if (progress)
        progress->setProgressValue(0);
    if (!readMagic(stream))
        return -1;
    qint32 version = 0;
    stream >> version;
    if (!CStreamFormat::ok(stream))
        return -1;
    if (version > fileVersion)
        return -1000;

    // The file is read into a fresh instance and taken over only when all of it was read, so
    // a damaged file leaves the open collection exactly as it was.
    CDataFile scratch(nullptr, nullptr, headerOnly);
    // What a file may not hold starts from the present values: files before V_DATEFORMAT have no
    // date format, and a file without fields carries no preview quality. Without this,
    // adoptDocument would swap in the defaults of a new instance.
    scratch.dateFormat = dateFormat;
    scratch.previewQuality = previewQuality;
    scratch.maxImageSize = maxImageSize;
    scratch.maxImageSizeFlag = maxImageSizeFlag;
    scratch.oldVersion = version < fileVersion;
    if (!parseDocument(scratch, stream, version, folderPath, filePath, progress))
        return -1;

    // Only the header was parsed, so swapping the rest would replace good values with empty ones.
    if (headerOnly) {
        adoptHeader(*this, scratch);
        return 0;
    }
    adoptDocument(*this, scratch);

    // The settings are passed on before the records are finished below, because finishRecord loads
    // previews through this storage.
    if (storage) {
        storage->resetImageCounter();
        if (!folderPath.isEmpty()) {
            storage->storageSettings.imageFolder = imageFolderOf(folderPath, filePath);
            if (settings && !settings->dataRoot.isEmpty()) {
                storage->storageSettings.cacheFolder = settings->dataRoot
                                                       + QStringLiteral("/TavrinFS/") + idText
                                                       + baseName + QStringLiteral(".cch/");
                QDir().mkpath(storage->storageSettings.cacheFolder);
            }
        }
        // Older files store no preview count, so the storage keeps the one it has.
        if (version >= V_ITEMSTAMP)
            storage->storageSettings.previewCount = previewCount;
        storage->storageSettings.maxImageSize = maxImageSize;
        if (!fields.isEmpty())
            storage->storageSettings.previewQuality = previewQuality;
        storage->clearCache();
        if (!folderPath.isEmpty() && !filePath.isEmpty())
            storage->sweepPreviewCache(progress);
    }
    // The default record gets its formulas but no previews, as it does not go through
    // finishRecord.
    updateFormulas(defaultRecord->values, 0);
    // The index serves as both the position and the preview key, so the previews belong to the
    // order in which the items were loaded.
    for (int i = 0; i < records.size(); ++i)
        finishRecord(records[i], i, i);
    updateGridColumns();
    return 0;
}

// Does the work that depends on the values being complete. Without a storage the previews are
// skipped, but the formulas are still updated.
void CDataFile::finishRecord(slinedata *record, int position, qint64 previewKey)
{
    if (storage) {
        // The k-th Icon field shows the pictures of the k-th Image List field.
        QList<const ImageList *> imageLists;
        // The lists are collected in a separate first pass, so an Icon field may stand before its
        // Image List field. The pointers refer into the record and are used only within this
        // block.
        for (int i = 0; i < fields.size() && i < record->values.size(); ++i) {
            if (fields.at(i).type == FT_IMAGELIST && record->values.at(i))
                imageLists.append(static_cast<const ImageList *>(record->values.at(i)));
        }
        int iconRank = 0;
        for (int i = 0; i < fields.size() && i < record->values.size(); ++i) {
            if (fields.at(i).type != FT_ICON)
                continue;
            // With the fields Icon X, Image List A, Image List B, Icon Y, X shows A and Y shows B.
            // A third Icon field would find no list and load nothing.
            if (iconRank < imageLists.size())
                storage->loadPreviews(int(previewKey), *imageLists.at(iconRank), false, true);
            ++iconRank;
        }
    }
    updateFormulas(record->values, position);
}

QString CDataFile::followLinks(const QString &path)
{
    QString current = path;
    // A chain longer than the system itself follows is a loop; opening the path fails anyway.
    for (int depth = 0; depth < 40; ++depth) {
        // Takes one step per round: for a link a to b to c, the third round finds that c is no
        // link and returns it.
        const QFileInfo info(current);
        if (!info.isSymLink())
            return current;
        // A link that leads nowhere yet names the file a write through it would create.
        const QString next = info.symLinkTarget();
        if (next.isEmpty())
            return current;
        current = next;
    }
    // Reached only after 40 links; the path is handed back as it came in.
    return path;
}

bool CDataFile::readCollectionInfo(const QString &filePath,
                                   CollectionInfo *info,
                                   const QString &fallbackIconPath,
                                   const QByteArray *bytes)
{
    if (!info)
        return false;
    // Set before the file is opened, so it changes even when the call fails. The other members are
    // filled only after the header has been read completely.
    info->modified = filePath.isEmpty() ? QDateTime() : QFileInfo(filePath).lastModified();

    QBuffer buffer;
    QFile file(filePath);
    QIODevice *device = &file;
    // Given bytes are read in place of the file, while filePath still supplies the stored path and
    // the modified time.
    if (bytes) {
        buffer.setData(*bytes);
        device = &buffer;
    }
    if (!device->open(QIODevice::ReadOnly))
        return false;
    QDataStream stream(device);
    CStreamFormat::apply(stream);
    const CCollectionStream::SizeScope sizeScope(stream);
    if (!readMagic(stream))
        return false;
    qint32 version = 0;
    stream >> version;
    // A newer version gives the same false as a damaged file here, unlike in load.
    if (!CStreamFormat::ok(stream) || version > fileVersion)
        return false;
    HeaderItems header;
    if (!readHeaderItems(stream, header))
        return false;

    info->path = filePath;
    info->name = header.name;
    info->idText = header.idText;
    info->passwordFlag = header.passwordSet;
    // Passed on as stored, still scrambled; it has the form that checkPassword expects in its
    // second argument.
    info->storedPassword = header.password;
    info->headerValue = header.headerNumber;
    info->itemCount = header.itemCount;
    info->icon = header.icon;
    // The file at fallbackIconPath is loaded only for collections without an icon of their own.
    if (info->icon.isNull() && !fallbackIconPath.isEmpty())
        info->icon = QImage(fallbackIconPath);
    return true;
}

// Writes one value per field whatever the length of the record's list: missing ones are filled in
// and surplus ones are left out. The reader relies on this, since it takes its number of values
// from the fields.
void CDataFile::writeRecord(QDataStream &stream, const slinedata *record) const
{
    stream << record->modified << quint64(record->uniqueId);
    for (int i = 0; i < fields.size(); ++i) {
        const int type = fields.at(i).type;
        const void *value = i < record->values.size() ? record->values.at(i) : nullptr;
        if (value) {
            writeValue(stream, type, value);
        } else {
            // A missing value object is written as its type's default, keeping the file whole.
            void *fallback = newValue(type);
            if (fallback)
                writeValue(stream, type, fallback);
            deleteValue(fallback);
        }
    }
}

void CDataFile::readRecord(
        QDataStream &stream, slinedata *record, int version, int position, qint64 previewKey)
{
    // A failed read leaves the record partly filled and skips previews and formulas. Nothing is
    // returned, so the caller has to look at the stream.
    if (readItemValues(*this, stream, record, version))
        finishRecord(record, position, previewKey);
}

// Returns false and leaves the old password in place when the instance is null or the text is
// refused. An empty text removes the password.
bool CDataFile::setPassword(const QString &text)
{
    if (isNull())
        return false;
    if (text.isEmpty()) {
        passwordSet = 0;
        password.clear();
        return true;
    }
    // The cipher works on Latin-1 bytes: a password it cannot hold would be stored damaged.
    if (QString::fromLatin1(text.toLatin1()) != text)
        return false;
    QString scrambled = text;
    // The text is its own key: checkPassword unscrambles with what was typed and compares the
    // result with the typed text again, so no separate key has to be stored.
    CStringCipher::scramble(&scrambled, text);
    passwordSet = 1;
    password = scrambled;
    return true;
}

// With a stored text given, such as one from readCollectionInfo, only that text decides; otherwise
// this instance's own password does. The instance is not changed.
bool CDataFile::checkPassword(const QString &typed, const QString &stored) const
{
    // Older releases stored characters outside Latin-1 as '?': compare the way they were stored.
    const QString expected = QString::fromLatin1(typed.toLatin1());
    if (!stored.isEmpty()) {
        // An empty entry never matches a given stored text, and it is turned away before being
        // used as a key.
        if (typed.isEmpty())
            return false;
        QString text = stored;
        CStringCipher::unscramble(&text, typed);
        return text == expected;
    }
    // Without a password any entry is accepted, including an empty one.
    if (passwordSet == 0 || password.isEmpty())
        return true;
    QString text = password;
    CStringCipher::unscramble(&text, typed);
    // The check for an empty result keeps an empty entry from matching when unscrambling yields
    // nothing.
    return !text.isEmpty() && text == expected;
}
