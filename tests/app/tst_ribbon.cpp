/*
 * Checks the ribbon and its buttons by building them without a main window, then reading their
 * widgets or the pixels they paint. Button looks are told apart by rendering to an image over a
 * known background, so the tests need no access to the painting code. The ribbon tests each build
 * their own CTab, but all of them share one set of settings, storage and data file made in
 * initTestCase; a test that changes these has to put them back. Tests that depend on layout or
 * mouse clicks show the widget and wait until it is exposed before they measure anything.
 */
#include "cappsettings.h"
#include "ccombobutton.h"
#include "cdatafile.h"
#include "cdrawbutton.h"
#include "cfastsearch.h"
#include "cprogressdialog.h"
#include "cribbonpanel.h"
#include "cstorage.h"
#include "ctab.h"
#include "cthemeresources.h"
#include "sktestenv.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

namespace {
// The test table carries these values as int, which QtTest can store and compare without the type
// being registered.
enum Look { Plain, Hover, Pressed };

// The colour of the top edge's middle pixel tells the looks apart: the hover look outlines the
// outer rectangle dark, the pressed look light, the plain look draws nothing.
Look lookOf(CDrawButton &button)
{
    // Fills the ground with a grey of exactly 128, so a pixel the button leaves alone reads as 128
    // and an outline is either darker or lighter.
    button.setAutoFillBackground(true);
    QPalette palette = button.palette();
    palette.setColor(QPalette::Window, QColor(128, 128, 128));
    palette.setColor(QPalette::Button, QColor(128, 128, 128));
    button.setPalette(palette);
    // Grabbing paints the button once, and a paint clears its hovered flag. Calling this twice in
    // a row can therefore give Hover first and Plain second.
    const QImage image = button.grab().toImage();
    const int grey = qGray(image.pixel(image.width() / 2, 0));
    // For a button 60 px wide the pixel at (30, 0) is read: 128 is Plain, anything below is Hover,
    // anything above is Pressed.
    if (grey == 128)
        return Plain;
    return grey < 128 ? Hover : Pressed;
}
} // namespace

class TestRibbon : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void defaultIconIsTriangle();
    void buttonLooks_data();
    void buttonLooks();
    void paintClearsHover();
    void disabledIconIsGrey_data();
    void disabledIconIsGrey();
    void splitButtonParts();
    void tabsPanelsAndControls_data();
    void tabsPanelsAndControls();
    void textsAreTranslated();
    void quickButtonsAndFixedControls();
    void tabsClearOfQuickButtons();
    void backgroundFollowsSize();
    void textsFit();

private:
    // The data file is given raw pointers to the storage and the settings. Members are destroyed
    // in reverse order of declaration, so keep it last: it then goes before the two it points to.
    std::unique_ptr<CAppSettings> settings;
    std::unique_ptr<CStorage> storage;
    std::unique_ptr<CDataFile> dataFile;
};

void TestRibbon::initTestCase()
{
    // Both installs come before any widget or data file is made, and are done once for the whole
    // run.
    CThemeResources::install();
    CProgressDialog::install();
    settings = std::make_unique<CAppSettings>();
    storage = std::make_unique<CStorage>(nullptr, CStorage::settings());
    dataFile = std::make_unique<CDataFile>(storage.get(), settings.get());
}

void TestRibbon::defaultIconIsTriangle()
{
    const QImage icon = CDrawButton::defaultIcon();
    QCOMPARE(icon.size(), QSize(5, 3));
    // The expected triangle, X for opaque black. Each row is one pixel narrower on either side: 5,
    // 3, then 1.
    const char *rows[] = {"XXXXX", ".XXX.", "..X.."};
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            // Outside the triangle only the alpha is compared, because the colour of a fully
            // transparent pixel has no visible effect.
            const QRgb pixel = icon.pixel(x, y);
            if (rows[y][x] == 'X')
                QCOMPARE(pixel, qRgba(0, 0, 0, 255));
            else
                QCOMPARE(qAlpha(pixel), 0);
        }
    }
}

// The rows fix which state wins: checked beats hovered, a disabled button still shows that it is
// checked, and a disabled button does not show hovering.
void TestRibbon::buttonLooks_data()
{
    QTest::addColumn<bool>("hovered");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("look");
    QTest::newRow("plain") << false << false << true << int(Plain);
    QTest::newRow("hovered") << true << false << true << int(Hover);
    QTest::newRow("checked") << false << true << true << int(Pressed);
    QTest::newRow("hovered and checked") << true << true << true << int(Pressed);
    QTest::newRow("checked but disabled") << false << true << false << int(Pressed);
    QTest::newRow("hovered but disabled") << true << false << false << int(Plain);
}

