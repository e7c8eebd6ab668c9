/*
 * Decides whether a record's values pass the quick filter and the active filter, and saves and
 * loads the stored filters. passesFilters applies the quick filter first, then hands one condition
 * list to checkFilter, which asks checkCondition about each plain condition or group member and
 * combines the answers. Those answers are kept in the conditions themselves, so evaluating a
 * filter modifies it and the lists travel as non-const references. writeFilters and readFilters
 * must agree on the order and width of every item, because nothing in the stream labels them.
 */
#include "cdatafile.h"

#include "ccollectionstream.h"
#include "cstreamformat.h"

#include <QDataStream>
#include <QDate>
#include <QTime>

namespace {

// The least one filter takes in the stream: 4 bytes for the length of an empty name and 4 for its
// condition count.
constexpr qint64 kMinFilterBytes = 8;
// Five qint32 words plus the 4-byte length of an empty value text: 5 * 4 + 4 = 24. A word added to
// writeCondition raises this minimum as well.
constexpr qint64 kMinConditionBytes = 24;

// Types that checkCondition compares as doubles rather than as text. A type added here also needs
// its own case in the inner switch there unless its value is a plain int, because the default case
// reads an int.
bool isNumericType(int type)
{
    switch (type) {
    case CDataFile::FT_NUMBER:
    case CDataFile::FT_INTEGER:
    case CDataFile::FT_DATE:
    case CDataFile::FT_RATING:
    case CDataFile::FT_FORMULA:
    case CDataFile::FT_TIME:
        return true;
    default:
        return false;
    }
}

// Applies one link to a running result; unknown links leave it as it is.
bool linked(int link, bool running, bool next)
{
    switch (link) {
    case CDataFile::LINK_OR:
        return running || next;
    case CDataFile::LINK_ORNOT:
        return running || !next;
    case CDataFile::LINK_AND:
        return running && next;
    case CDataFile::LINK_ANDNOT:
        return running && !next;
    default:
        return running;
    }
}

// The case word is inverted: 0 means case-sensitive, 1 means not. subCount tells the reader how
// many group members follow directly after this condition.
void writeCondition(QDataStream &stream, const CDataFile::sfiltercond &condition, qint32 subCount)
{
    stream << qint32(condition.link) << qint32(condition.op) << qint32(condition.fieldIndex)
           << qint32(condition.caseSensitive ? 0 : 1) << condition.value << subCount;
}

bool readCondition(QDataStream &stream, CDataFile::sfiltercond &condition, qint32 &subCount)
{
    // Reading through qint32 locals keeps the width at the 4 bytes writeCondition wrote, whatever
    // types the members have.
    qint32 link = 0;
    qint32 op = 0;
    qint32 field = 0;
    qint32 caseWord = 0;
    stream >> link >> op >> field >> caseWord >> condition.value >> subCount;
    condition.link = link;
    condition.op = op;
    condition.fieldIndex = field;
    condition.caseSensitive = caseWord == 0;
    return CStreamFormat::ok(stream);
}

} // namespace

bool CDataFile::passesFilters(const QVector<void *> &values)
{
    // Every field with an active quick filter must accept the record, while within one field a
    // single matching entry is enough. A field whose value pointer is null is skipped and so
    // cannot reject the record.
    if (!values.isEmpty() && quickFilterOn) {
        for (int i = 0; i < fields.size() && i < values.size(); ++i) {
            const sfielddata &field = fields.at(i);
            if (!field.tagFilterOn || !values.at(i))
                continue;
            const QString uncategorized = QStringLiteral("Uncategorized");
            if (field.type == FT_CATEGORY || field.type == FT_FIXEDCATEGORY) {
                const QString text = getValueText(values, i, false);
                // An empty category has no text to match, so the entry "Uncategorized" stands for
                // it.
                const bool accepted = field.tagFilterValues.contains(text)
                                      || (text.isEmpty()
                                          && field.tagFilterValues.contains(uncategorized));
                if (!accepted)
                    return false;
            } else if (field.type == FT_TAGS) {
                const auto &tags = *static_cast<const QList<int> *>(values.at(i));
                bool accepted = false;
                for (const QString &entry : field.tagFilterValues) {
                    if (entry == uncategorized && tags.isEmpty()) {
                        accepted = true;
                        break;
                    }
                    // Tags are stored as indexes into the field's value list, so the entry's text
                    // is turned into an index first. An entry no longer in that list gives -1 and
                    // matches nothing.
                    const int index = field.values.indexOf(entry);
                    if (index >= 0 && tags.contains(index)) {
                        accepted = true;
                        break;
                    }
                }
                if (!accepted)
                    return false;
            }
        }
    }

    // 0 or less means no filter, 1 the search filter, and from 2 on the stored filters, so 3
    // selects filters[1]. A number past the end of the list lets the record through.
    if (activeFilter <= 0)
        return true;
    if (activeFilter == 1)
        return checkFilter(values, searchFilter.conditions);
    if (activeFilter - 2 < filters.size())
        return checkFilter(values, filters[activeFilter - 2].conditions);
    return true;
}

