// The template editor's page and field commands and the way the page box, the field list and
// the canvas follow each other.
#include "ctmpleditor.h"

#include "cappsettings.h"
#include "cinfodlgwin.h"
#include "ctefielddlg.h"
#include "ctefielddlgwin.h"
#include "ctepage.h"
#include "ctepagedlg.h"
#include "ctepagedlgwin.h"
#include "ctepageitem.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>

namespace {

// OnMoveSelectedTopage asks this for each selected key: such a field may be part of the selection,
// but its page number is not changed.
bool staysOnItsPage(const QString &key)
{
    return key == QLatin1String("images") || key == QLatin1String("title")
           || key == QLatin1String("authors");
}

} // namespace

// Only the sign of the argument matters, since the page to show is read from pageBox. Commands
// pass -1 after they have changed fields: this resets shownPage, so that loadPage rebuilds the
// boxes even if the page is the same. The selection is dropped in either case, so a caller that
// wants one has to set it afterwards.
void CTmplEditor::OnPageChanged(int index)
{
    selectBox(-1, true);
    if (index < 0)
        shownPage = -1;
    const int current = pageBox->currentIndex();
    if (current >= 0 && current < workingPages.size())
        loadPage(current);
    updateControls();
    update();
}

// Makes the canvas follow the list row: the page of the field is loaded if it is not the current
// one, then its editor box is selected. A row without a valid field index clears the selection.
void CTmplEditor::OnFieldChanged()
{
    const int row = fieldList->currentRow();
    const int field = row >= 0 ? fieldList->item(row)->data(Qt::UserRole).toInt() : -1;
    bool found = false;
    if (field >= 0 && field < workingFields.size()) {
        const CDataFile::sfielddata &data = workingFields.at(field);
        if (data.page != pageBox->currentIndex() + 1) {
            // The page is loaded directly and pageBox follows with its signals blocked.
            // OnPageChanged would start with selectBox(-1, true), which sets the list back to row
            // 0 and so undoes the choice being handled.
            loadPage(data.page - 1);
            const QSignalBlocker blocker(pageBox);
            pageBox->setCurrentIndex(data.page - 1);
        }
        // If either box of the field is already selected, the selection stays as it is, and a
        // group of selected boxes survives the change of row.
        for (const CTEPageItem *box : qAsConst(boxes)) {
            if (box->isSelected() && box->key == data.key)
                found = true;
        }
        if (!found) {
            for (int i = 0; i < boxes.size(); ++i) {
                if (!boxes.at(i)->isNameBox() && boxes.at(i)->key == data.key) {
                    found = true;
                    if (!boxes.at(i)->isSelected())
                        selectBox(i, true);
                    break;
                }
            }
        }
    }
    if (!found) {
        for (CTEPageItem *box : qAsConst(boxes))
            box->setSelected(false);
    }
    updateControls();
    update();
}

void CTmplEditor::OnFieldDoubleClicked(QListWidgetItem *)
{
    // A row whose field has no box on the canvas leaves nothing selected, and the double click
    // then has no effect.
    if (!selectedBoxes().isEmpty())
        OnEditField();
}

// Serves both adding, with a null page, and editing. The outputs are written only if the dialog
// ends with result 0; otherwise false is returned and they stay untouched. The title loses outer
// blanks, inner runs of blanks shrink to one, and it is cut to 32 characters.
bool CTmplEditor::runPageDialog(const CDataFile::spage *page,
                                QString *title,
                                QIcon *icon,
                                bool *iconChosen)
{
    CTEPageDlgWin window(dataFile, settings, this);
    CTEPageDlg *dlg = window.content;
    dlg->titleEdit->setText(page ? page->name : tr2("Add On"));
    if (page) {
        // An item constructed with a list is inserted into it and belongs to it, so nothing has to
        // be deleted here.
        auto *current = new QListWidgetItem(page->icon, tr2("Current"), dlg->iconList);
        Q_UNUSED(current);
    }
    for (int i = 0; i < iconPalette.size(); ++i)
        new QListWidgetItem(iconPalette.at(i).icon,
                            tr2("Icon") + QLatin1Char(' ') + QString::number(i + 1),
                            dlg->iconList);
    // When editing, the page's own icon sits in row 0 and is preselected, so confirming at once
    // keeps it. When adding, the last palette icon is preselected, the same one showPlacedField
    // gives to a page it creates.
    if (dlg->iconList->count() > 0)
        dlg->iconList->setCurrentRow(page ? 0 : dlg->iconList->count() - 1);
    window.exec();
    if (dlg->result != 0)
        return false;
    *title = dlg->titleEdit->text().simplified().left(32);
    QListWidgetItem *chosen = dlg->iconList->currentItem();
    // With nothing chosen, a new page falls back to the first icon, while an edited page keeps its
    // old one because iconChosen is false.
    if (!chosen && !page && dlg->iconList->count() > 0)
        chosen = dlg->iconList->item(0);
    *iconChosen = chosen != nullptr;
    if (chosen)
        *icon = chosen->icon();
    return true;
}

