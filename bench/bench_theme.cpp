// Times what the theme costs at start-up and per use: building all colour themes (every sheet
// recoloured), switching themes, applying a sheet, and the per-paint colour conversion.
#include "benchstart.h"
#include "cthemeresources.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdio>

namespace {
// Returns the mean time of one round: 20 rounds taking 3,000,000 ns in total give 150. The round
// number goes to work so that it can vary its input. rounds must be above zero, as it is the
// divisor.
template<typename F>
double microseconds(int rounds, F work)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rounds; ++i)
        work(i);
    return timer.nsecsElapsed() / 1000.0 / rounds;
}
} // namespace

static const char usage[] =
        "usage: bench_theme [FOLDER]\n"
        "\n"
        "Times building all colour themes (pictures from FOLDER, default an empty one),\n"
        "switching themes, applying a sheet and the per-paint colour conversion.\n";

int main(int argc, char *argv[])
{
    if (!benchStart(argc, argv, usage))
        return 0;
    QApplication app(argc, argv);
    QTemporaryDir empty;
    // The default gets a closing slash, while a folder from the command line is used exactly as
    // typed. The temporary folder is deleted with its object, so that object lives until main()
    // ends.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                    : empty.path() + QStringLiteral("/");

    // Each round also destroys the theme it built, so the figure includes both.
    const double build = microseconds(20, [&](int) { CThemeResources theme(folder); });
    std::printf("theme construction (7 themes, pictures from %s): %.0f us\n",
                qPrintable(folder),
                build);

    CThemeResources theme(folder);
    const QString sheet = theme.themes.at(0).sheets.at(CThemeResources::MainSheet);
    const double recolour = microseconds(200, [&](int) {
        CThemeResources::recolorStyleSheet(sheet, QColor(200, 220, 255));
    });
    std::printf("recolour main sheet (%d characters): %.1f us\n", int(sheet.size()), recolour);

    // Cycles through indexes 0 to 6, a thousand times each, so every call selects a different
    // theme from the one before. It ends on 6, the theme in effect for the next measurement.
    const double switching = microseconds(7000, [&](int i) { theme.setTheme(i % 7); });
    std::printf("theme switch: %.2f us\n", switching);

    QWidget widget;
    widget.show();
    // Alternates between sheets 1 and 0, so no round applies the sheet that the widget already has
    // from the round before.
    const double apply = microseconds(2000,
                                      [&](int i) { theme.applyStyle(&widget, i % 2 ? 0 : 1); });
    std::printf("apply sheet to a widget: %.1f us\n", apply);

    theme.setTheme(1);
    // Being volatile, it forces each result to be used, so the compiler cannot drop the
    // conversions. The sum is at most 100,000 × 255, which fits an int.
    volatile int sink = 0;
    const double colour = microseconds(100000, [&](int i) {
        sink += theme.themeColor(QColor(i % 256, 128, 64)).red();
    });
    std::printf("themeColor in a tinted theme: %.3f us\n", colour);
    return 0;
}