bool CDataFile::checkFilter(const QVector<void *> &values, QVector<sfiltercond> &conditions)
{
    // A filter without conditions accepts every record.
    if (values.isEmpty() || conditions.isEmpty())
        return true;

    for (sfiltercond &condition : conditions) {
        // A condition with members acts only as a group: its own field, operator and value are not
        // tested, just its link is used further down.
        if (condition.subConditions.isEmpty()) {
            condition.result = checkCondition(condition, values);
            continue;
        }
        for (sfiltercond &sub : condition.subConditions)
            sub.result = checkCondition(sub, values);
        // Inside a group the links apply strictly left to right.
        bool result = condition.subConditions.first().result;
        // The first member's link plays no part. With A true and B and C false, A OR B AND C gives
        // (true || false) && false, which is false; the same three at the top level give true.
        for (int i = 1; i < condition.subConditions.size(); ++i)
            result = linked(condition.subConditions.at(i).link,
                            result,
                            condition.subConditions.at(i).result);
        condition.result = result;
    }

    // At the top level AND binds tighter than OR: a disjunction of conjunctions.
    QVector<bool> terms;
    // Each OR link opens a new term and each AND link narrows the last one, so the filter passes
    // when one term ends up true. A OR B AND C becomes the terms A and (B && C).
    terms.append(conditions.first().result);
    for (int i = 1; i < conditions.size(); ++i) {
        const sfiltercond &condition = conditions.at(i);
        switch (condition.link) {
        case LINK_OR:
            terms.append(condition.result);
            break;
        case LINK_ORNOT:
            terms.append(!condition.result);
            break;
        case LINK_AND:
            terms.last() = terms.last() && condition.result;
            break;
        case LINK_ANDNOT:
            terms.last() = terms.last() && !condition.result;
            break;
        default:
            break;
        }
    }
    const bool passes = terms.contains(true);
    // The first condition has nothing before it to be joined to, so its link serves only to carry
    // LINK_NEGATEALL, which inverts the outcome of the whole filter.
    return conditions.first().link == LINK_NEGATEALL ? !passes : passes;
}

