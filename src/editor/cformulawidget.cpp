/*
 * Edits one item's formula through a function shared by all widgets of this class. A confirmed
 * expression replaces formula, marks the field as edited and emits formulaUpdated; nothing here
 * computes the shown value. The function has to be installed before a widget is made, because the
 * constructor sets the button's state once.
 */
#include "cformulawidget.h"

#include "cappsettings.h"
#include "ceditmarker.h"
#include "clineedit.h"
#include "cthemeresources.h"

#include <QPushButton>

namespace {

CFormulaWidget::FormulaEditor &installedEditor()
{
    static CFormulaWidget::FormulaEditor editor = nullptr;
    return editor;
}

} // namespace

void CFormulaWidget::setFormulaEditor(FormulaEditor editor)
{
    installedEditor() = editor;
}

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
    formulaButton->setEnabled(installedEditor() != nullptr);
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
    const FormulaEditor editor = installedEditor();
    if (!editor)
        return;
    // The window is placed over the item editor, a few levels above the field.
    QWidget *above = this;
    // Fewer than five levels end the loop with null, and the editor is then called without a
    // parent.
    for (int i = 0; i < 5 && above; ++i)
        above = above->parentWidget();
    // The editor works on a copy, so a cancelled window leaves formula as it was.
    QString expression = formula;
    if (!editor(dataFile, settings, fieldIndex, above, &expression))
        return;
    formula = expression;
    slotEditedEvent();
    if (!CEditMarker::isUntouched(this))
        *resetFlag = false;
    emit formulaUpdated();
}

void CFormulaWidget::paintEvent(QPaintEvent *event)
{
    CEditMarker::follow(this, display);
    QWidget::paintEvent(event);
}

// The value gets the width less 18 pixels, the button the last 16, with a gap of 2 between.
void CFormulaWidget::resizeEvent(QResizeEvent *)
{
    display->setGeometry(0, 0, width() - 18, height());
    formulaButton->setGeometry(width() - 16, 0, 16, height());
}
