#include "cbatchedit.h"

namespace {

template<class T>
T &at(CDataFile::slinedata *record, int field)
{
    return *static_cast<T *>(record->values[field]);
}

template<class T>
const T &at(const CDataFile::slinedata *record, int field)
{
    return *static_cast<const T *>(record->values.at(field));
}

// Copies one value of a type that merging and batch saving handle; false for the others.
template<class T>
void assign(CDataFile::slinedata *target, const CDataFile::slinedata *source, int field)
{
    at<T>(target, field) = at<T>(source, field);
}

template<class T>
void mergeSame(CDataFile::slinedata *merged,
               const CDataFile::slinedata *source,
               int field,
               bool first,
               const T &neutral)
{
    if (first)
        at<T>(merged, field) = at<T>(source, field);
    else if (!(at<T>(merged, field) == at<T>(source, field)))
        at<T>(merged, field) = neutral;
}

} // namespace

void CBatchEdit::merge(const CDataFile *file,
                       CDataFile::slinedata *merged,
                       const CDataFile::slinedata *source,
                       bool first)
{
    if (!file || !merged || !source)
        return;
    const int count = qMin(file->fields.size(),
                           qMin(merged->values.size(), source->values.size()));
    for (int f = 0; f < count; ++f) {
        if (!merged->values.at(f) || !source->values.at(f))
            continue;
        switch (file->fields.at(f).type) {
        case CDataFile::FT_NUMBER:
            // NaN equals nothing, itself included: it counts as a difference.
            mergeSame<double>(merged, source, f, first, 0.0);
            break;
        case CDataFile::FT_INTEGER:
            mergeSame<int>(merged, source, f, first, 0);
            break;
        case CDataFile::FT_DATE:
            mergeSame<int>(merged, source, f, first, NeutralDate);
            break;
        case CDataFile::FT_STRING:
        case CDataFile::FT_TEXT:
        case CDataFile::FT_CATEGORY:
        case CDataFile::FT_FIXEDCATEGORY:
            mergeSame<QString>(merged, source, f, first, QString());
            break;
        case CDataFile::FT_TAGS:
            mergeSame<QList<int>>(merged, source, f, first, QList<int>());
            break;
        case CDataFile::FT_RATING:
            mergeSame<int>(merged, source, f, first, NeutralRating);
            break;
        case CDataFile::FT_AUTHORS:
            mergeSame<QStringList>(merged, source, f, first, QStringList());
            break;
        case CDataFile::FT_FORMULA: {
            QString &expression = at<CDataFile::sformulavalue>(merged, f).expression;
            const QString &other = at<CDataFile::sformulavalue>(source, f).expression;
            if (first)
                expression = other;
            else if (expression != other)
                expression.clear();
            break;
        }
        case CDataFile::FT_LOCATION: {
            auto &mine = at<CDataFile::slocationvalue>(merged, f);
            const auto &theirs = at<CDataFile::slocationvalue>(source, f);
            if (first) {
                mine = theirs;
            } else if (!(mine.latitude == theirs.latitude)
                       && !(mine.longitude == theirs.longitude)) {
                // Only when both coordinates differ; one that agrees keeps the location.
                mine.latitude = 0.0;
                mine.longitude = 0.0;
            }
            break;
        }
        case CDataFile::FT_TIME:
            mergeSame<int>(merged, source, f, first, 0);
            break;
        default:
            // Pictures and fields without an editor are not merged.
            break;
        }
    }
}

bool CBatchEdit::apply(const CDataFile *file,
                       const CDataFile::slinedata *batch,
                       CDataFile::slinedata *target)
{
    if (!file || !batch || !target)
        return false;
    bool changed = false;
    const int count = qMin(file->fields.size(), qMin(batch->values.size(), target->values.size()));
    for (int f = 0; f < count; ++f) {
        if (!batch->values.at(f) || !target->values.at(f))
            continue;
        switch (file->fields.at(f).type) {
        case CDataFile::FT_NUMBER:
            assign<double>(target, batch, f);
            break;
        case CDataFile::FT_INTEGER:
        case CDataFile::FT_DATE:
        case CDataFile::FT_RATING:
        case CDataFile::FT_TIME:
            assign<int>(target, batch, f);
            break;
        case CDataFile::FT_STRING:
        case CDataFile::FT_TEXT:
        case CDataFile::FT_CATEGORY:
        case CDataFile::FT_FIXEDCATEGORY:
            assign<QString>(target, batch, f);
            break;
        case CDataFile::FT_TAGS:
            assign<QList<int>>(target, batch, f);
            break;
        case CDataFile::FT_AUTHORS:
            assign<QStringList>(target, batch, f);
            break;
        case CDataFile::FT_FORMULA:
            at<CDataFile::sformulavalue>(target, f).expression
                    = at<CDataFile::sformulavalue>(batch, f).expression;
            break;
        case CDataFile::FT_LOCATION:
            assign<CDataFile::slocationvalue>(target, batch, f);
            break;
        default:
            // Pictures and fields without an editor are never copied.
            continue;
        }
        changed = true;
    }
    return changed;
}
