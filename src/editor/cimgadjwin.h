#pragma once

#include "cdialogwin.h"

class CAppSettings;
class CImgAdj;
class CStorage;

// The modal "Edit Image" window: a fixed 800 x 640 dialog with a close button only, hosting
// the image adjustment content.
class CImgAdjWin : public CDialogWin
{
    Q_OBJECT
public:
    CImgAdjWin(QWidget *parent, CStorage *storage, CAppSettings *settings);

    CImgAdj *content;
};
