/*
 * Builds a ribbon of four tabs, each a row of captioned panels with buttons, and paints the grey
 * gradient behind them. The constructor does the building: for each page it makes a row, adds
 * panels, fills them through the small add helpers and closes the row with a stretching spacer.
 * Settings, theme and translations are reached through the data file and may be null, so the code
 * that uses them here has a fallback. Painting is driven by size: a resize event leads to
 * updateBackground, which redraws one pixmap shared by the four pages and then signals the panels
 * to restyle themselves.
 */
#include "ctab.h"

#include "cappsettings.h"
#include "ccombobutton.h"
#include "cdatafile.h"
#include "cdrawbutton.h"
#include "cfastsearch.h"
#include "cribbonpanel.h"
#include "cthemeresources.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

// Accepts a null dataFile: settings, theme and translations then become null one after the other,
// and the widgets are still built, with untranslated-source texts passed to the translator and no
// theme icons. The order of steps matters. The three pointers must be set before the first helper
// runs, since the helpers read them, and the loops near the end must come after the last panel and
// button have been added.
CTab::CTab(CDataFile *dataFile, QWidget *parent)
    : QWidget(parent)
    , dataFile(dataFile)
{
    settings = dataFile ? dataFile->settings : nullptr;
    theme = settings ? settings->theme : nullptr;
    translations = settings ? settings->translations : nullptr;

    // The tab widget is placed in no layout, so it does not follow the size of the ribbon by
    // itself; updateBackground resizes it by hand.
    tabWidget = new QTabWidget(this);
    // When there is no theme, the end of the constructor reads this sheet back and appends the tab
    // bar offset to it. Setting a new sheet there without the old text would drop the border rule,
    // because setStyleSheet replaces the whole sheet.
    tabWidget->setStyleSheet(QStringLiteral("QTabWidget {border-radius: 3px; border: none;}"));
    // The pages are labels because a label can show the background pixmap and still carry a layout
    // with the panels on top of it.
    mainPage = new QLabel;
    filePage = new QLabel;
    toolsPage = new QLabel;
    helpPage = new QLabel;
    tabWidget->addTab(mainPage, tr2("Main"));
    tabWidget->addTab(filePage, tr2("File"));
    tabWidget->addTab(toolsPage, tr2("Tools"));
    tabWidget->addTab(helpPage, tr2("Help"));
    tabWidget->setCurrentIndex(0);

    mainRow = makeRow(mainPage);

    // The quick buttons are siblings of the tab widget and are created after it, so they stack
    // above it. The save button covers x 1 to 28 and this one x 24 to 51; where they overlap, at x
    // 24 to 28, the save button is on top because it is created later. Both end left of the 65
    // pixels at which the tab bar starts, so moving or widening them means checking that offset
    // too.
    quickOpenButton = new QToolButton(this);
    quickOpenButton->setGeometry(24, 2, 28, 28);
    quickOpenButton->setStyleSheet(quickButtonSheet(QStringLiteral("menuicons/open-s.png"),
                                                    QStringLiteral("menuicons/open-s-h.png")));
    quickSaveButton = new QToolButton(this);
    quickSaveButton->setGeometry(1, 1, 28, 28);
    quickSaveButton->setStyleSheet(quickButtonSheet(QStringLiteral("menuicons/save-s.png"),
                                                    QStringLiteral("menuicons/save-s-h.png")));

    // Main tab.
    listPanel = addPanel(mainPage, mainRow, "List");
    listButton = addLarge(listPanel, false, "List", QStringLiteral("menuicons/list.png"));
    listButton->setCheckable(true);
    // Without a theme the icon passed is null, and addSmall then leaves the button with its text
    // alone.
    heightButton = addSmall(listPanel,
                            "Height",
                            theme ? theme->icons[CThemeResources::RibbonSizeIcon] : QIcon());

    cardsPanel = addPanel(mainPage, mainRow, "Cards");
    cardsSplit = addSplit(cardsPanel, false, "Cards", QStringLiteral("menuicons/thumbnail.png"));
    cardsSplit->mainButton->setCheckable(true);
    cardsManagerButton = addSmall(cardsPanel,
                                  "Manager",
                                  fileIcon(QStringLiteral("menuicons/manager.png")));
    scaleButton = addSmall(cardsPanel, "Scale", fileIcon(QStringLiteral("menuicons/scale.png")));

    detailsPanel = addPanel(mainPage, mainRow, "Details");
    detailsSplit = addSplit(detailsPanel, false, "Details", QStringLiteral("menuicons/details.png"));
    detailsSplit->mainButton->setCheckable(true);
    detailsManagerButton = addSmall(detailsPanel,
                                    "Manager",
                                    fileIcon(QStringLiteral("menuicons/manager.png")));
    templateStyleButton = addSmall(detailsPanel,
                                   "Style",
                                   fileIcon(QStringLiteral("menuicons/manager.png")));
    printButton = addSmall(detailsPanel, "Print", fileIcon(QStringLiteral("bprinter.png")));

    editPanel = addPanel(mainPage, mainRow, "Edit");
    editButton = addLarge(editPanel, false, "Edit", QStringLiteral("menuicons/details.png"));
    editButton->setCheckable(true);

    statisticPanel = addPanel(mainPage, mainRow, "Statistic");
    statSplit = addSplit(statisticPanel, false, "Stat", QStringLiteral("menuicons/statistics.png"));
    statSplit->mainButton->setCheckable(true);
    statManagerButton = addSmall(statisticPanel,
                                 "Manager",
                                 fileIcon(QStringLiteral("menuicons/manager.png")));
    statRefreshButton = addSmall(statisticPanel,
                                 "Refresh",
                                 fileIcon(QStringLiteral("menuicons/refresh.png")));

    filterPanel = addPanel(mainPage, mainRow, "Data");
    // This box has no layout, so its two buttons are positioned by hand: the first takes x 0 to
    // 69, the toggle starts at 71 and is 29 wide, which ends exactly at the box width of 100. A
    // change to one width has to be carried through to the other numbers.
    filterBox = new QWidget;
    filterBox->setFixedSize(100, 22);
    filterButton = new CDrawButton(filterBox);
    filterButton->resize(70, 22);
    filterButton->setIcon(fileIcon(QStringLiteral("filter.png")));
    filterButton->setIconSize(QSize(16, 16));
    filterButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    filterButton->setAutoRaise(true);
    filterButton->setText(tr2("Filter"));
    filterToggleButton = new CDrawButton(filterBox);
    filterToggleButton->setGeometry(71, 0, 29, 22);
    filterToggleButton->setIconSize(QSize(8, 8));
    filterToggleButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    filterToggleButton->setAutoRaise(true);
    filterToggleButton->setToolTip(tr2("On/Off Filter & Search"));
    filterPanel->buttonColumn->addWidget(filterBox, 0, Qt::AlignLeft);
    tagsButton = addSmall(filterPanel,
                          "TAGs",
                          theme ? theme->icons[CThemeResources::TagsIcon] : QIcon());

    sortingPanel = addPanel(mainPage, mainRow, "Sorting");
    sortCombo = addSortCombo(sortingPanel);
    subSortCombo = addSortCombo(sortingPanel);

    searchPanel = addPanel(mainPage, mainRow, "Search");
    searchBox = new CFastSearch(dataFile);
    searchBox->setFixedSize(120, 50);
    searchPanel->buttonColumn->addWidget(searchBox);
    // The button is a child of the search box, not an entry in the panel's column, and sits in the
    // lower part of its 120 by 50 area, from y 24 down. Anything that moves or hides the search
    // box therefore takes this button along.
    searchSettingsButton = new CDrawButton(searchBox);
    searchSettingsButton->move(0, 24);
    searchSettingsButton->setText(tr2("Settings"));
    searchSettingsButton->setIcon(fileIcon(QStringLiteral("menuicons/manager.png")));
    searchSettingsButton->setIconSize(QSize(16, 16));
    searchSettingsButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    searchSettingsButton->setAutoRaise(true);
    // No layout sizes this button, so it has to take its size from its contents, which requires
    // the text, icon and button style to be set first.
    searchSettingsButton->adjustSize();
    // The row is closed after its last panel; a panel added later would land to the right of the
    // spacer, at the far end of the ribbon.
    mainSpacer = closeRow(mainRow);

    // File tab.
    fileRow = makeRow(filePage);
    databasePanel = addPanel(filePage, fileRow, "DataBase");
    openButton = addLarge(databasePanel, true, "Open", QStringLiteral("menuicons/open.png"));
    newButton = addLarge(databasePanel, true, "New", QStringLiteral("menuicons/new.png"));
    saveButton = addLarge(databasePanel, true, "Save", QStringLiteral("menuicons/save.png"));
    saveAsButton = addSmall(databasePanel,
                            "Save As",
                            fileIcon(QStringLiteral("menuicons/save.png")));
    saveTemplateButton = addSmall(databasePanel,
                                  "Save Template",
                                  fileIcon(QStringLiteral("menuicons/save.png")));
    privacyPanel = addPanel(filePage, fileRow, "Privacy");
    passwordButton = addLarge(privacyPanel, true, "Password", QStringLiteral("menuicons/passw.png"));
    transferPanel = addPanel(filePage, fileRow, "Data");
    importSplit = addSplit(transferPanel, true, "Import", QStringLiteral("menuicons/import.png"));
    exportSplit = addSplit(transferPanel, true, "Export", QStringLiteral("menuicons/export.png"));
    backupPanel = addPanel(filePage, fileRow, "Backup");
    backupButton = addLarge(backupPanel, true, "Backup", QStringLiteral("menuicons/backup.png"));
    backupManagerButton = addLarge(backupPanel,
                                   true,
                                   "Manager",
                                   QStringLiteral("menuicons/backup-mgr.png"));
    fileSpacer = closeRow(fileRow);

    // Tools tab.
    toolsRow = makeRow(toolsPage);
    reportPanel = addPanel(toolsPage, toolsRow, "Report");
    reportButton = addLarge(reportPanel, true, "Report", QStringLiteral("menuicons/report.png"));
    collectionPanel = addPanel(toolsPage, toolsRow, "Data");
    defaultValuesButton = addLarge(collectionPanel,
                                   true,
                                   "Default Values",
                                   QStringLiteral("menuicons/def-value.png"));
    editTemplateButton = addLarge(collectionPanel,
                                  true,
                                  "Edit Template",
                                  QStringLiteral("menuicons/templ-edit.png"));
    authorsManagerButton = addLarge(collectionPanel,
                                    true,
                                    "Authors Manager",
                                    QStringLiteral("menuicons/authors.png"));
    dbSettingsButton = addSmall(collectionPanel,
                                "DB Settings",
                                fileIcon(QStringLiteral("menuicons/dbsettings.png")));
    currencyDateButton = addSmall(collectionPanel,
                                  "Currency, Date",
                                  fileIcon(QStringLiteral("menuicons/currency.png")));
    refreshDbButton = addSmall(collectionPanel,
                               "Refresh DB",
                               fileIcon(QStringLiteral("menuicons/refresh.png")));
    fieldsPanel = addPanel(toolsPage, toolsRow, "Fields");
    calculateButton = addLarge(fieldsPanel,
                               true,
                               "Calculate",
                               QStringLiteral("menuicons/def-value.png"));
    appearancePanel = addPanel(toolsPage, toolsRow, "Appearance");
    layoutSplit = addSplit(appearancePanel, true, "Layout", QStringLiteral("menuicons/layout.png"));
    styleSplit = addSplit(appearancePanel, true, "Style", QStringLiteral("menuicons/style.png"));
    settingsPanel = addPanel(toolsPage, toolsRow, "DataBase");
    // This panel's buttons sit unaligned, like those of the Main tab.
    preferencesButton = addLarge(settingsPanel,
                                 false,
                                 "Preferences",
                                 QStringLiteral("menuicons/settings.png"));
    userFilesButton = addLarge(settingsPanel,
                               false,
                               "Files in database",
                               QStringLiteral("menuicons/files.png"));
    addonsPanel = addPanel(toolsPage, toolsRow, "Add-ons");
    updateScriptsButton = addSmall(addonsPanel,
                                   "Update Scripts",
                                   fileIcon(QStringLiteral("menuicons/refresh.png")));
    checkUpdatesButton = addSmall(addonsPanel,
                                  "Check for updates",
                                  fileIcon(QStringLiteral("menuicons/refresh.png")));
    toolsSpacer = closeRow(toolsRow);

    // Help tab.
    helpRow = makeRow(helpPage);
    informationPanel = addPanel(helpPage, helpRow, "Information");
    userGuideButton = addLarge(informationPanel,
                               true,
                               "User Guide",
                               QStringLiteral("menuicons/uguide.png"));
    aboutButton = addLarge(informationPanel, true, "About", QStringLiteral("menuicons/about.png"));
    supportPanel = addPanel(helpPage, helpRow, "Support");
    contactButton = addLarge(supportPanel,
                             true,
                             "Contact Us",
                             QStringLiteral("menuicons/contact.png"));
    featureRequestButton = addLarge(supportPanel,
                                    true,
                                    "Feature Request",
                                    QStringLiteral("menuicons/request.png"));
    bugReportButton = addLarge(supportPanel,
                               true,
                               "Bug Report",
                               QStringLiteral("menuicons/bug-report.png"));
    helpSpacer = closeRow(helpRow);

    // Relies on addPanel having recorded each panel in the list. A panel created in some other way
    // would miss this connection and would not be restyled when updateBackground emits the signal.
    for (CRibbonPanel *panel : qAsConst(panels))
        connect(this, &CTab::signalRepaint, panel, &CRibbonPanel::slotInitStyle);

    // A compact font, so that every tab's panels fit a window of the minimum width. Set on each
    // button: the style sheets of the ribbon would not pass an inherited one on.
    QFont compact = font();
    // The loop below searches the object tree, so it finds a button only once a layout or parent
    // widget has adopted it; a button added after this point would keep its own font. The two
    // quick buttons are plain QToolButton objects and are not matched.
    compact.setPixelSize(11);
    for (CDrawButton *button : findChildren<CDrawButton *>())
        button->setFont(compact);

    // The tab sheet moves the tab bar right of the quick buttons; a ribbon shown before its
    // window styles it must not hide "Main" under them.
    if (theme)
        theme->applyStyle(this, CThemeResources::TabBarRole);
    else
        tabWidget->setStyleSheet(tabWidget->styleSheet()
                                 + QStringLiteral("QTabWidget::tab-bar { left: 65px; }"));
}

