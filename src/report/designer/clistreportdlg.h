#pragma once

#include <QWidget>

class CAppSettings;
class QPushButton;

// Content of the "PDF List Report" options window: Ok and Cancel only. result is 1 after Ok.
class CListReportDlg : public QWidget
{
    Q_OBJECT
public:
    CListReportDlg(void *context, CAppSettings *settings, QWidget *parent);

    QPushButton *okButton;
    QPushButton *cancelButton;
    CAppSettings *settings;
    void *context;
    int result = 0;

public slots:
    void OnOk();
    void OnExit();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void closeWindow();
};
