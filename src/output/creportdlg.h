#pragma once

#include "ctranslate.h"

#include <QWidget>

class CAppSettings;
class CDataFile;
class QToolButton;

// The Report manager's content: six large buttons, one per kind of output. It only records
// which one was pressed; the command that opened it starts that output afterwards.
class CReportDlg : public QWidget
{
    Q_OBJECT
public:
    // What the window's result code means.
    enum RESULT {
        RESULT_NONE = -1,
        RESULT_PDF_LIST = 1,
        RESULT_HTML = 2,
        RESULT_ADVANCED = 3,
        RESULT_FULL_PDF = 4,
        RESULT_CHECKLIST = 5,
        RESULT_CARDS = 6
    };

    CReportDlg(CDataFile *collection, CAppSettings *settings, QWidget *window);

    QToolButton *advancedButton;
    QToolButton *checklistButton;
    QToolButton *cardsButton;
    QToolButton *pdfListButton;
    QToolButton *fullReportButton;
    QToolButton *htmlButton;
    CAppSettings *settings;
    CTranslationTable *translations;
    CDataFile *collection;
    int resultCode = RESULT_NONE;

public slots:
    void OnExit();
    void OnPDF();
    void OnHTML();
    void OnAdvReport();
    void OnFullReport();
    void OnContentList();
    void OnCards();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString caption(const char *text) const;
    // Records the choice, marks the collection modified when asked, and closes the window.
    void choose(int code, bool markModified);
};
