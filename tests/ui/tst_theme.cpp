/*
 * Checks the theme resources: seven colour themes derived from one set of style sheets, the
 * pictures loaded from disk, and the helpers that apply or scale a sheet. One theme object is
 * built in initTestCase and used by nearly every slot, so the selected theme is shared state. A
 * slot that selects another theme sets index 0 again before it ends, because later slots read the
 * current sheets without choosing a theme first. The recolouring slots compare each theme with the
 * untinted sheets of index 0, and the caption slot measures contrast on real rendered pixels.
 */
#include "cthemeresources.h"
#include "sktestenv.h"
#include "uihelpers.h"
#include "uitestsettings.h"

#include <QPainter>
#include <QPushButton>
#include <cmath>
#include <QRegularExpression>

class TestTheme : public QObject
{
    Q_OBJECT
    std::unique_ptr<CThemeResources> theme;

    // Returns the six digits of each colour in order of appearance, without the hash, so two
    // sheets can be compared position by position. For "a:#ffffff;b:#000000" the result is ffffff,
    // 000000.
    static QStringList hexColours(const QString &css)
    {
        QStringList found;
        QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("#([0-9a-fA-F]{6})"))
                                                     .globalMatch(css);
        while (it.hasNext())
            found << it.next().captured(1);
        return found;
    }

