#pragma once

#include <QDialog>

class CAppSettings;
class CEntryDlg;
class CStorage;

// The item editor's window: a resizable modal dialog hosting one CEntryDlg. The shell builds
// one per open collection and reuses it for every edit; it remembers its last size.
class CEntryDlgWin : public QDialog
{
    Q_OBJECT
public:
    CEntryDlgWin(QWidget *parent, CStorage *storage, CAppSettings *settings);
    ~CEntryDlgWin() override;

    // Takes the content back from wherever it was shown (fast editing embeds it elsewhere)
    // and shows every button again.
    void reclaimContent();

    CEntryDlg *content = nullptr;
    int lastWidth = 0;
    int lastHeight = 0;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
};
