#include "cthemeresources.h"

#include "cappsettings.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

namespace {

// The picture folder stands for this text in the sheet templates below.
const QLatin1String kImg("%IMAGES%");

const char *const kControls
        = "QScrollBar:horizontal { height: 17px; margin: 0px; border: 1px solid #DDDDDD; "
          "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #EEEEEE, stop:0.5 #FFFFFF, "
          "stop:1 #F2F2F2); }"
          "QScrollBar:vertical { width: 17px; margin: 0px; border: 1px solid #DDDDDD; "
          "background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #EEEEEE, stop:0.5 #FFFFFF, "
          "stop:1 #F2F2F2); }"
          "QScrollBar::handle:horizontal { min-width: 20px; border: none; border-radius: 4px; "
          "margin: 2px; "
          "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #AAAAAA, stop:1 #AFAFAF); }"
          "QScrollBar::handle:horizontal:hover { "
          "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #A0A0A0, stop:1 #A3A3A3); }"
          "QScrollBar::handle:vertical { min-height: 20px; border: none; border-radius: 4px; "
          "margin: 2px; "
          "background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #AAAAAA, stop:1 #AFAFAF); }"
          "QScrollBar::handle:vertical:hover { "
          "background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #A0A0A0, stop:1 #A3A3A3); }"
          "QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; border: none; "
          "background: transparent; }"
          "QScrollBar::add-page, QScrollBar::sub-page { background: none; }"
          "QCheckBox { background: transparent; border: none; /*STYLE_MOD*/}"
          // The transparent background above also empties the palette that the platform style
          // draws an unticked box with, so the sheet draws the box itself.
          "QCheckBox::indicator { width: 11px; height: 11px; border: 1px solid #777777; "
          "border-radius: 2px; background: #FFFFFF; }"
          "QCheckBox::indicator:checked { image: url(%IMAGES%checkmark.png); }"
          "QCheckBox::indicator:indeterminate { image: url(%IMAGES%checkpart.png); }"
          "QCheckBox::indicator:disabled { background: #DDDDDD; border-color: #AAAAAA; }"
          "QLineEdit { color: black; padding-left: 5px; padding-right: 5px; font-size: 12px; "
          "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #E0E0E0, stop:0.3 #FFFFFF, "
          "stop:0.7 #FFFFFF, stop:1 #E0E0E0); "
          "border: 1px solid #B0B0B0; border-radius: 4px; /*STYLE_MOD*/}"
          "QLineEdit[isMassEdit=\"true\"], QPlainTextEdit[isMassEdit=\"true\"] { background: "
          "#C0C0C0; "
          "border: 1px solid #B0B0B0; border-radius: 4px; /*STYLE_MOD*/}"
          "QLineEdit:disabled, QLineEdit:read-only { background: #DDDDDD; }"
          "QLineEdit:disabled[isMassEdit=\"true\"], QLineEdit:read-only[isMassEdit=\"true\"] { "
          "background: #C0C0C0; }"
          "QTextEdit, QPlainTextEdit { padding-left: 5px; padding-right: 2px; "
          "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #E0E0E0, stop:0.1 #FFFFFF, "
          "stop:0.9 #FFFFFF, stop:1 #E0E0E0); "
          "border: 1px solid #B0B0B0; border-radius: 4px; /*STYLE_MOD*/}"
          "QTextEdit:disabled, QTextEdit:read-only, QPlainTextEdit:disabled, "
          "QPlainTextEdit:read-only { background: #DDDDDD; }"
          "QComboBox { padding: 1px 4px; "
          "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #F0F0F0, stop:0.3 #FFFFFF, "
          "stop:0.7 #FFFFFF, stop:1 #F0F0F0); "
          "border: 1px solid #B0B0B0; border-radius: 4px; }"
          "QComboBox[isMassEdit=\"true\"] { background: #C0C0C0; }"
          "QComboBox:disabled { background: #DDDDDD; }"
          "QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: top right; "
          "width: 15px; "
          "background: #EEEEEE; border-left: 1px solid #B0B0B0; border-top-right-radius: 4px; "
          "border-bottom-right-radius: 4px; }"
          "QComboBox QAbstractItemView { border: 0px solid darkgray; selection-background-color: "
          "#004080; }"
          // Qt 5 paints a combo box's list as menu entries of the combo box itself: the list's
          // selection colour and the ticked entry's indicator are given to those entries too,
          // or the highlighted entry turns into a black bar that hides its text.
          "QComboBox::item { background: transparent; }"
          "QComboBox::item:selected { background: #004080; color: #ffffff; }"
          "QComboBox QAbstractItemView::indicator:checked, QComboBox::indicator:checked { "
          "image: url(%IMAGES%darrow.png); background: black; }"
          "QComboBox::down-arrow { image: url(%IMAGES%darrow.png); }"
          "QComboBox::down-arrow:hover { image: url(%IMAGES%darrowh.png); }"
          "QTableWidget { color: black; background: #ffffff; border: none; border-radius: 4px; "
          "selection-background-color: #8fbae7; selection-color: #ffffff; "
          "alternate-background-color: #e6f0fe; "
          "/*FONT_SCALE_12PX*/}"
          "QHeaderView { background: #ffffff; border: none; }"
          "QHeaderView::section, QTableCornerButton::section { border-radius: 0px; border: none; "
          "border-right: 1px solid #999999; color: #111111; min-height: 25px; "
          "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #dddddd, stop:1 #bbbbbb); }"
          "QHeaderView::up-arrow, QHeaderView::down-arrow { width: 10px; height: 10px; "
          "subcontrol-origin: padding; subcontrol-position: top right; right: 10px; top: 1px; }"
          "QTableWidget QTableCornerButton::section { background: #ffffff; }"
          "QDateEdit, QTimeEdit, QSpinBox { padding-left: 4px; padding-right: 15px; color: black; "
          "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #F0F0F0, stop:0.5 #FFFFFF, "
          "stop:1 #F0F0F0); "
          "border: 1px solid #B0B0B0; border-top-left-radius: 4px; border-bottom-left-radius: 4px; "
          "border-top-right-radius: 0px; border-bottom-right-radius: 0px; /*STYLE_MOD*/}"
          "QDateEdit[isMassEdit=\"true\"], QTimeEdit[isMassEdit=\"true\"], "
          "QSpinBox[isMassEdit=\"true\"] { background: #C0C0C0; }"
          "QSpinBox:disabled { background: #DDDDDD; }"
          "QDateEdit::up-button, QTimeEdit::up-button, QSpinBox::up-button, "
          "QDateEdit::down-button, QTimeEdit::down-button, QSpinBox::down-button { height: 13px; }";

const char *const kMainHead
        = "QWidget { color:black; background: #ffffff; border: 1px solid #777777; border-radius: "
          "4px; /*STYLE_MOD*/ }"
          "QWidget[isPLayout=\"true\"] { color:black; background: #ffffff; border: 0px solid "
          "#99C701; border-radius: 0px; /*STYLE_MOD*/}"
          "QWidget[isMassEdit=\"true\"] { color:black; background: #C0C0C0; border: 1px solid "
          "#777777; border-radius: 4px; }"
          "QToolButton[isRectButton=\"true\"], QPushButton[isRectButton=\"true\"] { color: "
          "#111111; /*FONT_SCALE_12PX*/ "
          "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #eeeeee, stop:0.5 #dddddd, "
          "stop:1 #bbbbbb); "
          "border: none; border-radius: 0px; }"
          "QToolButton[isRectButton=\"true\"]:hover, QPushButton[isRectButton=\"true\"]:hover { "
          "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:0.5 #eeeeee, "
          "stop:1 #cccccc); }"
          "QToolButton[isRectButton=\"true\"]:pressed, QPushButton[isRectButton=\"true\"]:pressed "
          "{ background: #bbbbbb; }"
          "QToolButton[isRectButton=\"true\"]:disabled, "
          "QPushButton[isRectButton=\"true\"]:disabled { color: #5e5e5e; "
          "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #dddddd, stop:0.5 #cccccc, "
          "stop:1 #aaaaaa); }"
          "QPushButton,QToolButton { color: #111111; font-size: 12px; "
          "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #eeeeee, stop:0.5 #dddddd, "
          "stop:1 #bbbbbb); "
          "border: 1px solid #888888; border-radius: 6px; }"
          "QPushButton:hover,QToolButton:hover { "
          "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:0.5 #eeeeee, "
          "stop:1 #cccccc); "
          "border: 1px solid #888888; border-radius: 6px; }"
          "QPushButton:pressed,QToolButton:pressed,QToolButton:checked { background: #bbbbbb; "
          "border: 1px solid #888888; border-radius: 6px; }"
          "QPushButton:disabled,QToolButton:disabled { color: #5e5e5e; "
          "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #dddddd, stop:0.5 #cccccc, "
          "stop:1 #aaaaaa); "
          "border: 1px solid #888888; border-radius: 6px; }";

const char *const kMainLists
        = "QListWidget, QListView { color:black; background: #ffffff; border: 0px solid #777777; "
          "border-radius: 4px; /*STYLE_MOD*/ }"
          "QListWidget[isMassEdit=\"true\"] { color:black; background: #C0C0C0; border: 0px solid "
          "#777777; border-radius: 4px; /*STYLE_MOD*/ }"
          "QListWidget::corner { background: none; border: none; }"
          "QListWidget QLineEdit { border: 1px solid #000000;}";

const char *const kBodyHead
        = "QWidget { color:black; background: #9f9f9f; border: 0px solid #777777; }"
          "QLabel, QScrollArea { background: transparent; border: none; font-size: 10px; }"
          "QMenu { border: 1px solid #bebebe; margin: 0px; padding-left: -1px; /*FONT_SCALE_12PX*/}"
          "QMenu::item:selected { background: #bebebe; }"
          "QMenu::item:disabled { color: #808080; }";

const char *const kWhiteHead
        = "QWidget { color: white; font-size: 12px; background: transparent; border: none; }"
          "QSplitter::handle { background: transparent; }"
          "QTreeWidget, QListWidget, QListView { color: black; background: #ffffff; border: 0px "
          "solid #ababab; border-radius: 0px; /*STYLE_MOD*/ }"
          "QListWidget::corner, QTreeWidget::corner { background: none; border: none; }"
          "QWebView, QGraphicsView { color:black; background: #ffffff; border: 0px solid #99C701; "
          "border-radius: 0px; }";

const char *const kPanelHead
        = "QWidget { color:black; background: qlineargradient(x1: 0, y1: 0, x2: 0.5, y2: 1, stop: "
          "0 #dddddd, stop: 1.0 #bbbbbb); "
          "border: 1px solid #777777; border-radius: 6px; }"
          "QLabel, QScrollArea { background: transparent; border: none; font-size: 10px; }";

// Qt's own windows (page set-up, print) lay out group boxes; under a sheet that gives every
// widget a border the title would stand on the box's first row without room of its own.
const char *const kGroupBoxes = "QGroupBox { margin-top: 1.3em; }"
                                "QGroupBox::title { subcontrol-origin: margin; "
                                "subcontrol-position: top left; }";

const char *const kLabel = "QWidget { background: transparent; border: none; font-size: 12px; }";
const char *const kModifiable
        = "QWidget { background: transparent; border: none; font-size: 12px; /*STYLE_MOD*/ }";

// The coloured captions stand on a dark grey that gives them a readable contrast (above 4.5 to
// 1), hovered and pressed too; a disabled button shows a plain grey caption.
const char *const kOkButton = "QPushButton { background: #4a4a4a; border: none; text-align: "
                              "center; padding: 0px 0px 0px 0px; font-size: 12px; "
                              "margin: 0px 0px 0px 0px; color: #c0f731; border-radius: 6px; }"
                              "QPushButton:hover { background: #5c5c5c; }"
                              "QPushButton:pressed { background: #3a3a3a; }"
                              "QPushButton:disabled { color: #a8a8a8; background: #6a6a6a; }";

const char *const kCancelButton = "QPushButton { background: #4a4a4a; border: none; color: "
                                  "#fbc270; text-align: center; padding: 0px 0px 0px 0px; "
                                  "font-size: 12px; margin: 0px 0px 0px 0px; border-radius: 6px; }"
                                  "QPushButton:hover { background: #5c5c5c; }"
                                  "QPushButton:pressed { background: #3a3a3a; }"
                                  "QPushButton:disabled { color: #a8a8a8; background: #6a6a6a; }";

const char *const kTree
        = "QTreeWidget { show-decoration-selected: 1; selection-background-color: transparent; "
          "border-radius: 0px; /*FONT_SCALE_12PX*/}"
          "QTreeWidget::item { height: 22px; /*TREE_ITEM_HEIGHT_22PX*/ border: 0px solid #d9d9d9; "
          "border-top-color: transparent; border-bottom-color: transparent; }"
          "QTreeWidget::item:hover { background: #d8eafd; border: 0px solid #bfcde4; }"
          "QTreeWidget::item:selected, QTreeWidget::item:selected:active { background: #8fbae7; }"
          "QTreeWidget::item:has-children { margin: 2px; border-radius: 0px; "
          "background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #CCCCCC, stop:1 #EEEEEE); }";

const char *const kGoldButton = "QPushButton, QToolButton {color: #f0d880; font-size: 12px; "
                                "background: transparent; border: none;  border-radius: 5px;}";
const char *const kGreyButton = "QPushButton, QToolButton {color: #808080; font-size: 12px; "
                                "background: transparent; border: none;  border-radius: 5px;}";

const char *const kTabBar = "QTabWidget::tab-bar {alignment: left; left: 65px; top: 1px;}"
                            "QTabBar::tab { color: white; margin-top: 4px; margin-left: 5; "
                            "margin-right: 5; height: 24px; background: transparent; "
                            "padding-left: 5px; padding-right: 5px; border: 0px solid #7f7f7f; "
                            "border-top-left-radius: 2px; border-top-right-radius: 2px; }"
                            "QTabBar::tab:selected { background: qlineargradient(x1:0, y1:0, x2:0, "
                            "y2:1, stop:0 #adadad, stop:0.319 #9d9d9d, "
                            "stop:0.32 #959595, stop:1.0 #a7a7a7); }"
                            "QTabBar::tab:hover { }";

const char *const kHeader = "QLabel {color: white; font-weight:bold; background: "
                            "qlineargradient(x1:0, y1:0, x2:0, y2:1, stop: 0 #c5c5c5, "
                            "stop: 1.0 #b0b2b2); border: 0px;border-bottom-right-radius: 5px;  "
                            "border-bottom-left-radius: 5px; /*STYLE_MOD*/}";

const char *const kProgress = "QProgressBar {color: white; text-align: center; border-radius: 5px;}"
                              "QProgressBar:horizontal {border: 1px solid #173749; background: "
                              "qlineargradient(x1:0, y1:0, x0:1, y1:1, "
                              "stop: 0 #76a5ba, stop: 1 #a3c9da); border-radius: 5px;}"
                              "QProgressBar::chunk:horizontal {background: qlineargradient(x1:0, "
                              "y1:0, x0:1, y1:1, stop: 0 #40a4cc, "
                              "stop: 0.40 #6dd4fa, stop: 0.5 #6dd4fa, stop: 0.9 #1f9acd, stop: 1 "
                              "#24abd6); border-radius: 5px;}";

const char *const kPreviewScrollbars
        = "::-webkit-scrollbar { width: 17px; height: 17px; }"
          "::-webkit-scrollbar-track:vertical { border: 1px solid #DDDDDD; "
          "background: -webkit-linear-gradient(left, #EEEEEE 0%, #FFFFFF 50%, #F2F2F2 100%); }"
          "::-webkit-scrollbar-track:horizontal { border: 1px solid #DDDDDD; "
          "background: -webkit-linear-gradient(top, #EEEEEE 0%, #FFFFFF 50%, #F2F2F2 100%); }"
          "::-webkit-scrollbar-thumb:vertical { height: 50px; border-radius: 12px; "
          "background: -webkit-linear-gradient(left, #EEEEEE 0%, #EEEEEE 20%, #AAAAAA 21%, #AAAAAA "
          "79%, #F2F2F2 80%, #F2F2F2 100%); }"
          "::-webkit-scrollbar-thumb:horizontal { height: 50px; border-radius: 12px; "
          "background: -webkit-linear-gradient(top, #EEEEEE 0%, #EEEEEE 20%, #AAAAAA 21%, #AAAAAA "
          "79%, #F2F2F2 80%, #F2F2F2 100%); }"
          "::-webkit-scrollbar-thumb:vertical:hover { "
          "background: -webkit-linear-gradient(left, #EEEEEE 0%, #EEEEEE 20%, #A0A0A0 21%, #A0A0A0 "
          "79%, #F2F2F2 80%, #F2F2F2 100%); }"
          "::-webkit-scrollbar-thumb:horizontal:hover { "
          "background: -webkit-linear-gradient(top, #EEEEEE 0%, #EEEEEE 20%, #A0A0A0 21%, #A0A0A0 "
          "79%, #F2F2F2 80%, #F2F2F2 100%); }";

struct ThemeDef
{
    const char *name;
    int r, g, b;
};
const ThemeDef kTintedThemes[] = {{"Blue", 200, 220, 255},
                                  {"Blue Sky", 125, 200, 250},
                                  {"Lavender", 204, 185, 240},
                                  {"Rose", 255, 213, 236},
                                  {"Moss", 204, 237, 224},
                                  {"Beige", 233, 213, 192}};

bool keepsSilverText(int kind)
{
    return kind == CThemeResources::OkButtonSheet || kind == CThemeResources::CancelButtonSheet
           || kind == CThemeResources::GoldButtonSheet || kind == CThemeResources::GreyButtonSheet;
}

int sheetKindForRole(int role)
{
    switch (role) {
    case CThemeResources::BodyRole:
    case CThemeResources::EditorBodyRole:
        return CThemeResources::BodySheet;
    case CThemeResources::LabelRole:
        return CThemeResources::LabelSheet;
    case CThemeResources::WhiteTextRole:
    case CThemeResources::WhitePanelRole:
    case CThemeResources::WhiteListRole:
        return CThemeResources::WhiteTextSheet;
    case CThemeResources::ModifiableRole:
        return CThemeResources::ModifiableSheet;
    case CThemeResources::OkButtonRole:
        return CThemeResources::OkButtonSheet;
    case CThemeResources::CancelButtonRole:
        return CThemeResources::CancelButtonSheet;
    case CThemeResources::TreeRole:
        return CThemeResources::TreeSheet;
    case CThemeResources::GoldButtonRole:
        return CThemeResources::GoldButtonSheet;
    case CThemeResources::GreyButtonRole:
        return CThemeResources::GreyButtonSheet;
    case CThemeResources::TabBarRole:
        return CThemeResources::TabBarSheet;
    case CThemeResources::PanelRole:
        return CThemeResources::PanelSheet;
    case CThemeResources::HeaderRole:
        return CThemeResources::HeaderSheet;
    default:
        return CThemeResources::MainSheet;
    }
}

QColor tintedColour(const QColor &tint, int lightness)
{
    return QColor::fromHsl(tint.hslHue(), tint.hsvSaturation(), lightness, 255);
}

} // namespace

