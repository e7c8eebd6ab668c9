#pragma once

#include "cdialogwin.h"

class CAppSettings;
class CBookUpdateDlg;
class CDataFile;
class CStorage;
class QTableWidget;

// The window of the book updater. Return, Enter and Escape are ignored.
class CBookUpdateDlgWin : public CDialogWin
{
    Q_OBJECT
public:
    CBookUpdateDlgWin(CDataFile *data,
                      CAppSettings *settings,
                      QTableWidget *collectionGrid,
                      CStorage *storage,
                      QWidget *parent);

    CBookUpdateDlg *content;
};
