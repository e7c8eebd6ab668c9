#pragma once

#include "ctranslate.h"

#include "cdialogwin.h"

#include <QWidget>

class CAppSettings;
class CDataFile;
class QPushButton;
class QTreeWidget;

// Content of the "Show items with Tags" window: a check tree with one row per list field and
// one row per value with its item count. Ticking some values of a field makes that field
// filter; "Done" writes the choice into the collection.
class CTagsDlg : public QWidget
{
    Q_OBJECT
public:
    CTagsDlg(CDataFile *data, CAppSettings *settings, QWidget *parent);
    ~CTagsDlg() override;

    void fillTree();
    void apply();

    QPushButton *clearButton;
    QPushButton *doneButton;
    QTreeWidget *checkTree;
    CAppSettings *settings;
    const CTranslationTable *langTable;
    CDataFile *dataFile;

public slots:
    void OnExit();
    void OnAll();
    void OnNone();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};

// The window of the tag filter; fixed 400 x 500, centred on the main window.
class CTagsDlgWin : public CDialogWin
{
    Q_OBJECT
public:
    CTagsDlgWin(CDataFile *data, CAppSettings *settings, QWidget *parent);

    CTagsDlg *content;
};