void CThemeResources::install()
{
    applyBaseFont();
    CAppSettings::setThemeInstaller([](CAppSettings *settings) {
        auto *theme = new CThemeResources(settings->appFolder);
        settings->attachTheme(theme, theme);
    });
}

void CThemeResources::applyBaseFont()
{
    QFont font = QApplication::font();
    font.setPixelSize(12);
    QApplication::setFont(font);
}

CThemeResources::CThemeResources(const QString &folder)
{
    dataFolder = folder;
    const QString pictures = dataFolder + QLatin1String("images/");

    static const char *const iconFiles[IconCount] = {"shon.png",
                                                     "shoff.png",
                                                     "rszbut.png",
                                                     "tagson.png",
                                                     "tags.png",
                                                     "text-bold.png",
                                                     "text-italic.png",
                                                     "text-under.png"};
    for (int i = 0; i < IconCount; ++i)
        icons[i] = QIcon(pictures + QLatin1String(iconFiles[i]));

    static const char *const layoutFiles[LayoutPictureCount] = {"lmcont.png",
                                                                "lmcont100.png",
                                                                "lmcont160.png",
                                                                "lmcont190.png",
                                                                "lmcont300.png",
                                                                "lmitem.png",
                                                                "lmitembig.png"};
    for (int i = 0; i < LayoutPictureCount; ++i) {
        QImage image;
        loadImage(pictures + QLatin1String(layoutFiles[i]), &image);
        layoutPictures[i] = QPixmap::fromImage(image);
    }

    loadImage(pictures + QLatin1String("ilitem.png"), &iconListItem);
    loadImage(pictures + QLatin1String("ilcont.png"), &iconListCont);

    static const char *const statFiles[15] = {"statcomp32.png",
                                              "statcomp32.png",
                                              "statcomp32.png",
                                              "statcomp32.png",
                                              "statcomp32.png",
                                              "statcomp32.png",
                                              "statcomp32.png",
                                              "statcomp32.png",
                                              "pchart32.png",
                                              "lchart32.png",
                                              "cchart32.png",
                                              "sum32.png",
                                              "average32.png",
                                              "formula32.png",
                                              "script32.png"};
    QPixmap shared;
    for (int i = 0; i < 15; ++i) {
        // The eight plain kinds share one picture object.
        if (i > 0 && i < 8) {
            statPictures.append(shared);
            continue;
        }
        QPixmap pixmap(pictures + QLatin1String(statFiles[i]));
        if (i == 0)
            shared = pixmap;
        statPictures.append(pixmap);
    }

    themeNames.append(QStringLiteral("Silver"));
    progressStyle = QLatin1String(kProgress);
    closeButtonStyle = QLatin1String("QPushButton { background: transparent; image: url(")
                       + pictures + QLatin1String("wtbclosen.png); width: 16px; height: 16px;}");
    sThemeStyle silver;
    silver.untinted = true;
    silver.sheets = silverSheets(pictures);
    themes.append(silver);

    for (const ThemeDef &def : kTintedThemes) {
        themeNames.append(QLatin1String(def.name));
        sThemeStyle theme;
        theme.tint = QColor(def.r, def.g, def.b);
        for (int kind = 0; kind < SheetCount; ++kind) {
            const QString &text = silver.sheets.at(kind);
            theme.sheets.append(keepsSilverText(kind) ? text : recolorStyleSheet(text, theme.tint));
        }
        themes.append(theme);
    }

    setTheme(0);

    static const char *const frameFiles[8] = {"repage-left.png",
                                              "repage-right.png",
                                              "repage-top.png",
                                              "repage-bot.png",
                                              "repage-lt.png",
                                              "repage-rt.png",
                                              "repage-lb.png",
                                              "repage-rb.png"};
    for (int i = 0; i < 8; ++i)
        loadImage(pictures + QLatin1String(frameFiles[i]), &images.pageFrame[i]);
    const QImage &lt = images.pageFrame[sThemeImages::PageLeftTop];
    const int w = lt.width();
    const int h = lt.height();
    const struct
    {
        int picture, x, y;
    } corners[4] = {{sThemeImages::PageLeftTop, 0, 0},
                    {sThemeImages::PageRightTop, w - 1, 0},
                    {sThemeImages::PageLeftBottom, 0, h - 1},
                    {sThemeImages::PageRightBottom, w - 1, h - 1}};
    for (int i = 0; i < 4; ++i) {
        const QImage &picture = images.pageFrame[corners[i].picture];
        // A missing or smaller corner picture leaves its colour invalid instead of reading
        // outside the picture.
        if (picture.valid(corners[i].x, corners[i].y))
            images.cornerColors[i] = picture.pixelColor(corners[i].x, corners[i].y);
    }
    images.white = QColor(255, 255, 255);
    static const char *const handleFiles[8] = {"scale-s.png",
                                               "rotate-s.png",
                                               "move-s.png",
                                               "scale-i.png",
                                               "scale-res-i.png",
                                               "datafield-i.png",
                                               "datafieldtitle-i.png",
                                               "repimage.png"};
    for (int i = 0; i < 8; ++i)
        loadImage(pictures + QLatin1String(handleFiles[i]), &images.handles[i]);
}

