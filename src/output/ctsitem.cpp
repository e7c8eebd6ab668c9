/*
 * Hands settings and parent on to the CFieldChip base class.
 */
#include "ctsitem.h"

CTSItem::CTSItem(CAppSettings *settings, QWidget *parent)
    : CFieldChip(settings, parent)
{ }
