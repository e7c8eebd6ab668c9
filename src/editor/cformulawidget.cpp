#include "cformulawidget.h"

#include "cappsettings.h"
#include "ceditmarker.h"
#include "clineedit.h"
#include "cthemeresources.h"

#include <QPushButton>

CFormulaWidget::CFormulaWidget(
        bool *resetFlag, CDataFile *dataFile, CAppSettings *settings, QWidget *parent, int fieldIndex)
    : QWidget(parent)
    , settings(settings)
    , translations(settings ? settings->translations : nullptr)
    , dataFile(dataFile)
    , fieldIndex(fieldIndex)
    , resetFlag(resetFlag ? resetFlag : &ownFlag)
{
    formulaButton = new QPushButton(QStringLiteral("f"), this);
    formulaButton->setToolTip(translate(translations, QStringLiteral("Edit Formula")));
    connect(formulaButton, &QPushButton::clicked, this, &CFormulaWidget::OnEditFormula);
    // The formula editor window comes with the template editor; until then the button is
    // shown but cannot be pressed.
    formulaButton->setEnabled(false);
    display = new CLineEdit(resetFlag, this, this);
    display->setReadOnly(true);
    if (settings && settings->theme) {
        settings->theme->applyStyle(formulaButton, 1);
        settings->theme->applyStyle(display, 10);
    }
}

void CFormulaWidget::slotEditedEvent()
{
    CEditMarker::markOrReset(this, resetFlag);
}

void CFormulaWidget::OnEditFormula()
{
    slotEditedEvent();
    if (CEditMarker::isUntouched(this))
        return;
    *resetFlag = false;
}

void CFormulaWidget::paintEvent(QPaintEvent *event)
{
    CEditMarker::follow(this, display);
    QWidget::paintEvent(event);
}

void CFormulaWidget::resizeEvent(QResizeEvent *)
{
    display->setGeometry(0, 0, width() - 18, height());
    formulaButton->setGeometry(width() - 16, 0, 16, height());
}
