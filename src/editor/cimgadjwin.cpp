/*
 * Builds the fixed-size dialog around a CImgAdj; the content is a child of the dialog, so Qt
 * deletes it together with the window.
 */
#include "cimgadjwin.h"

#include "cappsettings.h"
#include "cimgadj.h"
#include "ctranslate.h"
#include "uihelpers.h"

CImgAdjWin::CImgAdjWin(QWidget *parent, CStorage *storage, CAppSettings *settings)
    : CDialogWin(parent)
{
    content = new CImgAdj(this, storage, settings);
    content->setGeometry(0, 0, 800, 640);
    setFixedDialogFrame(this,
                        translate(settings ? settings->translations : nullptr,
                                  QStringLiteral("Edit Image")),
                        800,
                        640);
}
