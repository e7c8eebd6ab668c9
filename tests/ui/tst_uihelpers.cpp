/*
 * Checks the free helper functions for window placement, font CSS, rounding, angles and scaling,
 * and the key handling of the dialog base class. Most slots are fed by a _data method whose rows
 * hold the input and the exact result. Many slots share their name with the function they test, so
 * the call needs a leading :: to reach the free function; without it the slot would be found
 * instead. Nothing is shared between slots.
 */
#include "cdialogwin.h"
#include "sktestenv.h"
#include "uihelpers.h"

#include <QLabel>
#include <QLineEdit>
#include <QScreen>

class TestUiHelpers : public QObject
{
    Q_OBJECT
private slots:
    void fitWindowToScreen_data()
    {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QTest::addColumn<QRect>("window");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("inside") << QRect(10, 10, 200, 100) << QPoint(10, 10);
        // The window is moved so that its last column lies one pixel inside the area. With an area
        // of 0 to 799 it starts at 649 and moves to 599, and 599 + 200 - 1 is 798. The bottom edge
        // works the same way.
        QTest::newRow("over the right edge")
                << QRect(area.right() - 150, 10, 200, 100) << QPoint(area.right() - 200, 10);
        QTest::newRow("over the bottom")
                << QRect(10, area.bottom() - 20, 200, 100) << QPoint(10, area.bottom() - 100);
        // When the window cannot fit, its left edge wins, so the title and the start of the
        // content stay reachable.
        QTest::newRow("wider than the screen")
                << QRect(10, 10, area.width() + 300, 100) << QPoint(area.x(), 10);
    }
    void fitWindowToScreen()
    {
        QFETCH(QRect, window);
        QWidget widget;
        widget.setGeometry(window);
        ::fitWindowToScreen(&widget);
        QFETCH(QPoint, expected);
        // The widget was never shown, so it has no frame yet and pos() equals the corner given to
        // setGeometry.
        QCOMPARE(widget.pos(), expected);
        ::fitWindowToScreen(nullptr);
    }

    void fontToCss_data()
    {
        QTest::addColumn<QFont>("font");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("css");
        QFont bold(QStringLiteral("Arial"), 10);
        bold.setBold(true);
        QFont empty;
        empty.setFamily(QString());
        QFont all(QStringLiteral("Verdana"), 9);
        all.setItalic(true);
        all.setUnderline(true);
        // The point size goes into the CSS as a pixel number without conversion, only multiplied
        // by the scale: 10 * 1.5 gives 15px.
        QTest::newRow("bold scaled")
                << bold << 1.5
                << "color:#0000ff; font-size:15px; font-family:Arial; font-weight: bold;";
        // An empty family name is replaced by Arial. The 12px comes from the application's default
        // font, so this row depends on the test environment's font size.
        QTest::newRow("no family")
                << empty << 1.0 << "color:#0000ff; font-size:12px; font-family:Arial;";
        // A font set in pixels (as the program's own font is: its point size is unset), and a
        // scale that rounds to nothing: never a size of zero or less.
        QFont pixels(QStringLiteral("Verdana"));
        pixels.setPixelSize(14);
        QTest::newRow("pixel size") << pixels << 1.0
                                    << "color:#0000ff; font-size:14px; font-family:Verdana;";
        QTest::newRow("tiny scale") << bold << 0.01
                                    << "color:#0000ff; font-size:1px; font-family:Arial; font-weight: bold;";
        // 9 * 0.5 is 4.5 and comes out as 4, so the size is cut and not rounded up.
        QTest::newRow("half size") << all << 0.5
                                   << "color:#0000ff; font-size:4px; font-family:Verdana; "
                                      "font-style: italic; text-decoration: underline;";
    }
    void fontToCss()
    {
        QFETCH(QFont, font);
        QFETCH(double, scale);
        QFETCH(QString, css);
        QCOMPARE(::fontToCss(font, QColor(0, 0, 255), scale), css);
    }

    void styleAlignment()
    {
        QMap<QString, QString> style;
        style[QStringLiteral("Title/Align")] = QStringLiteral("center");
        style[QStringLiteral("Edit/Align")] = QStringLiteral("right");
        QCOMPARE(::styleAlignment(style, true), Qt::Alignment(Qt::AlignHCenter));
        QCOMPARE(::styleAlignment(style, false), Qt::Alignment(Qt::AlignRight));
        // Left gives an empty alignment, not Qt::AlignLeft, so a caller combining flags gets none
        // from it.
        style[QStringLiteral("Edit/Align")] = QStringLiteral("Left");
        QCOMPARE(::styleAlignment(style, false), Qt::Alignment());
    }