void TestRibbon::buttonLooks()
{
    QFETCH(bool, hovered);
    QFETCH(bool, checked);
    QFETCH(bool, enabled);
    QFETCH(int, look);
    CDrawButton button;
    button.resize(60, 50);
    button.setCheckable(true);
    button.setChecked(checked);
    button.setEnabled(enabled);
    // The flag is set directly, so the result does not depend on where the mouse pointer is.
    button.hovered = hovered;
    QCOMPARE(int(lookOf(button)), look);
}

// The hovered flag lasts for a single paint. The first grab sees it and the second one, with
// nothing changed in between, has to be plain.
void TestRibbon::paintClearsHover()
{
    CDrawButton button;
    button.resize(60, 50);
    button.hovered = true;
    QCOMPARE(int(lookOf(button)), int(Hover));
    QVERIFY(!button.hovered);
    QCOMPARE(int(lookOf(button)), int(Plain));
}

// The checked row guards the case where the pressed look is drawn: there too the picture has to
// turn grey.
void TestRibbon::disabledIconIsGrey_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("checked");
    QTest::newRow("enabled") << true << false;
    QTest::newRow("disabled") << false << false;
    QTest::newRow("checked but disabled") << false << true;
}

// A disabled button greys its picture as well as its caption.
void TestRibbon::disabledIconIsGrey()
{
    QFETCH(bool, enabled);
    QFETCH(bool, checked);
    // This red has an HSV saturation of about 220 of 255, (220 - 30) / 220, well above the 150
    // asked of an enabled button. A greyed picture has to fall below 60.
    QImage red(32, 32, QImage::Format_ARGB32);
    red.fill(QColor(220, 30, 30));
    CDrawButton button;
    button.resize(60, 60);
    button.setIcon(QIcon(QPixmap::fromImage(red)));
    button.setIconSize(QSize(32, 32));
    button.setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button.setText(QStringLiteral("Print"));
    button.setCheckable(true);
    button.setChecked(checked);
    button.setEnabled(enabled);
    const QImage image = button.grab().toImage();
    // The middle of the icon: 32 px centred in a width of 60 spans 14 to 46, so x is 30; y is half
    // the icon's height below a top edge at 5, so 21.
    const QColor middle = image.pixelColor(30, 5 + 16);
    if (enabled)
        QVERIFY2(middle.hsvSaturation() > 150, qPrintable(middle.name()));
    else
        QVERIFY2(middle.hsvSaturation() < 60, qPrintable(middle.name()));
}

void TestRibbon::splitButtonParts()
{
    CComboButton split;
    split.resize(60, 70);
    split.show();
    // Clicks and sizes are reliable only once the window is really on the screen and its parts are
    // laid out.
    QVERIFY(QTest::qWaitForWindowExposed(&split));
    QCOMPARE(split.arrowButton->height(), 15);
    QVERIFY(split.arrowButton->text().isEmpty());
    QCOMPARE(split.mainButton->iconSize(), QSize(32, 32));
    // Both parts are watched at once, so a click on one that also triggers the other is caught.
    QSignalSpy mainClicks(split.mainButton, &QToolButton::clicked);
    QSignalSpy arrowClicks(split.arrowButton, &QToolButton::clicked);
    QTest::mouseClick(split.arrowButton, Qt::LeftButton);
    QCOMPARE(arrowClicks.count(), 1);
    QCOMPARE(mainClicks.count(), 0);
    QTest::mouseClick(split.mainButton, Qt::LeftButton);
    QCOMPARE(mainClicks.count(), 1);
    QCOMPARE(arrowClicks.count(), 1);

    // The arrow part shows the triangle 5 px below its top, centred.
    split.arrowButton->setAutoFillBackground(true);
    QPalette palette = split.arrowButton->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::Button, Qt::white);
    split.arrowButton->setPalette(palette);
    const QImage image = split.arrowButton->grab().toImage();
    // This is the left edge of the triangle, not its middle: an arrow part 60 px wide gives int(30
    // - 2.5) = 27, and the 5 px wide triangle covers 27 to 31.
    const int centre = int(image.width() / 2.0 - 2.5);
    // The three pixels pin the triangle's place: its top left corner in row 5, its tip two to the
    // right and two down, and bare ground in row 4 just above it.
    QCOMPARE(image.pixel(centre, 5), qRgb(0, 0, 0));
    QCOMPARE(image.pixel(centre + 2, 7), qRgb(0, 0, 0));
    QCOMPARE(image.pixel(centre, 4), qRgb(255, 255, 255));
}

