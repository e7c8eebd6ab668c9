/*
 * Edits the names of one Tags field while keeping the items' stored positions in step with them.
 * The field box picks the field, fillValues() shows its names with their use counts, and row i of
 * the list is always entry i of the field's values. Adding and renaming leave positions alone;
 * deleting goes through dropPositions() and every move or sort through reorder(), which renumber
 * the items, the default record and `handedPositions`. Each operation then updates the grid
 * columns and refills the list, in that order, because the counts are taken from the renumbered
 * items.
 */
#include "ccatmanagerdlg.h"

#include "cappsettings.h"
#include "cdatafile.h"
#include "cinfodlgwin.h"
#include "cthemeresources.h"
#include "uihelpers.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

namespace {

// Longest name accepted, counted in QString's 16-bit units.
const int NameLimit = 22;

// Gives an item's positions for a field, or null when the item is null or has no value at that
// index. The cast checks nothing, so `field` must be a Tags field, as currentField() makes sure.
QList<int> *tagsValue(CDataFile::slinedata *item, int field)
{
    if (!item || field < 0 || field >= item->values.size())
        return nullptr;
    return static_cast<QList<int> *>(item->values.at(field));
}

} // namespace

CCatManagerDlg::CCatManagerDlg(CDataFile *dataFile, CAppSettings *settings, QWidget *parent)
    : QWidget(parent)
    , settings(settings)
    , translations(settings ? settings->translations : nullptr)
    , dataFile(dataFile)
{
    okButton = new QPushButton(tr2("Ok"), this);
    okButton->resize(80, 20);
    cancelButton = new QPushButton(tr2("Cancel"), this);
    cancelButton->resize(80, 20);
    connect(okButton, &QPushButton::clicked, this, &CCatManagerDlg::OnOk);
    connect(cancelButton, &QPushButton::clicked, this, &CCatManagerDlg::OnCancel);
    // Changes take effect at once, so there is nothing to take back; OnCancel() closes the window
    // just as OnOk() does.
    cancelButton->hide();

    nameEdit = new QLineEdit(this);
    nameEdit->setGeometry(10, 360, 230, 22);
    auto makeButton = [this](const char *text, int x, int y, int w) {
        auto *button = new QPushButton(tr2(text), this);
        button->setGeometry(x, y, w, 20);
        return button;
    };
    addButton = makeButton("Add", 10, 390, 110);
    deleteButton = makeButton("Del", 130, 390, 110);
    upButton = makeButton("Up", 10, 420, 50);
    downButton = makeButton("Down", 65, 420, 50);
    renameButton = makeButton("Rename Selected", 120, 420, 120);
    ascendingButton = makeButton("A-Z", 10, 450, 50);
    descendingButton = makeButton("Z-A", 65, 450, 50);
    connect(addButton, &QPushButton::clicked, this, &CCatManagerDlg::OnAddCat);
    connect(deleteButton, &QPushButton::clicked, this, &CCatManagerDlg::OnDelCat);
    connect(renameButton, &QPushButton::clicked, this, &CCatManagerDlg::OnReplaceSelCat);
    // OnUpSelCat and OnAZSelCat each have an overload taking a bool, and clicked() carries a bool
    // too. The lambda makes sure that the version without an argument runs, not the one that would
    // read the button state as a direction.
    connect(upButton, &QPushButton::clicked, this, [this] { OnUpSelCat(); });
    connect(downButton, &QPushButton::clicked, this, &CCatManagerDlg::OnDownSelCat);
    connect(ascendingButton, &QPushButton::clicked, this, [this] { OnAZSelCat(); });
    connect(descendingButton, &QPushButton::clicked, this, &CCatManagerDlg::OnZASelCat);

    valueList = new QListWidget(this);
    valueList->setGeometry(10, 40, 230, 315);
    valueList->setViewMode(QListView::ListMode);
    valueList->setFlow(QListView::TopToBottom);
    valueList->setMovement(QListView::Static);
    valueList->setSelectionMode(QAbstractItemView::SingleSelection);
    // A click on the row that is already current does not change the row, yet it should bring its
    // name back into the edit line.
    connect(valueList, &QListWidget::clicked, this, &CCatManagerDlg::slotUpdateButtons);
    // Keys move the current row as well; the buttons follow it.
    connect(valueList, &QListWidget::currentRowChanged, this, &CCatManagerDlg::slotUpdateButtons);

    fieldBox = new QComboBox(this);
    fieldBox->setGeometry(10, 10, 230, 22);
    if (dataFile) {
        for (int i = 0; i < dataFile->fields.size(); ++i) {
            // The field index goes along as item data, because the box skips other fields: with
            // Tags fields at 1 and 3, box entries 0 and 1 carry 1 and 3.
            if (dataFile->fields.at(i).type == CDataFile::FT_TAGS)
                fieldBox->addItem(dataFile->fields.at(i).title, i);
        }
    }
    // Connected only after the box is filled, so adding the entries does not run the slot; the
    // first fill is done by hand below.
    connect(fieldBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CCatManagerDlg::OnCurrentIndexChanged);
    if (fieldBox->count() > 0) {
        fieldBox->setCurrentIndex(0);
        fillValues();
    }

    if (settings && settings->theme) {
        const CThemeResources *theme = settings->theme;
        theme->applyStyle(this, CThemeResources::BodyRole);
        theme->applyStyle(okButton, CThemeResources::OkButtonRole);
        theme->applyStyle(cancelButton, CThemeResources::CancelButtonRole);
        for (QPushButton *button : {addButton, deleteButton, renameButton, upButton, downButton,
                                    ascendingButton, descendingButton})
            theme->applyStyle(button, CThemeResources::MainRole);
        theme->applyStyle(fieldBox, 14);
        theme->applyStyle(nameEdit, CThemeResources::EditorBodyRole);
        theme->applyStyle(valueList, 12);
    }
    const QSize size(250, 510);
    resize(size);
    okButton->move(width() / 2 - 40, height() - 30);
    if (QWidget *window = parentWidget()) {
        setFixedDialogFrame(window, tr2("Category Manager"), size.width(), size.height());
        if (!window->parentWidget())
            centreWindowOver(window, nullptr, size);
    }
    slotUpdateButtons();
}