bool CDataFile::checkCondition(sfiltercond &condition, const QVector<void *> &values)
{
    const int index = condition.fieldIndex;
    // A condition left behind by a deleted field has nothing to test.
    if (index >= fields.size() || index >= values.size() || (index >= 0 && !values.at(index)))
        return false;
    const int type = index >= 0 ? fields.at(index).type : -1;
    const QString itemText = index >= 0 ? getValueText(values, index, false) : QString();
    const QString &text = condition.value;
    const Qt::CaseSensitivity cs = condition.caseSensitive ? Qt::CaseSensitive
                                                           : Qt::CaseInsensitive;

    double itemNumber = 0.0;
    double number = 0.0;
    // Both sides become doubles, which hold every int exactly, so one comparison below serves all
    // numeric types.
    if (isNumericType(type)) {
        const void *value = values.at(index);
        switch (type) {
        case FT_NUMBER:
            itemNumber = *static_cast<const double *>(value);
            number = parseNumberExact(text);
            break;
        case FT_FORMULA:
            itemNumber = static_cast<const sformulavalue *>(value)->number;
            number = parseNumberExact(text);
            break;
        case FT_DATE: {
            itemNumber = *static_cast<const int *>(value);
            const QDate date = QDate::fromString(text, dateFormat);
            // Year, month and day sit from high to low bits, as scriptDate unpacks them, so
            // comparing packed numbers compares dates. Text that does not match dateFormat counts
            // as 0.
            number = date.isValid() ? packDate(date.year(), date.month(), date.day()) : 0;
            break;
        }
        case FT_TIME: {
            itemNumber = *static_cast<const int *>(value);
            const QTime time = QTime::fromString(text, QStringLiteral("HH:mm"));
            // Packed like dates, hour highest: 09:30 gives 9 * 65536 + 30 * 256 = 597504, below
            // 10:05 with 656640. The text format has no seconds, so that part is 0 here.
            number = time.isValid() ? (time.hour() << 16) | (time.minute() << 8) | time.second()
                                    : 0;
            break;
        }
        default: // Integer, Rating
            itemNumber = *static_cast<const int *>(value);
            number = parseNumberExact(text);
            break;
        }
    }

    switch (condition.op) {
    case OP_EQUAL:
    case OP_NOTEQUAL:
    case OP_GREATER:
    case OP_GREATEROREQUAL:
    case OP_LESS:
    case OP_LESSOREQUAL: {
        // The sign of order carries the result for numbers and texts alike, so the six operators
        // need only one test each.
        int order = 0;
        if (isNumericType(type))
            order = itemNumber < number ? -1 : (itemNumber > number ? 1 : 0);
        else
            order = itemText.compare(text, cs);
        switch (condition.op) {
        case OP_EQUAL:
            return order == 0;
        case OP_NOTEQUAL:
            return order != 0;
        case OP_GREATER:
            return order > 0;
        case OP_GREATEROREQUAL:
            return order >= 0;
        case OP_LESS:
            return order < 0;
        default:
            return order <= 0;
        }
    }
    // The text operators work on the text from getValueText for every type, so numeric fields can
    // be searched by their digits as well.
    case OP_CONTAINS:
        return itemText.contains(text, cs);
    case OP_NOTCONTAINS:
        return !itemText.contains(text, cs);
    case OP_STARTSWITH:
        return itemText.startsWith(text, cs);
    case OP_ENDSWITH:
        return itemText.endsWith(text, cs);
    // An unknown operator is treated as met.
    default:
        return true;
    }
}

void CDataFile::writeFilters(QDataStream &stream) const
{
    stream << qint32(filters.size());
    for (const sfilter &filter : filters) {
        stream << filter.name << qint32(filter.conditions.size());
        for (const sfiltercond &condition : filter.conditions) {
            // Members follow their condition directly, before the next top-level condition;
            // readFilters relies on this order.
            writeCondition(stream, condition, qint32(condition.subConditions.size()));
            for (const sfiltercond &sub : condition.subConditions)
                writeCondition(stream, sub, 0); // groups are never nested further
        }
    }
}

bool CDataFile::readFilters(QDataStream &stream)
{
    qint32 count = 0;
    stream >> count;
    if (!CStreamFormat::ok(stream) || !CCollectionStream::countFits(stream, count, kMinFilterBytes))
        return CCollectionStream::fail(stream);
    // Filters are collected here and joined to the member only after the last one was read, so a
    // failure halfway leaves the existing filters untouched.
    QVector<sfilter> read;
    for (qint32 f = 0; f < count; ++f) {
        sfilter filter;
        qint32 conditionCount = 0;
        stream >> filter.name >> conditionCount;
        if (!CStreamFormat::ok(stream)
            || !CCollectionStream::countFits(stream, conditionCount, kMinConditionBytes))
            return CCollectionStream::fail(stream);
        for (qint32 c = 0; c < conditionCount; ++c) {
            sfiltercond condition;
            qint32 subCount = 0;
            if (!readCondition(stream, condition, subCount))
                return false;
            if (!CCollectionStream::countFits(stream, subCount, kMinConditionBytes))
                return CCollectionStream::fail(stream);
            for (qint32 s = 0; s < subCount; ++s) {
                sfiltercond sub;
                // The member's own count must still be read to keep the stream in step, although
                // groups have no deeper level.
                qint32 ignored = 0;
                if (!readCondition(stream, sub, ignored))
                    return false;
                condition.subConditions.append(sub);
            }
            filter.conditions.append(condition);
        }
        read.append(filter);
    }
    // Loaded filters are added behind those already present, so the positions that activeFilter
    // refers to stay the same.
    filters += read;
    return true;
}
