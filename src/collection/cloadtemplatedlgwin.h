#pragma once

#include <QDialog>

class CDataFile;
class CLoadTemplateDlg;

// The window of the online template gallery: resizable, with a maximise button, and closed by
// Escape like any plain dialog. Created with the central widget as parent, run with exec() and
// deleted by the caller.
class CLoadTemplateDlgWin : public QDialog
{
    Q_OBJECT
public:
    CLoadTemplateDlgWin(CDataFile *dataFile, QWidget *parent);

    CLoadTemplateDlg *content = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;
};