void CTmplEditor::OnAddPage()
{
    // Ten pages are the limit: with 9 one more can be added, with 10 the command does nothing.
    // placeNewField keeps to the same number.
    if (pageBox->count() > 9)
        return;
    QString title;
    QIcon icon;
    bool iconChosen = false;
    if (!runPageDialog(nullptr, &title, &icon, &iconChosen))
        return;
    storeGeometry();
    CDataFile::spage page;
    page.name = title;
    page.icon = icon;
    workingPages.append(page);
    refillPages();
    pageBox->setCurrentIndex(workingPages.size() - 1);
    // The commands end in this order: the boxes are rebuilt, the list is refilled because its rows
    // hold indexes into workingFields, and the list row is then set from the selection.
    OnPageChanged(-1);
    refillFieldList();
    syncListToSelection();
}

void CTmplEditor::OnEditPage()
{
    const int index = pageBox->currentIndex();
    if (index < 0 || index >= workingPages.size())
        return;
    QString title;
    QIcon icon;
    bool iconChosen = false;
    if (!runPageDialog(&workingPages.at(index), &title, &icon, &iconChosen))
        return;
    workingPages[index].name = title;
    if (iconChosen)
        workingPages[index].icon = icon;
    refillPages();
    pageBox->setCurrentIndex(index);
    OnPageChanged(index);
    refillFieldList();
    syncListToSelection();
}

// The page is counted from one. The search reads stored cells and not the widgets, so the callers
// run storeGeometry first; without it a box just dragged would still count at its old place.
bool CTmplEditor::freePlaceOnPage(int page, int *column, int *row) const
{
    QList<QRect> taken;
    for (const CDataFile::sfielddata &field : workingFields) {
        if (field.page != page || field.type == CDataFile::FT_ICON)
            continue;
        for (int pair = 0; pair < 2; ++pair)
            taken << QRect(field.cells[pair] & 0xff, (field.cells[pair] >> 8) & 0xff,
                           field.cellSizes[pair] & 0xff, (field.cellSizes[pair] >> 8) & 0xff);
    }
    return firstFreeSpot(taken, column, row);
}

// Gives the field a page and cells, trying the shown page first: with three pages and the second
// one shown, the order is 2, 1, 3. A return of true means that the field's page does not exist
// yet. showPlacedField adds it after the dialog has been accepted, so a cancelled dialog leaves no
// empty page behind.
bool CTmplEditor::placeNewField(CDataFile::sfielddata *field)
{
    storeGeometry();
    const int shown = pageBox->currentIndex() + 1;
    QList<int> order{shown};
    for (int page = 1; page <= workingPages.size(); ++page) {
        if (page != shown)
            order << page;
    }
    auto place = [field](int column, int row) {
        // The name box takes the top of the free block and the editor box starts two rows below
        // it: column 3, row 7 gives 0x0703 and 0x0903.
        field->cells[0] = (row << 8) | column;
        field->cells[1] = ((row + 2) << 8) | column;
    };
    int column = 0, row = 0;
    for (const int page : qAsConst(order)) {
        if (freePlaceOnPage(page, &column, &row)) {
            field->page = page;
            place(column, row);
            return false;
        }
    }
    // Every page is full: a field dropped on top of others could not even be seen, so it
    // gets a page of its own when one more page is allowed.
    if (workingPages.size() < 10) {
        // This is the number the page will have once it is appended: with 3 pages it is 4, which
        // is index 3 in pageBox.
        field->page = workingPages.size() + 1;
        place(0, 0);
        return true;
    }
    // With ten full pages the field goes to the top left corner of the shown page, over whatever
    // lies there.
    field->page = shown;
    place(0, 0);
    return false;
}

