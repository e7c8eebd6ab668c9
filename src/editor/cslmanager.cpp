/*
 * Edits an ordered list of strings, limited to maxCount entries, with an entry box above the list
 * and a column of buttons beside it. The button slots that change the list first go through
 * proceed, which runs the edit marker step and can stop the action when the click only reset the
 * field. Code that saves reads value, which also counts text still waiting in the entry box.
 * Whatever changes the number of entries calls updateButtons afterwards, because the enabled
 * states depend on the count alone.
 */
#include "cslmanager.h"

#include "cappsettings.h"
#include "ccombobox.h"
#include "ceditmarker.h"
#include "celistwidget.h"
#include "cinfodlgwin.h"
#include "clineedit.h"

#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>

CSLManager::CSLManager(bool *resetFlag,
                       QWidget *parent,
                       int maxCount,
                       CStorage *storage,
                       CAppSettings *settings,
                       QWidget *dialogParent,
                       double scale)
    : QWidget(parent)
    , scale(scale)
    , dialogParent(dialogParent)
    , maxCount(maxCount)
    , storage(storage)
    , settings(settings)
    , resetFlag(resetFlag)
{
    const int step = int(25 * scale);
    const int side = int(20 * scale);
    const QString images = settings ? settings->imagesFolder : QString();
    // Rows are 25 units apart and buttons 20 units square, both multiplied by scale: at scale 1
    // row 3 sits at y = 79, at scale 2 at y = 154.
    auto makeButton = [&](int row, const char *tip, const char *icon, void (CSLManager::*slot)()) {
        auto *button = new QPushButton(this);
        button->setGeometry(4, 4 + row * step, side, side);
        button->setToolTip(tr2(tip));
        button->setIcon(QIcon(images + QLatin1String(icon)));
        connect(button, &QPushButton::clicked, this, slot);
        return button;
    };
    addButton = makeButton(0, "Add", "edit-add12.png", &CSLManager::OnAdd);
    delButton = makeButton(1, "Del", "remove12.png", &CSLManager::OnDelete);
    clearButton = makeButton(2, "Clear", "delete-all12.png", &CSLManager::OnClearAll);
    firstButton = makeButton(3, "Move to First", "nav-left12.png", &CSLManager::OnMoveFirst);
    // With room for a single string there is nothing to reorder, and Del already empties the list.
    if (maxCount == 1) {
        clearButton->hide();
        firstButton->hide();
    }

    entryBox = new CComboBox(resetFlag, this, this);
    entryBox->move(int(4 + 26 * scale), 4);
    entryBox->setEditable(true);

    list = new CEListWidget(resetFlag, this, this);
    list->move(int(4 + 26 * scale), int(4 + 25 * scale));
    list->setMovement(QListView::Static);
    list->setFlow(QListView::TopToBottom);
    list->setViewMode(QListView::ListMode);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setResizeMode(QListView::Adjust);
    connect(list, &QListWidget::itemDoubleClicked, this, &CSLManager::OnItemDoubleClicked);

    updateButtons();
}

QString CSLManager::tr2(const char *text) const
{
    return translate(settings ? settings->translations : nullptr, QLatin1String(text));
}

QStringList CSLManager::strings() const
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

QString CSLManager::typedEntry() const
{
    // Outer blanks go and inner runs shrink to one space, so "  Ann   Lee " is compared as "Ann
    // Lee"; the comparison with the list is case-sensitive.
    const QString text = entryBox->currentText().simplified();
    if (text.isEmpty())
        return QString();
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text() == text)
            return QString();
    }
    return text;
}

QStringList CSLManager::value() const
{
    QStringList out = strings();
    const QString typed = typedEntry();
    // With maxCount 3, entries A and B and a typed C give A, B, C; with three entries already
    // listed the typed text is left out. The list itself is not changed.
    if (!typed.isEmpty() && out.size() < maxCount)
        out << typed;
    return out;
}

void CSLManager::takeTypedEntry()
{
    const QString typed = typedEntry();
    if (typed.isEmpty() || list->count() >= maxCount)
        return;
    // The item inserts itself at the end of the list given as its parent, which then owns it. This
    // path does not go through proceed, so it never stops for a field reset.
    list->setCurrentItem(new QListWidgetItem(typed, list));
    updateButtons();
    update();
}