QStringList CThemeResources::silverSheets(const QString &pictureFolder)
{
    QString controls = QLatin1String(kControls);
    controls.replace(kImg, pictureFolder);
    QStringList sheets;
    for (int kind = 0; kind < SheetCount; ++kind) {
        switch (kind) {
        case MainSheet:
            sheets << QLatin1String(kMainHead) + controls + QLatin1String(kMainLists) + QLatin1String(kGroupBoxes);
            break;
        case BodySheet:
            sheets << QLatin1String(kBodyHead) + controls + QLatin1String(kGroupBoxes);
            break;
        case LabelSheet:
            sheets << QLatin1String(kLabel);
            break;
        case WhiteTextSheet:
            sheets << QLatin1String(kWhiteHead) + controls + QLatin1String(kGroupBoxes);
            break;
        case ModifiableSheet:
            sheets << QLatin1String(kModifiable);
            break;
        case OkButtonSheet:
            sheets << QLatin1String(kOkButton);
            break;
        case CancelButtonSheet:
            sheets << QLatin1String(kCancelButton);
            break;
        case TreeSheet:
            sheets << QLatin1String(kTree);
            break;
        case GoldButtonSheet:
            sheets << QLatin1String(kGoldButton);
            break;
        case GreyButtonSheet:
            sheets << QLatin1String(kGreyButton);
            break;
        case TabBarSheet:
            sheets << QLatin1String(kTabBar);
            break;
        case PanelSheet:
            sheets << QLatin1String(kPanelHead) + controls;
            break;
        case HeaderSheet:
            sheets << QLatin1String(kHeader);
            break;
        }
    }
    return sheets;
}

