#pragma once

#include "ctranslate.h"

#include <QStringList>
#include <QWidget>

class CAppSettings;
class CDataFile;
class QComboBox;
class QLabel;
class QPushButton;

// The "Currency, Date Settings" window: where the currency symbol stands, how numbers are
// written, which symbol is used and how dates are written. Ok writes the four settings into
// the collection; the caller marks it modified and refreshes the views.
class CCurSettingsDlg : public QWidget
{
    Q_OBJECT
public:
    CCurSettingsDlg(CDataFile *dataFile, CAppSettings *settings, QWidget *parent);

    QComboBox *positionBox = nullptr;
    QComboBox *formatBox = nullptr;
    QComboBox *currencyBox = nullptr;
    QComboBox *dateBox = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;
    QLabel *labels[4] = {nullptr, nullptr, nullptr, nullptr};
    // The stored pattern of each date entry, and the entries as shown.
    QStringList datePatterns;
    QStringList dateMasks;
    // 0 until Ok was pressed, then 1.
    int result = 0;

public slots:
    void OnOk();
    void OnExit();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString tr2(const char *text) const;

    CAppSettings *settings;
    const CTranslationTable *translations = nullptr;
    CDataFile *dataFile;
};
