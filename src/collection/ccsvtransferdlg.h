#pragma once

#include "ctranslate.h"

#include <QWidget>

class CAppSettings;
class CDataFile;
class QComboBox;
class QLabel;
class QPushButton;

// The options of a CSV export (mode 0) or import (mode 1): the cell delimiter and the text
// encoding. The window remembers nothing between uses: the command reads the item data of the
// two boxes' current entries after the window has closed, when `accepted` is 1.
class CCSVTransferDlg : public QWidget
{
    Q_OBJECT
public:
    CCSVTransferDlg(CDataFile *dataFile, CAppSettings *settings, QWidget *parent, int mode);

    // The current entries' item data: a codec name, and ",", ";", a tab or "Auto".
    QString codecName() const;
    QString delimiter() const;

    int mode;
    QComboBox *delimiterBox = nullptr;
    QComboBox *encodingBox = nullptr;
    QLabel *delimiterLabel = nullptr;
    QLabel *encodingLabel = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;
    // 0 until Ok was pressed, then 1.
    int accepted = 0;

public slots:
    void OnOk();
    void OnExit();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString tr2(const char *text) const;

    CDataFile *dataFile;
    CAppSettings *settings;
    const CTranslationTable *translations = nullptr;
};
