/*
 * Hands settings and parent on to the CFieldChip base class.
 */
#include "cwclitem.h"

CWCLItem::CWCLItem(CAppSettings *settings, QWidget *parent)
    : CFieldChip(settings, parent)
{ }