// Both callers append the field to workingFields beforehand, so a page loaded by the switch below
// already contains its boxes.
void CTmplEditor::showPlacedField(const CDataFile::sfielddata &field, bool newPage)
{
    if (newPage) {
        CDataFile::spage page;
        page.name = tr2("Add On");
        if (!iconPalette.isEmpty())
            page.icon = iconPalette.last().icon;
        workingPages.append(page);
        refillPages();
    }
    if (field.page - 1 != pageBox->currentIndex() && field.page >= 1
        && field.page <= pageBox->count())
        pageBox->setCurrentIndex(field.page - 1);
}

// Selects both boxes of a field, provided it is on the shown page. selectBox deselects everything
// else, so the name box can only be added after that call.
void CTmplEditor::selectField(const QString &key)
{
    int editorBox = -1;
    for (int i = 0; i < boxes.size(); ++i) {
        if (!boxes.at(i)->isNameBox() && boxes.at(i)->key == key)
            editorBox = i;
    }
    if (editorBox < 0)
        return;
    selectBox(editorBox, true);
    for (CTEPageItem *box : qAsConst(boxes)) {
        if (box->isNameBox() && box->key == key)
            box->setSelected(true);
    }
}

void CTmplEditor::OnDelPage()
{
    const int index = pageBox->currentIndex();
    // The first page cannot be deleted, because fields with fixed keys move there when their own
    // page goes.
    if (index < 1 || index >= workingPages.size())
        return;
    const QString text = tr2("Are You sure?") + QStringLiteral("\r\n")
                         + tr2("Do You want to delete selected item?") + QStringLiteral("\r\n")
                         + pageBox->itemText(index);
    if (CInfoDlgWin::question(tr2("Question"), text, settings, this) != 0)
        return;

    // The boxes of the page go first, so that nothing of the page is written back later.
    storeGeometry();
    qDeleteAll(boxes);
    boxes.clear();
    shownPage = -1;

    const int number = index + 1;
    QVector<CDataFile::sfielddata> kept;
    QVector<int> rescued;
    for (CDataFile::sfielddata &field : workingFields) {
        if (field.page == number) {
            // Fields the rest of the program relies on are not deleted with their page: they
            // move to the first page, to a free spot there.
            if (fixedKeys.contains(field.key)) {
                field.page = 1;
                // The size before the append is the index the field gets in kept, and therefore in
                // workingFields after the assignment.
                rescued << kept.size();
                kept.append(field);
            }
            continue;
        }
        // Later pages move down by one: if page 3 is deleted, a field on page 5 goes to page 4, in
        // step with the removal from workingPages.
        if (field.page > number)
            field.page -= 1;
        kept.append(field);
    }
    workingFields = kept;
    for (const int at : qAsConst(rescued)) {
        CDataFile::sfielddata &field = workingFields[at];
        // Placed one at a time, so each finds the spot the one before left free.
        field.page = 0;
        int column = 0, row = 0;
        // Page 0 keeps the field itself out of the search, so its old cells do not count as taken.
        // If the first page has no free spot, the field keeps the cells it had on the deleted
        // page.
        if (freePlaceOnPage(1, &column, &row)) {
            field.cells[0] = (row << 8) | column;
            field.cells[1] = ((row + 2) << 8) | column;
            // The sizes are reset as well, to 16 by 2 and 16 by 3 cells, so that the pair fits the
            // block of 16 by 5 that was found.
            field.cellSizes[0] = (2 << 8) | 16;
            field.cellSizes[1] = (3 << 8) | 16;
        }
        field.page = 1;
    }
    workingPages.remove(index);
    refillPages();
    OnPageChanged(-1);
    refillFieldList();
    syncListToSelection();
}