void CThemeResources::setTheme(int index)
{
    if (index < 0 || index >= themes.size())
        index = 0;
    currentThemeIndex = index;
    for (int kind = 0; kind < SheetCount; ++kind)
        currentSheets[kind] = themes.at(index).sheets.at(kind);
}

QString CThemeResources::sheetForRole(int role) const
{
    return currentSheets[sheetKindForRole(role)];
}

void CThemeResources::applyStyle(QWidget *widget, int role) const
{
    if (!widget || role == KeepStyle)
        return;
    widget->setStyleSheet(sheetForRole(role));
}

QColor CThemeResources::themeColor(const QColor &colour) const
{
    const sThemeStyle &theme = themes.at(currentThemeIndex);
    if (theme.untinted)
        return colour;
    return tintedColour(theme.tint, (colour.red() + colour.green() + colour.blue()) / 3);
}

QString CThemeResources::themeStyleSheet(const QString &css) const
{
    const sThemeStyle &theme = themes.at(currentThemeIndex);
    if (theme.untinted)
        return css;
    return recolorStyleSheet(css, theme.tint);
}

QString CThemeResources::previewScrollbarCss() const
{
    return themeStyleSheet(QLatin1String("<style> ") + QLatin1String(kPreviewScrollbars)
                           + QLatin1String(" </style>\r\n"));
}

