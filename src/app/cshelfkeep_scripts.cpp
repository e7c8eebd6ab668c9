// The field calculator with its formula editor, and statistics over the selected or the
// visible items.
#include "cshelfkeep.h"

#include "cappsettings.h"
#include "cdatagrid.h"
#include "cinfodlg.h"
#include "cinfodlgwin.h"
#include "citempreview.h"
#include "clistview.h"
#include "clistwidget.h"
#include "cscriptdlg.h"
#include "cscriptdlgwin.h"
#include "csdlitem.h"
#include "cstats.h"
#include "cstatscalc.h"
#include "cthemeresources.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidgetItem>

#include <memory>

namespace {

// Keys into the collection's options. The formula editor and the calculator exchange the formula
// through the first one, so what gets computed is the stored option and not the text in the
// window's line.
const QString calcScriptOption = QStringLiteral("calcFieldScript");
const QString calcFieldOption = QStringLiteral("calcFieldId");

// Applied twice: to fill the list of destination fields, and again on the chosen field just before
// anything is written.
bool isCalculatorTarget(int type)
{
    return type == CDataFile::FT_NUMBER || type == CDataFile::FT_INTEGER
           || type == CDataFile::FT_RATING;
}

} // namespace

// Asks for consent, then lets the user pick a formula and a destination field; computing starts
// only after the window has closed with result 0. A formula changed through the Edit button is
// stored at once by OnShowFormulaEditor(), so it is kept even when the calculator is then closed
// without Apply.
void CShelfkeep::OnFieldCalculator()
{
    if (dataFile->isNull())
        return;
    const QString question = translate(langTable, QStringLiteral("Recalculation makes irreversible actions."))
                             + QLatin1Char('\n')
                             + translate(langTable, QStringLiteral("Do You want to continue?"));
    // 0 is the consenting answer; any other leaves the options and the items untouched.
    if (CInfoDlgWin::question(translate(langTable, QStringLiteral("Warning")), question, settings, this)
        != 0)
        return;

    // Reading the options stores them with the collection from now on, empty when new.
    QMap<QString, QString> &options = dataFile->options;
    const QString formula = options[calcScriptOption];
    const QString fieldKey = options[calcFieldOption];

    // The general message window serves as the frame: its text is hidden and the controls become
    // children of its content. It lives until the method returns, so the combo box can still be
    // read after exec().
    std::unique_ptr<CInfoDlgWin> window(new CInfoDlgWin(settings, this, 1.0, 400));
    CInfoDlg *content = window->content;
    CThemeResources *theme = settings ? settings->theme : nullptr;
    window->setWindowTitle(translate(langTable, QStringLiteral("Field Calculator")));
    content->textLabel->hide();

    auto *formulaLabel = new QLabel(translate(langTable, QStringLiteral("Formula")), content);
    formulaLabel->setStyleSheet(QStringLiteral("font-size: 12px;"));
    formulaLabel->adjustSize();
    formulaLabel->move(75, 40);
    auto *fieldLabel = new QLabel(translate(langTable, QStringLiteral("Destination Field")), content);
    fieldLabel->setStyleSheet(QStringLiteral("font-size: 12px;"));
    fieldLabel->adjustSize();
    fieldLabel->move(75, 90);

    // Kept in a member so that OnShowFormulaEditor() can show the new formula while this window is
    // open. It is read-only because text typed here would not reach the options. Both ways out
    // after exec() reset it to null, as the widget is destroyed with the window.
    calcFormulaEdit = new QLineEdit(content);
    calcFormulaEdit->setReadOnly(true);
    calcFormulaEdit->setText(formula);
    calcFormulaEdit->setCursorPosition(0);
    calcFormulaEdit->setGeometry(70, 60, 200, 25);
    auto *editButton = new QPushButton(translate(langTable, QStringLiteral("Edit")), content);
    editButton->setGeometry(calcFormulaEdit->x() + calcFormulaEdit->width() + 5,
                            calcFormulaEdit->y(), 60, 25);
    connect(editButton, &QPushButton::clicked, this, &CShelfkeep::OnShowFormulaEditor);

    auto *fieldCombo = new QComboBox(content);
    fieldCombo->setGeometry(70, 110, 263, 25);
    int current = 0;
    for (const CDataFile::sfielddata &field : qAsConst(dataFile->fields)) {
        if (!isCalculatorTarget(field.type))
            continue;
        // The count is taken before the field is added, so it is the index the field is about to
        // get: if two eligible fields are already listed, the remembered one gets index 2. A
        // remembered field that is gone or changed type leaves the first entry chosen.
        if (!fieldKey.isEmpty() && field.key == fieldKey)
            current = fieldCombo->count();
        // The key travels as item data, so fields with equal titles stay distinct.
        fieldCombo->addItem(field.title, field.key);
    }
    fieldCombo->setCurrentIndex(fieldCombo->count() > 0 ? current : -1);
    if (theme) {
        theme->applyStyle(editButton, CThemeResources::MainRole);
        theme->applyStyle(fieldCombo, 14);
    }
    content->okButton->setText(translate(langTable, QStringLiteral("Apply")));
    content->cancelButton->setText(translate(langTable, QStringLiteral("Close")));
    // Closing the window counts as a refusal unless something sets the result to 0 while it runs.
    content->result = -1;
    window->exec();

    if (content->result != 0) {
        calcFormulaEdit = nullptr;
        return;
    }

    // The window stays in sight while the items are computed. Autosave waits meanwhile: the
    // formula engine lets timers run during a long formula.
    window->show();
    suspendAutoSave();
    // Stored before the computation, so the choice is remembered even if the formula fails. With
    // no eligible field the key becomes empty.
    options[calcFieldOption] = fieldCombo->currentIndex() >= 0
                                       ? fieldCombo->currentData().toString()
                                       : QString();
    const int target = dataFile->findFieldByKey(options.value(calcFieldOption));
    // The index test comes first because at() needs a valid index; recalcField() in turn runs only
    // when the target passed.
    const bool targetOk = target >= 0 && isCalculatorTarget(dataFile->fields.at(target).type);
    const bool done = targetOk
                      && dataFile->recalcField(options.value(calcScriptOption),
                                               options.value(calcFieldOption));
    if (done) {
        // Formula fields that read the rewritten field follow it at once.
        for (int i = 0; i < dataFile->records.size(); ++i)
            dataFile->updateFormulas(dataFile->records[i]->values, i);
        dataFile->modified = true;
        refillGrid(true);
        if (listWidget->cardView->isVisible())
            OnThumb();
        preview->refresh();
        preview->slotStatsRefresh();
    }
    // Autosave comes back after the refill but before the closing message, which may stay open for
    // long.
    resumeAutoSave();

    if (done)
        CInfoDlgWin::message(translate(langTable, QStringLiteral("Message")),
                             translate(langTable, QStringLiteral("Recalculation completed")),
                             settings, this);
    else if (!targetOk)
        CInfoDlgWin::message(translate(langTable, QStringLiteral("Error")),
                             translate(langTable, QStringLiteral("There is no Number, Integer or Rating field to write into. No item was changed.")),
                             settings, this);
    else
        CInfoDlgWin::message(translate(langTable, QStringLiteral("Error")),
                             translate(langTable, QStringLiteral("The formula could not be computed for every item. No item was changed.")),
                             settings, this);
    calcFormulaEdit = nullptr;
}