// The name box and the editor box of a field share one key, which is listed once even if both are
// selected.
QStringList CTmplEditor::selectedKeys() const
{
    QStringList keys;
    for (const CTEPageItem *box : qAsConst(boxes)) {
        if (box->isSelected() && !keys.contains(box->key))
            keys << box->key;
    }
    return keys;
}

void CTmplEditor::OnMoveSelectedTopage()
{
    QAction *checked = pageActionGroup ? pageActionGroup->checkedAction() : nullptr;
    if (!checked)
        return;
    // The tick only carries the choice to this slot, and removing it leaves the entries of the
    // menu unticked.
    checked->setChecked(false);
    // The position in pageActions equals the page index, and one is added because fields count
    // pages from one. An action that is not in the list gives 0 and is ignored.
    const int target = pageActions.indexOf(checked) + 1;
    if (target < 1)
        return;
    // The keys are collected before the page changes, because loading another page deletes the
    // boxes that hold the selection.
    const QStringList keys = selectedKeys();
    for (const QString &key : keys) {
        const int field = CDataFile::findKeyInFields(workingFields, key);
        if (field >= 0 && !staysOnItsPage(key))
            workingFields[field].page = target;
    }
    pageBox->setCurrentIndex(target - 1);
    for (CTEPageItem *box : qAsConst(boxes)) {
        if (keys.contains(box->key))
            box->setSelected(true);
    }
    syncListToSelection();
}

// Rebuilds the menu from workingPages. pageActions has to keep the same order, since
// OnMoveSelectedTopage derives the target page from the position of the action.
void CTmplEditor::OnLoadPagesMenuList()
{
    // Deleting an action also takes it out of its group and its menu, so no entry of the earlier
    // list can be left ticked.
    qDeleteAll(pageActions);
    pageActions.clear();
    moveMenu->clear();
    for (int i = 0; i < workingPages.size(); ++i) {
        auto *action = new QAction(workingPages.at(i).name, pageActionGroup);
        action->setCheckable(true);
        action->setData(i);
        moveMenu->addAction(action);
        connect(action, &QAction::triggered, this, &CTmplEditor::OnMoveSelectedTopage);
        pageActions << action;
    }
}

// The dialog works on its own copy of the field, which is written back only if it ends with result
// 0, so a cancel leaves the caller's field as it was.
bool CTmplEditor::runFieldDialog(CDataFile::sfielddata *field, FieldMode mode)
{
    CTEFieldDlgWin window(dataFile, settings, this);
    CTEFieldDlg *dlg = window.content;
    dlg->typeCodes = typeList;
    if (mode == CopyMode) {
        if (field->type == CDataFile::FT_IMAGELIST || field->type == CDataFile::FT_AUTHORS) {
            dlg->typeCodes << CDataFile::FT_IMAGELIST << CDataFile::FT_AUTHORS;
        }
    } else if (field->type == CDataFile::FT_AUTHORS) {
        dlg->typeCodes << CDataFile::FT_AUTHORS;
    }
    dlg->field = *field;
    // The dialog is given a pointer to the live list and not a copy, so workingFields must stay in
    // place while the dialog is open.
    dlg->templateFields = &workingFields;
    if (mode != EditMode) {
        // Adding and copying need a key that is not in use. originalKeys is included too, so a key
        // listed there stays taken even after its field has been deleted from workingFields.
        QSet<QString> taken = originalKeys;
        for (const CDataFile::sfielddata &working : qAsConst(workingFields))
            taken.insert(working.key);
        dlg->takenKeys = taken.values();
    }
    dlg->initFromField();
    if (mode != EditMode) {
        dlg->idEdit->setEnabled(true);
        dlg->applyPredefinedField();
    }
    window.exec();
    if (dlg->result != 0)
        return false;
    *field = dlg->field;
    return true;
}

// Works for a field that is last in workingFields and on the shown page, because loadPage then
// puts its name box and editor box at the end of boxes. The name box is selected second, since
// selectBox clears all the others.
void CTmplEditor::selectLastTwoBoxes()
{
    if (boxes.size() > 1) {
        selectBox(boxes.size() - 1, true);
        boxes.at(boxes.size() - 2)->setSelected(true);
    }
}