// Each row names a tab by its index and lists its panels from first to last. The lists are
// compared as a whole, so a panel moved, added or renamed has to be changed here as well.
void TestRibbon::tabsPanelsAndControls_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("captions");
    QTest::newRow("Main") << 0 << QStringLiteral("Main")
                          << QStringList {"List",
                                          "Cards",
                                          "Details",
                                          "Edit",
                                          "Statistic",
                                          "Data",
                                          "Sorting",
                                          "Search"};
    QTest::newRow("File") << 1 << QStringLiteral("File")
                          << QStringList {"DataBase", "Privacy", "Data", "Backup"};
    QTest::newRow("Tools")
            << 2 << QStringLiteral("Tools")
            << QStringList {"Report", "Data", "Fields", "Appearance", "DataBase", "Add-ons"};
    QTest::newRow("Help") << 3 << QStringLiteral("Help") << QStringList {"Information", "Support"};
}

void TestRibbon::tabsPanelsAndControls()
{
    QFETCH(int, tab);
    QFETCH(QString, title);
    QFETCH(QStringList, captions);
    CTab ribbon(dataFile.get(), nullptr);
    QCOMPARE(ribbon.tabWidget->count(), 4);
    QCOMPARE(ribbon.tabWidget->currentIndex(), 0);
    QCOMPARE(ribbon.tabWidget->tabText(tab), title);
    QWidget *page = ribbon.tabWidget->widget(tab);
    // Only direct children of the page are taken, in child order, so a panel nested deeper would
    // not be counted.
    QStringList found;
    for (CRibbonPanel *panel :
         page->findChildren<CRibbonPanel *>(QString(), Qt::FindDirectChildrenOnly))
        found << panel->caption->text();
    QCOMPARE(found, captions);
    // Nothing is disabled or checked when the ribbon has just been built.
    for (QAbstractButton *button : page->findChildren<QAbstractButton *>()) {
        QVERIFY2(button->isEnabled(), qPrintable(button->text()));
        QVERIFY2(!button->isChecked(), qPrintable(button->text()));
    }
}

void TestRibbon::textsAreTranslated()
{
    // Has to happen before the ribbon is built, as the texts are looked up during its
    // construction.
    settings->translations->append(qMakePair(QStringLiteral("Main"), QStringLiteral("Haupt")));
    settings->translations->append(
            qMakePair(QStringLiteral("Save As"), QStringLiteral("Speichern unter")));
    CTab ribbon(dataFile.get(), nullptr);
    // The settings are shared with the other tests, so the entries are removed at once. The checks
    // below also show that the ribbon keeps the texts it was built with.
    settings->translations->clear();
    QCOMPARE(ribbon.tabWidget->tabText(0), QStringLiteral("Haupt"));
    QCOMPARE(ribbon.saveAsButton->text(), QStringLiteral("Speichern unter"));
    // A text with no translation entry stays as it is.
    QCOMPARE(ribbon.saveButton->text(), QStringLiteral("Save"));
}

