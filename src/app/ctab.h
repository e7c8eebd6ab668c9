#pragma once

#include "ctranslate.h"

#include <QList>
#include <QPixmap>
#include <QWidget>

class CAppSettings;
class CComboButton;
class CDataFile;
class CDrawButton;
class CFastSearch;
class CRibbonPanel;
class CThemeResources;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QSpacerItem;
class QTabWidget;
class QToolButton;

// The ribbon across the top of the main window: four tabs of captioned panels, plus the quick
// open and save buttons left of the tab bar. It runs no command itself: the central widget
// connects every control and sets its state. Sizes are plain pixels, never scaled.
class CTab : public QWidget
{
    Q_OBJECT
public:
    CTab(CDataFile *dataFile, QWidget *parent);

    // Rebuilds the page background for the current size and colour theme.
    void updateBackground();

    QTabWidget *tabWidget;
    QLabel *mainPage;
    QLabel *filePage;
    QLabel *toolsPage;
    QLabel *helpPage;
    QToolButton *quickOpenButton;
    QToolButton *quickSaveButton;

    // Main tab.
    CRibbonPanel *listPanel = nullptr;
    CRibbonPanel *cardsPanel = nullptr;
    CRibbonPanel *detailsPanel = nullptr;
    CRibbonPanel *editPanel = nullptr;
    CRibbonPanel *statisticPanel = nullptr;
    CRibbonPanel *filterPanel = nullptr;
    CRibbonPanel *sortingPanel = nullptr;
    CRibbonPanel *searchPanel = nullptr;
    QWidget *filterBox = nullptr;
    CDrawButton *filterButton = nullptr;
    CDrawButton *tagsButton = nullptr;
    CDrawButton *filterToggleButton = nullptr;
    CDrawButton *listButton = nullptr;
    CDrawButton *heightButton = nullptr;
    CComboButton *cardsSplit = nullptr;
    CDrawButton *cardsManagerButton = nullptr;
    CDrawButton *scaleButton = nullptr;
    CComboButton *detailsSplit = nullptr;
    CDrawButton *detailsManagerButton = nullptr;
    CDrawButton *templateStyleButton = nullptr;
    CDrawButton *printButton = nullptr;
    CDrawButton *editButton = nullptr;
    CComboButton *statSplit = nullptr;
    CDrawButton *statManagerButton = nullptr;
    CDrawButton *statRefreshButton = nullptr;
    QComboBox *sortCombo = nullptr;
    QComboBox *subSortCombo = nullptr;
    CFastSearch *searchBox = nullptr;
    CDrawButton *searchSettingsButton = nullptr;

    // File tab.
    CRibbonPanel *databasePanel = nullptr;
    CRibbonPanel *privacyPanel = nullptr;
    CRibbonPanel *transferPanel = nullptr;
    CRibbonPanel *backupPanel = nullptr;
    CDrawButton *openButton = nullptr;
    CDrawButton *newButton = nullptr;
    CDrawButton *saveButton = nullptr;
    CDrawButton *saveAsButton = nullptr;
    CDrawButton *saveTemplateButton = nullptr;
    CDrawButton *passwordButton = nullptr;
    CComboButton *exportSplit = nullptr;
    CComboButton *importSplit = nullptr;
    CDrawButton *backupButton = nullptr;
    CDrawButton *backupManagerButton = nullptr;

    // Tools tab.
    CRibbonPanel *reportPanel = nullptr;
    CRibbonPanel *collectionPanel = nullptr;
    CRibbonPanel *fieldsPanel = nullptr;
    CRibbonPanel *appearancePanel = nullptr;
    CRibbonPanel *settingsPanel = nullptr;
    CRibbonPanel *addonsPanel = nullptr;
    CDrawButton *reportButton = nullptr;
    CDrawButton *defaultValuesButton = nullptr;
    CDrawButton *editTemplateButton = nullptr;
    CDrawButton *authorsManagerButton = nullptr;
    CDrawButton *dbSettingsButton = nullptr;
    CDrawButton *currencyDateButton = nullptr;
    CDrawButton *refreshDbButton = nullptr;
    CDrawButton *calculateButton = nullptr;
    CComboButton *layoutSplit = nullptr;
    CComboButton *styleSplit = nullptr;
    CDrawButton *preferencesButton = nullptr;
    CDrawButton *userFilesButton = nullptr;
    CDrawButton *updateScriptsButton = nullptr;
    CDrawButton *checkUpdatesButton = nullptr;

    // Help tab.
    CRibbonPanel *informationPanel = nullptr;
    CRibbonPanel *supportPanel = nullptr;
    CDrawButton *userGuideButton = nullptr;
    CDrawButton *aboutButton = nullptr;
    CDrawButton *contactButton = nullptr;
    CDrawButton *featureRequestButton = nullptr;
    CDrawButton *bugReportButton = nullptr;

    CThemeResources *theme = nullptr;
    CDataFile *dataFile = nullptr;
    CTranslationTable *translations = nullptr;
    CAppSettings *settings = nullptr;

    QHBoxLayout *mainRow = nullptr;
    QHBoxLayout *fileRow = nullptr;
    QHBoxLayout *toolsRow = nullptr;
    QHBoxLayout *helpRow = nullptr;
    QSpacerItem *mainSpacer = nullptr;
    QSpacerItem *fileSpacer = nullptr;
    QSpacerItem *toolsSpacer = nullptr;
    QSpacerItem *helpSpacer = nullptr;

    QPixmap backgroundPixmap;
    // Every panel, in the order they were built.
    QList<CRibbonPanel *> panels;

signals:
    void signalRepaint();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString tr2(const char *text) const;
    QIcon fileIcon(const QString &name) const;
    QHBoxLayout *makeRow(QLabel *page);
    CRibbonPanel *addPanel(QLabel *page, QHBoxLayout *row, const char *caption);
    CDrawButton *addLarge(CRibbonPanel *panel, bool alignTop, const char *text, const QString &icon);
    CDrawButton *addSmall(CRibbonPanel *panel, const char *text, const QIcon &icon);
    CComboButton *addSplit(CRibbonPanel *panel,
                           bool alignTop,
                           const char *text,
                           const QString &icon);
    QComboBox *addSortCombo(CRibbonPanel *panel);
    QSpacerItem *closeRow(QHBoxLayout *row);
    QString quickButtonSheet(const QString &normal, const QString &active) const;
};