QString CCatManagerDlg::tr2(const char *text) const
{
    return translate(translations, QString::fromUtf8(text));
}

void CCatManagerDlg::selectField(int fieldIndex)
{
    // findData() gives -1 for a field without an entry, which leaves the box with no current
    // entry. currentField() then returns -1 and the operations do nothing.
    fieldBox->setCurrentIndex(fieldBox->findData(fieldIndex));
    if (fieldBox->currentIndex() < 0)
        valueList->clear();
    slotUpdateButtons();
}

int CCatManagerDlg::currentField() const
{
    // Needed before reading the data: without a current entry it would be an invalid value that
    // converts to 0 and so names the first field.
    if (fieldBox->currentIndex() < 0)
        return -1;
    const int field = fieldBox->currentData().toInt();
    // Checked against the data file on each call, so a field index that no longer fits is not
    // used. A result of 0 or more also tells the callers that `dataFile` is not null.
    if (!dataFile || field < 0 || field >= dataFile->fields.size()
        || dataFile->fields.at(field).type != CDataFile::FT_TAGS)
        return -1;
    return field;
}

void CCatManagerDlg::fillValues()
{
    valueList->clear();
    const int field = currentField();
    if (field < 0)
        return;
    const QVector<QString> &values = dataFile->fields.at(field).values;
    QVector<int> counts(values.size(), 0);
    // Holds, for each position, the last record that was counted there. It starts at -1 because 0
    // is a real record number. If record 4 holds {2, 2}, the first 2 sets seen[2] to 4 and counts,
    // and the second finds 4 there and is passed over.
    QVector<int> seen(values.size(), -1);
    for (int r = 0; r < dataFile->records.size(); ++r) {
        const QList<int> *tags = tagsValue(dataFile->records.at(r), field);
        if (!tags)
            continue;
        for (const int position : *tags) {
            // An item that holds a position twice counts once.
            if (position >= 0 && position < values.size() && seen[position] != r) {
                seen[position] = r;
                ++counts[position];
            }
        }
    }
    for (int i = 0; i < values.size(); ++i) {
        auto *entry = new QListWidgetItem(
                values.at(i) + QLatin1Char('(') + QString::number(counts.at(i)) + QLatin1Char(')'),
                valueList);
        // The visible text has the count attached, as in "Drama(3)"; the bare name is kept here
        // for slotUpdateButtons() to copy into the edit line.
        entry->setData(Qt::ToolTipRole, values.at(i));
        entry->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // A list entry shows a check box only once it has a check state, so the flag above is not
        // enough.
        entry->setCheckState(Qt::Unchecked);
    }
    // Every refill ends without a current row; a caller that wants one has to set it afterwards,
    // as reorder() does.
    valueList->setCurrentRow(-1);
}

