// Times the statistics computation over generated collections. Prints one line per figure.
//
//   bench_stats               50,000 items
//   bench_stats --items N     another size

#include "benchstart.h"
#include "cdatafile.h"
#include "cstatscalc.h"
#include "skcollectionbuilder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTextStream>

#include <cstdlib>

namespace {

// Shared by figure() and main(). Qt::endl flushes after each line, so a figure appears as soon as
// it is measured.
QTextStream out(stdout);

void figure(const QString &name, double ms)
{
    out << name << ": " << QString::number(ms, 'f', 1) << " ms" << Qt::endl;
}

// Callers complete the returned data set with a sourceKey or a script, depending on its kind.
StatDataSet set(int kind)
{
    StatDataSet d;
    d.name = QStringLiteral("set");
    d.kind = kind;
    // The comparison is evaluated before the ?:, so kinds 8, 9 and 10 get 1, while 7 or 11 gets 0.
    d.chartFlag = kind >= 8 && kind <= 10 ? 1 : 0;
    d.width = 30;
    return d;
}

// Runs f exactly once and returns milliseconds: 2,500,000 ns gives 2.5. Nothing is averaged, so
// preparation that should not count has to be done before the call.
template<class F>
double timed(F f)
{
    QElapsedTimer timer;
    timer.start();
    f();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    if (!benchStart(argc, argv, "bench_stats [--items N]\n"))
        return 0;
    QCoreApplication app(argc, argv);
    int items = 50000;
    // Stops one short of argc so that argv[i + 1] exists. A trailing --items is ignored, and the
    // last of several wins.
    for (int i = 1; i + 1 < argc; ++i)
        if (qstrcmp(argv[i], "--items") == 0)
            items = std::atoi(argv[i + 1]);

    CDataFile file(nullptr, nullptr);
    SkCollectionBuilder b(&file);
    b.emptyTemplate();
    b.addField(CDataFile::FT_FIXEDCATEGORY, "stat", {"In collection", "On loan", "Wanted", "Sold"});
    b.addField(CDataFile::FT_INTEGER, "quantity");
    b.addField(CDataFile::FT_NUMBER, "price");
    b.addField(CDataFile::FT_NUMBER, "value");
    b.addField(CDataFile::FT_CATEGORY, "publisher");
    b.addField(CDataFile::FT_FIXEDCATEGORY, "genre", {"Fiction", "History", "Science", "Art"});
    // The fixed seed gives the same records on every run with the same item count, which keeps
    // figures comparable between builds.
    QRandomGenerator random(7);
    const char *statuses[] = {"In collection", "On loan", "Wanted", "Sold"};
    const char *genres[] = {"Fiction", "History", "Science", "Art"};
    for (int i = 0; i < items; ++i) {
        CDataFile::slinedata *item = b.addItem();
        b.set(item, "stat", statuses[random.bounded(4)]);
        b.set(item, "quantity", random.bounded(5));
        b.set(item, "price", random.bounded(100.0));
        b.set(item, "value", random.bounded(100.0));
        b.set(item, "publisher", QStringLiteral("Publisher %1").arg(random.bounded(10000)));
        b.set(item, "genre", genres[random.bounded(4)]);
    }
    out << "items: " << items << Qt::endl;

    CStatsCalc calc(&file);
    calc.loadSettings();
    // An untimed pass first, so work needed only once stays out of the figure below.
    calc.recalc();
    figure("fixed totals (eight kinds)", timed([&] { calc.recalc(); }));

    StatDataSet publishers = set(CStatsCalc::KIND_BAR);
    publishers.sourceKey = "publisher";
    StatSetting chart;
    chart.dataSets = {publishers};
    calc.settings = {chart};
    calc.selectedIndex = 0;
    // Cleared outside the timed call, so this figure covers recalc() alone.
    calc.clearCache(true);
    figure("category count over 10,000 distinct values", timed([&] { calc.recalc(); }));

    StatDataSet formula = set(CStatsCalc::KIND_FORMULA);
    formula.script = "f_price * f_quantity";
    StatSetting formulas;
    formulas.dataSets = {formula};
    calc.settings = {formulas};
    calc.clearCache(true);
    figure("formula data set", timed([&] { calc.recalc(); }));

    StatDataSet pie = set(CStatsCalc::KIND_PIE);
    pie.sourceKey = "genre";
    StatSetting everything;
    calc.loadSettings();
    // The two assignments above replaced the settings, so they are loaded again before the first
    // one's data sets are copied. The copy must precede the assignment to calc.settings, which
    // discards that list.
    everything.dataSets = calc.settings.at(0).dataSets;
    everything.dataSets << pie << formula << publishers;
    calc.settings = {everything};
    calc.selectedIndex = 0;
    calc.clearCache(true);
    // Computes everything before the edit, so that the timed pass starts from finished results
    // with one changed record.
    calc.recalc();
    b.set(file.records.at(items / 2), "price", 12.5);
    figure("recalculation after one edit", timed([&] {
               // Unlike the earlier calls, this one passes false and sits inside the timed work,
               // so its cost is part of the figure.
               calc.clearCache(false);
               calc.recalc();
           }));
    return 0;
}