// The source text is decoded as UTF-8 and looked up at the time of the call. Widgets store the
// resulting string, so a later change of translations does not alter texts that were already set.
QString CTab::tr2(const char *text) const
{
    return translate(translations, QString::fromUtf8(text));
}

// Folder and name are joined without a separator, so imagesFolder has to end with one: "img/" and
// "filter.png" give "img/filter.png", while "img" would give "imgfilter.png". With no settings the
// folder is empty and the name is used as a relative path.
QIcon CTab::fileIcon(const QString &name) const
{
    const QString folder = settings ? settings->imagesFolder : QString();
    return QIcon(folder + name);
}

// Passing the page to the layout's constructor installs the layout on it, so the page owns the row
// and becomes the parent of widgets added to it.
QHBoxLayout *CTab::makeRow(QLabel *page)
{
    auto *row = new QHBoxLayout(page);
    row->setSpacing(5);
    row->setContentsMargins(6, 3, 3, 3);
    return row;
}

// Panels appear from left to right in the order of the calls. The panel is also appended to the
// list that the constructor later walks to connect the repaint signal, which is why panels should
// be made here.
CRibbonPanel *CTab::addPanel(QLabel *page, QHBoxLayout *row, const char *caption)
{
    auto *panel = new CRibbonPanel(theme, page);
    panel->caption->setText(tr2(caption));
    row->addWidget(panel);
    panels.append(panel);
    return panel;
}