void CCatManagerDlg::OnCurrentIndexChanged(int)
{
    fillValues();
    slotUpdateButtons();
}

void CCatManagerDlg::slotUpdateButtons()
{
    QListWidgetItem *current = valueList->currentItem();
    // Without a current row the edit line keeps its text, so a name being typed for Add is not
    // lost when the buttons are updated.
    if (current && valueList->currentRow() >= 0)
        nameEdit->setText(current->data(Qt::ToolTipRole).toString());
    const bool has = current != nullptr && valueList->currentRow() >= 0;
    renameButton->setEnabled(has);
    upButton->setEnabled(has);
    downButton->setEnabled(has);
    deleteButton->setEnabled(has);
}

// The comparison is case-sensitive, so "drama" may stand beside "Drama". A name of 22 units passes
// and one of 23 is refused. `field` must be a valid index.
bool CCatManagerDlg::nameRefused(const QString &name, int field) const
{
    return name.isEmpty() || name.size() > NameLimit
           || dataFile->fields.at(field).values.contains(name);
}

// A good name passes without a dialog. Otherwise the user is asked until the name is accepted or
// the dialog is given up; `name` may have changed by then, but the field's list has not.
bool CCatManagerDlg::acceptName(QString *name, int field)
{
    if (!nameRefused(*name, field))
        return true;
    for (;;) {
        if (CInfoDlgWin::editName(settings, name, this) != 0)
            return false;
        if (!nameRefused(*name, field))
            return true;
        CInfoDlgWin::message(tr2("Error"), tr2("Wrong category name!"), settings, this);
    }
}

void CCatManagerDlg::OnAddCat()
{
    const int field = currentField();
    if (field < 0)
        return;
    QString name = nameEdit->text();
    if (!acceptName(&name, field))
        return;
    // Goes to the end of the list, so all existing positions stay right and no item needs
    // renumbering.
    dataFile->fields[field].values.append(name);
    dataFile->updateGridColumns();
    fillValues();
    nameEdit->clear();
    slotUpdateButtons();
}

// `deleted` must be ascending and free of repeats, since each entry shifts the higher positions
// down by one.
void CCatManagerDlg::dropPositions(QList<int> &value, const QList<int> &deleted)
{
    QVector<bool> removed(value.size(), false);
    // Runs from the highest position down, so the lower ones still mean what they meant. With
    // value {1, 3, 4} and deleted {1, 3}, taking 3 drops the 3 and turns 4 into 3; taking 1 then
    // drops the 1 and turns that 3 into 2, giving {2}. Upwards, the old 4 would already have
    // become 3 when 3 is looked for and would be dropped by mistake.
    for (int d = deleted.size() - 1; d >= 0; --d) {
        const int position = deleted.at(d);
        for (int i = 0; i < value.size(); ++i) {
            if (removed.at(i))
                continue;
            if (value.at(i) > position)
                --value[i];
            else if (value.at(i) == position)
                removed[i] = true;
        }
    }
    QList<int> kept;
    kept.reserve(value.size());
    for (int i = 0; i < value.size(); ++i) {
        if (!removed.at(i))
            kept << value.at(i);
    }
    value = kept;
}

