#pragma once

#include "ccollectionicons.h"
#include "ctranslate.h"

#include <QImage>
#include <QWidget>

class CAppSettings;
class CDataFile;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

// The "Database Settings" window, in two steps: step 1 the collection's name, icon, maximum
// image size, preview count and quality, author order and the translation request; step 2
// the titles of the fields that stand on an editor page. Finish writes the name, icon, image
// size, author order and titles into the collection; the caller reads the preview choices and
// the translation request back and carries them out.
class CDBStructureDlg : public QWidget
{
    Q_OBJECT
public:
    CDBStructureDlg(CDataFile *dataFile, CAppSettings *settings, QWidget *parent);

    QLineEdit *nameEdit = nullptr;
    QComboBox *imageSizeBox = nullptr;
    QCheckBox *authorOrderBox = nullptr;
    QCheckBox *localiseBox = nullptr;
    QComboBox *previewCountBox = nullptr;
    QComboBox *previewQualityBox = nullptr;
    QListWidget *iconList = nullptr;
    QPushButton *customIconButton = nullptr;
    QPushButton *showAllButton = nullptr;
    QTableWidget *fieldTable = nullptr;
    QPushButton *finishButton = nullptr;
    QPushButton *backButton = nullptr;
    QPushButton *nextButton = nullptr;
    QPushButton *cancelButton = nullptr;
    QWidget *step1 = nullptr;
    QWidget *step2 = nullptr;
    // -1 until Finish succeeded, then 0.
    int result = -1;
    // Set by Finish when the author-order option changed.
    bool authorOrderChanged = false;

    // What the caller reads: the chosen preview count (1 to 3) and quality (1 to 3), and
    // whether the template is to be translated.
    int previewCount() const;
    int previewQuality() const;
    bool localise() const;

public slots:
    void OnStep1();
    void OnStep2();
    void OnOk();
    void OnCancel();
    void OnExit();
    void OnCurLang(bool checked);
    void OnCustomIcon();
    void OnShowAll();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString tr2(const char *text) const;
    void fillFieldTable();
    void closeWindow();

    CAppSettings *settings;
    const CTranslationTable *translations = nullptr;
    CDataFile *dataFile;
    CCollectionIcons icons;
};