QString CThemeResources::recolorStyleSheet(const QString &css, const QColor &tint)
{
    QString out;
    out.reserve(css.size());
    const int n = css.size();
    int i = 0;
    while (i < n) {
        const QChar c = css.at(i);
        // Addresses of pictures are paths, not colours: a folder name with a "#" in it must
        // reach the style engine intact.
        if (c == QLatin1Char('u') && css.midRef(i, 4) == QLatin1String("url(")) {
            int end = css.indexOf(QLatin1Char(')'), i);
            if (end < 0)
                end = n - 1;
            out += css.midRef(i, end - i + 1);
            i = end + 1;
            continue;
        }
        if (c != QLatin1Char('#')) {
            out += c;
            ++i;
            continue;
        }
        bool ok = false;
        uint v = css.mid(i + 1, 6).toUInt(&ok, 16);
        if (!ok)
            v = 0;
        const int lightness = int(((v >> 16) & 255) + ((v >> 8) & 255) + (v & 255)) / 3;
        const QColor colour = tintedColour(tint, lightness);
        out += QLatin1Char('#');
        out += QString::number(colour.red() * 65536 + colour.green() * 256 + colour.blue(), 16)
                       .rightJustified(6, QLatin1Char('0'));
        i += 7;
    }
    return out;
}

