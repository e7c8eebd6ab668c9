#include "cgridcells.h"

namespace {

QStringList nameWords(const QString &name)
{
    return name.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

namespace CGridCells {

const void *typedValue(const CDataFile *dataFile, const QVector<void *> &values, int index, int type)
{
    if (!dataFile || index < 0 || index >= dataFile->fields.size() || index >= values.size())
        return nullptr;
    if (dataFile->fields.at(index).type != type)
        return nullptr;
    return values.at(index);
}

QString authorsText(const QStringList &names, bool reverse)
{
    QString text;
    for (int k = 0; k < names.size(); ++k) {
        if (k > 0)
            text += QStringLiteral("; ");
        const QString &name = names.at(k);
        if (!reverse) {
            text += name;
            continue;
        }
        const QStringList words = nameWords(name);
        if (words.size() >= 3)
            text += words.at(2) + QLatin1Char(' ') + words.at(0) + QLatin1Char(' ') + words.at(1);
        else if (words.size() == 2)
            text += words.at(1) + QLatin1Char(' ') + words.at(0);
        else
            text += name;
    }
    return text.simplified();
}

QString authorSortKey(const QStringList &names)
{
    if (names.isEmpty())
        return QStringLiteral(" ");
    const QStringList words = nameWords(names.first());
    if (words.size() >= 3)
        return words.at(2) + QLatin1Char(' ') + words.at(0);
    if (words.size() == 2)
        return words.at(1) + QLatin1Char(' ') + words.at(0);
    return names.first().simplified();
}

void cellContent(const CDataFile *dataFile,
                 const QVector<void *> &values,
                 const CDataFile::sgridcolumn &column,
                 bool reverseAuthorNames,
                 QString *text,
                 QVariant *sortKey)
{
    *text = QString();
    *sortKey = QVariant();
    const int index = column.fieldIndex;
    // The grid column's copy of the type decides, but only over a value of that kind.
    const void *value = typedValue(dataFile, values, index, column.type);
    if (!value)
        return;
    switch (column.type) {
    case CDataFile::FT_NUMBER:
        *text = dataFile->getValueText(values, index, true);
        *sortKey = *static_cast<const double *>(value);
        break;
    case CDataFile::FT_INTEGER:
        *text = dataFile->getValueText(values, index, true);
        *sortKey = *static_cast<const int *>(value);
        break;
    case CDataFile::FT_DATE: {
        const int packed = *static_cast<const int *>(value);
        *text = CDataFile::formatPartialDate(packed >> 16,
                                             (packed >> 8) & 0xFF,
                                             packed & 0xFF,
                                             dataFile->dateFormat);
        *sortKey = packed;
        break;
    }
    case CDataFile::FT_STRING:
    case CDataFile::FT_TEXT:
    case CDataFile::FT_CATEGORY:
    case CDataFile::FT_FIXEDCATEGORY:
        *text = *static_cast<const QString *>(value);
        *sortKey = *text;
        break;
    case CDataFile::FT_TAGS: {
        for (const int i : *static_cast<const QList<int> *>(value)) {
            if (i >= 0 && i < column.values.size())
                *text += column.values.at(i) + QStringLiteral("; ");
        }
        *sortKey = *text;
        break;
    }
    case CDataFile::FT_RATING: {
        const int stars = *static_cast<const int *>(value);
        if (stars > 0)
            *text = QString(qMin(stars, 1000), QChar(0x2605));
        *sortKey = stars;
        break;
    }
    case CDataFile::FT_ICON:
        *sortKey = QString(QLatin1String(""));
        break;
    case CDataFile::FT_AUTHORS: {
        const QStringList &names = *static_cast<const QStringList *>(value);
        *text = authorsText(names, reverseAuthorNames);
        *sortKey = QStringList {authorSortKey(names)};
        break;
    }
    case CDataFile::FT_FORMULA:
        *text = dataFile->getValueText(values, index, true);
        *sortKey = static_cast<const CDataFile::sformulavalue *>(value)->number;
        break;
    case CDataFile::FT_LOCATION:
        *text = dataFile->getValueText(values, index, true);
        *sortKey = *text;
        break;
    case CDataFile::FT_TIME:
        *text = dataFile->getValueText(values, index, true);
        *sortKey = *static_cast<const int *>(value);
        break;
    default:
        break;
    }
}

bool categoryAdmits(const CDataFile *dataFile,
                    const QVector<void *> &values,
                    int field,
                    const QString &value)
{
    if (field < 0)
        return true;
    if (!dataFile || field >= dataFile->fields.size())
        return false;
    const CDataFile::sfielddata &definition = dataFile->fields.at(field);
    if (definition.type == CDataFile::FT_TAGS) {
        const void *tags = typedValue(dataFile, values, field, CDataFile::FT_TAGS);
        const QList<int> list = tags ? *static_cast<const QList<int> *>(tags) : QList<int>();
        if (value.isEmpty())
            return list.isEmpty();
        for (int i = 0; i < definition.values.size(); ++i) {
            if (definition.values.at(i) == value && list.contains(i))
                return true;
        }
        return false;
    }
    const QString text = dataFile->getValueText(values, field, false);
    if (value.isEmpty())
        return text.isEmpty();
    return text == value;
}

} // namespace CGridCells
