/*
 * Tests the statistics panel at three levels: the painting of CStats, the statistics page inside
 * CItemPreview, and the manager dialog CStatsDlgWin. The tests share one settings object and one
 * collection of 40 items, built once, and many expected numbers follow from that collection.
 * Painting tests either let the calc object compute values or put hand-made values into it, paint
 * into an image and measure pixels. Preview and manager tests first write settings into the
 * collection with storeStatsSetting, load them into a panel and clear its busy flag, since loading
 * leaves it set. They then act through the widgets and compare the live settings with the stored
 * ones.
 */
#include "citempreview.h"
#include "csdlcontainer.h"
#include "csdlcontainerwidget.h"
#include "csdlitem.h"
#include "cstats.h"
#include "cstatsdlg.h"
#include "cscriptdlg.h"
#include "cscriptdlgwin.h"
#include "cstatsdlgwin.h"
#include "skcollectionbuilder.h"
#include "sklookcheck.h"
#include "skmodalscript.h"
#include "sktestenv.h"
#include "uitestsettings.h"

#include <QAction>
#include <QComboBox>
#include <QDrag>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>

namespace {

// A small collection whose charts have a handful of categories.
void fillShelf(CDataFile *file)
{
    // The order and content of this collection are fixed, because reference pictures and expected
    // sums depend on them. Changing an item here means renewing both.
    SkCollectionBuilder b(file);
    b.emptyTemplate();
    b.addField(CDataFile::FT_STRING, "title");
    b.addField(CDataFile::FT_FIXEDCATEGORY, "stat", {"In collection", "On loan", "Wanted"});
    b.addField(CDataFile::FT_INTEGER, "quantity");
    b.addField(CDataFile::FT_NUMBER, "price");
    b.addField(CDataFile::FT_CATEGORY, "genre", {"Fiction", "History", "Science", "Poetry", "Art"});
    b.addField(CDataFile::FT_INTEGER, "pages");
    // Index 2 is the third field added above. Its title matters: the manager's templates take
    // their second quantity from it, and managerEditsAndCancels expects the key "quantity" on the
    // chips.
    file->fields[2].title = QStringLiteral("Quantity");
    const char *genres[] = {"Fiction", "History", "Science", "Poetry", "Art"};
    for (int i = 0; i < 40; ++i) {
        CDataFile::slinedata *item = b.addItem();
        b.set(item, "title", QStringLiteral("Book %1").arg(i));
        // The first test wins, so item 0 is on loan although 11 divides it too. That gives 6 items
        // on loan (0, 7, ... 35), 3 wanted (11, 22, 33) and 31 in the collection.
        b.set(item, "stat", i % 7 == 0 ? "On loan" : i % 11 == 0 ? "Wanted" : "In collection");
        b.set(item, "quantity", 1 + i % 3);
        // Prices run from 4.5 to 43.5 and add up to 40 x 4.5 + 780 = 960, the base of the formula
        // result in managerEditsScripts.
        b.set(item, "price", 4.5 + i);
        // Spreads the genres unevenly but repeatably. With integer division, item 4 gives (16 + 1)
        // % 5 = 2, which is "Science".
        b.set(item, "genre", genres[(i * i + i / 3) % 5]);
        b.set(item, "pages", 100 + 17 * i);
    }
}

// Builds a data set from its kind: 8 is a pie, 9 a line chart and 10 a bar chart, and these three
// get the chart flag. Another kind becomes a value line named "Items in DB", which callers turn
// into a different value line by overwriting kind and name. Just the bar chart gets a second
// quantity.
StatDataSet chartSet(int kind, int style, int width)
{
    StatDataSet d;
    d.name = kind == 8 ? "Genres" : kind == 9 ? "Genres over time" : kind == 10 ? "Copies" : "Items in DB";
    d.kind = kind;
    d.chartFlag = kind >= 8 && kind <= 10 ? 1 : 0;
    d.style = style;
    d.width = width;
    d.colorScheme = kind == 10 ? 11 : 0;
    d.sourceKey = "genre";
    d.secondQuantityKey = kind == 10 ? "quantity" : QString();
    return d;
}

// Share of pixels whose colour differs by more than a little in some channel.
double differingShare(const QImage &a, const QImage &b)
{
    // Pictures of different size count as wholly different, which also keeps the loop from reading
    // outside the smaller one.
    if (a.size() != b.size())
        return 1.0;
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            // One channel off by more than 48 is enough: a grey of 200 against 150 counts, against
            // 152 it does not. This lets slight differences in edge smoothing pass.
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (qAbs(qRed(p) - qRed(q)) > 48 || qAbs(qGreen(p) - qGreen(q)) > 48
                || qAbs(qBlue(p) - qBlue(q)) > 48)
                ++differing;
        }
    return double(differing) / (a.width() * a.height());
}

// Gives the current theme's name in lower case without spaces, for use in picture file names.
QString themeName(CAppSettings *settings)
{
    return settings->theme->themeNames.at(settings->theme->currentTheme()).toLower().remove(' ');
}

} // namespace

// The statistics panel's charts against reference pictures, the statistic manager with its
// data-set chips, and the statistics page of the preview pane.
class TestStatsPanel : public QObject
{
    Q_OBJECT
    std::unique_ptr<CAppSettings> settings;
    // Holds a plain pointer to settings, so it is declared after them and destroyed before them.
    // Tests share it and find the stored statistics settings as the last test left them.
    std::unique_ptr<CDataFile> data;