bool CSLManager::proceed()
{
    // Without a flag there is no marking to do and every action goes ahead. With one, the marking
    // step has to run first, since the test below looks at the state it leaves behind; the flag is
    // cleared only when the action continues.
    if (!resetFlag)
        return true;
    slotEditedEvent();
    if (CEditMarker::isUntouched(this))
        return false;
    *resetFlag = false;
    return true;
}

void CSLManager::slotEditedEvent()
{
    if (resetFlag)
        CEditMarker::markOrReset(this, resetFlag);
}

void CSLManager::ready()
{
    CEditMarker::reset(this);
}

void CSLManager::OnAdd()
{
    if (!proceed())
        return;
    if (list->count() < maxCount) {
        const QString text = entryBox->currentText().simplified();
        if (!text.isEmpty()) {
            auto *item = new QListWidgetItem(text, list);
            list->setCurrentItem(item);
        }
    } else {
        CInfoDlgWin::message(tr2("Error"), tr2("You have added max number of strings!"), settings,
                             dialogParent);
    }
    updateButtons();
    update();
}

void CSLManager::OnDelete()
{
    if (!proceed())
        return;
    const int answer = CInfoDlgWin::question(tr2("Question"),
                                             tr2("Are You sure?") + QStringLiteral("\r\n")
                                                     + tr2("Do You want to Delete selected string?"),
                                             settings,
                                             dialogParent);
    // The row is read after the question has been answered, and an answer of 0 means yes. takeItem
    // hands the item over to the caller, so it must be deleted here; with no current row (-1)
    // nothing is removed.
    const int row = list->currentRow();
    if (answer == 0 && row >= 0 && row < list->count())
        delete list->takeItem(row);
    updateButtons();
    update();
}

void CSLManager::OnMoveFirst()
{
    if (!proceed())
        return;
    const int row = list->currentRow();
    // Row 0 is already first and -1 means no selection, so neither moves anything. Moving row 2 of
    // A, B, C gives C, A, B, and the first row becomes current either way.
    if (row > 0 && row < list->count())
        list->insertItem(0, list->takeItem(row));
    if (list->count() > 0)
        list->setCurrentRow(0);
}

void CSLManager::OnClearAll()
{
    if (!proceed())
        return;
    const int answer = CInfoDlgWin::question(tr2("Question"),
                                             tr2("Are You sure?") + QStringLiteral("\r\n")
                                                     + tr2("Do You want to Clear List?"),
                                             settings,
                                             dialogParent);
    if (answer == 0)
        clearList();
}

void CSLManager::clearList()
{
    // The loader empties the list with this before it fills in the next item: a Control key
    // still noted as held must not leave the previous item's strings behind, so the marking
    // step runs but never stops the clearing.
    proceed();
    list->clear();
    updateButtons();
    update();
}

void CSLManager::updateButtons()
{
    addButton->setEnabled(list->count() < maxCount);
    const bool any = list->count() > 0;
    delButton->setEnabled(any);
    clearButton->setEnabled(any);
    firstButton->setEnabled(any);
}

void CSLManager::OnItemDoubleClicked(QListWidgetItem *)
{ }

void CSLManager::mousePressEvent(QMouseEvent *event)
{
    // A left press on the widget's own area, outside its children, runs the marking step too.
    if (event->button() == Qt::LeftButton)
        slotEditedEvent();
    QWidget::mousePressEvent(event);
}

void CSLManager::paintEvent(QPaintEvent *)
{
    CEditMarker::follow(this, entryBox);
    CEditMarker::follow(this, list);
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void CSLManager::resizeEvent(QResizeEvent *)
{
    const double s = scale;
    // The width loses 36 units and the height 35: at scale 1 a 200 x 135 widget gets a 164 x 100
    // list. Placed at (30, 29) by the constructor, it leaves 6 pixels free on the right and below,
    // so both places must change together.
    list->resize(int(width() - 80 * s + 44 * s), int(height() - 10 * s - 25 * s));
    entryBox->resize(int(width() - 80 * s + 44 * s), int(22 * s));
}