bool CThemeResources::loadImage(const QString &path, QImage *image)
{
    return image->load(path);
}

void CThemeResources::paintBackground(QPainter *painter, QWidget *widget, int mode, bool grip) const
{
    const int w = widget->width();
    const int h = widget->height();
    if (mode == 0) {
        painter->fillRect(0, 0, w, h, themeColor(QColor(128, 128, 128)));
        grip = true;
    } else {
        QStyleOption option(1, 0);
        option.initFrom(widget);
        widget->style()->drawPrimitive(QStyle::PE_Widget, &option, painter, widget);
    }
    if (!grip)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(themeColor(QColor(242, 242, 242)));
    painter->drawEllipse(w - 6, h - 6, 2, 2);
    painter->drawEllipse(w - 10, h - 6, 2, 2);
    painter->drawEllipse(w - 6, h - 10, 2, 2);
    QPainterPath dots;
    dots.addEllipse(w - 6.5, h - 6.5, 2, 2);
    dots.addEllipse(w - 10.5, h - 6.5, 2, 2);
    dots.addEllipse(w - 6.5, h - 10.5, 2, 2);
    painter->fillPath(dots, QBrush(themeColor(QColor(104, 104, 104))));
    painter->restore();
}

void CThemeResources::setSectionFont(QPainter *painter)
{
    QFont font(QStringLiteral("Verdana"), 12);
    font.setBold(false);
    painter->setFont(font);
    painter->setPen(QPen(QColor(40, 40, 40), 1));
}

void CThemeResources::setCaptionFont(QPainter *painter)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(15);
    font.setBold(false);
    painter->setFont(font);
    painter->setPen(QPen(QColor(40, 40, 40), 1));
}
