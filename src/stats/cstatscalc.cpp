/*
 * Computes the figures and charts of a collection's statistics and keeps the settings that say
 * which ones are wanted. loadSettings turns the texts stored in the collection into settings with
 * data sets, and saveSettings writes them back. recalc walks the data sets of the selected setting
 * and appends the results to `values`: simple totals come from one pass in fixedTotals, while
 * sums, averages, formulas, scripts and charts go through computeDataSet and its cache. The passes
 * over records honour itemSubset, which recalc empties when it finishes. Cached results do not
 * notice changed records, so clearCache has to be called for them to be computed again.
 */
#include "cstatscalc.h"

#include "cappsettings.h"
#include "cdatafile.h"
#include "ctranslate.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Separators of the stored text, from the outside in: name from data sets, data set from data set,
// value from value. Settings already stored in collections can be read only while these stay the
// same.
const QString markerName = QStringLiteral("[NAM]");
const QString markerSet = QStringLiteral("[|]");
const QString markerValue = QStringLiteral("[,]");

// Text that is no whole number, or is beyond the int range, counts as 0, so a damaged stored value
// never stops the loading.
int toInt(const QString &text)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    return ok ? v : 0;
}

// Seconds of a stored time: hours in the upper half (with its sign), minutes and seconds below.
double timeSeconds(int stored)
{
    // For example 1:30:15 is stored as 65536 + 30 * 256 + 15 = 73231 and gives 3600 + 1800 + 15 =
    // 5415. The shift keeps the sign of the hours, while the masks make minutes and seconds 0 to
    // 255.
    const int hours = stored >> 16;
    const int minutes = (stored >> 8) & 0xff;
    const int seconds = stored & 0xff;
    return hours * 3600.0 + minutes * 60.0 + seconds;
}

