#pragma once

#include "ctranslate.h"

#include <QWidget>

class CAppSettings;
class CDataFile;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// Content of the page properties dialog: a page's title and its icon. It checks nothing; the
// template editor presets it and reads it back after Ok.
class CTEPageDlg : public QWidget
{
    Q_OBJECT
public:
    CTEPageDlg(CDataFile *dataFile, CAppSettings *settings, QWidget *parent);

    CDataFile *dataFile;
    CAppSettings *settings;
    const CTranslationTable *translations;
    int result = -1;
    QPushButton *okButton;
    QPushButton *cancelButton;
    QLineEdit *titleEdit;
    QLabel *titleCaption;
    QLabel *iconCaption;
    QListWidget *iconList;

public slots:
    void OnCancel();
    void OnOk();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};
