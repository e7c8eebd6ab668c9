/*
 * Derives a row's kind from the type of its value, and turns clicks and choices into one signal
 * carrying the row itself, so the receiver need not find out which cell was used.
 */
#include "cpwitem.h"

CPWItem::CPWItem(const QString &caption, int kind)
    : caption(caption)
    , kind(kind)
{ }

CPWItem::CPWItem(const QString &caption, const QString &valueText)
    : caption(caption)
    , kind(ROW_TEXT)
    , valueText(valueText)
{ }

CPWItem::CPWItem(const QString &caption, const QColor &colour)
    : caption(caption)
    , kind(ROW_COLOR)
    , color(colour)
{ }

CPWItem::CPWItem(const QString &caption, const QFont &font)
    : caption(caption)
    , kind(ROW_FONT)
    , font(font)
{ }

void CPWItem::OnItemButton()
{
    emit itemButtonClicked(this);
}

void CPWItem::OnItemCombo(int)
{
    emit itemButtonClicked(this);
}