// Drops the fraction towards zero, so 2.9 gives 2 and -2.9 gives -2. Converting a double outside
// the int range is undefined in C++, so NaN and infinities become 0 and large amounts stop at the
// int limits before the cast.
int truncToInt(double v)
{
    if (!std::isfinite(v))
        return 0;
    if (v >= std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (v <= std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

// Sums are built in 64 bits and narrowed only here, so a large one stops at the int limit instead
// of wrapping to a negative number.
int clampInt(qint64 v)
{
    return static_cast<int>(qBound<qint64>(std::numeric_limits<int>::min(), v,
                                           std::numeric_limits<int>::max()));
}

// Tells whether a cached result can serve another data set. Name, colour, width, style and sorting
// are not compared, because recalc applies them after the result has been fetched. An input that
// starts to influence the result must be added both here and to the entry that computeDataSet
// stores.
bool sameResultInputs(const StatDataSet &a, const StatDataSet &b)
{
    if (a.sourceKey == b.sourceKey && a.quantityKey == b.quantityKey
        && a.secondQuantityKey == b.secondQuantityKey && a.outputFormat == b.outputFormat
        && a.chartFlag == b.chartFlag && a.kind == b.kind && a.script == b.script)
        return true;
    // A chart depends only on its source and weight fields: pies, line and bar charts share.
    return a.chartFlag == 1 && b.chartFlag == 1 && a.sourceKey == b.sourceKey
           && a.secondQuantityKey == b.secondQuantityKey;
}

} // namespace

CStatsCalc::CStatsCalc(CDataFile *collection)
    : collection(collection)
{
    // The position of a name is its kind number and also the slot fixedTotals fills for it, so a
    // new name has to go in at the same place in both.
    kindNames = QStringList{tr("Items in DB"), tr("Total Images"), tr("Quantity"),
                            tr("In collection"), tr("Loaned"), tr("Wanted"), tr("Total Price"),
                            tr("Sum. Valuation")};
    for (int k = 0; k < kindNames.size(); ++k) {
        StatDataSet set;
        set.name = kindNames.at(k);
        set.kind = k;
        set.width = 30;
        templates.append(set);
    }
    // tr looks the name up at run time, so the table holds the source texts; the order must follow
    // the kind numbers from KIND_PIE on.
    const char *charts[] = {"Pie Chart", "Line Chart", "Bar Chart"};
    for (int i = 0; i < 3; ++i) {
        StatDataSet set;
        set.name = tr(charts[i]);
        set.kind = KIND_PIE + i;
        set.chartFlag = 1;
        set.width = 30;
        templates.append(set);
    }
    const char *others[] = {"Summation", "Average", "Formula", "Script"};
    for (int i = 0; i < 4; ++i) {
        StatDataSet set;
        set.name = tr(others[i]);
        set.kind = KIND_SUMMATION + i;
        set.width = 30;
        templates.append(set);
    }
    // Script is the last entry of `others`, so the last template is the one that takes the sample
    // script.
    templates.last().script = QStringLiteral("var i = 0; \nvar result = 0; \n"
                                             "for (i = 0; i < db_total; i++) result += i; \n"
                                             "DB.outRes(result);");

    // Each row is a pair of colours, red, green and blue of the first and then of the second. Data
    // sets refer to a row by its number and that number is stored, so moving rows would recolour
    // saved settings.
    const int table[schemeCount][6] = {
        {34, 71, 176, 130, 162, 255}, {0, 64, 0, 0, 180, 0},       {237, 28, 3, 253, 112, 96},
        {128, 128, 128, 180, 180, 180}, {255, 0, 255, 255, 128, 255}, {156, 78, 78, 200, 145, 145},
        {255, 128, 0, 255, 180, 100}, {255, 255, 0, 255, 255, 128}, {64, 128, 128, 80, 160, 160},
        {128, 0, 255, 188, 121, 255}, {0, 255, 0, 255, 0, 0},       {0, 0, 255, 255, 0, 0},
        {0, 255, 0, 255, 255, 0},     {0, 0, 255, 0, 255, 0},       {255, 0, 0, 0, 255, 0},
        {255, 0, 0, 0, 0, 255},       {255, 255, 0, 0, 255, 0},     {0, 255, 0, 0, 0, 255}};
    for (const auto &row : table)
        colorSchemes.append({QColor(row[0], row[1], row[2]), QColor(row[3], row[4], row[5])});
}

QString CStatsCalc::tr(const char *text) const
{
    // Without a collection or its settings there is no translation table, and the source text
    // itself is returned.
    const QString source = QString::fromUtf8(text);
    if (!collection || !collection->settings)
        return source;
    return translate(collection->settings->translations, source);
}

double CStatsCalc::uiScale() const
{
    // Falls back to 1 for a missing, zero or negative scale, so that groupOther can divide by the
    // result.
    if (!collection || !collection->settings || collection->settings->uiScale <= 0)
        return 1.0;
    return collection->settings->uiScale;
}

// --- settings -----------------------------------------------------------------------------------

bool CStatsCalc::containsMarker(const QString &text)
{
    // A text that holds one of the markers would be cut apart by the splits in loadSettings, so it
    // cannot be stored as a name, key or script and come back whole.
    return text.contains(markerName) || text.contains(markerSet) || text.contains(markerValue);
}

QString CStatsCalc::settingText(const StatSetting &setting)
{
    QStringList sets;
    for (const StatDataSet &d : setting.dataSets) {
        // The order of these twelve values is the storage format: loadSettings reads them by
        // position and refuses any other count. A data set named A of kind 2 starts as A[,]2[,]
        // and so on.
        sets.append(QStringList{d.name,
                                QString::number(d.kind),
                                QString::number(d.chartFlag),
                                QString::number(d.colorScheme),
                                d.sourceKey,
                                QString::number(d.width),
                                d.quantityKey,
                                d.secondQuantityKey,
                                QString::number(d.outputFormat),
                                d.script,
                                QString::number(d.style),
                                QString::number(d.sorting)}
                        .join(markerValue));
    }
    return setting.name + markerName + sets.join(markerSet);
}

void CStatsCalc::saveSettings()
{
    if (!collection)
        return;
    collection->statsSettings.clear();
    // Marks the field references as keys. loadSettings takes them for field numbers when this is
    // missing or not above 0.
    collection->statsVersion = QStringLiteral("1");
    for (int i = 0; i < settings.size(); ++i) {
        // The first entry of the list is the selected index, so setting i ends up at position i +
        // 1. With no settings the list stays empty and not even the index is written.
        if (i == 0)
            collection->statsSettings.append(QString::number(selectedIndex));
        collection->statsSettings.append(settingText(settings.at(i)));
    }
}

void CStatsCalc::loadSettings()
{
    settings.clear();
    if (!collection)
        return;
    bool converted = false;
    bool versionOk = false;
    // An unreadable version text gives 0 and so counts as the older form, in which the three field
    // references are numbers.
    const bool keysAsStored = collection->statsVersion.toInt(&versionOk) > 0 && versionOk;
    const QStringList &stored = collection->statsSettings;
    for (int i = 0; i < stored.size(); ++i) {
        if (i == 0) {
            selectedIndex = toInt(stored.at(0));
            continue;
        }
        const QStringList parts = stored.at(i).split(markerName, Qt::KeepEmptyParts);
        StatSetting setting;
        setting.name = parts.at(0);
        // A damaged text without the name marker keeps its name and has no data sets.
        const QStringList sets = parts.size() > 1 ? parts.at(1).split(markerSet, Qt::KeepEmptyParts)
                                                  : QStringList();
        for (const QString &text : sets) {
            const QStringList v = text.split(markerValue, Qt::KeepEmptyParts);
            // Stops at the first data set that does not have twelve values and keeps those read
            // before it. A setting stored without data sets ends here too, since splitting its
            // empty text yields one empty piece.
            if (v.size() != 12)
                break;
            StatDataSet d;
            d.name = v.at(0);
            // Values from a foreign or damaged collection are brought into range here, so
            // that the computation and the painter may index with them.
            d.kind = qBound(0, toInt(v.at(1)), kindCount - 1);
            d.chartFlag = toInt(v.at(2));
            d.colorScheme = qBound(0, toInt(v.at(3)), schemeCount - 1);
            d.width = qBound(0, toInt(v.at(5)), 3000);
            d.outputFormat = toInt(v.at(8));
            d.script = v.at(9);
            d.style = toInt(v.at(10));
            d.sorting = toInt(v.at(11));
            if (keysAsStored) {
                d.sourceKey = v.at(4);
                d.quantityKey = v.at(6);
                d.secondQuantityKey = v.at(7);
            } else {
                // A field number follows the field's position, which can change, so it is swapped
                // for the key of the field now at that place; a number out of range gives an empty
                // key.
                auto keyOf = [this](const QString &indexText) {
                    const int index = toInt(indexText);
                    return index >= 0 && index < collection->fields.size()
                               ? collection->fields.at(index).key
                               : QString();
                };
                d.sourceKey = keyOf(v.at(4));
                d.quantityKey = keyOf(v.at(6));
                d.secondQuantityKey = keyOf(v.at(7));
                converted = true;
            }
            setting.dataSets.append(d);
        }
        settings.append(setting);
    }

    // With nothing stored, one setting is made that lists every simple total, and it is saved at
    // once.
    if (settings.isEmpty()) {
        StatSetting setting;
        setting.name = tr("Default");
        for (int k = 0; k < kindNames.size(); ++k) {
            StatDataSet d;
            d.name = kindNames.at(k);
            d.kind = k;
            d.width = 15;
            setting.dataSets.append(d);
        }
        settings.append(setting);
        selectedIndex = 0;
        saveSettings();
    } else if (converted) {
        // Stores the converted keys together with the new version, so the conversion is done once.
        // This has to wait until the loop is over, because saveSettings clears the very list that
        // `stored` refers to.
        saveSettings();
    }
    // At least one setting exists by now, which keeps the upper bound from falling below the lower
    // one.
    selectedIndex = qBound(0, selectedIndex, settings.size() - 1);
}

void CStatsCalc::addSetting(const QString &name, int newIndex)
{
    StatSetting setting;
    setting.name = name;
    settings.append(setting);
    // The index is taken unchecked; currentSetting returns null as long as it points outside the
    // list.
    selectedIndex = newIndex;
}

const StatSetting *CStatsCalc::currentSetting() const
{
    if (selectedIndex < 0 || selectedIndex >= settings.size())
        return nullptr;
    return &settings.at(selectedIndex);
}

StatSetting *CStatsCalc::currentSetting()
{
    // The pointer leads into `settings` itself, so edits through it change the stored setting, and
    // it must not be kept across a call that rebuilds the list, such as loadSettings.
    if (selectedIndex < 0 || selectedIndex >= settings.size())
        return nullptr;
    return &settings[selectedIndex];
}

// --- computation --------------------------------------------------------------------------------

QVector<int> CStatsCalc::passItems() const
{
    QVector<int> items;
    const int count = collection ? collection->records.size() : 0;
    // An empty subset means the whole collection, not no items. Indexes that no longer fit are
    // skipped, so the callers can use the result on `records` unchecked: subset 2, 9 in a
    // collection of 5 gives just 2.
    if (!itemSubset.isEmpty()) {
        items.reserve(itemSubset.size());
        for (int index : itemSubset)
            if (index >= 0 && index < count)
                items.append(index);
        return items;
    }
    items.resize(count);
    for (int i = 0; i < count; ++i)
        items[i] = i;
    return items;
}

QVector<double> CStatsCalc::fixedTotals()
{
    QVector<double> t(16, 0.0);
    if (!collection)
        return t;
    const QVector<int> items = passItems();
    t[0] = itemSubset.isEmpty() ? items.size() : itemSubset.size();

    // Gives the field's index only if its type is the expected one, since the values are untyped
    // pointers and the casts below depend on it. A negative type accepts any field.
    auto fieldOfType = [this](const char *key, int type) {
        const int index = collection->findFieldByKey(QString::fromLatin1(key));
        return index >= 0 && (type < 0 || collection->fields.at(index).type == type) ? index : -1;
    };
    const int stat = fieldOfType("stat", CDataFile::FT_FIXEDCATEGORY);
    const int quantity = fieldOfType("quantity", CDataFile::FT_INTEGER);
    int images = fieldOfType("images", -1);
    // Here the way the value is stored decides, not the exact type, because all the loop needs is
    // that the pointer leads to an image list.
    if (images >= 0
        && CDataFile::valueKind(collection->fields.at(images).type) != CDataFile::VK_IMAGELIST)
        images = -1;
    const int price = fieldOfType("price", CDataFile::FT_NUMBER);
    const int value = fieldOfType("value", CDataFile::FT_NUMBER);
    const CTranslationTable *table = collection->settings ? collection->settings->translations
                                                          : nullptr;
    // Status texts repeat a lot: each distinct one is untranslated once.
    QHash<QString, int> statusOf;

    for (int index : items) {
        const QVector<void *> &v = collection->records.at(index)->values;
        // Yields null for a field that does not exist, a record with too few values and an empty
        // value alike, so each use below needs a single test.
        auto at = [&v](int field) -> void * { return field >= 0 && field < v.size() ? v.at(field) : nullptr; };
        // Without a quantity field each item counts once; with the field present, an item that has
        // no quantity counts 0 times.
        double q = 1;
        if (quantity >= 0)
            q = at(quantity) ? *static_cast<int *>(at(quantity)) : 0;
        if (stat >= 0) {
            const QString text = at(stat) ? *static_cast<QString *>(at(stat)) : QString();
            auto found = statusOf.constFind(text);
            int status;
            if (found == statusOf.constEnd()) {
                // Status texts are stored as the user saw them, possibly translated, so they are
                // taken back to the source language before the prefixes are compared.
                const QString source = untranslate(table, text);
                status = source.startsWith(QLatin1String("On loan"), Qt::CaseInsensitive) ? 1
                         : source.startsWith(QLatin1String("Wanted"), Qt::CaseInsensitive) ? 2
                         : source.startsWith(QLatin1String("Sold"), Qt::CaseInsensitive)
                                 || source.startsWith(QLatin1String("Missed"), Qt::CaseInsensitive)
                             ? 3
                             : 0;
                statusOf.insert(text, status);
            } else {
                status = *found;
            }
            // With quantity 3, an item on loan adds 1 to the loaned count and 3 to the quantity, a
            // wanted one adds only 1 to the wanted count, and one in the collection adds 3 to both
            // its count and the quantity. Status 3, sold or missed, adds to none of them.
            if (status == 1) {
                t[4] += 1;
                t[2] += q;
            } else if (status == 2) {
                t[5] += 1;
            } else if (status == 0) {
                t[3] += q;
                t[2] += q;
            }
        } else {
            t[3] += 1;
            t[2] += q;
        }
        // Price and valuation are multiplied by the quantity whatever the status is, so sold and
        // wanted items are included.
        if (price >= 0 && at(price))
            t[6] += q * *static_cast<double *>(at(price));
        if (value >= 0 && at(value))
            t[7] += q * *static_cast<double *>(at(value));
        if (images >= 0 && at(images))
            t[1] += static_cast<CDataFile::ImageList *>(at(images))->size();
    }
    return t;
}

bool CStatsCalc::recalc()
{
    // Refuses a nested call, which can come about when a script run lets events through; without
    // this the inner call would clear `values` while the outer one is still filling it.
    if (computing)
        return false;
    busy = true;
    StatSetting *setting = currentSetting();
    if (!collection || !setting)
        return false;
    computing = true;
    values.clear();
    const QVector<double> t = fixedTotals();

    // Taken by reference because computeDataSet may put a default source key into the data set,
    // and that has to stay in the setting.
    for (StatDataSet &set : setting->dataSets) {
        StatValue out;
        out.kind = set.kind;
        out.name = set.name;
        out.colorScheme = set.colorScheme;
        out.width = set.width;
        out.style = set.style;
        out.sorting = set.sorting;
        // A flag other than 0 or 1 produces no result, so `values` can be shorter than the list of
        // data sets.
        if (set.chartFlag == 0) {
            double v = 0;
            if (set.kind >= KIND_SUMMATION && set.kind <= KIND_SCRIPT) {
                StatValue computed;
                computeDataSet(&set, &computed);
                // computeDataSet hands a single number back in barLength. Here that is still the
                // raw result; the length to draw is worked out from it further down.
                v = computed.barLength;
                out.text = formatValue(v, set.kind, set.outputFormat);
            } else {
                v = set.kind >= 0 && set.kind < t.size() ? t.at(set.kind) : 0;
                out.text = formatValue(v, set.kind, -1);
            }
            out.chartFlag = 0;
            out.number = v;
            out.barLength = barLength(v);
            values.append(out);
        } else if (set.chartFlag == 1) {
            StatValue computed;
            computeDataSet(&set, &computed);
            out.categories = computed.categories;
            out.total = computed.total;
            out.maximum = computed.maximum;
            // A pie is ordered by size inside groupOther, so the sorting choice matters only for
            // the other charts. An unknown choice leaves the order of collectCategories.
            if (set.kind == KIND_PIE) {
                groupOther(&out, 15);
            } else {
                switch (set.sorting) {
                case 0: std::sort(out.categories.begin(), out.categories.end(), lessThanString); break;
                case 1: std::sort(out.categories.begin(), out.categories.end(), greaterThanString); break;
                case 2: std::sort(out.categories.begin(), out.categories.end(), lessThanCount); break;
                case 3: std::sort(out.categories.begin(), out.categories.end(), greaterThanCount); break;
                default: break;
                }
            }
            out.chartFlag = 1;
            out.barLength = 0.0;
            values.append(out);
        }
    }
    computing = false;
    busy = false;
    // A subset is good for one calculation; the next one covers the whole collection unless a new
    // subset is set.
    itemSubset.clear();
    return true;
}

QString CStatsCalc::currencyText(double v) const
{
    QString text;
    if (collection && collection->currencyPosition == 1)
        text += collection->currencySymbol;
    // With decimals mode 1, 1234.5 becomes 1234.50. Otherwise six significant digits are kept, and
    // 1234567 turns into 1.23457e+06.
    text += collection && collection->decimalsMode == 1 ? QString::number(v, 'f', 2)
                                                        : QString::number(v, 'g', 6);
    if (collection && collection->currencyPosition == 2)
        text += collection->currencySymbol;
    return text;
}

QString CStatsCalc::timeText(double v, bool withSeconds)
{
    // Time formats are defined for finite amounts; a negative one keeps its sign in front.
    if (!std::isfinite(v) || std::fabs(v) > 9.0e15)
        return QString();
    // The limit above keeps the amount well inside the 64-bit range for this cast. 3725 seconds
    // split into 1, 2 and 5 and read 01:02:05, or 01:02 without seconds; hours are not wrapped at
    // 24.
    const qint64 n = static_cast<qint64>(std::fabs(v));
    const qint64 h = n / 3600;
    const qint64 m = (n - 3600 * h) / 60;
    const qint64 s = n - 3600 * h - 60 * m;
    auto two = [](qint64 x) {
        const QString text = QString::number(x);
        return text.size() < 2 ? QStringLiteral("0") + text : text;
    };
    // The sign appears only from one full second on, so -0.5, which is cut to zero, does not read
    // as minus zero.
    QString text = (v <= -1 ? QStringLiteral("-") : QString()) + two(h) + QLatin1Char(':') + two(m);
    if (withSeconds)
        text += QLatin1Char(':') + two(s);
    return text;
}

QString CStatsCalc::formatValue(double v, int kind, int outputFormat) const
{
    // The output format applies to the four computed kinds only; an unknown format gives an empty
    // text.
    if (kind >= KIND_SUMMATION && kind <= KIND_SCRIPT) {
        switch (outputFormat) {
        case 0:
            if (kind == KIND_SUMMATION)
                return QString::number(v, 'g', 11);
            if (QString::number(v, 'g', 6).indexOf(QLatin1Char('.')) > 0)
                return QString::number(v, 'f', 2);
            return QString::number(v, 'g', 11);
        case 1:
            return currencyText(v);
        case 2:
            return timeText(v, true);
        case 3:
            // This format takes the number as minutes: 90 becomes 5400 seconds and reads 01:30.
            return timeText(v * 60, false);
        default:
            return QString();
        }
    }
    // Price and valuation totals follow their field: the lowest bit of its flags selects the
    // currency form, otherwise the plain number is shown.
    if ((kind == KIND_PRICE || kind == KIND_VALUATION) && collection) {
        const int field = collection->findFieldByKey(
            kind == KIND_PRICE ? QStringLiteral("price") : QStringLiteral("value"));
        if (field >= 0 && collection->fields.at(field).type == CDataFile::FT_NUMBER
            && (collection->fields.at(field).flags & 1))
            return currencyText(v);
    }
    return QString::number(v, 'g', 6);
}

double CStatsCalc::barLength(double v, double limit)
{
    // The negated test catches NaN as well as negative numbers.
    if (!(v >= 0))
        return 0.0;
    // A logarithmic scale lets small and huge numbers share one chart: 1 gives 0 and 100 gives
    // about 30. The logarithm is negative below 1 and minus infinity at 0, and the second check
    // turns both into 0.
    double b = std::log(v) * 6.5144;
    if (b > limit)
        b = limit;
    if (!(b >= 0))
        b = 0.0;
    return b;
}

void CStatsCalc::computeDataSet(StatDataSet *set, StatValue *out)
{
    if (!collection || !set || !out)
        return;
    // A missing or outdated source key is replaced by the first category, fixed category or tags
    // field. This comes before the cache look-up, so that the entry is stored and found under the
    // final key.
    if (set->sourceKey.isEmpty() || collection->findFieldByKey(set->sourceKey) < 0) {
        for (const CDataFile::sfielddata &f : collection->fields) {
            if (f.type == CDataFile::FT_FIXEDCATEGORY || f.type == CDataFile::FT_TAGS
                || f.type == CDataFile::FT_CATEGORY) {
                set->sourceKey = f.key;
                break;
            }
        }
    }
    const QList<int> subset = itemSubset;
    for (const StatCacheEntry &entry : cache) {
        // The subset is part of the match, as the same data set gives other numbers for other
        // items.
        if (entry.subset == subset && sameResultInputs(*set, entry.dataSet)) {
            if (set->chartFlag == 1) {
                out->categories = entry.value.categories;
                out->total = entry.value.total;
                out->maximum = entry.value.maximum;
            } else {
                out->barLength = entry.value.barLength;
            }
            return;
        }
    }

    // Counts real computations only; a cache hit has returned before this point.
    ++computeCount;
    StatValue result;
    if (set->chartFlag == 1) {
        collectCategories(set->sourceKey, set->secondQuantityKey, &result.categories,
                          &result.total, &result.maximum);
    } else {
        double v = 0;
        switch (set->kind) {
        case KIND_SUMMATION:
            sumFields(set->quantityKey, set->secondQuantityKey, &v, false);
            break;
        case KIND_AVERAGE:
            sumFields(set->quantityKey, set->secondQuantityKey, &v, true);
            break;
        case KIND_FORMULA: {
            const QVector<int> items = passItems();
            const int count = itemSubset.isEmpty() ? items.size() : itemSubset.size();
            // The result is the sum of the formula over the items. One item without a valid number
            // makes the whole result 0 and ends the loop, so no partial sum is shown.
            for (int index : items) {
                bool nan = false;
                const double x = collection->evaluateFormula(collection->records.at(index)->values,
                                                             set->script, count, &nan, index);
                if (nan) {
                    v = 0;
                    break;
                }
                v += x;
            }
            break;
        }
        case KIND_SCRIPT: {
            bool error = false;
            // Without a runner, or after a failed script, the result is 0.
            v = scriptRunner ? scriptRunner(set->script, &error) : 0.0;
            if (error)
                v = 0;
            break;
        }
        default:
            break;
        }
        result.barLength = v;
    }
    // Only the values that sameResultInputs looks at are copied; the rest of the data set has no
    // influence on the result.
    StatCacheEntry entry;
    entry.dataSet.chartFlag = set->chartFlag;
    entry.dataSet.kind = set->kind;
    entry.dataSet.sourceKey = set->sourceKey;
    entry.dataSet.quantityKey = set->quantityKey;
    entry.dataSet.secondQuantityKey = set->secondQuantityKey;
    entry.dataSet.outputFormat = set->outputFormat;
    if (set->chartFlag == 1 || set->kind == KIND_FORMULA || set->kind == KIND_SCRIPT)
        entry.dataSet.script = set->script;
    entry.value = result;
    // The copy made at the start is stored, so the entry belongs to the items that were asked for
    // even if itemSubset changed during a script run.
    entry.subset = subset;
    cache.append(entry);
    if (set->chartFlag == 1) {
        out->categories = result.categories;
        out->total = result.total;
        out->maximum = result.maximum;
    } else {
        out->barLength = result.barLength;
    }
}

void CStatsCalc::sumFields(const QString &firstKey,
                           const QString &secondKey,
                           double *out,
                           bool average)
{
    if (!out)
        return;
    *out = 0;
    if (!collection)
        return;
    // The first field is the amount and the second its weight. Amounts 10 and 20 with weights 1
    // and 3 sum up to 70 and average 70 / 4 = 17.5. Without a weight field each item weighs 1,
    // which makes the average a plain one.
    const int fa = collection->findFieldByKey(firstKey);
    const int fb = collection->findFieldByKey(secondKey);
    double a = 0, b = 0, sum = 0, weight = 0;
    auto read = [this](int field, const QVector<void *> &v, double &current) {
        if (field >= v.size() || !v.at(field))
            return;
        const void *p = v.at(field);
        // The stored pointer has no type of its own, so the field's type selects the cast. Times
        // are added up as seconds, which is what the time output format expects.
        switch (collection->fields.at(field).type) {
        case CDataFile::FT_NUMBER: current = *static_cast<const double *>(p); break;
        case CDataFile::FT_INTEGER: current = *static_cast<const int *>(p); break;
        case CDataFile::FT_FORMULA:
            current = static_cast<const CDataFile::sformulavalue *>(p)->number;
            break;
        case CDataFile::FT_TIME: current = timeSeconds(*static_cast<const int *>(p)); break;
        default: break;
        }
    };
    for (int index : passItems()) {
        const QVector<void *> &v = collection->records.at(index)->values;
        if (fa < 0)
            a = 0;
        else
            read(fa, v, a);
        if (fb < 0)
            b = 1;
        else
            read(fb, v, b);
        sum += a * b;
        weight += b;
    }
    *out = average ? sum / weight : sum;
}

void CStatsCalc::collectCategories(const QString &sourceKey,
                                   const QString &weightKey,
                                   QList<StatCategory> *out,
                                   int *total,
                                   int *maximum)
{
    int dummyTotal = 0, dummyMaximum = 0;
    if (!total)
        total = &dummyTotal;
    if (!maximum)
        maximum = &dummyMaximum;
    *total = 0;
    *maximum = 0;
    // Both numbers are already 0 here, so a caller that gets no categories still reads defined
    // values. The list is only appended to, never cleared.
    if (!collection || !out)
        return;
    const int s = collection->findFieldByKey(sourceKey);
    const int w = collection->findFieldByKey(weightKey);
    if (s < 0)
        return;
    const CDataFile::sfielddata &source = collection->fields.at(s);
    const QVector<int> items = passItems();
    const CTranslationTable *table = collection->settings ? collection->settings->translations
                                                          : nullptr;

    QStringList names;
    if (source.type == CDataFile::FT_CATEGORY) {
        // A free category can hold texts that are not in the field's own list, so those used by
        // the items are added. The set keeps the test for known texts quick when there are many
        // items.
        QSet<QString> known;
        for (const QString &value : source.values) {
            names.append(value);
            known.insert(value);
        }
        for (int index : items) {
            const QVector<void *> &v = collection->records.at(index)->values;
            if (s >= v.size() || !v.at(s))
                continue;
            const QString &text = *static_cast<const QString *>(v.at(s));
            if (!text.isEmpty() && !known.contains(text)) {
                known.insert(text);
                names.append(text);
            }
        }
        names.sort(Qt::CaseSensitive);
        // The field's own list is copied unchecked and may repeat a text, which would otherwise
        // count the same sum twice.
        names.removeDuplicates();
    } else {
        // The order must stay as it is, because a tag is stored as a position in this list.
        for (const QString &value : source.values)
            names.append(value);
    }
    // Added after the sorting so that it is the last name; the tag branch relies on that position.
    names.append(tr("Uncategorized"));

    // Without a weight field each item counts 1, and an item whose weight is empty counts 0.
    // Fractions are cut per item, before adding: two items of 2.9 give 4, not 5.
    auto weightOf = [this, w](const QVector<void *> &v) -> qint64 {
        if (w < 0)
            return 1;
        if (w >= v.size() || !v.at(w))
            return 0;
        const void *p = v.at(w);
        switch (collection->fields.at(w).type) {
        case CDataFile::FT_NUMBER: return truncToInt(*static_cast<const double *>(p));
        case CDataFile::FT_INTEGER: return *static_cast<const int *>(p);
        case CDataFile::FT_FORMULA:
            return truncToInt(static_cast<const CDataFile::sformulavalue *>(p)->number);
        case CDataFile::FT_TIME: return static_cast<qint64>(timeSeconds(*static_cast<const int *>(p)));
        default: return 0;
        }
    };

    // One pass over the items: sums per value text (or per tag index), then one look-up per
    // name, so the work grows with items plus names, not with their product.
    QVector<qint64> sums(names.size(), 0);
    if (source.type == CDataFile::FT_CATEGORY || source.type == CDataFile::FT_FIXEDCATEGORY) {
        QHash<QString, qint64> byText;
        for (int index : items) {
            const QVector<void *> &v = collection->records.at(index)->values;
            // A missing value and an empty text end up under the same empty key, which is the one
            // looked up for the uncategorized items.
            const QString text = s < v.size() && v.at(s) ? *static_cast<const QString *>(v.at(s))
                                                          : QString();
            byText[text] += weightOf(v);
        }
        for (int j = 0; j < names.size(); ++j) {
            // The name was added in translated form, so it is taken back to the source language
            // for the comparison.
            const QString key = untranslate(table, names.at(j)) == QLatin1String("Uncategorized")
                                    ? QString()
                                    : names.at(j);
            sums[j] = byText.value(key, 0);
        }
    } else if (source.type == CDataFile::FT_TAGS) {
        const int last = names.size() - 1;
        for (int index : items) {
            const QVector<void *> &v = collection->records.at(index)->values;
            const auto *tags = s < v.size() && v.at(s) ? static_cast<const QList<int> *>(v.at(s))
                                                       : nullptr;
            const qint64 weight = weightOf(v);
            if (!tags || tags->isEmpty()) {
                sums[last] += weight;
                continue;
            }
            for (int k = 0; k < tags->size(); ++k) {
                const int tag = tags->at(k);
                // A position equal to `last` would land on the uncategorized entry, so it is
                // skipped along with those out of range.
                if (tag < 0 || tag >= last)
                    continue;
                // A tag listed twice on one item counts once: 2, 2, 5 adds the weight to 2 and to
                // 5. An item with several different tags adds its weight to each, so the total can
                // exceed the sum of the weights.
                bool seen = false;
                for (int m = 0; m < k && !seen; ++m)
                    seen = tags->at(m) == tag;
                if (!seen)
                    sums[tag] += weight;
            }
        }
    }

    for (int j = 0; j < names.size(); ++j) {
        // Names without a positive sum are left out. For a source field that is neither a category
        // nor a tags field all sums are still 0, so the result is empty.
        if (sums.at(j) <= 0)
            continue;
        StatCategory category;
        category.name = names.at(j);
        category.value = clampInt(sums.at(j));
        out->append(category);
        *total = clampInt(static_cast<qint64>(*total) + category.value);
        *maximum = qMax(*maximum, category.value);
    }
}

void CStatsCalc::groupOther(StatValue *value, int limit)
{
    if (!value)
        return;
    // A larger interface scale leaves room for fewer slices: 15 stays 15 at scale 1 and becomes 10
    // at 1.5.
    limit = static_cast<int>(limit / uiScale());
    std::sort(value->categories.begin(), value->categories.end(), greaterThanCount);
    qint64 rest = 0;
    // One place is reserved for the collected rest. With a limit of 15 and 20 categories, the 14
    // largest stay and the 6 smallest are added up; the order is descending, so the smallest are
    // taken from the end.
    const int keep = qMax(0, limit - 1);
    while (value->categories.size() > keep)
        rest += value->categories.takeLast().value;
    StatCategory other;
    other.name = tr("Other");
    other.value = clampInt(rest);
    // Appended even when nothing was left over, so the last category is the collected one and may
    // have the value 0.
    value->categories.append(other);
}

void CStatsCalc::clearCache(bool all)
{
    // In a collection of 5000 records or more, charts, formulas and scripts are kept unless `all`
    // is set, as they are the costly ones; below that everything is dropped.
    if (all || !collection || collection->records.size() < 5000) {
        cache.clear();
        return;
    }
    // Runs backwards because removing an entry moves the later ones down by one.
    for (int i = cache.size() - 1; i >= 0; --i) {
        const StatDataSet &d = cache.at(i).dataSet;
        if (d.chartFlag != 1 && d.kind != KIND_FORMULA && d.kind != KIND_SCRIPT)
            cache.removeAt(i);
    }
}

// std::sort needs a strict order, so these four must not be changed to accept equal elements.
// Names compare by character code, which puts Zebra before apple, and entries with equal counts
// may come out in either order.
bool CStatsCalc::lessThanString(const StatCategory &a, const StatCategory &b) { return a.name < b.name; }
bool CStatsCalc::greaterThanString(const StatCategory &a, const StatCategory &b) { return a.name > b.name; }
bool CStatsCalc::lessThanCount(const StatCategory &a, const StatCategory &b) { return a.value < b.value; }
bool CStatsCalc::greaterThanCount(const StatCategory &a, const StatCategory &b) { return a.value > b.value; }
