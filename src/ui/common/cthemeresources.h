#pragma once

#include "cthemebase.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>

class QPainter;
class QWidget;

// Pictures of the report designer's page canvas and its element handles.
struct sThemeImages
{
    enum {
        PageLeft,
        PageRight,
        PageTop,
        PageBottom,
        PageLeftTop,
        PageRightTop,
        PageLeftBottom,
        PageRightBottom
    };
    enum { CornerLeftTop, CornerRightTop, CornerLeftBottom, CornerRightBottom };
    enum { ScaleS, RotateS, MoveS, ScaleI, ScaleResI, DataFieldI, DataFieldTitleI, RepImage };

    QImage pageFrame[8];
    QColor cornerColors[4];
    QColor white;
    QImage handles[8];
};

// One colour theme: its style sheets by sheet kind and the tint that produced them.
struct sThemeStyle
{
    QStringList sheets;
    QColor tint = QColor(255, 255, 255);
    bool untinted = false;
};

// The look of every window: style sheets by role, the colour themes, shared icons and
// pictures, and the colour conversions of code that paints by hand. Pictures are read from
// the "images/" folder below the data folder given to the constructor.
class CThemeResources : public CThemeBase
{
public:
    // Role numbers that windows pass to applyStyle. Any number not named here gives the main
    // sheet; KeepStyle leaves the widget alone.
    enum STYLE_ROLE {
        BodyRole = 0,
        MainRole = 1,
        KeepStyle = 3,
        LabelRole = 9,
        EditorBodyRole = 10,
        WhiteTextRole = 15,
        WhitePanelRole = 16,
        WhiteListRole = 17,
        ModifiableRole = 20,
        OkButtonRole = 23,
        CancelButtonRole = 24,
        TreeRole = 25,
        GoldButtonRole = 26,
        GreyButtonRole = 27,
        TabBarRole = 28,
        PanelRole = 29,
        HeaderRole = 30
    };

    // Sheet kinds, in the order a theme stores them.
    enum SheetKind {
        MainSheet,
        BodySheet,
        LabelSheet,
        WhiteTextSheet,
        ModifiableSheet,
        OkButtonSheet,
        CancelButtonSheet,
        TreeSheet,
        GoldButtonSheet,
        GreyButtonSheet,
        TabBarSheet,
        PanelSheet,
        HeaderSheet,
        SheetCount
    };

    enum Icon {
        FilterOnIcon,
        FilterOffIcon,
        RibbonSizeIcon,
        TagsOnIcon,
        TagsIcon,
        BoldIcon,
        ItalicIcon,
        UnderlineIcon,
        IconCount
    };
    enum LayoutPicture {
        LmCont,
        LmCont100,
        LmCont160,
        LmCont190,
        LmCont300,
        LmItem,
        LmItemBig,
        LayoutPictureCount
    };

    explicit CThemeResources(const QString &dataFolder);

    // Makes every settings object created from now on own a theme built on its application
    // folder, and gives the program its base text size (applyBaseFont). Called once by the
    // program and by tests before they create settings, after the application object.
    static void install();
    // Gives the program's text the 12-pixel size that the fixed layouts of its windows are
    // made for (the style sheets set it on most widgets; this covers the others), whatever
    // the desktop's font size.
    static void applyBaseFont();

    void setTheme(int index);
    int currentTheme() const override { return currentThemeIndex; }
    void setCurrentTheme(int index) override { setTheme(index); }
    void applyStyle(QWidget *widget, int role) const;
    // Form with an unused middle argument, kept for windows written against it.
    void applyStyle(QWidget *widget, int, int role) const { applyStyle(widget, role); }
    QString sheetForRole(int role) const;

    QColor themeColor(const QColor &colour) const;
    QString themeStyleSheet(const QString &css) const;
    QString previewScrollbarCss() const;

    static QString recolorStyleSheet(const QString &css, const QColor &tint);
    static bool loadImage(const QString &path, QImage *image);

    // Background of a dialog content widget or panel; called from its paint handler.
    void paintBackground(QPainter *painter, QWidget *widget, int mode, bool grip) const;
    static void setSectionFont(QPainter *painter);
    static void setCaptionFont(QPainter *painter);

    // The "Silver" sheet texts with the picture folder inserted into the image addresses.
    static QStringList silverSheets(const QString &pictureFolder);

    sThemeImages images;
    QString dataFolder;
    QString closeButtonStyle;
    QString currentSheets[SheetCount];
    QString progressStyle;
    QList<sThemeStyle> themes;
    QIcon icons[IconCount];
    QPixmap layoutPictures[LayoutPictureCount];
    QList<QPixmap> statPictures;
    QImage iconListItem;
    QImage iconListCont;
    int currentThemeIndex = 0;
    QStringList themeNames;
};
