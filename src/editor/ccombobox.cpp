#include "ccombobox.h"

#include "ceditmarker.h"
#include "clineedit.h"

#include <QMouseEvent>

CComboBox::CComboBox(bool *resetFlag, QWidget *parent, QWidget *markerOwner)
    : QComboBox(parent)
    , resetFlag(resetFlag)
    , markerOwner(markerOwner ? markerOwner : this)
{
    QComboBox::setEditable(true);
    comboEdit = new CLineEdit(resetFlag, this, this->markerOwner);
    comboEdit->setReadOnly(true);
    setLineEdit(comboEdit);
    connect(this, QOverload<int>::of(&QComboBox::highlighted), comboEdit, &CLineEdit::slotEditText);
    connect(comboEdit, &CLineEdit::signalPopup, this, &CComboBox::slotOopen);
}

void CComboBox::setEditable(bool editable)
{
    comboEdit->setReadOnly(!editable);
}

void CComboBox::slotOopen()
{
    // A read-only text opens the list like the arrow does, except in a batch: there a click
    // on the text may be a Control-click that only resets the field.
    if (!comboEdit->isReadOnly())
        return;
    const QString marker = CEditMarker::value(this);
    if (!resetFlag || marker.isEmpty() || marker == QLatin1String("false"))
        showPopup();
}

void CComboBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && CEditMarker::flag(resetFlag)
        && CEditMarker::isMarked(markerOwner))
        CEditMarker::set(markerOwner, CEditMarker::untouched());
    QComboBox::mousePressEvent(event);
}