// Edits the formula through a temporary statistics item, since the script window works on such an
// item. The item is declared before the window and is therefore destroyed after it, so the
// window's pointer to it stays valid.
void CShelfkeep::OnShowFormulaEditor()
{
    QMap<QString, QString> &options = dataFile->options;
    std::unique_ptr<CSDLItem> chip(new CSDLItem(settings, nullptr));
    chip->kind = CStatsCalc::KIND_FORMULA;
    chip->script = options[calcScriptOption];
    std::unique_ptr<CScriptDlgWin> window(new CScriptDlgWin(dataFile, settings, chip.get(), this));
    window->exec();
    if (window->content->result == 0) {
        options[calcScriptOption] = chip->script;
        // Null when no calculator window is open; then only the option changes.
        if (calcFormulaEdit) {
            calcFormulaEdit->setText(chip->script);
            calcFormulaEdit->setCursorPosition(0);
        }
    }
}

// Collects record indexes, not grid rows, because sorting makes the two differ. The previous
// subset is dropped first, so repeated calls do not add up.
void CShelfkeep::OnCalcSelectedItemsStat(bool allRows)
{
    if (!preview || !preview->stats)
        return;
    CStats *stats = preview->stats;
    stats->itemSubset.clear();
    CDataGrid *grid = listWidget->grid;
    for (int row = 0; row < grid->rowCount(); ++row) {
        if (!allRows) {
            // The cell in column 0 stands for its row: a row without that cell, or with it
            // unselected, is left out.
            const QTableWidgetItem *cell = grid->item(row, 0);
            if (!cell || !cell->isSelected())
                continue;
        }
        const int record = gridRowRecord(row);
        if (record >= 0)
            stats->itemSubset.append(record);
    }
    // A hidden panel computes nothing now: the subset waits for its next computation, which
    // empties it when it ends.
    preview->slotStatsRefresh();
}

void CShelfkeep::OnCalcSelectedItemsStat()
{
    OnCalcSelectedItemsStat(false);
}

void CShelfkeep::OnCalcVisibleItemsStat()
{
    OnCalcSelectedItemsStat(true);
}