    // Writes `sets` into the shared collection as the selected setting, using a temporary calc
    // object just for its saveSettings. A panel sees them after its own loadSettings.
    void storeStatsSetting(const QList<StatDataSet> &sets)
    {
        CStatsCalc calc(data.get());
        StatSetting s;
        s.name = "Shelf";
        s.dataSets = sets;
        StatSetting other;
        other.name = "Other";
        // "Other" has no data sets. Choosing it therefore empties the values and the order list,
        // which is how tests recognise that the selection has changed.
        calc.settings = {s, other};
        calc.selectedIndex = 0;
        calc.saveSettings();
        // Cleared so that a test finding the flag set later knows its own action did it.
        data->modified = false;
    }

    QImage renderPanel(CStats &panel, int height)
    {
        // Computes from the settings the caller has put into the panel's calc object. Tests with
        // hand-made values call paintPanel directly, so that no calculation replaces them.
        panel.calc.recalc();
        return paintPanel(panel, height);
    }

    // The panel's present values painted at a UI scale onto white: a first paint measures the
    // content's width, the second fills a picture of that width (plus `extra` pixels).
    static QImage paintPanel(CStats &panel, int height, double scale = 1.0, int extra = 0)
    {
        // The size of this picture does not matter: the first paint is done for the content width
        // it leaves in the panel, and its pixels are thrown away.
        QImage probe(10, 10, QImage::Format_RGB32);
        {
            QPainter p(&probe);
            p.scale(scale, scale);
            panel.paintValues(&p, height);
        }
        // The content width is in unscaled units and the height in device pixels. A content width
        // of 301 at scale 1.5 gives int(451.5) = 451 columns, plus `extra`.
        QImage image(int(panel.contentWidth() * scale) + extra, height, QImage::Format_RGB32);
        // A new QImage holds undefined pixels, and the contrast checks count what stands out from
        // white.
        image.fill(Qt::white);
        QPainter p(&image);
        p.scale(scale, scale);
        panel.paintValues(&p, height);
        return image;
    }

private slots:
    void initTestCase()
    {
        settings = makeUiSettings();
        data.reset(new CDataFile(nullptr, settings.get()));
        // Filled once for the whole run, so tests must leave the records as they are.
        fillShelf(data.get());
    }

