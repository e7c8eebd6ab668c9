#pragma once

#include "ctranslate.h"
#include "scardsetting.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class CAppSettings;
class CDataFile;
class CReportCanvas;
class CTSContainer;
class CTSItem;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

// The quick cards creator: the user drags fields below and beside the item picture, sets the
// card and picture sizes and a background, sees the card of the first item, and OK opens the
// generated card in the card designer, whose save adds it to the collection's card templates.
class CThumbnailSetting : public QWidget
{
    Q_OBJECT
public:
    CThumbnailSetting(CDataFile *collection, CAppSettings *settings, QWidget *parent);

    // Grid units of the card layout (7.5 creator pixels each) and back, truncated.
    int toGridUnits(int pixels) const { return int(pixels / gridUnit); }
    int fromGridUnits(int units) const { return int(units * gridUnit); }

    // Reads the sizes and the two field lists as they stand into `setting`.
    void readSetting();
    // Sizes the canvas's page for the card, sets its background and lays the card out on it.
    void prepareCard(CReportCanvas *canvas);
    // Lays out the card elements on the canvas's current page.
    void buildCard(CReportCanvas *canvas, int iconField);

    double gridUnit = 7.5;
    QStringList backgroundFiles;
    QPushButton *okButton;
    QPushButton *cancelButton;
    QSpinBox *cardSizeBox;
    QSpinBox *iconSizeBox;
    QComboBox *backgroundBox;
    QLabel *preview;
    // Fields below, fields beside, available fields.
    QList<CTSContainer *> lists;
    CTSItem *selectedChip = nullptr;
    CAppSettings *settings;
    const CTranslationTable *translations;
    CDataFile *collection;
    int created = 0;
    sCardSetting setting;

public slots:
    void OnOk();
    void slotLoadPreview();
    void OnItemSelected(void *chip);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString caption(const char *text) const;
    QString backgroundFolder() const;
    void addChip(CTSContainer *list, int field, int type, bool isTemplate);
    QList<int> chipFields(int list) const;
};
