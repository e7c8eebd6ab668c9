/*
 * Reads a CSV file into a collection in two stages. prepare() decodes and parses the bytes, maps
 * the first line to fields and converts each fitting line into an item kept in `pending`, without
 * adding records to the collection. commit() then numbers these items, loads their pictures,
 * resolves authors and hands the items to the collection. Between the two the caller can look at
 * the problems, the dropped tags and the pictures outside the folder, and set
 * `loadOutsidePictures`. The importer owns the pending items until commit() takes them.
 */
#include "ccsvimporter.h"

#include "ccsvformat.h"
#include "cstorage.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>

namespace {

// The limit on pictures holds per image field of an item. The other three limits cap what is kept
// for messages, while the counters beside those lists go on counting.
const int MaxPictures = 50;
const int MaxProblemsKept = 20;
const int MaxDroppedValuesKept = 10;
const int MaxDroppedLinesKept = 5;

// Looks at the ending of the name alone and in any case, so "A.JPG" passes; the content of the
// file plays no part.
bool isPictureName(const QString &name)
{
    static const char *const suffixes[] = {"bmp", "gif", "png", "jpg", "jpeg"};
    for (const char *suffix : suffixes) {
        if (name.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Leaves `value` alone when the text is not an integer or does not fit one, so callers keep the
// default they set before.
bool readInteger(const QString &text, int *value)
{
    bool ok = false;
    const int number = QLocale::c().toInt(text.trimmed(), &ok);
    if (ok)
        *value = number;
    return ok;
}

} // namespace

CCsvImporter::CCsvImporter(CDataFile *file, CStorage *storage)
    : file(file)
    , storage(storage)
{
}

// Frees the items that were not committed. commit() sets the pointer of an item to null as it
// takes it, so records of the collection are not freed here.
CCsvImporter::~CCsvImporter()
{
    for (Pending &row : pending) {
        if (row.item) {
            file->clearRecord(row.item->values);
            delete row.item;
        }
    }
}

QString CCsvImporter::tr(const char *text) const
{
    return translate(translations, QString::fromUtf8(text));
}

// A field of -1 means that the whole line is at fault, and the title is left out. The count goes
// up even when the list is full, because prepare() decides by the count.
void CCsvImporter::problem(int line, int field, const QString &text)
{
    ++problemCount;
    if (problems.size() >= MaxProblemsKept)
        return;
    QString where = tr("Line") + QLatin1Char(' ') + QString::number(line);
    if (field >= 0)
        where += QStringLiteral(", \"") + file->fields.at(field).title + QLatin1Char('"');
    problems << where + QStringLiteral(": ") + text;
}

// Columns that match no field are passed over. One differing title is enough to make the line an
// item, so a file without a titles line loses no data.
bool CCsvImporter::isTitlesRow(const QStringList &cells, const QList<int> &columns) const
{
    for (int c = 0; c < cells.size() && c < columns.size(); ++c) {
        const int field = columns.at(c);
        if (field >= 0
            && cells.at(c).trimmed().compare(file->fields.at(field).title.trimmed(),
                                             Qt::CaseInsensitive)
                       != 0)
            return false;
    }
    return true;
}

QString CCsvImporter::picturePath(const QString &name, bool *outside) const
{
    // Symbolic links are followed before the folder is compared: a link inside the folder to
    // a file elsewhere names a picture outside it. The resolved path is the one loaded, so
    // that a link changed after the question cannot lead elsewhere.
    auto resolved = [](const QString &path) {
        // The canonical path is empty for a file that does not exist. The cleaned path then stands
        // in, so a missing picture is still placed inside or outside the folder and can be
        // reported by commit().
        const QString canonical = QFileInfo(path).canonicalFilePath();
        return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
    };
    const QString folder = resolved(QDir::cleanPath(csvFolder));
    // An absolute name is taken as it is, and a relative one starts at the folder of the CSV file.
    // The slash in the comparison below matters: without it "/data/books2/a.jpg" would count as
    // lying inside "/data/books".
    const QString path = resolved(QDir(QDir::cleanPath(csvFolder)).absoluteFilePath(name));
    *outside = !path.startsWith(folder + QLatin1Char('/'));
    return path;
}

// One fault in any line makes the result false, but the later lines are still checked so that
// their faults are listed too. commit() does not look at this result, so the caller has to before
// calling it.
bool CCsvImporter::prepare(const QByteArray &bytes)
{
    errorText.clear();
    problems.clear();
    problemCount = 0;
    outsidePictures.clear();
    outsideSet.clear();
    notPictures.clear();
    droppedTagCount = 0;
    droppedTagValues.clear();
    droppedTagLines.clear();

    QString text;
    QString decodeError;
    int badLine = 0;
    if (!CCsvFormat::decode(bytes, codecName, &text, &decodeError, &badLine)) {
        errorText = tr(decodeError.toUtf8().constData());
        if (badLine > 0)
            problem(badLine, -1, tr("The line holds bytes that are not text in the chosen encoding."));
        return false;
    }
    // Of a delimiter that was set, just the first character is used.
    usedDelimiter = delimiter == QLatin1String("Auto") || delimiter.isEmpty()
                            ? CCsvFormat::detectDelimiter(text)
                            : delimiter.at(0);
    int unclosedLine = 0;
    const QList<CCsvFormat::Row> rows = CCsvFormat::parse(text, usedDelimiter, &unclosedLine);
    // The rows hold copies of their cells, so the decoded text can be released before the items
    // are built.
    text.clear();
    // Without its closing quote a cell would swallow the rest of the file.
    if (unclosedLine > 0) {
        errorText = tr("The file was not imported: a quoted cell is not closed.");
        problem(unclosedLine, -1, tr("The quote that opens a cell on this line is never closed."));
        return false;
    }
    if (rows.isEmpty()) {
        errorText = tr("The file holds no lines.");
        return false;
    }

    for (const QString &key : fieldKeys) {
        if (file->findFieldByKey(key) < 0) {
            errorText = tr("The collection has no field \"%1\".").arg(key);
            return false;
        }
    }
    // For each cell position this holds the index of its field, or -1 for a column to ignore. If
    // the first line names a known, an unknown and another known key, the list could be 0, -1, 2.
    QList<int> columns;
    bool anyColumn = false;
    for (const QString &key : rows.first().cells) {
        int field = file->findFieldByKey(key);
        // A field that exists but was not chosen is treated like an unknown column: its cells are
        // counted but not read.
        if (field >= 0 && !fieldKeys.isEmpty() && !fieldKeys.contains(key))
            field = -1;
        columns << field;
        anyColumn = anyColumn || field >= 0;
    }
    if (!anyColumn) {
        // Titles in place of keys are the likely mistake: the message lists each key with the
        // title it stands for.
        QStringList keys;
        for (const CDataFile::sfielddata &field : qAsConst(file->fields)) {
            if (!field.key.isEmpty())
                keys << QStringLiteral("%1 (%2)").arg(field.key, field.title);
        }
        errorText = tr("The first line of the file names no field of this collection.")
                    + QLatin1Char('\n')
                    + tr("The first line names the fields by their keys. The keys of this collection:")
                    + QLatin1Char(' ') + keys.join(QStringLiteral(", "));
        return false;
    }

    // The keys are row 0. The titles line is optional, and items start at row 1 when it is absent.
    int first = 1;
    if (rows.size() > 1 && isTitlesRow(rows.at(1).cells, columns))
        first = 2;

    const CDataFile::slinedata *defaults = file->defaultRecord;
    for (int r = first; r < rows.size(); ++r) {
        const CCsvFormat::Row &row = rows.at(r);
        // Ignored columns count as well. The equality also guards the loop below, which reads a
        // cell for each column by index.
        if (row.cells.size() != columns.size()) {
            problem(row.line, -1,
                    tr("%1 cells where the first line has %2.")
                            .arg(row.cells.size())
                            .arg(columns.size()));
            continue;
        }
        // The item gets one value per field in field order, so a field index also serves as the
        // index into its values.
        Pending next;
        next.item = new CDataFile::slinedata;
        next.item->values.reserve(file->fields.size());
        for (const CDataFile::sfielddata &field : qAsConst(file->fields))
            next.item->values.append(file->newValue(field.type));
        if (defaults) {
            // The default values of new items; their pictures are stored anew on commit.
            CStorage *keep = file->storage;
            file->storage = nullptr;
            file->copyRecord(defaults->values, next.item->values);
            file->storage = keep;
        }
        // Every cell is checked, so that the message names all the faults of the line.
        for (int c = 0; c < columns.size(); ++c) {
            if (columns.at(c) >= 0)
                convert(row.cells.at(c), columns.at(c), row.line, next);
        }
        // The item is kept even when a cell did not fit, so that the destructor finds it and frees
        // it.
        pending.append(next);
    }
    if (problemCount > 0) {
        errorText = tr("The file was not imported: %1 line(s) do not fit the collection.")
                            .arg(problemCount);
        return false;
    }
    return true;
}

// Writes one cell into the value that newValue() created for the field, replacing a default. An
// empty cell leaves the default of a number, integer, date or place, but clears text, tags,
// authors, pictures and ratings. A fault is recorded through problem(); prepare() goes by that
// count and not by the return value.
bool CCsvImporter::convert(const QString &cell, int field, int line, Pending &row)
{
    const CDataFile::sfielddata &definition = file->fields.at(field);
    void *value = row.item->values.value(field);
    if (!value)
        return true;
    const QString trimmed = cell.trimmed();
    switch (definition.type) {
    case CDataFile::FT_NUMBER: {
        if (trimmed.isEmpty())
            return true;
        double number = 0;
        if (!CCsvFormat::readNumber(trimmed, &number)) {
            problem(line, field, tr("\"%1\" is not a number.").arg(cell));
            return false;
        }
        *static_cast<double *>(value) = number;
        return true;
    }
    case CDataFile::FT_INTEGER: {
        if (trimmed.isEmpty())
            return true;
        int number = 0;
        if (!readInteger(trimmed, &number)) {
            problem(line, field, tr("\"%1\" is not a whole number.").arg(cell));
            return false;
        }
        *static_cast<int *>(value) = number;
        return true;
    }
    case CDataFile::FT_DATE: {
        if (trimmed.isEmpty())
            return true;
        // The parts are matched to the date format of the collection by position. Under DD/MM/YYYY
        // the text "-/03/2024" gives day 0, month 3 and year 2024.
        const QStringList parts = trimmed.split(QLatin1Char('/'));
        const QStringList mask = file->dateFormat.toUpper().split(QLatin1Char('/'));
        int year = 0;
        int month = 0;
        int day = 0;
        bool ok = parts.size() == 3 && mask.size() == 3;
        for (int i = 0; ok && i < 3; ++i) {
            const QString part = parts.at(i).trimmed();
            int number = 0;
            // A dash or an empty part is a part left open and keeps the 0 that `number` started
            // with.
            if (part != QLatin1String("-") && !part.isEmpty() && !readInteger(part, &number))
                ok = false;
            if (mask.at(i) == QLatin1String("YYYY"))
                year = number;
            else if (mask.at(i) == QLatin1String("MM"))
                month = number;
            else if (mask.at(i) == QLatin1String("DD"))
                day = number;
        }
        if (!ok) {
            problem(line, field,
                    tr("\"%1\" is not a date in the form %2.").arg(cell, file->dateFormat.toUpper()));
            return false;
        }
        // Zero passes for month and day, because it stands for a part left open.
        if (month < 0 || month > 12 || day < 0 || day > 31 || year < -9999 || year > 9999) {
            problem(line, field, tr("The date \"%1\" is out of range.").arg(cell));
            return false;
        }
        *static_cast<int *>(value) = CDataFile::packDate(year, month, day);
        return true;
    }
    // The cell is stored untrimmed, so outer spaces in text survive.
    case CDataFile::FT_STRING:
    case CDataFile::FT_TEXT:
    case CDataFile::FT_CATEGORY:
    case CDataFile::FT_FIXEDCATEGORY:
        *static_cast<QString *>(value) = cell;
        return true;
    case CDataFile::FT_IMAGELIST: {
        static_cast<CDataFile::ImageList *>(value)->clear();
        // Marks the field even for an empty cell. Otherwise commit() would treat its list as
        // default pictures and store copies of them.
        row.replacedImageFields.insert(field);
        QStringList paths;
        for (QString part : cell.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            part.remove(QLatin1Char('\r'));
            part = part.trimmed();
            // Once the limit is reached, further names are passed over without a message.
            if (part.isEmpty() || paths.size() >= MaxPictures)
                continue;
            if (!isPictureName(part)) {
                notPictures << part;
                continue;
            }
            bool outside = false;
            const QString path = picturePath(part, &outside);
            // The set makes the test quick and the list keeps the order of the file, with a
            // repeated path entered once. The path joins the item's pictures either way; commit()
            // decides whether to load it.
            if (outside && !outsideSet.contains(path)) {
                outsideSet.insert(path);
                outsidePictures << path;
            }
            paths << path;
        }
        // Only the paths are noted. The pictures are stored on commit, so a rejected file leaves
        // none behind in the store.
        row.pictures.append(qMakePair(field, paths));
        return true;
    }
    // Names are looked up in the value list without regard to case, and their indexes are stored:
    // with the values Blue and Red, "red; BLUE" gives 1 and 0. An unknown name is no fault of the
    // line; it is left out and noted for droppedTagsText().
    case CDataFile::FT_TAGS: {
        QList<int> tags;
        for (const QString &part : cell.split(QLatin1Char(';'))) {
            const QString name = part.simplified();
            if (name.isEmpty())
                continue;
            int found = -1;
            for (int i = 0; i < definition.values.size() && found < 0; ++i) {
                if (definition.values.at(i).compare(name, Qt::CaseInsensitive) == 0)
                    found = i;
            }
            if (found < 0) {
                ++droppedTagCount;
                const QString named = QStringLiteral("\"%1\" (%2)").arg(name, definition.title);
                if (droppedTagValues.size() < MaxDroppedValuesKept
                    && !droppedTagValues.contains(named))
                    droppedTagValues << named;
                if (droppedTagLines.size() < MaxDroppedLinesKept
                    && !droppedTagLines.contains(line))
                    droppedTagLines << line;
            } else {
                tags << found;
            }
        }
        *static_cast<QList<int> *>(value) = tags;
        return true;
    }
    // A number is tried first and marks second, so "3", "***" and "* * *" all give 3.
    case CDataFile::FT_RATING: {
        int rating = 0;
        if (trimmed.isEmpty()) {
            rating = 0;
        } else if (readInteger(trimmed, &rating)) {
            if (rating < 0 || rating > 1000) {
                problem(line, field, tr("The rating \"%1\" is out of range.").arg(cell));
                return false;
            }
        } else {
            QString marks = trimmed;
            marks.remove(QLatin1Char(' '));
            for (const QChar c : marks) {
                if (c != QLatin1Char('*') && c != QChar(0x2605)) {
                    problem(line, field, tr("\"%1\" is not a rating.").arg(cell));
                    return false;
                }
            }
            rating = marks.size();
        }
        *static_cast<int *>(value) = rating;
        return true;
    }
    // The text of the cell is not used. The icon is cleared here, and commit() sets it when the
    // item gets pictures.
    case CDataFile::FT_ICON:
        static_cast<CDataFile::siconvalue *>(value)->number = 0;
        return true;
    case CDataFile::FT_NOEDITOR:
        *static_cast<int *>(value) = -1;
        return true;
    // Just the names are kept. Persons are added on commit, so a rejected file leaves none in the
    // collection.
    case CDataFile::FT_AUTHORS: {
        QStringList names;
        for (const QString &part : cell.split(QLatin1Char(';'))) {
            const QString name = part.simplified();
            if (!name.isEmpty())
                names << name;
        }
        *static_cast<QStringList *>(value) = names;
        return true;
    }
    // The cell is ignored, since commit() has formulas computed from the other values.
    case CDataFile::FT_FORMULA:
        return true;
    case CDataFile::FT_LOCATION: {
        if (trimmed.isEmpty())
            return true;
        // The form the export writes is "48.2; 16.37". If splitting at the semicolon does not give
        // two parts, a space is tried, so "48.2 16.37" is read as well.
        QStringList parts = trimmed.split(QLatin1Char(';'));
        if (parts.size() != 2)
            parts = trimmed.simplified().split(QLatin1Char(' '));
        double latitude = 0;
        double longitude = 0;
        if (parts.size() != 2 || !CCsvFormat::readNumber(parts.at(0), &latitude)
            || !CCsvFormat::readNumber(parts.at(1), &longitude)) {
            problem(line, field, tr("\"%1\" is not a place (latitude; longitude).").arg(cell));
            return false;
        }
        if (qAbs(latitude) > 90 || qAbs(longitude) > 180) {
            problem(line, field, tr("The place \"%1\" is out of range.").arg(cell));
            return false;
        }
        auto *location = static_cast<CDataFile::slocationvalue *>(value);
        location->latitude = latitude;
        location->longitude = longitude;
        return true;
    }
    case CDataFile::FT_TIME: {
        if (trimmed.isEmpty()) {
            *static_cast<int *>(value) = 0;
            return true;
        }
        const QStringList parts = trimmed.split(QLatin1Char(':'));
        // Seconds stay 0 when the text has two parts. "9:05" is stored as 9 * 65536 + 5 * 256 =
        // 591104, the packing that formatTime() takes apart.
        int hms[3] = {0, 0, 0};
        bool ok = parts.size() == 2 || parts.size() == 3;
        // The length limit alone would let "-5" through as two characters, so the sign is tested
        // too.
        for (int i = 0; ok && i < parts.size(); ++i)
            ok = !parts.at(i).isEmpty() && parts.at(i).size() <= 2 && readInteger(parts.at(i), &hms[i])
                 && hms[i] >= 0;
        if (!ok || hms[0] > 23 || hms[1] > 59 || hms[2] > 59) {
            problem(line, field, tr("\"%1\" is not a time (HH:mm).").arg(cell));
            return false;
        }
        *static_cast<int *>(value) = hms[0] * 65536 + hms[1] * 256 + hms[2];
        return true;
    }
    default:
        return true;
    }
}

// Moves the pending items into the collection in file order and returns how many. Pictures that
// cannot be loaded are listed in `pictureFailures`, and their item is added all the same.
int CCsvImporter::commit(const std::function<void(int done, int total)> &progress)
{
    const int iconField = file->findFieldByType(CDataFile::FT_ICON);
    bool hasFormulas = false;
    for (const CDataFile::sfielddata &field : qAsConst(file->fields))
        hasFormulas = hasFormulas || field.type == CDataFile::FT_FORMULA;
    // A name that recurs across many items is resolved once per import.
    QSet<QString> knownAuthors;
    pictureFailures.clear();

    const int total = pending.size();
    int added = 0;
    file->records.reserve(file->records.size() + total);
    for (int n = 0; n < total; ++n) {
        Pending &row = pending[n];
        CDataFile::slinedata *item = row.item;
        // From here on the item belongs to the collection; left in place, the pointer would make
        // the destructor free a live record.
        row.item = nullptr;
        item->itemId = file->nextItemId++;
        item->uniqueId = 0;
        item->modified = QDateTime::currentDateTimeUtc();

        for (int f = 0; f < file->fields.size() && f < item->values.size(); ++f) {
            const int type = file->fields.at(f).type;
            void *value = item->values.at(f);
            if (!value)
                continue;
            if (type == CDataFile::FT_IMAGELIST && !row.replacedImageFields.contains(f)) {
                // The default values' pictures: every item gets files of its own.
                auto &images = *static_cast<CDataFile::ImageList *>(value);
                if (storage) {
                    for (CDataFile::simageitem &image : images)
                        image.id = storage->addImageFile(storage->imagePathFromPreview(
                                                                 storage->findPreviewFile(image.id)))
                                           .id;
                }
            } else if (type == CDataFile::FT_AUTHORS) {
                for (const QString &name : *static_cast<QStringList *>(value)) {
                    if (!knownAuthors.contains(name)) {
                        knownAuthors.insert(name);
                        // Adds a person for a name that no person answers to yet; the item
                        // keeps the name as the file wrote it.
                        file->resolveAuthor(name);
                    }
                }
            }
        }
        // Each pair holds a field index and the paths for it. convert() emptied the list, so it
        // starts without default pictures.
        for (const auto &pictures : qAsConst(row.pictures)) {
            auto &images = *static_cast<CDataFile::ImageList *>(item->values[pictures.first]);
            for (const QString &path : pictures.second) {
                // The list can already hold pictures when two columns name the same field, so the
                // limit is checked against the list and not against the paths.
                if (images.size() >= MaxPictures)
                    break;
                if (outsideSet.contains(path) && !loadOutsidePictures)
                    continue;
                CDataFile::simageitem image;
                // The path was resolved when the file was read; a link put in its place since
                // is not followed.
                const QFileInfo info(path);
                // Comparing the canonical path with the stored one shows whether the path still
                // leads to the same file.
                if (storage && info.isFile() && info.canonicalFilePath() == path)
                    image = storage->addImageFile(path);
                if (image.id < 0) {
                    pictureFailures << path;
                    continue;
                }
                images.append(image);
            }
            // The first picture of the field becomes the icon. When several image fields got
            // pictures, the last one handled sets it.
            if (iconField >= 0 && iconField < item->values.size() && item->values.at(iconField)
                && !images.isEmpty()) {
                auto *icon = static_cast<CDataFile::siconvalue *>(item->values[iconField]);
                icon->number = images.first().id;
                // The random part makes it unlikely that two icons set within the same millisecond
                // share a key.
                icon->previewKey = QDateTime::currentMSecsSinceEpoch()
                                   + qint64(QRandomGenerator::global()->bounded(32768)) * 16777216;
            }
        }
        // The record is appended before its formulas run, because updateFormulas() is given its
        // position in the list. Pictures and icon are filled in by then.
        file->records.append(item);
        if (hasFormulas)
            file->updateFormulas(item->values, file->records.size() - 1);
        ++added;
        if (progress)
            progress(n + 1, total);
    }
    // With the list empty, another commit() would add nothing.
    pending.clear();
    return added;
}

QString CCsvImporter::droppedTagsText() const
{
    if (droppedTagCount == 0)
        return QString();
    QStringList lines;
    for (int line : droppedTagLines)
        lines << QString::number(line);
    // The two texts go in through one call, so a tag name that holds "%3" is not mistaken for the
    // place of the line numbers. The count covers dropped values that the capped lists no longer
    // show.
    return tr("%1 Tags value(s) on no list of the collection were left out: %2. First lines: %3.")
            .arg(droppedTagCount)
            .arg(droppedTagValues.join(QStringLiteral(", ")), lines.join(QStringLiteral(", ")));
}
