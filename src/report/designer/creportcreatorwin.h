#pragma once

#include "cdialogwin.h"

class CAppSettings;
class CDataFile;
class CReportCreator;

// The report and card designer's window. Callers reach the document through
// content->canvas; windows created without being shown only hold a document to render.
class CReportCreatorWin : public CDialogWin
{
    Q_OBJECT
public:
    CReportCreatorWin(CDataFile *collection, CAppSettings *settings, QWidget *parent, int kind);

    CReportCreator *content;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
};
