#pragma once

#include "ctranslate.h"

#include <QWidget>

class CAppSettings;
class QLabel;
class QLineEdit;
class QPushButton;

// Content of the shared message, question and input dialog: a text and two buttons whose slots
// leave the result code for the builders of CInfoDlgWin.
class CInfoDlg : public QWidget
{
    Q_OBJECT
public:
    CInfoDlg(CAppSettings *settings, QWidget *parent, double scale, int width);

    // Theme, sizes, flags and placement of the hosting window.
    void initWindow();
    // Wraps the text inside its room; a text that needs more lines than the room holds makes
    // the dialog taller, up to the screen's height, and scrolls beyond that. Everything below
    // the text moves down with the buttons. Runs when the window is shown.
    void fitText();
    QString caption(const char *text) const;

    // Page that "What's New?" opens.
    static QString changeLogAddress;

    QPushButton *okButton;
    QPushButton *cancelButton;
    CAppSettings *settings;
    const CTranslationTable *translations;
    QLineEdit *lineEdit = nullptr;
    QLabel *textLabel;
    int result = -1;
    double scale;
    int dialogWidth;

public slots:
    void OnOk();
    void OnCancel();
    void OnMidle();
    void OnDownload();
    void OnWhatNes();
    void OnBrowseBackUp();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void finish(int code);
    // Centres the hosting window over the main window and keeps it on the screen.
    void placeWindow();
};