// Puts a button with a 32 pixel icon above its text into the panel's horizontal row, whereas
// addSmall uses the panel's vertical column. The button is created without a parent and gets one
// through the layout.
CDrawButton *CTab::addLarge(CRibbonPanel *panel,
                            bool alignTop,
                            const char *text,
                            const QString &icon)
{
    auto *button = new CDrawButton;
    button->setAutoRaise(true);
    button->setIcon(fileIcon(icon));
    button->setIconSize(QSize(32, 32));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setText(tr2(text));
    // With alignTop the button keeps its preferred size at the top of its cell. The empty
    // alignment instead lets the layout give it the whole cell, as far as its size policy allows.
    panel->buttonRow->addWidget(button, 0, alignTop ? Qt::AlignTop : Qt::Alignment());
    return button;
}

// Takes a ready icon instead of a file name, unlike addLarge, because some callers pass an icon
// held by the theme and others one from fileIcon. A null icon is accepted and skipped.
CDrawButton *CTab::addSmall(CRibbonPanel *panel, const char *text, const QIcon &icon)
{
    auto *button = new CDrawButton;
    button->setAutoRaise(true);
    if (!icon.isNull())
        button->setIcon(icon);
    button->setIconSize(QSize(16, 16));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setText(tr2(text));
    panel->buttonColumn->addWidget(button, 0, Qt::AlignLeft);
    return button;
}