private slots:
    void initTestCase()
    {
        auto settings = makeUiSettings();
        // Only the folder is taken from the settings, which are destroyed when this slot returns;
        // the theme object lives on in the member until the test class goes.
        theme.reset(new CThemeResources(settings->appFolder));
    }

    void names()
    {
        // The order matters as much as the names: the other slots pick themes by index, such as 4
        // for Rose and 5 for Moss.
        QCOMPARE(theme->themeNames,
                 QStringList({"Silver", "Blue", "Blue Sky", "Lavender", "Rose", "Moss", "Beige"}));
        QCOMPARE(theme->themes.size(), 7);
    }

    void setTheme_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("current");
        QTest::newRow("one past the end") << 7 << 0;
        QTest::newRow("negative") << -1 << 0;
        QTest::newRow("rose") << 4 << 4;
    }
    void setTheme()
    {
        // Starts from 2 so that an index out of range can be told apart from one that is ignored:
        // 7 and -1 must end at 0, not stay at 2.
        theme->setTheme(2);
        QFETCH(int, index);
        theme->setTheme(index);
        QFETCH(int, current);
        QCOMPARE(theme->currentTheme(), current);
        QCOMPARE(theme->currentSheets[CThemeResources::MainSheet],
                 theme->themes.at(current).sheets.at(0));
        theme->setTheme(0);
    }

    // Every tinted theme keeps white and black, moves greys to the tint at their own
    // lightness, writes lower case, and leaves the four button sheets as "Silver" has them.
    void recolouring_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < 7; ++i)
            QTest::newRow(qPrintable(theme->themeNames.at(i))) << i;
    }
    void recolouring()
    {
        QFETCH(int, index);
        const sThemeStyle &silver = theme->themes.at(0);
        const sThemeStyle &style = theme->themes.at(index);
        for (int kind = 0; kind < CThemeResources::SheetCount; ++kind) {
            const QString &before = silver.sheets.at(kind);
            const QString &after = style.sheets.at(kind);
            const bool button = kind == CThemeResources::OkButtonSheet
                                || kind == CThemeResources::CancelButtonSheet
                                || kind == CThemeResources::GoldButtonSheet
                                || kind == CThemeResources::GreyButtonSheet;
            // For index 0 both sides are the same sheet, and the button sheets must match
            // character for character, so there are no colours to trace.
            if (index == 0 || button) {
                QCOMPARE(after, before);
                continue;
            }
            const QStringList from = hexColours(before);
            const QStringList to = hexColours(after);
            // Must hold before the loop, which reads both lists with the same index.
            QCOMPARE(to.size(), from.size());
            for (int i = 0; i < from.size(); ++i) {
                const QColor old(QLatin1Char('#') + from.at(i));
                const QColor now(QLatin1Char('#') + to.at(i));
                QCOMPARE(to.at(i), to.at(i).toLower());
                // Lightness here is the plain average of the channels with integer division, not
                // the HSL lightness that QColor reports. For #9f9f9f it is 477 / 3 = 159.
                const int lightness = (old.red() + old.green() + old.blue()) / 3;
                if (lightness == 255 || lightness == 0) {
                    QCOMPARE(now.rgb(), old.rgb());
                    continue;
                }
                // Hue comes from the HSL form of the tint but saturation from the HSV form, and
                // the two differ widely for pale tints. For (200, 220, 255) the HSV saturation is
                // 55, while the HSL one is 255 and would turn greys into vivid blue.
                QCOMPARE(now.rgb(),
                         QColor::fromHsl(style.tint.hslHue(), style.tint.hsvSaturation(), lightness)
                                 .rgb());
            }
            // Names of colours and the rest of the text are untouched.
            QCOMPARE(QString(after).remove(QRegularExpression(QStringLiteral("#[0-9a-fA-F]{6}"))),
                     QString(before).remove(QRegularExpression(QStringLiteral("#[0-9a-fA-F]{6}"))));
        }
        // Checked against fixed colours as well, since matching index 0 alone would still pass if
        // the base sheet itself changed.
        QVERIFY(style.sheets.at(CThemeResources::OkButtonSheet)
                        .contains(QLatin1String("color: #c0f731")));
        QVERIFY(style.sheets.at(CThemeResources::OkButtonSheet)
                        .contains(QLatin1String("background: #4a4a4a")));
    }

    void recolorStyleSheet_data()
    {
        QTest::addColumn<QString>("css");
        QTest::addColumn<QString>("expected");
        // Builds the expected colour by the same rule as the recolouring slot: 159 is 0x9F, the
        // average of the row's grey. The tint must be the one passed in the test below.
        const QColor grey = QColor::fromHsl(QColor(200, 220, 255).hslHue(),
                                            QColor(200, 220, 255).hsvSaturation(),
                                            159);
        QTest::newRow("white and black") << "a:#ffffff;b:#000000"
                                         << "a:#ffffff;b:#000000";
        QTest::newRow("upper-case grey") << "#9F9F9F" << grey.name();
        // Six characters that are not hex digits count as zero, which makes black, and black is
        // left untinted.
        QTest::newRow("not a number") << "x #zzzzzz y"
                                      << "x #000000 y";
        QTest::newRow("names stay") << "color: white; border: darkgray"
                                    << "color: white; border: darkgray";
        // The six characters after this hash are "/image", and here the text must come through
        // unchanged, or the picture would no longer be found.
        QTest::newRow("picture path with hash")
                << "image: url(/data/C#/images/darrow.png); color: #ffffff"
                << "image: url(/data/C#/images/darrow.png); color: #ffffff";
    }
    void recolorStyleSheet()
    {
        QFETCH(QString, css);
        QFETCH(QString, expected);
        QCOMPARE(CThemeResources::recolorStyleSheet(css, QColor(200, 220, 255)), expected);
    }

    // Button captions stay readable in every theme: Ok and Cancel on their dark grey, and a
    // disabled "Delete" of the common buttons, whose caption must not fade into its face.
    void buttonCaptionsReadable_data()
    {
        QTest::addColumn<int>("themeIndex");
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<double>("least");
        const struct
        {
            const char *name;
            int index;
        } themes[] = {{"silver", 0}, {"blue", 1}, {"rose", 4}, {"moss", 5}};
        for (const auto &t : themes) {
            // Roles 23 and 24 select the Ok and Cancel sheets, role 1 the main sheet. Four themes
            // with three buttons each give twelve rows; the disabled caption only has to reach
            // 2.5.
            QTest::newRow(qPrintable(QStringLiteral("%1 ok").arg(t.name))) << t.index << 23 << true << 4.5;
            QTest::newRow(qPrintable(QStringLiteral("%1 cancel").arg(t.name))) << t.index << 24 << true << 4.5;
            QTest::newRow(qPrintable(QStringLiteral("%1 disabled delete").arg(t.name))) << t.index << 1 << false << 2.5;
        }
    }

    void buttonCaptionsReadable()
    {
        QFETCH(int, themeIndex);
        QFETCH(int, role);
        QFETCH(bool, enabled);
        QFETCH(double, least);
        theme->setTheme(themeIndex);
        QWidget host;
        host.resize(120, 40);
        QPushButton button(role == 23 ? QStringLiteral("Ok") : role == 24 ? QStringLiteral("Cancel") : QStringLiteral("Delete"), &host);
        button.setGeometry(20, 10, 80, 20);
        theme->applyStyle(&button, role);
        button.setEnabled(enabled);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        const QImage image = button.grab().toImage();
        // The picture is already taken, so the shared theme can go back to 0 here, ahead of the
        // contrast check that may end the slot early.
        theme->setTheme(0);
        // Relative luminance as WCAG defines it: each channel is made linear, then weighted,
        // giving 0 for black and 1 for white.
        auto luminance = [](QRgb c) {
            auto channel = [](int v) {
                const double s = v / 255.0;
                return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
        };
        // The face is the most common colour of the caption's row band; the caption is the
        // colour that stands out from it most.
        QHash<QRgb, int> counts;
        // Leaves out 10 columns at each side and 4 rows at top and bottom, so the button's border
        // does not count. An image of 80 by 20 leaves a band of 60 by 12.
        const QRect band(10, 4, image.width() - 20, image.height() - 8);
        for (int y = band.top(); y <= band.bottom(); ++y)
            for (int x = band.left(); x <= band.right(); ++x)
                ++counts[image.pixel(x, y)];
        QRgb face = 0;
        int most = -1;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            if (it.value() > most) {
                most = it.value();
                face = it.key();
            }
        }
        // 1.0 is the ratio of a colour to itself, so a button with no visible caption stays there
        // and fails.
        double best = 1.0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            // The 0.05 on both sides keeps the ratio finite for black; white on black gives 1.05 /
            // 0.05 = 21. The Ok sheet's #c0f731 on #4a4a4a comes to about 7.0, well over 4.5.
            const double a = luminance(face) + 0.05, b = luminance(it.key()) + 0.05;
            best = qMax(best, qMax(a, b) / qMin(a, b));
        }
        QVERIFY2(best >= least, qPrintable(QStringLiteral("caption contrast %1").arg(best)));
    }

    void applyStyle_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<int>("kind");
        // The cast is needed because the column holds int and QTest does not accept an enum value
        // for it.
        QTest::newRow("body") << 0 << int(CThemeResources::BodySheet);
        QTest::newRow("body editors") << 10 << int(CThemeResources::BodySheet);
        QTest::newRow("main 1") << 1 << int(CThemeResources::MainSheet);
        QTest::newRow("main 2") << 2 << int(CThemeResources::MainSheet);
        QTest::newRow("main 14") << 14 << int(CThemeResources::MainSheet);
        // A role without a sheet of its own falls back to the main sheet.
        QTest::newRow("unknown") << 99 << int(CThemeResources::MainSheet);
        QTest::newRow("label") << 9 << int(CThemeResources::LabelSheet);
        QTest::newRow("white") << 16 << int(CThemeResources::WhiteTextSheet);
        QTest::newRow("modifiable") << 20 << int(CThemeResources::ModifiableSheet);
        QTest::newRow("ok") << 23 << int(CThemeResources::OkButtonSheet);
        QTest::newRow("cancel") << 24 << int(CThemeResources::CancelButtonSheet);
        QTest::newRow("tree") << 25 << int(CThemeResources::TreeSheet);
        QTest::newRow("tabs") << 28 << int(CThemeResources::TabBarSheet);
        QTest::newRow("header") << 30 << int(CThemeResources::HeaderSheet);
        // -1 stands for a role that leaves the widget's own sheet alone.
        QTest::newRow("keep") << 3 << -1;
    }
    void applyStyle()
    {
        QFETCH(int, role);
        QFETCH(int, kind);
        theme->setTheme(5);
        QWidget widget;
        // Gives the widget a sheet that no theme sets, so role 3 can be seen to change nothing and
        // the other roles to replace it completely.
        widget.setStyleSheet(QStringLiteral("QWidget { color: red; }"));
        theme->applyStyle(&widget, role);
        QCOMPARE(widget.styleSheet(),
                 kind < 0 ? QStringLiteral("QWidget { color: red; }") : theme->currentSheets[kind]);
        theme->setTheme(0);
    }

    void themeColor()
    {
        const QColor halfRed(255, 0, 0, 128);
        // Under index 0 a colour passes through untouched, its alpha of 128 included.
        QCOMPARE(theme->themeColor(halfRed), halfRed);
        theme->setTheme(1);
        const QColor tinted = theme->themeColor(halfRed);
        QCOMPARE(tinted.alpha(), 255);
        // Pure red averages (255 + 0 + 0) / 3 = 85, and the tinted colour must have that as its
        // HSL lightness. One step of slack covers rounding in the conversion; the alpha is lost
        // and becomes 255.
        QVERIFY(qAbs(tinted.lightness() - 85) <= 1);
        theme->setTheme(0);
    }

    void scaledMarkers_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("font");
        QTest::addColumn<QString>("height");
        QTest::newRow("normal") << 1.0 << "font-size: 12px;"
                                << "height: 22px;";
        // 12 * 1.25 is 15 and 22 * 1.25 is 27.5: a fraction in the item height is kept, not
        // rounded.
        QTest::newRow("1.25") << 1.25 << "font-size: 15px;"
                              << "height: 27.5px;";
        QTest::newRow("big") << 2.0 << "font-size: 24px;"
                             << "height: 44px;";
    }
    void scaledMarkers()
    {
        QFETCH(double, scale);
        QFETCH(QString, font);
        QFETCH(QString, height);
        const QString tree = scaleStyleSheet(theme->currentSheets[CThemeResources::TreeSheet],
                                             scale);
        QVERIFY(!tree.contains(QLatin1String("/*FONT_SCALE_12PX*/")));
        QVERIFY(!tree.contains(QLatin1String("/*TREE_ITEM_HEIGHT_22PX*/")));
        QVERIFY(tree.contains(font));
        QVERIFY(tree.contains(height));
        const QString main = scaleStyleSheet(theme->currentSheets[CThemeResources::MainSheet],
                                             scale);
        QVERIFY(!main.contains(QLatin1String("/*FONT_SCALE_12PX*/")));
        // The unscaled sheet may state the 12 pixel size as plain text or as a marker. Both have
        // to come out at the scaled size, so the count must equal the sum of the two.
        QCOMPARE(main.count(font),
                 theme->currentSheets[CThemeResources::MainSheet].count(
                         QLatin1String("font-size: 12px;"))
                         + theme->currentSheets[CThemeResources::MainSheet].count(
                                 QLatin1String("/*FONT_SCALE_12PX*/")));
    }

    void pictures()
    {
        for (int i = 0; i < CThemeResources::IconCount; ++i)
            QVERIFY2(!theme->icons[i].isNull(), qPrintable(QString::number(i)));
        for (int i = 0; i < CThemeResources::LayoutPictureCount; ++i)
            QVERIFY(!theme->layoutPictures[i].isNull());
        QCOMPARE(theme->statPictures.size(), 15);
        // Copies of one QPixmap share a cache key, so entries 0 to 7 must be the same picture and
        // not eight separately loaded ones; entry 8 is a different one.
        for (int i = 1; i < 8; ++i)
            QCOMPARE(theme->statPictures.at(i).cacheKey(), theme->statPictures.at(0).cacheKey());
        QVERIFY(theme->statPictures.at(8).cacheKey() != theme->statPictures.at(0).cacheKey());
        for (const QImage &image : theme->images.pageFrame)
            QVERIFY(!image.isNull());
        for (const QColor &corner : theme->images.cornerColors)
            QVERIFY(corner.isValid());
        QVERIFY(theme->closeButtonStyle.contains(theme->dataFolder
                                                 + QStringLiteral("images/wtbclosen.png")));
    }

    void missingPicturesStayNull()
    {
        // The folder must not exist. Construction has to succeed anyway, with null pictures and
        // invalid corner colours, while all seven themes are still built because they need no
        // picture.
        CThemeResources empty(SkTest::homePath() + QStringLiteral("/nothing/"));
        QVERIFY(empty.icons[CThemeResources::BoldIcon].availableSizes().isEmpty());
        QVERIFY(empty.layoutPictures[0].isNull());
        QVERIFY(!empty.images.cornerColors[0].isValid());
        QCOMPARE(empty.themes.size(), 7);
    }

    void previewScrollbars()
    {
        const QString css = theme->previewScrollbarCss();
        QVERIFY(css.startsWith(
                QLatin1String("<style> ::-webkit-scrollbar { width: 17px; height: 17px; }")));
        QVERIFY(css.endsWith(QLatin1String(" </style>\r\n")));
        theme->setTheme(3);
        // Recolouring writes lower case and tints greys, so this upper-case grey could survive
        // only in CSS that skipped the recolouring.
        QVERIFY(!theme->previewScrollbarCss().contains(QLatin1String("#AAAAAA")));
        theme->setTheme(0);
    }

    void backgroundGrip_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("grip");
        QTest::addColumn<bool>("dots");
        QTest::newRow("mode 0 always") << 0 << false << true;
        QTest::newRow("mode 1 without") << 1 << false << false;
        QTest::newRow("mode 1 with") << 1 << true << true;
        QTest::newRow("mode 2 without") << 2 << false << false;
    }
    void backgroundGrip()
    {
        QWidget widget;
        widget.resize(60, 40);
        widget.setStyleSheet(QStringLiteral("QWidget { background: #ffffff; }"));
        QImage image(widget.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            QFETCH(int, mode);
            QFETCH(bool, grip);
            theme->paintBackground(&painter, &widget, mode, grip);
        }
        // Compares a pixel 6 in from the bottom right corner, (54, 34), with the centre. The image
        // starts out white and the widget's background is white, so a difference can only come
        // from the grip dots.
        const bool marked = image.pixel(60 - 6, 40 - 6) != image.pixel(30, 20);
        QFETCH(bool, dots);
        QCOMPARE(marked, dots);
    }
};

SK_TEST_MAIN(TestTheme)
#include "tst_theme.moc"