void CCatManagerDlg::movePositions(QList<int> &value, const QVector<int> &newPosition)
{
    // Each position is looked up once by its old value, so a swap does not undo itself: with
    // newPosition {1, 0, 2}, the value {0, 2} becomes {1, 2}.
    for (int &position : value) {
        if (position >= 0 && position < newPosition.size())
            position = newPosition.at(position);
    }
}

void CCatManagerDlg::dropPositionsEverywhere(CDataFile *file, int field, const QList<int> &deleted)
{
    // qAsConst keeps the loop from detaching the record list; the items are pointers, so their
    // Tags values can still be changed in place.
    for (CDataFile::slinedata *item : qAsConst(file->records)) {
        if (QList<int> *tags = tagsValue(item, field))
            dropPositions(*tags, deleted);
    }
    // The default record holds positions as well; left out, new items would start with the wrong
    // categories.
    if (QList<int> *tags = tagsValue(file->defaultRecord, field))
        dropPositions(*tags, deleted);
}

void CCatManagerDlg::movePositionsEverywhere(CDataFile *file,
                                             int field,
                                             const QVector<int> &newPosition)
{
    for (CDataFile::slinedata *item : qAsConst(file->records)) {
        if (QList<int> *tags = tagsValue(item, field))
            movePositions(*tags, newPosition);
    }
    // Same rule as for deleting: the default values have to follow the names too.
    if (QList<int> *tags = tagsValue(file->defaultRecord, field))
        movePositions(*tags, newPosition);
}

void CCatManagerDlg::OnDelCat()
{
    QList<int> deleted;
    // Checked rows are collected from top to bottom, which gives the ascending order
    // dropPositions() needs.
    for (int i = 0; i < valueList->count(); ++i) {
        if (valueList->item(i)->checkState() == Qt::Checked)
            deleted << i;
    }
    // The current row counts only when nothing is checked; with any row checked, it is deleted
    // only if it is checked itself.
    if (deleted.isEmpty() && valueList->currentItem() && valueList->currentRow() >= 0)
        deleted << valueList->currentRow();
    if (deleted.isEmpty())
        return;
    const int field = currentField();
    if (CInfoDlgWin::question(tr2("Question"),
                              tr2("Are You sure?") + QStringLiteral("\r\n")
                                      + tr2("Do You want to delete selected categories?"),
                              settings, this)
                == 0
        && field >= 0) {
        // Positions and names must be changed with the same `deleted` list. Deleting 1 from {A, B,
        // C, D} leaves {A, C, D}, and an item with {0, 3} gets {0, 2}, which still means A and D.
        dropPositionsEverywhere(dataFile, field, deleted);
        dropPositions(handedPositions, deleted);
        QVector<QString> kept;
        const QVector<QString> &values = dataFile->fields.at(field).values;
        for (int i = 0; i < values.size(); ++i) {
            if (!deleted.contains(i))
                kept << values.at(i);
        }
        dataFile->fields[field].values = kept;
        dataFile->updateGridColumns();
        fillValues();
        nameEdit->clear();
    }
    slotUpdateButtons();
}

// The name is replaced in its place, so its position stays the same and every item that uses it
// shows the new name without being touched.
void CCatManagerDlg::OnReplaceSelCat()
{
    const int row = valueList->currentRow();
    if (!valueList->currentItem() || row < 0)
        return;
    QString name = nameEdit->text();
    // An empty edit line asks for a name first; whatever is entered still has to pass acceptName()
    // below.
    if (name.isEmpty() && CInfoDlgWin::editName(settings, &name, this) != 0)
        return;
    const int field = currentField();
    if (field >= 0 && row < dataFile->fields.at(field).values.size()) {
        if (!acceptName(&name, field))
            return;
        // The current row itself: a list loaded from elsewhere may hold a name twice.
        dataFile->fields[field].values[row] = name;
        dataFile->updateGridColumns();
        fillValues();
        nameEdit->clear();
    }
    slotUpdateButtons();
}