// Only the main half of the split button gets a text and an icon here; callers that need it
// checkable set that on mainButton themselves.
CComboButton *CTab::addSplit(CRibbonPanel *panel,
                             bool alignTop,
                             const char *text,
                             const QString &icon)
{
    auto *split = new CComboButton;
    split->mainButton->setText(tr2(text));
    split->mainButton->setIcon(fileIcon(icon));
    split->mainButton->setIconSize(QSize(32, 32));
    panel->buttonRow->addWidget(split, 0, alignTop ? Qt::AlignTop : Qt::Alignment());
    return split;
}

// The theme styles the combo box when there is one; otherwise it keeps its default look at the
// same fixed size, so the panel's width does not depend on the theme.
QComboBox *CTab::addSortCombo(CRibbonPanel *panel)
{
    auto *combo = new QComboBox;
    combo->setFixedSize(150, 24);
    if (theme)
        theme->applyStyle(combo, 14);
    panel->buttonColumn->addWidget(combo);
    return combo;
}

// The spacer takes up the spare width, which keeps the panels packed to the left. The layout owns
// it and deletes it, so the returned pointer must not be deleted while the item is still in the
// row.
QSpacerItem *CTab::closeRow(QHBoxLayout *row)
{
    auto *spacer = new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Expanding);
    row->addItem(spacer);
    return spacer;
}

