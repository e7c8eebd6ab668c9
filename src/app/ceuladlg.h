#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

// The end-user agreement shown on a first start, before any other window. It stands alone: no
// settings, theme or translations exist yet. Only "Accept" sets the result to 0.
class CEulaDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CEulaDlg(QWidget *parent = nullptr);

    // The agreement text: plain ASCII, lines separated by CR LF.
    static QString agreementText();

    QPushButton *acceptButton;
    QPushButton *rejectButton;
    QPlainTextEdit *view;
    int result = -1;

public slots:
    void OnOk();
    void OnCancel();
};