// `order` must hold every index of the list exactly once. `currentRow` is the row to select
// afterwards, or -1 for none.
void CCatManagerDlg::reorder(int field, const QVector<int> &order, int currentRow)
{
    // order[new] = old; every stored position moves with its name.
    const QVector<QString> values = dataFile->fields.at(field).values;
    QVector<int> newPosition(values.size());
    QVector<QString> reordered(values.size());
    for (int n = 0; n < order.size(); ++n) {
        // Turns the order around, since items need old to new. For {C, A, B} sorted by order {1,
        // 2, 0}, newPosition becomes {2, 0, 1} and the names {A, B, C}; an item that held 0 for C
        // now holds 2, where C stands.
        newPosition[order.at(n)] = n;
        reordered[n] = values.at(order.at(n));
    }
    movePositionsEverywhere(dataFile, field, newPosition);
    movePositions(handedPositions, newPosition);
    dataFile->fields[field].values = reordered;
    dataFile->updateGridColumns();
    fillValues();
    // Only after fillValues(), which has just cleared the current row.
    if (currentRow >= 0)
        valueList->setCurrentRow(currentRow);
    slotUpdateButtons();
}

void CCatManagerDlg::OnUpSelCat(bool down)
{
    const int p = valueList->currentRow();
    const int field = currentField();
    if (!valueList->currentItem() || p < 0 || field < 0)
        return;
    const int size = dataFile->fields.at(field).values.size();
    const int q = down ? p + 1 : p - 1;
    // Moving the first row up or the last row down ends here without a change.
    if (p >= size || q < 0 || q >= size)
        return;
    QVector<int> order(size);
    for (int i = 0; i < size; ++i)
        order[i] = i;
    // Starting from the unchanged order, only the two neighbours trade places: row 2 of 4 moved up
    // gives {0, 2, 1, 3}. Passing `q` on keeps the moved name current, so repeated clicks carry it
    // further.
    std::swap(order[p], order[q]);
    reorder(field, order, q);
}

void CCatManagerDlg::OnUpSelCat()
{
    OnUpSelCat(false);
}

void CCatManagerDlg::OnDownSelCat()
{
    OnUpSelCat(true);
}

void CCatManagerDlg::OnAZSelCat(bool descending)
{
    const int field = currentField();
    if (field < 0)
        return;
    const QVector<QString> &values = dataFile->fields.at(field).values;
    // Indices are sorted, not the names themselves, because reorder() needs to know where each
    // name came from.
    QVector<int> order(values.size());
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    // Plain comparison of character codes; equal names keep their order.
    std::stable_sort(order.begin(), order.end(), [&values, descending](int a, int b) {
        // Capitals come before small letters this way: "Zoo" sorts ahead of "apple".
        const int c = QString::compare(values.at(a), values.at(b), Qt::CaseSensitive);
        // Equal names must give false in both directions, as the sort requires; negating the
        // ascending test for descending order would break that.
        return descending ? c > 0 : c < 0;
    });
    reorder(field, order, -1);
}

void CCatManagerDlg::OnAZSelCat()
{
    OnAZSelCat(false);
}

void CCatManagerDlg::OnZASelCat()
{
    OnAZSelCat(true);
}

// Nothing is saved here, because each operation has already changed the data file.
void CCatManagerDlg::OnOk()
{
    if (parentWidget())
        parentWidget()->close();
}

void CCatManagerDlg::OnCancel()
{
    if (parentWidget())
        parentWidget()->close();
}

void CCatManagerDlg::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (settings && settings->theme)
        settings->theme->paintBackground(&painter, this, 2, false);
}

void CCatManagerDlg::resizeEvent(QResizeEvent *event)
{
    dialogResizeHook(this, event);
}