// Joins four rules: the base look, then hover, pressed and disabled. The state rules change only
// the image, and the transparent background and missing border carry over from the base rule. The
// state rules have equal weight, so when several match, the later one wins.
QString CTab::quickButtonSheet(const QString &normal, const QString &active) const
{
    const QString folder = settings ? settings->imagesFolder : QString();
    // Qt 5 paints a tool button whose sheet makes the background transparent but leaves the
    // native border as a black box: the border goes too.
    auto rule = [&folder](const QString &state, const QString &image, bool transparent) {
        // The arguments are filled in together in a single call, so a percent sign in the folder
        // path is not taken for a place marker. For the state ":hover", folder "img/" and image
        // "a.png" the result is "QPushButton:hover, QToolButton:hover { image: url(img/a.png); }
        // ".
        return QStringLiteral("QPushButton%1, QToolButton%1 { image: url(%2%3);%4 } ")
                .arg(state,
                     folder,
                     image,
                     transparent ? QStringLiteral(" background: transparent; border: none;")
                                 : QString());
    };
    return rule(QString(), normal, true) + rule(QStringLiteral(":hover"), active, false)
           + rule(QStringLiteral(":pressed"), active, false)
           + rule(QStringLiteral(":disabled"), normal, false);
}

// Has to run after each change of size, since both the tab widget's size and the pixmap are
// derived from the ribbon's current one. It is also the place where theme colours enter the
// pixmap, so new colours show only after another call.
void CTab::updateBackground()
{
    // The tab widget is made two pixels larger each way, so its right and bottom edges fall
    // outside the ribbon and are clipped.
    tabWidget->resize(width() + 2, height() + 2);
    // The size is read back because resize keeps within the widget's minimum and maximum size and
    // may not give exactly what was asked.
    const int tabWidth = tabWidget->width();
    const int tabHeight = tabWidget->height();
    auto tinted = [this](const QColor &colour) {
        return theme ? theme->themeColor(colour) : colour;
    };

    backgroundPixmap = QPixmap(tabWidth, tabHeight);
    backgroundPixmap.fill(tinted(QColor(128, 128, 128)));
    {
        // The inner block ends the painter before the pixmap is handed to the labels; a pixmap
        // should not be shared while a painter is still active on it.
        QPainter painter(&backgroundPixmap);
        painter.setRenderHint(QPainter::Antialiasing, true);
        QLinearGradient gradient(0, 10, 0, tabHeight - 10);
        gradient.setColorAt(0, tinted(QColor(173, 173, 173)));
        // The two stops at 0.219 and 0.22 lie so close together that they make a visible step
        // instead of a smooth blend. At a tab height of 122 the gradient runs from y 10 to 112, so
        // the step falls near y 32.
        gradient.setColorAt(0.219, tinted(QColor(157, 157, 157)));
        gradient.setColorAt(0.22, tinted(QColor(149, 149, 149)));
        gradient.setColorAt(1, tinted(QColor(167, 167, 167)));
        // The outline uses the same gradient as the fill, so no separate border line shows around
        // the shape.
        painter.setPen(QPen(QBrush(gradient), 0, Qt::SolidLine));
        painter.setBrush(gradient);
        // For a tab widget of 1002 by 122 this draws a shape 996 wide and 90 high, from y 16 to
        // 106, which leaves 16 pixels of plain grey above and below.
        painter.drawRoundedRect(QRectF(2, 16, tabWidth - 6, tabHeight - 32), 5, 5);
    }
    for (QLabel *page : {mainPage, filePage, toolsPage, helpPage})
        page->setPixmap(backgroundPixmap);
    // The strip of the tab bar shows what lies behind the ribbon, which Qt 5 does not draw
    // when the ribbon is rendered on its own (pictures, grabs): the ribbon fills it with the
    // colour the window paints there, so the white tab texts always stand on grey.
    QPalette strip = palette();
    strip.setColor(QPalette::Window, tinted(QColor(128, 128, 128)));
    setPalette(strip);
    setAutoFillBackground(true);
    // Comes last so that slots called directly by the signal already find the new pixmap and
    // palette in place.
    emit signalRepaint();
}

// Draws nothing itself. Qt fills the background with the palette colour before calling this, and
// the child widgets paint the rest.
void CTab::paintEvent(QPaintEvent *) { }

// Qt delivers a resize event before a widget is first shown, so the first background is made here
// and the constructor does not need to draw one.
void CTab::resizeEvent(QResizeEvent *)
{
    updateBackground();
}