void CTmplEditor::OnAddField()
{
    const int page = pageBox->currentIndex();
    if (page < 0)
        return;
    CDataFile::sfielddata field;
    field.title.clear();
    field.key = QStringLiteral("custom");
    field.secondTitle.clear();
    field.type = CDataFile::FT_STRING;
    field.page = page + 1;
    field.spareNumber = 1;
    field.cells[0] = 0;
    // Sizes keep the height in the upper byte, so this is 16 cells wide and 2 high. Together with
    // the 3 rows of the editor box this makes the block firstFreeSpot looks for. The page and the
    // positions set here are only starting values that placeNewField replaces.
    field.cellSizes[0] = (2 << 8) | 16;
    field.cells[1] = 2 << 8;
    field.cellSizes[1] = (3 << 8) | 16;
    field.gridPosition = 0;
    field.gridWidth = 80;
    field.gridFlag = 1;
    field.previewOrder = 100;
    field.previewArea = 1000000;
    const bool newPage = placeNewField(&field);
    if (runFieldDialog(&field, AddMode)) {
        storeGeometry();
        field.secondTitle.clear();
        workingFields.append(field);
        showPlacedField(field, newPage);
    }
    OnPageChanged(-1);
    refillFieldList();
    syncListToSelection();
    selectLastTwoBoxes();
}

// Edits the field of the current list row, whichever boxes are selected on the canvas. Rows that
// hold no valid field index are ignored.
void CTmplEditor::OnEditField()
{
    const int row = fieldList->currentRow();
    if (row < 0)
        return;
    const int field = fieldList->item(row)->data(Qt::UserRole).toInt();
    if (field < 0 || field >= workingFields.size())
        return;
    storeGeometry();
    CDataFile::sfielddata copy = workingFields.at(field);
    if (runFieldDialog(&copy, EditMode)) {
        storeGeometry();
        // The cells stay as the canvas has them; everything else comes from the dialog.
        for (int i = 0; i < 4; ++i) {
            copy.cells[i] = workingFields.at(field).cells[i];
            copy.cellSizes[i] = workingFields.at(field).cellSizes[i];
        }
        workingFields[field] = copy;
    }
    OnPageChanged(-1);
    refillFieldList();
    syncListToSelection();
    // The edited field stays the chosen one, in the list and on the page.
    selectField(workingFields.at(field).key);
}

void CTmplEditor::OnCopyField()
{
    const int row = fieldList->currentRow();
    if (row < 0)
        return;
    const int field = fieldList->item(row)->data(Qt::UserRole).toInt();
    if (field < 0 || field >= workingFields.size())
        return;
    storeGeometry();
    CDataFile::sfielddata copy = workingFields.at(field);
    // The copy takes over every value of its source and then gets a page and positions of its own,
    // while the box sizes stay those of the source.
    const bool newPage = placeNewField(&copy);
    if (runFieldDialog(&copy, CopyMode)) {
        copy.secondTitle.clear();
        workingFields.append(copy);
        showPlacedField(copy, newPage);
    }
    OnPageChanged(-1);
    refillFieldList();
    syncListToSelection();
    selectLastTwoBoxes();
}

void CTmplEditor::OnDelField()
{
    const QStringList keys = selectedKeys();
    const QString text = tr2("Are You sure?") + QStringLiteral("\r\n")
                         + tr2("Do You want to delete selected items?");
    if (CInfoDlgWin::question(tr2("Question"), text, settings, this) != 0)
        return;
    storeGeometry();
    for (const QString &key : keys) {
        // Fields with a fixed key are passed over without a message, and the rest of the selection
        // is still deleted.
        if (fixedKeys.contains(key))
            continue;
        // The index is looked up again for each key, because every removal shifts the fields
        // behind it.
        const int field = CDataFile::findKeyInFields(workingFields, key);
        if (field >= 0)
            workingFields.remove(field);
    }
    // loadPage stores the old boxes once more before it deletes them; those of a removed field
    // find no matching key and simply disappear.
    OnPageChanged(-1);
    refillFieldList();
    syncListToSelection();
}

void CTmplEditor::OnApplyField() { }
