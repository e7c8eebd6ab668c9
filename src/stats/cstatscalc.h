#pragma once

#include "statrecords.h"

#include <QColor>
#include <QList>
#include <QPair>
#include <QStringList>

#include <functional>

class CDataFile;

// The statistics of the open collection without any widget: the named settings with their
// stored text form, the data-set templates, and the computation of every data set (fixed
// totals, sums, averages, formulas, scripts and chart categories) with its cache. The panel
// (CStats) paints what `values` holds; the shell's item statistics fill `itemSubset`.
class CStatsCalc
{
public:
    enum DATASET_KIND {
        KIND_ITEMS = 0,
        KIND_IMAGES = 1,
        KIND_QUANTITY = 2,
        KIND_INCOLLECTION = 3,
        KIND_LOANED = 4,
        KIND_WANTED = 5,
        KIND_PRICE = 6,
        KIND_VALUATION = 7,
        KIND_PIE = 8,
        KIND_LINE = 9,
        KIND_BAR = 10,
        KIND_SUMMATION = 11,
        KIND_AVERAGE = 12,
        KIND_FORMULA = 13,
        KIND_SCRIPT = 14
    };
    static constexpr int kindCount = 15;
    static constexpr int schemeCount = 18;

    // Runs a script of a "Script" data set and returns its result; sets *error on failure.
    using ScriptRunner = std::function<double(const QString &script, bool *error)>;

    explicit CStatsCalc(CDataFile *collection);

    // --- settings and their stored text ---
    void loadSettings();
    void saveSettings();
    void addSetting(const QString &name, int newIndex);
    // The selected setting, or null when there is none.
    const StatSetting *currentSetting() const;
    StatSetting *currentSetting();
    // True when the text holds one of the markers of the stored form ("[NAM]", "[|]", "[,]"):
    // such a name or script would cut its setting apart when read back, so editors refuse it.
    static bool containsMarker(const QString &text);
    static QString settingText(const StatSetting &setting);

    // --- computation ---
    // Rebuilds `values` for the selected setting; false (nothing touched) when there is no
    // setting or a computation is already running.
    bool recalc();
    void clearCache(bool all);
    void computeDataSet(StatDataSet *set, StatValue *out);
    void sumFields(const QString &firstKey, const QString &secondKey, double *out, bool average);
    void collectCategories(const QString &sourceKey,
                           const QString &weightKey,
                           QList<StatCategory> *out,
                           int *total,
                           int *maximum);
    void groupOther(StatValue *value, int limit);
    // The sixteen fixed totals of one pass over the items (kinds 0-7 read t[kind]).
    QVector<double> fixedTotals();

    static bool lessThanString(const StatCategory &a, const StatCategory &b);
    static bool greaterThanString(const StatCategory &a, const StatCategory &b);
    static bool lessThanCount(const StatCategory &a, const StatCategory &b);
    static bool greaterThanCount(const StatCategory &a, const StatCategory &b);

    // Text of a value line under an output format (0 number, 1 currency, 2 and 3 time).
    QString formatValue(double v, int kind, int outputFormat) const;
    QString currencyText(double v) const;
    static QString timeText(double v, bool withSeconds);
    // Bar length of a value line: logarithmic, 10^10 reaches the limit.
    static double barLength(double v, double limit = 150.0);

    QString tr(const char *text) const;
    double uiScale() const;

    CDataFile *collection;
    QStringList kindNames;
    QList<StatDataSet> templates;
    bool busy = true;
    QList<int> itemSubset;
    QList<StatSetting> settings;
    int selectedIndex = 0;
    QList<StatValue> values;
    QList<StatCacheEntry> cache;
    // Dark (bottom) and light (top) colour of each scheme.
    QList<QPair<QColor, QColor>> colorSchemes;
    ScriptRunner scriptRunner;
    // How often a data set was computed rather than taken from the cache (for checks of sharing).
    int computeCount = 0;

private:
    // Set while a computation runs: a script may let events run, and a computation started
    // from one of them must not rebuild the lists the running one is filling.
    bool computing = false;
    // Item indexes one pass runs over: the subset when there is one, else all items.
    QVector<int> passItems() const;
};