    void applyTitleEditStyle()
    {
        QMap<QString, QString> style;
        style[QStringLiteral("Title/Font")] = QFont(QStringLiteral("Arial"), 10).toString();
        style[QStringLiteral("Title/Color")] = QStringLiteral("#ff0000");
        style[QStringLiteral("Edit/Font")] = QFont(QStringLiteral("Verdana"), 8).toString();
        style[QStringLiteral("Edit/Color")] = QStringLiteral("#00ff00");
        QLabel title;
        QLineEdit editor;
        editor.setStyleSheet(QStringLiteral("QLineEdit { border: none; /*STYLE_MOD*/}"));
        QLineEdit plain;
        // Has no marker, so its sheet must stay as it is; the marker is the only place where the
        // style may be put in. The call with this editor also passes no title, which must be
        // accepted.
        plain.setStyleSheet(QStringLiteral("QLineEdit { border: none; }"));
        ::applyTitleEditStyle(&title, &editor, style, 2.0);
        ::applyTitleEditStyle(nullptr, &plain, style, 2.0);
        QCOMPARE(title.styleSheet(),
                 QStringLiteral("color:#ff0000; font-size:20px; font-family:Arial;"));
        QCOMPARE(editor.styleSheet(),
                 QStringLiteral("QLineEdit { border: none; color:#00ff00; font-size:16px; "
                                "font-family:Verdana;}"));
        QCOMPARE(plain.styleSheet(), QStringLiteral("QLineEdit { border: none; }"));
    }

    void roundTo_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("n");
        QTest::addColumn<double>("expected");
        QTest::newRow("half up") << 2.5 << 0 << 3.0;
        // Ties go towards plus infinity, so -2.5 becomes -2, where std::round would give -3.
        QTest::newRow("negative half") << -2.5 << 0 << -2.0;
        // A negative n rounds to the left of the decimal point: 1234 with -2 becomes 12.34, then
        // 12, then 1200.
        QTest::newRow("hundreds") << 1234.0 << -2 << 1200.0;
        // 0.125 has an exact binary form, so this is a true tie and not the result of a
        // representation error.
        QTest::newRow("two places") << 0.125 << 2 << 0.13;
    }
    void roundTo()
    {
        QFETCH(double, x);
        QFETCH(int, n);
        QFETCH(double, expected);
        QCOMPARE(::roundTo(x, n), expected);
    }

    void angleBetween_data()
    {
        QTest::addColumn<QPointF>("a");
        QTest::addColumn<QPointF>("b");
        QTest::addColumn<double>("angle");
        QTest::newRow("quarter") << QPointF(0, 10) << QPointF(10, 0) << 90.0;
        // Swapping the points turns 90 into 270, so the angle is directed from a to b and runs up
        // to 360. With y growing downwards, as on screen, it is measured counter-clockwise.
        QTest::newRow("three quarters") << QPointF(10, 0) << QPointF(0, 10) << 270.0;
        // A point on the centre has no direction, so the result is defined as 0.
        QTest::newRow("b at centre") << QPointF(0, 10) << QPointF(0, 0) << 0.0;
        QTest::newRow("a at centre") << QPointF(0, 0) << QPointF(3, 4) << 0.0;
    }
    void angleBetween()
    {
        QFETCH(QPointF, a);
        QFETCH(QPointF, b);
        QFETCH(double, angle);
        QCOMPARE(::angleBetween(QPointF(0, 0), a, b), angle);
    }

    void fitScale_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QPoint>("offset");
        QTest::newRow("wide") << QSize(200, 100) << QSize(100, 100) << 0.5 << QPoint(0, 25);
        // The smaller of 100 / 50 and 100 / 200 wins, 0.5. The picture becomes 25 wide, and half
        // of the remaining 75 is 37.5, cut to 37.
        QTest::newRow("tall") << QSize(50, 200) << QSize(100, 100) << 0.5 << QPoint(37, 0);
        QTest::newRow("empty picture") << QSize(0, 10) << QSize(100, 100) << 1.0 << QPoint(0, 0);
    }
    void fitScale()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, box);
        // Starts at -1 so that an offset of 0 proves the function wrote it, also for the empty
        // picture.
        int dx = -1;
        int dy = -1;
        QFETCH(double, scale);
        QCOMPARE(::fitScale(picture.width(), picture.height(), box.width(), box.height(), &dx, &dy),
                 scale);
        QFETCH(QPoint, offset);
        QCOMPARE(QPoint(dx, dy), offset);
    }

    void scaledSize()
    {
        QCOMPARE(::scaledSize(QSize(96, 48), 1.5), QSize(144, 72));
        // Halves are rounded up: 2.5 becomes 3 and 1.5 becomes 2.
        QCOMPARE(::scaledSize(QSize(5, 3), 0.5), QSize(3, 2));
    }

    // Keys that would accept a dialog are consumed; Escape closes it as its title bar does;
    // others work as usual.
    void dialogKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("open");
        QTest::newRow("escape") << int(Qt::Key_Escape) << false;
        QTest::newRow("return") << int(Qt::Key_Return) << true;
        QTest::newRow("enter") << int(Qt::Key_Enter) << true;
    }
    void dialogKeys()
    {
        CDialogWin window;
        auto *edit = new QLineEdit(&window);
        window.show();
        edit->setFocus();
        QFETCH(int, key);
        // The key goes to the line edit, which passes on Return, Enter and Escape, so the dialog
        // behind it decides what happens.
        QTest::keyClick(edit, Qt::Key(key));
        QFETCH(bool, open);
        QCOMPARE(window.isVisible(), open);
        // Typing must still work after the key in every row. After Escape the window is merely
        // closed, not destroyed, and the events go straight to the edit.
        QTest::keyClicks(edit, QStringLiteral("ab"));
        QCOMPARE(edit->text(), QStringLiteral("ab"));
    }
};

SK_TEST_MAIN(TestUiHelpers)
#include "tst_uihelpers.moc"