void TestRibbon::quickButtonsAndFixedControls()
{
    CTab ribbon(dataFile.get(), nullptr);
    // The two rectangles overlap on purpose of the expected layout: the save button covers x 1 to
    // 28 and the open button starts at 24.
    QCOMPARE(ribbon.quickOpenButton->geometry(), QRect(24, 2, 28, 28));
    QCOMPARE(ribbon.quickSaveButton->geometry(), QRect(1, 1, 28, 28));
    // The quick buttons belong to the ribbon itself and not to a tab page, so they stay in view
    // when the tab changes.
    QCOMPARE(ribbon.quickOpenButton->parentWidget(), &ribbon);
    QVERIFY(ribbon.quickSaveButton->styleSheet().contains(
            settings->imagesFolder + QStringLiteral("menuicons/save-s-h.png")));
    QCOMPARE(ribbon.sortCombo->size(), QSize(150, 24));
    QCOMPARE(ribbon.sortCombo->count(), 0);
    QCOMPARE(ribbon.searchBox->size(), QSize(120, 50));
    QCOMPARE(ribbon.searchSettingsButton->parentWidget(), ribbon.searchBox);
    QCOMPARE(ribbon.searchSettingsButton->pos(), QPoint(0, 24));
    QCOMPARE(ribbon.filterBox->size(), QSize(100, 22));
    // The toggle fills the right end of the filter box: 71 + 29 = 100, the box's full width.
    QCOMPARE(ribbon.filterToggleButton->geometry(), QRect(71, 0, 29, 22));
    QCOMPARE(ribbon.filterToggleButton->toolTip(), QStringLiteral("On/Off Filter & Search"));
    QVERIFY(!ribbon.filterToggleButton->isCheckable());
    QVERIFY(!ribbon.tagsButton->isCheckable());
    QVERIFY(ribbon.listButton->isCheckable());
    QVERIFY(ribbon.cardsSplit->mainButton->isCheckable());
    QVERIFY(!ribbon.cardsSplit->arrowButton->isCheckable());
    QCOMPARE(ribbon.listButton->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    QCOMPARE(ribbon.heightButton->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    QCOMPARE(ribbon.heightButton->iconSize(), QSize(16, 16));
}

// A ribbon shown on its own, before any window styles it, keeps its tabs clear of the quick
// buttons and shows them on the grey of the window behind it.
void TestRibbon::tabsClearOfQuickButtons()
{
    CTab ribbon(dataFile.get(), nullptr);
    ribbon.resize(900, 135);
    ribbon.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ribbon));
    QTabBar *bar = ribbon.tabWidget->tabBar();
    // The tab's rectangle is relative to the tab bar, while the quick buttons are placed relative
    // to the ribbon. It is moved into the ribbon's coordinates before the two are compared.
    QRect first = bar->tabRect(0);
    first.moveTopLeft(bar->mapTo(&ribbon, first.topLeft()));
    QVERIFY(!first.intersects(ribbon.quickOpenButton->geometry()));
    QVERIFY(!first.intersects(ribbon.quickSaveButton->geometry()));
    const QImage image = ribbon.grab().toImage();
    // Above the tabs, in their top margin.
    QCOMPARE(image.pixelColor(first.center().x(), first.top() + 1), QColor(128, 128, 128));
}

void TestRibbon::backgroundFollowsSize()
{
    CTab ribbon(dataFile.get(), nullptr);
    // Connected before the first resize, so a repaint signalled by that resize is counted.
    QSignalSpy repaints(&ribbon, &CTab::signalRepaint);
    ribbon.resize(900, 135);
    ribbon.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ribbon));
    QVERIFY(repaints.count() >= 1);
    // The tab widget is 2 px larger than the ribbon in both directions: 900 by 135 gives 902 by
    // 137. The background picture and the pages have to follow the same size.
    QCOMPARE(ribbon.tabWidget->size(), QSize(902, 137));
    QCOMPARE(ribbon.backgroundPixmap.size(), QSize(902, 137));
    QCOMPARE(ribbon.mainPage->pixmap(Qt::ReturnByValue).size(), QSize(902, 137));
    QCOMPARE(ribbon.helpPage->pixmap(Qt::ReturnByValue).size(), QSize(902, 137));
}

// Every button is wide enough for its text where it paints it, so no caption is cut or wrapped.
void TestRibbon::textsFit()
{
    CTab ribbon(dataFile.get(), nullptr);
    ribbon.resize(1400, 135);
    ribbon.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ribbon));
    for (int tab = 0; tab < ribbon.tabWidget->count(); ++tab) {
        // A page that has not been shown may not have its final layout, so each tab is made
        // current and the events are processed before its buttons are measured.
        ribbon.tabWidget->setCurrentIndex(tab);
        QApplication::processEvents();
        for (CDrawButton *button : ribbon.tabWidget->widget(tab)->findChildren<CDrawButton *>()) {
            const int textWidth = button->fontMetrics().horizontalAdvance(button->text());
            // With the text below the icon the whole width is free. Beside the icon, its width and
            // 8 px more are taken off: a button of 100 px with a 16 px icon leaves 76.
            const int room = button->toolButtonStyle() == Qt::ToolButtonTextUnderIcon
                                     ? button->width()
                                     : button->width() - button->iconSize().width() - 8;
            QVERIFY2(room >= textWidth,
                     qPrintable(QStringLiteral("%1: %2 < %3")
                                        .arg(button->text())
                                        .arg(room)
                                        .arg(textWidth)));
        }
    }
}

// Supplies main; the moc output has to follow because the Q_OBJECT class is declared in this
// source file.
SK_TEST_MAIN(TestRibbon)
#include "tst_ribbon.moc"