    void chartsMatchReferences_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("width");
        // Twelve looks at two widths give 24 rows. A row's name, such as "pie-3d-w30", is also the
        // file name of its reference picture. Kind 0 stands for a value line here and is replaced
        // in the test.
        const struct
        {
            const char *name;
            int kind;
            int style;
        } kinds[] = {{"value-2d", 0, 0},  {"value-3d", 0, 1},   {"value-2dlines", 0, 2},
                     {"value-3dlines", 0, 3}, {"pie-2d", 8, 0}, {"pie-3d", 8, 1},
                     {"pie-toroid", 8, 2}, {"line-2d", 9, 0},   {"line-3d", 9, 1},
                     {"line-filled", 9, 2}, {"bar-2d", 10, 0},  {"bar-3d", 10, 1}};
        for (const auto &k : kinds)
            for (int width : {30, 90})
                QTest::newRow(qPrintable(QStringLiteral("%1-w%2").arg(k.name).arg(width)))
                        << k.kind << k.style << width;
    }

    void chartsMatchReferences()
    {
        QFETCH(int, kind);
        QFETCH(int, style);
        QFETCH(int, width);
        CStats panel(data.get(), nullptr);
        StatSetting setting;
        setting.name = "Chart";
        StatDataSet items = chartSet(0, style, width);
        items.kind = 2; // "Quantity"
        items.name = "Quantity";
        // The value line shows the kind 2 data set prepared above; the charts use chartSet as it
        // is.
        setting.dataSets = {kind == 0 ? items : chartSet(kind, style, width)};
        panel.calc.settings = {setting};
        const QImage image = renderPanel(panel, 320);
        const QString name = QString::fromLatin1(QTest::currentDataTag());
        // Saved before the comparison, so that the picture is at hand when the comparison fails.
        QVERIFY(image.save(SkTest::outputPath("stats") + "/chart-" + name + ".png"));

        // The title and the value text fit their room under the chart.
        QFont font;
        font.setPixelSize(13);
        const QFontMetrics metrics(font);
        // The room is the 60 pixel slot, 30 pixels more and the width on both sides: 150 pixels at
        // width 30 and 270 at width 90.
        QVERIFY(metrics.horizontalAdvance(setting.dataSets.at(0).name) <= 60 + 30 + 2 * width);

        const QString reference = SkTest::dataPath("stats/golden/" + name + ".png");
        // A reference is written only where none exists, so renewing one means deleting it first.
        // The skip ends the row, as comparing the picture with its own copy would prove nothing.
        if (!QFile::exists(reference) && qEnvironmentVariableIsSet("SK_UPDATE_REFERENCES")) {
            QVERIFY(image.save(reference));
            QSKIP("reference written");
        }
        QImage expected(reference);
        QVERIFY2(!expected.isNull(), qPrintable("no reference picture " + reference));
        expected = expected.convertToFormat(QImage::Format_RGB32);
        const double share = differingShare(image, expected);
        // Less than one pixel in a hundred may differ: of 200 x 320 = 64000 pixels, 639 pass and
        // 640 fail.
        QVERIFY2(share < 0.01, qPrintable(QStringLiteral("%1 of the pixels differ").arg(share)));
    }

    // Value lines stand on one line and their bars are in proportion to the numbers they
    // show, the largest filling most of the pane, at every UI scale.
    void barsAreProportional_data()
    {
        QTest::addColumn<double>("scale");
        QTest::newRow("1") << 1.0;
        QTest::newRow("1.5") << 1.5;
        QTest::newRow("2") << 2.0;
    }

    void barsAreProportional()
    {
        QFETCH(double, scale);
        // The UI scale belongs to the settings, so the test makes its own settings and collection
        // and leaves the shared ones alone.
        std::unique_ptr<CAppSettings> scaled = makeUiSettings(scale);
        CDataFile file(nullptr, scaled.get());
        fillShelf(&file);
        CStats panel(&file, nullptr);
        const double numbers[3] = {20, 190, 95};
        for (const double number : numbers) {
            StatValue v;
            v.name = QStringLiteral("Value %1").arg(number);
            v.text = QString::number(number);
            v.number = number;
            v.width = 15;
            // Goes straight into the calc object's values. No calculation follows, so the bars
            // must show exactly these numbers.
            panel.calc.values.append(v);
        }
        const int H = 400;
        // The extra column makes up for the fraction lost when the scaled content width is cut to
        // an integer.
        const QImage image = paintPanel(panel, H, scale, 1);
        QVERIFY(image.save(SkTest::outputPath("stats") + QStringLiteral("/bars-%1.png").arg(scale)));
        // Bar heights in device pixels, read from the middle column of each bar.
        const int bottom = int(panel.bandBottom * scale);
        QList<int> heights;
        for (int o = 0; o < 3; ++o) {
            // Sums the gaps, slots and widths to the left, then the bar's own width and half its
            // slot. At scale 1 the columns are 60, 165 and 270; at 1.5 they are 90, 247 and 405.
            const int x = int((o * 60 + 15 * (o + 1) + 2 * 15 * o + 15 + 30) * scale);
            // The bar's black top edge is the first dark pixel from the top.
            int top = 0;
            // A column without a dark pixel stops at the bottom and yields height 0, which then
            // fails the proportion check.
            while (top < bottom && qGray(image.pixel(x, top)) > 128)
                ++top;
            heights << bottom - top;
        }
        QVERIFY2(heights.at(1) > H * 0.5, qPrintable(QStringLiteral("tallest bar %1 of %2").arg(heights.at(1)).arg(H)));
        for (int o = 0; o < 3; ++o) {
            // The tallest bar sets the measure, so the test does not depend on the band's exact
            // height. If 190 is drawn 285 pixels high, 20 should be 30 and 95 should be 142.5;
            // rounding is covered by the 2 pixels.
            const double expected = heights.at(1) * numbers[o] / 190.0;
            QVERIFY2(qAbs(heights.at(o) - expected) <= 2,
                     qPrintable(QStringLiteral("%1 drawn %2 px high, %3 expected").arg(numbers[o]).arg(heights.at(o)).arg(expected)));
        }
        // The captions under the bars stay inside the pane.
        const QRect below(0, bottom + 2, image.width(), H - bottom - 2);
        QVERIFY(SkLook::contrastingPixels(image, below, 255, 100) > 50);
        // The last two rows must stay white, since a caption reaching them would touch the
        // picture's lower edge.
        QCOMPARE(SkLook::contrastingPixels(image, QRect(0, H - 2, image.width(), 2), 255, 100), 0);
    }

    // A bar chart of known counts: bars in proportion to them within 2 pixels.
    void barChartIsProportional()
    {
        CStats panel(data.get(), nullptr);
        StatValue v;
        v.chartFlag = 1;
        v.kind = CStatsCalc::KIND_BAR;
        v.name = QStringLiteral("Copies");
        v.width = 60;
        v.colorScheme = 11;
        v.categories = {{QStringLiteral("Fiction"), 20}, {QStringLiteral("History"), 190},
                        {QStringLiteral("Science"), 95}};
        // No calculation runs here, so the largest count and the sum, 20 + 190 + 95 = 305, are
        // filled in by hand and must match the categories.
        v.maximum = 190;
        v.total = 305;
        panel.calc.values = {v};
        const int H = 400;
        const QImage image = paintPanel(panel, H);
        QVERIFY(image.save(SkTest::outputPath("stats") + QStringLiteral("/barchart.png")));
        const int yb = panel.bandBottom;
        const int xa = 15 + 28; // X - w + 28 of the first strip
        // The plot's width of 152 is shared by three bars; integer division gives 50 for each.
        // With xa = 43 the columns read are 68, 118 and 168, the middle of each bar.
        const int q = (2 * 60 + 60 - 28) / 3;
        QList<int> heights;
        for (int j = 0; j < 3; ++j) {
            const int x = xa + j * q + q / 2;
            // The scan starts one pixel above the base line, so the smallest height it can report
            // is 1. Both greys are compared exactly and have to follow the colours that the panel
            // paints for its plot and grid.
            int top = yb - 1;
            // Up to the plot's own grey (or a grid line) above the bar's black top edge.
            while (top > 0 && image.pixel(x, top - 1) != qRgb(242, 242, 242)
                   && image.pixel(x, top - 1) != qRgb(218, 218, 218))
                --top;
            heights << yb - top;
        }
        // The largest count has to use more than 70 percent of the band, otherwise tiny bars could
        // pass the proportion check within its tolerance.
        QVERIFY2(heights.at(1) > (yb - panel.bandTop) * 0.7, qPrintable(QString::number(heights.at(1))));
        const double counts[3] = {20, 190, 95};
        for (int j = 0; j < 3; ++j) {
            const double expected = heights.at(1) * counts[j] / 190.0;
            QVERIFY2(qAbs(heights.at(j) - expected) <= 2,
                     qPrintable(QStringLiteral("%1 drawn %2 px high, %3 expected").arg(counts[j]).arg(heights.at(j)).arg(expected)));
        }
    }

    // A pie of publishers with long names: a pie of a readable size inside its pane, every
    // legend name whole (nothing drawn up to the strip's cut edge) and no two slices alike.
    void pieFitsItsPane()
    {
        CStats panel(data.get(), nullptr);
        StatValue v;
        v.chartFlag = 1;
        v.kind = CStatsCalc::KIND_PIE;
        v.name = QStringLiteral("Publishers");
        v.width = 30;
        const char *const names[] = {"Penguin Random House", "HarperCollins Publishers",
                                     "Simon & Schuster", "Macmillan Publishers",
                                     "Oxford University Press", "Hachette Livre", "Other"};
        int value = 40;
        // The slices fall by 5 from 40 to 10. The total is summed along the way and ends at 175,
        // as no calculation fills it in.
        for (const char *name : names) {
            v.categories.append({QString::fromLatin1(name), value});
            v.total += value;
            value -= 5;
        }
        // A following value line: the pie must leave it its own room.
        StatValue after;
        after.name = QStringLiteral("Items");
        after.text = QStringLiteral("40");
        after.number = 40;
        after.width = 15;
        panel.calc.values = {v, after};
        const int H = 340;
        const QImage image = paintPanel(panel, H, 1.0, 40);
        const int contentWidth = panel.contentWidth();
        QVERIFY(image.save(SkTest::outputPath("stats") + QStringLiteral("/pie-publishers.png")));

        // The first strip ends where the value line's begins, 15 pixels before its slot.
        const int afterSlot = contentWidth - 15 - 15 - 60;
        // Counted from the right: a gap of 15, the value line's width of 15 and its slot of 60
        // lead to the slot's start, and its left width of 15 to the strip's end. A content width
        // of 400 gives 310 and 295.
        const int stripEnd = afterSlot - 15;
        QRect pie;
        int coloured = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < stripEnd; ++x) {
                // Saturation separates slices from the white ground, grey lines and black text;
                // the brightness limit drops very dark pixels, whose hue means little. What
                // remains gives the pie's bounding box and its area.
                const QColor c(image.pixel(x, y));
                if (c.hsvSaturation() > 60 && c.value() > 60) {
                    pie |= QRect(x, y, 1, 1);
                    ++coloured;
                }
            }
        // The area of a disc of radius 55, about 9500 pixels, is the least that counts as
        // readable.
        QVERIFY2(coloured > 3.14 * 55 * 55, qPrintable(QString::number(coloured)));
        QVERIFY(QRect(15, 0, stripEnd - 15, H).contains(pie));
        // Nothing dark in the last columns of the strip: no legend text runs into its edge.
        QCOMPARE(SkLook::contrastingPixels(image, QRect(stripEnd - 3, 0, 18, H), 255, 128), 0);
        // The value line after the pie is drawn whole.
        QVERIFY(SkLook::contrastingPixels(image, QRect(afterSlot, 0, 60, H), 255, 100) > 100);

        // Painting leaves one colour per category in chartColors, so this has to come after
        // paintPanel.
        QCOMPARE(panel.chartColors.size(), 7);
        for (int i = 0; i < 7; ++i)
            for (int j = i + 1; j < 7; ++j) {
                // The distance is the sum of the three channel differences: (200, 40, 40) against
                // (160, 80, 60) gives 40 + 40 + 20 = 100 and passes the limit of 90.
                const QColor a(panel.chartColors.at(i)), b(panel.chartColors.at(j));
                const int distance = qAbs(a.red() - b.red()) + qAbs(a.green() - b.green())
                                     + qAbs(a.blue() - b.blue());
                QVERIFY2(distance > 90, qPrintable(QStringLiteral("slices %1 and %2 look alike").arg(i).arg(j)));
            }
    }

    void busyPanelPaintsNothing()
    {
        CStats panel(data.get(), nullptr);
        panel.resize(400, 300);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // Loading sets the busy flag and leaves it set. That is why the later tests clear it by
        // hand before they expect values.
        panel.loadSettings();
        QVERIFY(panel.calc.busy);
        QImage blank = panel.grab().toImage();
        QCOMPARE(SkLook::contrastingPixels(blank, blank.rect(), 255, 10), 0);
        panel.calc.busy = false;
        panel.recalc();
        QVERIFY(!panel.calc.busy);
        // Eight values come from the default setting, because no earlier test has stored one. Qt
        // Test runs the slots in the order of their declaration, so a test that calls
        // storeStatsSetting must stay below this one.
        QCOMPARE(panel.calc.values.size(), 8);
        QTRY_VERIFY(SkLook::contrastingPixels(panel.grab().toImage(), QRect(0, 0, 400, 300), 255, 10) > 100);
        // The content width: 15 per gap, 60 per slot and the widths around each slot, more
        // where a caption or a legend needs it.
        QVERIFY(panel.contentWidth() >= 15 * 9 + 8 * 60 + 8 * 15 + 7 * 15 + 15);
        // The lower bound above adds up to 855 pixels. The widget takes on its content width
        // without a factor here, and may do so a moment later, hence the retry.
        QTRY_COMPARE(panel.width(), panel.contentWidth());
    }

    void panelPictures_data()
    {
        QTest::addColumn<int>("theme");
        QTest::newRow("silver") << 0;
        QTest::newRow("lavender") << 3;
    }

    // The statistics page of the preview pane with every kind of chart, in two themes.
    void panelPictures()
    {
        QFETCH(int, theme);
        // The theme stays set in the shared settings after this test, so later tests that depend
        // on a theme choose it themselves.
        settings->theme->setTheme(theme);
        StatDataSet sum;
        sum.name = "Pages";
        sum.kind = 11;
        sum.width = 15;
        sum.quantityKey = "pages";
        sum.style = 3;
        sum.colorScheme = 1;
        StatDataSet money = chartSet(0, 1, 15);
        // The value line from chartSet becomes another kind; its chart flag of 0 still fits.
        money.kind = 6;
        money.name = "Total Price";
        money.colorScheme = 6;
        storeStatsSetting({chartSet(0, 0, 15), money, sum, chartSet(8, 1, 60), chartSet(9, 2, 60),
                           chartSet(10, 1, 60)});
        CItemPreview preview(data.get(), nullptr);
        preview.resize(1000, 340);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        // The order matters: loading sets the busy flag, clearing it allows a calculation, and
        // OnStat then shows the page with its values.
        preview.stats->loadSettings();
        preview.stats->calc.busy = false;
        preview.OnStat();
        QVERIFY(preview.stats->isVisible());
        QCOMPARE(preview.stats->calc.values.size(), 6);
        QTRY_COMPARE(preview.stats->width(), preview.stats->contentWidth());
        QTest::qWait(50);
        QVERIFY(preview.grab().save(SkTest::outputPath("stats") + "/panel-" + themeName(settings.get()) + ".png"));
    }

    // The preview's menu of settings and its choice.
    void previewSettingsMenu()
    {
        storeStatsSetting({chartSet(0, 0, 15)});
        CItemPreview preview(data.get(), nullptr);
        preview.resize(600, 300);
        preview.show();
        preview.stats->loadSettings();
        preview.stats->calc.busy = false;
        preview.OnStat();
        preview.slotStatSettings();
        QCOMPARE(preview.statActions.size(), 2);
        QVERIFY(preview.statActions.at(0)->isChecked());
        // The menu is closed first and the action triggered directly, so the choice does not
        // depend on mouse events.
        preview.statMenu->hide();
        preview.statActions.at(1)->trigger();
        QCOMPARE(preview.stats->calc.selectedIndex, 1);
        // The first stored string is the selected index, so the choice is written to the
        // collection at once and marks it as modified.
        QCOMPARE(data->statsSettings.at(0), QStringLiteral("1"));
        QVERIFY(data->modified);
        QVERIFY(preview.stats->calc.values.isEmpty());
        // Refresh drops the cache and computes again.
        preview.stats->calc.selectedIndex = 0;
        // Setting the index alone computes nothing. The refresh has to produce the single value of
        // "Shelf" in place of the empty list of "Other".
        preview.slotStatsRefresh();
        QCOMPARE(preview.stats->calc.values.size(), 1);
    }

    // --- the statistic manager ---------------------------------------------------------------

    void managerEditsAndCancels()
    {
        settings->theme->setTheme(0);
        storeStatsSetting({chartSet(0, 0, 15), chartSet(8, 0, 30)});
        CStats panel(data.get(), nullptr);
        panel.show();
        panel.loadSettings();
        panel.calc.busy = false;
        // Kept to prove that the edits below reach the live panel but not the collection.
        const QStringList stored = data->statsSettings;
        {
            // Lives in its own block, so the window is gone before the state after cancelling is
            // checked.
            CStatsDlgWin window(data.get(), settings.get(), &panel, nullptr);
            CStatsDlg *dlg = window.content;
            QCOMPARE(window.minimumSize(), QSize(580, 530));
            QCOMPARE(dlg->areas.at(CStatsDlg::AreaAvailable)->content->chips.size(), 15);
            CSDLContainerWidget *order = dlg->areas.at(CStatsDlg::AreaOrder)->content;
            QCOMPARE(order->chips.size(), 2);
            // The first setting cannot be deleted. The button becomes enabled further down, once
            // row 1 is chosen.
            QVERIFY(!dlg->deleteButton->isEnabled());
            // A numeric field titled "Quantity" weighs every template.
            for (CSDLItem *chip : dlg->areas.at(CStatsDlg::AreaAvailable)->content->chips)
                QCOMPARE(chip->secondQuantityKey, QStringLiteral("quantity"));

            // A pie chip hides the colour and moves its field choices up.
            dlg->OnItemSelected(order->chips.at(1));
            QVERIFY(dlg->colorCombo->isHidden());
            // Rows start at 24 and are 46 pixels apart. Name, width and style take rows 0 to 2, so
            // the two field choices stand at 162 and 208 where the hidden colour leaves no hole.
            QCOMPARE(dlg->dataSetCombo->y(), 24 + 46 * 3);
            QCOMPARE(dlg->quantityCombo->y(), 24 + 46 * 4);
            QCOMPARE(dlg->styleCombo->count(), 3);
            QCOMPARE(dlg->dataSetCombo->currentData().toString(), QStringLiteral("genre"));
            // A simple value line shows name, width, style and colour only.
            dlg->OnItemSelected(order->chips.at(0));
            QCOMPARE(dlg->styleCombo->count(), 4);
            QVERIFY(!dlg->colorCombo->isHidden());
            // The casts give the braced list a single element type, which the loop needs to deduce
            // it.
            for (QWidget *w : {static_cast<QWidget *>(dlg->dataSetCombo), static_cast<QWidget *>(dlg->sourceCombo),
                               static_cast<QWidget *>(dlg->quantityCombo), static_cast<QWidget *>(dlg->formatCombo),
                               static_cast<QWidget *>(dlg->sortCombo), static_cast<QWidget *>(dlg->scriptLine)})
                QVERIFY(w->isHidden());

            // Edits reach the panel at once.
            dlg->nameEdit->setText("Books");
            // QLineEdit sends textEdited for typing but not for setText, so the test emits it. The
            // combo box below reports a changed index by itself.
            emit dlg->nameEdit->textEdited("Books");
            dlg->colorCombo->setCurrentIndex(5);
            QCOMPARE(panel.calc.settings.at(0).dataSets.at(0).name, QStringLiteral("Books"));
            QCOMPARE(panel.calc.settings.at(0).dataSets.at(0).colorScheme, 5);
            QCOMPARE(panel.calc.values.at(0).name, QStringLiteral("Books"));

            // A name holding a marker of the stored text is refused.
            SkTest::ModalScript script;
            // The refusal opens a modal window inside the emit, so the script that closes it has
            // to be running before.
            script.then(SkTest::ModalScript::closeWindow()).start();
            emit dlg->nameEdit->textEdited("Bad[,]name");
            QVERIFY(script.problems.isEmpty());
            // Chip and input field both fall back to the last accepted name.
            QCOMPARE(order->chips.at(0)->text, QStringLiteral("Books"));
            QCOMPARE(dlg->nameEdit->text(), QStringLiteral("Books"));

            dlg->settingList->setCurrentRow(1);
            QVERIFY(dlg->deleteButton->isEnabled());
            QCOMPARE(panel.calc.selectedIndex, 1);
            QCOMPARE(order->chips.size(), 0);
            dlg->OnExit();
        }
        // Cancel leaves the collection as it was and the panel as the collection has it.
        QCOMPARE(data->statsSettings, stored);
        QVERIFY(!data->modified);
        // The panel showed "Books" and setting 1 while the manager was open; leaving has to bring
        // back the stored name and selection.
        QCOMPARE(panel.calc.settings.at(0).dataSets.at(0).name, QStringLiteral("Items in DB"));
        QCOMPARE(panel.calc.selectedIndex, 0);
    }

    void managerDragsChips()
    {
        storeStatsSetting({chartSet(0, 0, 15), chartSet(8, 0, 30)});
        CStats panel(data.get(), nullptr);
        panel.show();
        panel.loadSettings();
        panel.calc.busy = false;
        CStatsDlgWin window(data.get(), settings.get(), &panel, nullptr);
        CStatsDlg *dlg = window.content;
        CSDLContainerWidget *order = dlg->areas.at(CStatsDlg::AreaOrder)->content;
        CSDLContainerWidget *available = dlg->areas.at(CStatsDlg::AreaAvailable)->content;
        CSDLContainerWidget *trash = dlg->areas.at(CStatsDlg::AreaTrash)->content;

        // The runner is static and shared by the containers, so it is kept here and put back after
        // the last drag.
        const auto runner = CSDLContainerWidget::dragRunner;
        CSDLContainerWidget *target = nullptr;
        QPoint at;
        CSDLContainerWidget *source = nullptr;
        // Replaces the system's drag loop, which would wait for a real mouse. The payload goes
        // straight to the target, and the returned action tells the source whether it was taken:
        // MoveAction for yes, IgnoreAction for a refusal.
        CSDLContainerWidget::dragRunner = [&](QDrag *drag) {
            const bool taken = target->dropPayload(drag->mimeData(), source, at);
            emit target->signalRel();
            return taken ? Qt::MoveAction : Qt::IgnoreAction;
        };
        // Sets the variables that the runner reads, then starts the drag. startChipDrag takes no
        // argument, so the chip is pointed out by a press position at its centre.
        auto dragChip = [&](CSDLContainerWidget *from, CSDLItem *chip, CSDLContainerWidget *to, QPoint point) {
            source = from;
            target = to;
            at = point;
            from->pressPosition = chip->geometry().center();
            from->startChipDrag();
        };

        // A template (the Script kind) dragged into the order arrives as a normal chip.
        CSDLItem *scriptTemplate = available->chips.at(14);
        dragChip(available, scriptTemplate, order, QPoint(20, 200));
        // Dragging a template copies it: the 15 templates stay and the order list grows from 2 to
        // 3. A drop at y = 200 lies below the chips, so the copy comes last.
        QCOMPARE(available->chips.size(), 15);
        QCOMPARE(order->chips.size(), 3);
        CSDLItem *copy = order->chips.at(2);
        QVERIFY(!copy->isTemplate);
        QCOMPARE(copy->kind, 14);
        QCOMPARE(copy->script, scriptTemplate->script);
        QCOMPARE(panel.calc.settings.at(0).dataSets.size(), 3);
        QCOMPARE(panel.calc.values.size(), 3);
        QCOMPARE(panel.calc.values.at(2).text, QStringLiteral("780")); // 0 + 1 + ... + 39

        // Moved within the list a chip keeps all its values.
        copy->script = QString(3000, QLatin1Char('x')) + "DB.outRes(1);";
        copy->colorScheme = 13;
        copy->outputFormat = 3;
        dragChip(order, copy, order, QPoint(20, 10));
        QCOMPARE(order->chips.size(), 3);
        // Taken from the list again instead of using copy, which is not touched after the drop. A
        // drop at y = 10 lands on the first chip's place, so the moved one now leads.
        CSDLItem *moved = order->chips.at(0);
        QCOMPARE(moved->kind, 14);
        QCOMPARE(moved->script.size(), 3013);
        QCOMPARE(moved->colorScheme, 13);
        QCOMPARE(moved->outputFormat, 3);
        QCOMPARE(panel.calc.settings.at(0).dataSets.at(0).kind, 14);

        // A chip dropped on the templates is refused and returns.
        dragChip(order, order->chips.at(1), available, QPoint(20, 20));
        // A refused drop must leave both lists as they were, with neither a lost chip nor a
        // double.
        QCOMPARE(order->chips.size(), 3);
        QCOMPARE(available->chips.size(), 15);
        // Into the trash it leaves the setting at once.
        dragChip(order, order->chips.at(0), trash, QPoint(20, 20));
        CSDLContainerWidget::dragRunner = runner;
        QCOMPARE(order->chips.size(), 2);
        QCOMPARE(panel.calc.settings.at(0).dataSets.size(), 2);
        // With the script chip gone, the value line of kind 0 is first again.
        QCOMPARE(panel.calc.settings.at(0).dataSets.at(0).kind, 0);
        // Gives the chips time to reach their places, which are 48 pixels apart: y = 4 and y = 52.
        QTest::qWait(300);
        QCOMPARE(order->chips.at(0)->pos(), QPoint(6, 4));
        QCOMPARE(order->chips.at(1)->pos(), QPoint(6, 52));

        // "Ok" stores what the chips say.
        dlg->OnOk();
        QVERIFY(data->modified);
        // A second calc object reads the settings back from the collection, so the check covers
        // what was stored and not the panel's live copy.
        CStatsCalc stored(data.get());
        stored.loadSettings();
        QCOMPARE(stored.settings.at(0).dataSets.size(), 2);
    }

    void managerAddsAndDeletesSettings()
    {
        storeStatsSetting({chartSet(0, 0, 15)});
        CStats panel(data.get(), nullptr);
        panel.show();
        panel.loadSettings();
        panel.calc.busy = false;
        CStatsDlgWin window(data.get(), settings.get(), &panel, nullptr);
        CStatsDlg *dlg = window.content;
        {
            SkTest::ModalScript script;
            // The marker in the name leads to a refusal after "Ok", so a third step closes the
            // window that reports it. The count stays at the two settings from storeStatsSetting.
            script.then(SkTest::ModalScript::type(0, "Loans[|]")).then(SkTest::ModalScript::click("Ok"))
                    .then(SkTest::ModalScript::closeWindow()).start();
            dlg->slotAddSetting();
            QVERIFY2(script.problems.isEmpty(), qPrintable(script.problems.join("; ")));
            QCOMPARE(panel.calc.settings.size(), 2);
        }
        {
            SkTest::ModalScript script;
            script.then(SkTest::ModalScript::type(0, "Loans")).then(SkTest::ModalScript::click("Ok")).start();
            dlg->slotAddSetting();
            QCOMPARE(panel.calc.settings.size(), 3);
            // The new setting is appended and selected at once, as index 2 after "Shelf" and
            // "Other".
            QCOMPARE(dlg->settingList->currentRow(), 2);
            QCOMPARE(panel.calc.selectedIndex, 2);
            QVERIFY(dlg->deleteButton->isEnabled());
        }
        {
            SkTest::ModalScript script;
            script.then(SkTest::ModalScript::click("Yes")).start();
            dlg->slotDelSetting();
            QCOMPARE(panel.calc.settings.size(), 2);
            // Deleting the last row moves the selection to the one before it, and the panel's
            // index has to follow.
            QCOMPARE(dlg->settingList->currentRow(), 1);
            QCOMPARE(panel.calc.selectedIndex, 1);
        }
    }

    // "Edit" opens the script editor on the chip; a script holding a marker of the stored text
    // is refused and the chip keeps its script.
    void managerEditsScripts()
    {
        StatDataSet formula;
        formula.name = "Price twice";
        formula.kind = 13;
        formula.width = 15;
        // The formula reads the field "price" through the name f_price.
        formula.script = "f_price * 2";
        storeStatsSetting({formula});
        CStats panel(data.get(), nullptr);
        panel.show();
        panel.loadSettings();
        panel.calc.busy = false;
        CStatsDlgWin window(data.get(), settings.get(), &panel, nullptr);
        CStatsDlg *dlg = window.content;
        dlg->OnItemSelected(dlg->areas.at(CStatsDlg::AreaOrder)->content->chips.at(0));
        QVERIFY(!dlg->editButton->isHidden());
        QCOMPARE(dlg->scriptLine->text(), QStringLiteral("f_price * 2"));
        // Returns a step that runs later, when the editor is open. The text is captured by value
        // because the argument of edit is gone by then.
        auto edit = [](const QString &text) {
            return [text](QWidget *dialog) {
                auto *editor = qobject_cast<CScriptDlgWin *>(dialog);
                QVERIFY(editor);
                editor->content->textEdit->setPlainText(text);
                editor->content->OnOk();
            };
        };
        {
            SkTest::ModalScript script;
            // The first step enters the script and confirms; the second closes the window that
            // refuses it.
            script.then(edit("f_price[,]3")).then(SkTest::ModalScript::closeWindow()).start();
            dlg->slotOnScriptEdit();
            SkTest::verifyFinished(script);
        }
        QCOMPARE(panel.calc.settings.at(0).dataSets.at(0).script, QStringLiteral("f_price * 2"));
        {
            SkTest::ModalScript script;
            script.then(edit("f_price * 3")).start();
            dlg->slotOnScriptEdit();
            SkTest::verifyFinished(script);
        }
        // An accepted script has to arrive in three places: the dialog's line, the live setting
        // and the recalculated value.
        QCOMPARE(dlg->scriptLine->text(), QStringLiteral("f_price * 3"));
        QCOMPARE(panel.calc.settings.at(0).dataSets.at(0).script, QStringLiteral("f_price * 3"));
        QCOMPARE(panel.calc.values.at(0).text, QStringLiteral("2880")); // 3 x (4.5 + 5.5 + ... + 43.5)
        dlg->OnExit();
    }

    // A data set's name longer than its chip ends in an ellipsis instead of a letter cut by the
    // chip's edge: wide letters fill the upper half of the line up to the edge, the ellipsis
    // keeps it empty there.
    void chipNameEndsShortened()
    {
        CSDLItem chip(settings.get(), nullptr);
        chip.resize(150, 40);
        // Forty wide letters cannot fit a chip of 150 pixels, so the name has to be shortened.
        chip.text = QString(40, QLatin1Char('W'));
        QImage image(chip.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            // The same font as the metrics below, since the rows to check are derived from its
            // capital height.
            painter.setFont(chip.font());
            chip.paintChip(&painter, false);
        }
        image.save(SkTest::outputPath("stats") + QStringLiteral("/chip-long-name.png"));
        const QFontMetrics metrics(chip.font());
        // The text's room as the chip lays it out: from x 42 to 8 pixels before the right edge.
        const int right = chip.width() - 8;
        // For a chip 40 pixels high this is 1 + 17 = 18. A capital height of 10 gives a top of 14,
        // so rows 14 to 17 are checked in the five columns 137 to 141, above the dots of the
        // ellipsis.
        const int middle = 1 + (chip.height() - 5) / 2;
        const int top = middle - metrics.capHeight() / 2 + 1;
        QCOMPARE(SkLook::contrastingPixels(image, QRect(right - 5, top, 5, middle - top), 255, 95), 0);
    }

    void managerPictures_data()
    {
        QTest::addColumn<int>("theme");
        QTest::newRow("silver") << 0;
        QTest::newRow("lavender") << 3;
    }

    void managerPictures()
    {
        QFETCH(int, theme);
        settings->theme->setTheme(theme);
        StatDataSet formula;
        formula.name = "Price twice";
        formula.kind = 13;
        formula.width = 15;
        formula.script = "f_price * 2";
        storeStatsSetting({chartSet(0, 0, 15), chartSet(8, 0, 30), chartSet(10, 1, 60), formula});
        CStats panel(data.get(), nullptr);
        panel.show();
        panel.loadSettings();
        panel.calc.busy = false;
        // Index 1 is the pie and index 3 the formula in the list stored above, two chips with
        // different sets of visible fields.
        for (int pick : {1, 3}) {
            CStatsDlgWin window(data.get(), settings.get(), &panel, nullptr);
            CStatsDlg *dlg = window.content;
            dlg->OnItemSelected(dlg->areas.at(CStatsDlg::AreaOrder)->content->chips.at(pick));
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            // Lets the layout and the chips settle before the picture is taken.
            QTest::qWait(350);
            const QString path = SkTest::outputPath("stats") + QStringLiteral("/manager-%1-%2.png")
                                         .arg(pick == 1 ? "pie" : "formula", themeName(settings.get()));
            QVERIFY(window.grab().save(path));
            // The look check comes after saving, so a picture exists for a window in which it
            // finds something.
            const QStringList faults = SkLook::faults(&window);
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
            // Cancels the manager so that the next round starts from the stored settings again.
            dlg->OnExit();
        }
    }
};

// The test class with its Q_OBJECT macro stands in this source file, so the generated moc code is
// included below it.
SK_TEST_MAIN(TestStatsPanel)
#include "tst_statspanel.moc"
