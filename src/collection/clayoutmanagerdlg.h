#pragma once

#include "cdatafile.h"
#include "ctranslate.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class CAppSettings;
class CLMContainer;
class CLMItem;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

// The "Layout Manager": the collection's item-preview layouts as a list of names; the selected
// one shown as six drop areas of field chips that the user rearranges and restyles. Every
// change goes out through previewData so the preview shows it at once. OK writes the layouts
// into the collection; Cancel leaves them (and the "Hide Empty Fields" flag) as they were.
class CLayoutManagerDlg : public QWidget
{
    Q_OBJECT
public:
    CLayoutManagerDlg(CDataFile *dataFile, CAppSettings *settings, QWidget *parent);
    ~CLayoutManagerDlg() override;

    // Why a name typed for a new layout is refused (empty when it is accepted); the name is
    // tidied (trimmed, inner white space one blank) on the way.
    QString checkNewName(QString *name) const;
    // The sample of the current chip as the sample label shows it.
    QString sampleHtml() const;

    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;
    QComboBox *namePositionBox = nullptr;
    QComboBox *templateBox = nullptr;
    QComboBox *alignBox = nullptr;
    QComboBox *imagePositionBox = nullptr;
    QCheckBox *titleHiddenBox = nullptr;
    QCheckBox *valueHiddenBox = nullptr;
    QCheckBox *hideEmptyBox = nullptr;
    QPushButton *titleFontButton = nullptr;
    QPushButton *valueFontButton = nullptr;
    QPushButton *titleColorButton = nullptr;
    QPushButton *valueColorButton = nullptr;
    QLabel *sampleLabel = nullptr;
    QList<CLMContainer *> areas;
    CLMItem *currentChip = nullptr;
    int accepted = 0;
    QListWidget *layoutList = nullptr;
    QPushButton *newButton = nullptr;
    QPushButton *deleteButton = nullptr;
    QList<CDataFile::layoutType> workingLayouts;
    bool savedHideEmpty = false;
    // Template files whose names the layout text cannot hold; they are not offered.
    QStringList skippedTemplates;

signals:
    void previewData(const CDataFile::layoutType *layout);

public slots:
    void OnOk();
    void OnExit();
    void OnItemSelected(void *chip);
    void OnCurrentIndex5Changed(int index);
    void OnCurrentAlignChanged(int index);
    void OnCurrentAlignNameImage(int index);
    void OnCurrentIndexTemplate(int index);
    void slotAddSetting();
    void slotDelSetting();
    void slotSelectSetting(int row);
    void slotDroped();
    void slotFontTitle();
    void slotFontValue();
    void slotColor();
    void slotColorVal();
    void slotHiddenTitle(bool hidden);
    void slotHiddenValue(bool hidden);
    void slotHiddenEF(bool hide);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QString tr2(const char *text) const;
    void refreshControls();
    void chooseFont(bool title);
    void chooseColor(bool title);
    void closeWindow();
    CDataFile::layoutType *currentLayout();

    CAppSettings *settings;
    const CTranslationTable *translations = nullptr;
    CDataFile *dataFile;
    bool skippedShown = false;
};
