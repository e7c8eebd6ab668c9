/*
 * Moves one item's values between the data file's untyped value slots and the editors that show
 * them. Loading fills each editor through loadEditor and then records what each one shows as a
 * state in loadedStates. On OK, invalidEditor can refuse the save; otherwise storeEditor writes
 * the states that differ from the recorded ones, so a value the user left alone keeps its exact
 * stored form. New items and batches skip that comparison: a new item takes what each editor
 * holds, a batch only the editors marked as edited. Formulas are recalculated after the values are
 * stored, and itemUpdated is emitted last, before the window closes.
 */
#include "centrydlg.h"

#include "cappsettings.h"
#include "ccategorymanager.h"
#include "ccombobox.h"
#include "cdateedit.h"
#include "celistwidget.h"
#include "cformulawidget.h"
#include "cimagemanager.h"
#include "cinfodlgwin.h"
#include "clineedit.h"
#include "clocationwidget.h"
#include "cratingwidget.h"
#include "cslmanager.h"
#include "cstorage.h"
#include "ctextedit.h"
#include "ctimeedit.h"
#include "uihelpers.h"

#include <QDateTime>
#include <QDebug>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QRandomGenerator>
#include <QScreen>
#include <QSet>
#include <QStackedWidget>
#include <QStyle>
#include <QStringListModel>

#include <algorithm>
#include <cmath>

// Putting an item's values into the editors, and taking them back on OK.

namespace {

// The property holds "false" outside a batch, "true" for a batch editor not yet touched and
// "true|edited" for one the user changed. The saving code compares these exact strings, so a new
// spelling has to be changed in each place that tests it.
const char *const MarkProperty = "isMassEdit";

// Longest value text that a Category's list offers from the items.
const int CategoryListTextLimit = 128;

// An editor that was never marked gives an empty string, which equals none of the three marks.
QString marker(const QWidget *editor)
{
    return editor->property(MarkProperty).toString();
}

void setMarker(QWidget *editor, const QString &value)
{
    // Setting a style sheet again polishes the whole editor, which for a list of tens of
    // thousands of values is slow: only a marker that changed is worth it.
    if (editor->property(MarkProperty).toString() == value)
        return;
    editor->setProperty(MarkProperty, value);
    // Style rules that depend on the property are evaluated again. Polishing does that without
    // parsing the editor's style sheet anew, which for every editor of a page adds up.
    QStyle *style = editor->style();
    // The children are polished too, because a style rule can select a child by a property of its
    // ancestor. The editor itself is put first, so that it is restyled before what it contains.
    QList<QWidget *> widgets = editor->findChildren<QWidget *>();
    widgets.prepend(editor);
    for (QWidget *widget : qAsConst(widgets)) {
        style->unpolish(widget);
        style->polish(widget);
    }
    editor->update();
}

// Flattens a picture list into strings that compare by value. The id is written in digits, so the
// first line break always ends it, even when the caption has breaks of its own: id 7 with caption
// "Front" becomes "7", a break, "Front". Reordering pictures or editing a caption therefore counts
// as a change.
QStringList imageState(const QList<CDataFile::simageitem> &images)
{
    QStringList state;
    state.reserve(images.size());
    for (const CDataFile::simageitem &image : images)
        state << QString::number(image.id) + QLatin1Char('\n') + image.caption;
    return state;
}

// Packs a time with the hour from bit 16 up, the minute in bits 8 to 15 and the second in bits 0
// to 7. 13:05:09 gives 13 * 65536 + 5 * 256 + 9 = 853257. The FT_TIME case of loadEditor unpacks
// the same layout, so the two must change together.
int packTime(const QTime &time)
{
    return time.second() + time.minute() * 256 + time.hour() * 65536;
}

} // namespace

QString CEntryDlg::numberText(double value)
{
    if (value == 0 || !std::isfinite(value))
        return QString::number(value);
    const double magnitude = std::fabs(value);
    // Plain decimals where they stay short; the exponent form for the very small and large.
    const char format = magnitude >= 1e-9 && magnitude < 1e16 ? 'f' : 'g';
    return QString::number(value, format, QLocale::FloatingPointShortest);
}

// Besides the item pointer, the tag editors hold a pointer to the item's value list, set in the
// FT_TAGS case of loadEditor. Both would dangle once the item is freed. With item null, hasChanges
// answers false and OnOk stores nothing.
void CEntryDlg::releaseItem()
{
    item = nullptr;
    for (const sfieldeditor &entry : qAsConst(editors)) {
        if (auto *tags = qobject_cast<CCategoryManager *>(entry.widgets.at(1)))
            tags->itemValues = nullptr;
    }
}

// Puts every editor back to the untouched mark of the current mode, also replacing "true|edited".
// It has to run once the loaders are done, so that a mark changed while an editor was being filled
// does not pass for a user's edit and reach the whole batch.
void CEntryDlg::setMarks()
{
    const QString mark = massEdit ? QStringLiteral("true") : QStringLiteral("false");
    for (const sfieldeditor &entry : qAsConst(editors))
        setMarker(entry.widgets.at(1), mark);
}

// --- loading ---------------------------------------------------------------------------------

void CEntryDlg::updateLayout(CDataFile *file,
                             CDataFile::slinedata *record,
                             bool isNew,
                             int index,
                             bool batch,
                             bool resetPage)
{
    massEdit = batch;
    itemIndex = index;
    item = record;
    dataFile = file;
    lastRefused = false;
    loadedStates.clear();
    // The members above are replaced before this test, so that a call with a null record leaves no
    // earlier item or state behind.
    if (!file || file->pages.isEmpty() || !record)
        return;
    refillNeeded = false;

    // The web image search starts from the item's own title and code, also for a new item.
    QString phrase;
    const int titleField = file->findFieldByKey(QStringLiteral("title"));
    // Slots are untyped pointers, so the value kind is checked before the cast to QString. A
    // record may also have fewer slots than the template has fields, or a null slot for a value
    // not set.
    if (titleField >= 0 && titleField < record->values.size() && record->values.at(titleField)
        && CDataFile::valueKind(file->fields.at(titleField).type) == CDataFile::VK_TEXT)
        phrase = *static_cast<const QString *>(record->values.at(titleField));
    const int idField = file->findFieldByKey(QStringLiteral("id"));
    if (idField >= 0 && idField < record->values.size() && record->values.at(idField)
        && file->fields.at(idField).type == CDataFile::FT_STRING) {
        const QString code = *static_cast<const QString *>(record->values.at(idField));
        // The separating space is added only when there is a title: "Penny" with code "A12"
        // searches for "Penny A12", and a code alone searches for "A12".
        if (!code.isEmpty())
            phrase += (phrase.isEmpty() ? QString() : QStringLiteral(" ")) + code;
    }
    resetWebPane(phrase);

    if (resetPage && pageList->count() > 0) {
        pageList->setCurrentRow(0);
        pageStack->setCurrentIndex(0);
    }
    OnChangeTab(nullptr, nullptr);
    // The long value lists of the last item go before the marks change: a changed mark
    // restyles its editor, and a combo box restyled with tens of thousands of entries is slow.
    for (const sfieldeditor &entry : qAsConst(editors)) {
        QComboBox *combo = qobject_cast<QComboBox *>(entry.widgets.at(1));
        if (auto *authors = qobject_cast<CSLManager *>(entry.widgets.at(1)))
            combo = authors->entryBox;
        // Only combo boxes backed by a string list model are emptied here. Any other model is left
        // alone, and the loader of its field clears it before refilling.
        if (auto *model = combo ? qobject_cast<QStringListModel *>(combo->model()) : nullptr)
            model->setStringList(QStringList());
    }
    setMarks();
    const int rows = pageList->count();
    if (rows >= 2) {
        // The last two rows are the web search and picture management pages. They are of no use in
        // a batch, which takes no pictures, and they come back with the next single item.
        pageList->setRowHidden(rows - 1, batch);
        pageList->setRowHidden(rows - 2, batch);
    }

    // For a new item the values shown come from the default record, but item still points to the
    // new record, so saving never writes to the defaults. Without a default record the new
    // record's own values are shown.
    const CDataFile::slinedata *source = isNew && file->defaultRecord ? file->defaultRecord
                                                                      : record;
    for (int k = 0; k < editors.size(); ++k) {
        const int f = editors.at(k).field;
        // A source with fewer slots than the template has fields yields null here, which the
        // loaders show as an empty or zero value.
        const void *value = f < source->values.size() ? source->values.at(f) : nullptr;
        loadEditor(k, value, isNew, record->flag);
    }
    setMarks();
    setMarks();
    loadedAsNew = isNew;
    // The states are read back from the editors rather than taken from the item, so a difference
    // caused by the display alone is not seen as an edit. Entry k belongs to editors[k];
    // hasChanges and OnOk rely on this shared index.
    for (int k = 0; k < editors.size(); ++k)
        loadedStates << editorState(k);

    if (!resetPage)
        return;
    QWidget *window = parentWidget();
    if (!qobject_cast<QDialog *>(window))
        return;
    // The window gets its final size first, because the centring below is computed from its width
    // and height.
    fitWindowToScreen(window);
    QPoint at;
    const QWidget *host = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    if (host) {
        // A host at x = 100 that is 1000 wide places a 600 wide window at 100 + 200 = 300. A
        // window wider than its host gets a position left of it, which the limits below correct
        // when it would leave the screen.
        at = QPoint(host->x() + (host->width() - window->width()) / 2,
                    host->y() + (host->height() - window->height()) / 2);
    } else if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect desk = screen->geometry();
        at = QPoint(desk.x() + (desk.width() - window->width()) / 2,
                    desk.y() + (desk.height() - window->height()) / 2);
    }
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        // Only the left and top edges are limited. This keeps the upper left corner of the window,
        // with its title bar, inside the usable area even when the window is larger than its host.
        at.setX(qMax(at.x(), area.x()));
        at.setY(qMax(at.y(), area.y()));
    }
    window->move(at);
}

void CEntryDlg::loadEditor(int k, const void *value, bool isNew, bool defaults)
{
    // The field's type decides both the class of the editor and what value points to; the casts
    // below are unchecked and depend on that match. A null value means the slot was never set. The
    // lambdas may be called only in cases whose type they fit.
    const int f = editors.at(k).field;
    const CDataFile::sfielddata &field = dataFile->fields.at(f);
    QWidget *editor = editors.at(k).widgets.at(1);
    auto number = [value]() { return value ? *static_cast<const double *>(value) : 0.0; };
    auto integer = [value]() { return value ? *static_cast<const int *>(value) : 0; };
    auto text = [value]() { return value ? *static_cast<const QString *>(value) : QString(); };

    switch (field.type) {
    case CDataFile::FT_NUMBER:
        static_cast<CLineEdit *>(editor)->setText(numberText(number()));
        break;
    case CDataFile::FT_INTEGER:
        static_cast<CLineEdit *>(editor)->setText(QString::number(integer()));
        break;
    case CDataFile::FT_STRING: {
        auto *e = static_cast<CLineEdit *>(editor);
        // A stored text longer than what can be typed is shown whole, never cut: the typing
        // limit only keeps it from growing.
        e->setText(text());
        break;
    }
    case CDataFile::FT_DATE: {
        auto *e = static_cast<CDateEdit *>(editor);
        const int v = integer();
        // The choice to store "current date" instead of a fixed day is offered only when the
        // record's flag is set and it is not loaded as new. It starts ticked when the stored value
        // is -1, the number that stands for the current date. Elsewhere a stored -1 is simply
        // shown as today's date.
        if (defaults && !isNew)
            e->setCurrentDateOption(true, v == -1, tr2("Current date"));
        if (v == -1) {
            e->setDate(QDate::currentDate(), true, true, true);
        } else {
            int year = 0;
            int month = 0;
            int day = 0;
            CDataFile::unpackDate(v, &year, &month, &day);
            e->setDate(year, month, day);
        }
        break;
    }
    case CDataFile::FT_TEXT: {
        auto *e = static_cast<CTextEdit *>(editor);
        // The limit is 4000 characters, or the stored length when that is greater: a text of 100
        // characters gets 4000, one of 5000 gets 5000. It is set before the text goes in, so that
        // a long stored text is within its own limit.
        e->setProperty("typingLimit", qMax(4000, text().size()));
        e->setPlainText(text());
        e->ready();
        break;
    }
    case CDataFile::FT_IMAGELIST: {
        auto *e = static_cast<CImageManager *>(editor);
        e->clearImages();
        if (value) {
            for (const CDataFile::simageitem &image :
                 *static_cast<const CDataFile::ImageList *>(value)) {
                // Entries with id 0 are not passed to the editor. They stay in the item as long as
                // the list is unchanged, but once the user changes it, storeEditor replaces the
                // whole list with the editor's and they are gone.
                if (image.id != 0)
                    e->addImageItem(image, false);
            }
        }
        if (!isNew && e->imageList->count() > 0)
            e->imageList->setCurrentRow(0);
        e->updateButtons();
        // Pictures are never applied to a batch: the editor says so by being greyed out.
        e->setEnabled(!massEdit);
        break;
    }
    case CDataFile::FT_CATEGORY: {
        auto *e = static_cast<CComboBox *>(editor);
        // The list joins the template's values with those already used by the collection's items.
        // The set makes the duplicate test quick, which counts when there are tens of thousands of
        // records.
        QSet<QString> seen;
        QStringList list;
        auto offer = [&seen, &list](const QString &entry) {
            if (!seen.contains(entry)) {
                seen.insert(entry);
                list << entry;
            }
        };
        for (const QString &entry : field.values)
            offer(entry);
        for (const CDataFile::slinedata *other : qAsConst(dataFile->records)) {
            if (!other || f >= other->values.size() || !other->values.at(f))
                continue;
            const QString &entry = *static_cast<const QString *>(other->values.at(f));
            // Up to 127 characters are offered; a text of 128 is left out of the list. This does
            // not affect the item's own value, which goes into the edit line further down whatever
            // its length.
            if (!entry.isEmpty() && entry.size() < CategoryListTextLimit)
                offer(entry);
        }
        std::sort(list.begin(), list.end());
        if (auto *model = qobject_cast<QStringListModel *>(e->model()))
            model->setStringList(list);
        else {
            e->clear();
            e->addItems(list);
        }
        // The typing limit lets a longer stored text be shown whole (it may only get shorter).
        e->setCurrentIndex(-1);
        // The text follows the index, because setting index -1 empties the edit line of an
        // editable combo box.
        e->setEditText(text());
        break;
    }
    case CDataFile::FT_FIXEDCATEGORY: {
        auto *e = static_cast<CComboBox *>(editor);
        e->clear();
        QStringList list;
        list.reserve(field.values.size());
        for (const QString &entry : field.values)
            list << entry;
        e->addItems(list);
        // A stored value outside the list stays as it is until the user picks another.
        const QString v = text();
        // The template's order is kept here, without sorting. For a value not in the list indexOf
        // gives -1, so no entry is selected and the text is put in the edit line instead.
        const int at = list.indexOf(v);
        e->setCurrentIndex(at);
        if (at < 0)
            e->setEditText(v);
        break;
    }
    case CDataFile::FT_TAGS: {
        auto *e = static_cast<CCategoryManager *>(editor);
        // The editor keeps this pointer after loading. It always refers to the edited item, even
        // when the ticks shown come from the default record, and releaseItem must clear it before
        // the item is freed.
        e->itemValues = &item->values;
        e->clearSelection();
        QStringList names;
        for (const QString &entry : field.values)
            names << entry;
        // The stored integers are positions in the template's value list, not texts, so the names
        // above have to be passed in template order.
        const QList<int> checked = value ? *static_cast<const QList<int> *>(value) : QList<int>();
        e->setValues(names, checked);
        e->ready();
        break;
    }
    case CDataFile::FT_RATING:
        static_cast<CRatingWidget *>(editor)->setValue(integer());
        break;
    case CDataFile::FT_ICON: {
        auto *e = static_cast<CImageManager *>(editor);
        e->clearImages();
        const int id = value ? static_cast<const CDataFile::siconvalue *>(value)->number : 0;
        // An icon is shown as a picture list with at most one entry, captioned with its number;
        // number 0 means there is no icon and leaves the list empty.
        if (id != 0) {
            CDataFile::simageitem image;
            image.id = id;
            image.caption = QString::number(id);
            e->addImageItem(image, false);
        }
        e->updateButtons();
        e->setEnabled(!massEdit);
        break;
    }
    case CDataFile::FT_AUTHORS: {
        auto *e = static_cast<CSLManager *>(editor);
        QStringList people;
        people.reserve(dataFile->persons.size());
        for (const CPersonData &person : qAsConst(dataFile->persons))
            people << person.lastName + QStringLiteral(", ") + person.firstName;
        if (auto *model = qobject_cast<QStringListModel *>(e->entryBox->model()))
            model->setStringList(people);
        else {
            e->entryBox->clear();
            e->entryBox->addItems(people);
        }
        e->entryBox->setCurrentIndex(-1);
        e->entryBox->setEditText(QString());
        e->list->clear();
        if (value)
            e->list->addItems(*static_cast<const QStringList *>(value));
        if (e->list->count() > 0)
            e->list->setCurrentRow(0);
        e->updateButtons();
        e->ready();
        break;
    }
    case CDataFile::FT_FORMULA: {
        auto *e = static_cast<CFormulaWidget *>(editor);
        const auto *v = static_cast<const CDataFile::sformulavalue *>(value);
        e->formula = v ? v->expression : QString();
        // Six significant digits are for reading only: 1234.5678 shows as 1234.57. The rounded
        // text is never read back, as editorState takes the expression and the result is
        // recalculated.
        e->display->setText(QString::number(v ? v->number : 0.0, 'g', 6));
        break;
    }
    case CDataFile::FT_LOCATION: {
        auto *e = static_cast<CLocationWidget *>(editor);
        const auto *v = static_cast<const CDataFile::slocationvalue *>(value);
        e->firstEdit->setText(numberText(v ? v->latitude : 0.0));
        e->secondEdit->setText(numberText(v ? v->longitude : 0.0));
        e->ready();
        break;
    }
    case CDataFile::FT_TIME: {
        auto *e = static_cast<CTimeEdit *>(editor);
        const int v = integer();
        // Reverses packTime: 853257 gives hour 13, minute 5 and second 9. A slot that was never
        // set reads as 0 and shows midnight.
        e->setTime(QTime(v >> 16, (v >> 8) & 0xFF, v & 0xFF, 0));
        e->ready();
        break;
    }
    default:
        break;
    }
}

// --- what an editor holds --------------------------------------------------------------------

QVariant CEntryDlg::editorState(int k) const
{
    // Each type returns plain values that QVariant can compare, and storeEditor expects the same
    // form for that type. Changing one of them means changing the other.
    const int f = editors.at(k).field;
    QWidget *editor = editors.at(k).widgets.at(1);
    switch (dataFile->fields.at(f).type) {
    case CDataFile::FT_NUMBER:
    case CDataFile::FT_INTEGER:
    case CDataFile::FT_STRING:
        return static_cast<CLineEdit *>(editor)->text();
    case CDataFile::FT_DATE: {
        const auto *e = static_cast<CDateEdit *>(editor);
        // The typed text is part of the state along with the packed date, so that an edit to the
        // text shows as a change even if the packed number stays the same. The tick is included
        // because it alone can turn the stored value into -1.
        return QVariantList {e->text(), e->packedDate(), e->currentDateChecked};
    }
    case CDataFile::FT_TEXT:
        return static_cast<CTextEdit *>(editor)->toPlainText();
    case CDataFile::FT_IMAGELIST:
    case CDataFile::FT_ICON:
        return imageState(static_cast<CImageManager *>(editor)->images);
    case CDataFile::FT_CATEGORY:
    case CDataFile::FT_FIXEDCATEGORY:
        return static_cast<CComboBox *>(editor)->currentText();
    case CDataFile::FT_TAGS: {
        auto *e = static_cast<CCategoryManager *>(editor);
        // The return value is not used; checkedIndexes is read only after this call, and that
        // order must be kept.
        e->selectedIndexes();
        QVariantList list;
        for (int position : qAsConst(e->checkedIndexes))
            list << position;
        return list;
    }
    case CDataFile::FT_RATING:
        return static_cast<CRatingWidget *>(editor)->value();
    case CDataFile::FT_AUTHORS:
        return static_cast<CSLManager *>(editor)->value();
    case CDataFile::FT_FORMULA:
        // Only the expression counts as the state, so a result that moves because another field
        // changed does not make the formula look edited.
        return static_cast<CFormulaWidget *>(editor)->formula;
    case CDataFile::FT_LOCATION: {
        const auto *e = static_cast<CLocationWidget *>(editor);
        return QStringList {e->firstEdit->text(), e->secondEdit->text()};
    }
    case CDataFile::FT_TIME:
        return packTime(static_cast<CTimeEdit *>(editor)->time());
    default:
        return QVariant();
    }
}

int CEntryDlg::invalidEditor(QString *message) const
{
    // Editors are checked in order and the first problem ends the search, so the user corrects one
    // field at a time. Only name lists and dates can be refused; a number that cannot be read is
    // stored as 0 by storeEditor. *message is written only when an index is returned.
    for (int k = 0; k < editors.size(); ++k) {
        const sfieldeditor &entry = editors.at(k);
        if (dataFile->fields.at(entry.field).type == CDataFile::FT_AUTHORS) {
            // A typed name that no longer fits would be lost at saving: the user chooses what
            // goes instead.
            const auto *e = static_cast<const CSLManager *>(entry.widgets.at(1));
            if (massEdit && marker(e) != QLatin1String("true|edited"))
                continue;
            // A full list alone is fine. It is refused only when a name is also waiting in the
            // entry box, since OnOk would try to add that name.
            if (!e->typedEntry().isEmpty() && e->list->count() >= e->maxCount) {
                *message = translate(translations, QStringLiteral("You have added max number of strings!"));
                return k;
            }
            continue;
        }
        if (dataFile->fields.at(entry.field).type != CDataFile::FT_DATE)
            continue;
        const auto *e = static_cast<const CDateEdit *>(entry.widgets.at(1));
        // An untouched field of a batch is not written, whatever it shows.
        if (massEdit && marker(e) == QLatin1String("true"))
            continue;
        if (!e->textIsValid()) {
            *message = translate(translations, QStringLiteral("The date in the field"))
                       + QStringLiteral(" \"") + dataFile->fields.at(entry.field).title
                       + QStringLiteral("\" ")
                       + translate(translations, QStringLiteral("is not a valid date."));
            return k;
        }
    }
    return -1;
}

// --- saving ----------------------------------------------------------------------------------

void CEntryDlg::storeEditor(int k, const QVariant &state)
{
    const int f = editors.at(k).field;
    const CDataFile::sfielddata &field = dataFile->fields.at(f);
    QWidget *editor = editors.at(k).widgets.at(1);
    if (f >= item->values.size())
        return;
    // The reference makes a value created below land in the item itself. The slot is created on
    // the first save of a field that had none.
    void *&slot = item->values[f];
    if (!slot)
        slot = dataFile->newValue(field.type);
    if (!slot)
        return;

    switch (field.type) {
    case CDataFile::FT_NUMBER: {
        // Text that is not a number, such as an empty field, stores 0. The parser uses the same
        // decimal point as numberText, so a shown number reads back unchanged.
        bool ok = false;
        const double v = state.toString().toDouble(&ok);
        *static_cast<double *>(slot) = ok ? v : 0.0;
        break;
    }
    case CDataFile::FT_INTEGER: {
        bool ok = false;
        // Only whole decimal numbers within the range of int are accepted; "12.5" stores 0.
        const int v = state.toString().toInt(&ok, 10);
        *static_cast<int *>(slot) = ok ? v : 0;
        break;
    }
    case CDataFile::FT_DATE: {
        const auto *e = static_cast<CDateEdit *>(editor);
        int v = e->packedDate();
        if (item->flag && e->currentDateChecked)
            v = -1;
        *static_cast<int *>(slot) = v;
        break;
    }
    case CDataFile::FT_STRING:
    case CDataFile::FT_TEXT:
    case CDataFile::FT_CATEGORY:
    case CDataFile::FT_FIXEDCATEGORY:
        // Typing is limited where the text is entered; a stored text is never cut here.
        *static_cast<QString *>(slot) = state.toString();
        break;
    case CDataFile::FT_IMAGELIST: {
        const QList<CDataFile::simageitem> images = static_cast<CImageManager *>(editor)->images;
        *static_cast<CDataFile::ImageList *>(slot) = images;
        // The item's Icon at field 1 follows the first picture of its "images" list.
        const bool iconAtOne = dataFile->fields.size() > 1
                               && dataFile->fields.at(1).type == CDataFile::FT_ICON
                               && item->values.size() > 1;
        if (!iconAtOne || field.key != QLatin1String("images"))
            break;
        if (!item->values[1])
            item->values[1] = dataFile->newValue(CDataFile::FT_ICON);
        auto *icon = static_cast<CDataFile::siconvalue *>(item->values[1]);
        if (!images.isEmpty()) {
            icon->number = images.first().id;
            // Each save of a non-empty list gives the icon a new key: the current time in
            // milliseconds plus a random multiple of 16777216. A draw of 3 adds 50331648. The
            // random part makes equal keys unlikely when two saves fall in the same millisecond.
            icon->previewKey = QDateTime::currentMSecsSinceEpoch()
                               + qint64(QRandomGenerator::global()->bounded(32768)) * 16777216;
        } else {
            icon->number = 0;
        }
        // The previews held so far belong to the previous first picture.
        icon->previews.clear();
        const int record = dataFile->findRecordIndex(item->itemId);
        // The id can match a record while item is a different object, such as a separate copy.
        // Comparing the pointers makes sure that previews are loaded only when the edited item is
        // itself the record at that index.
        if (storage && record >= 0 && dataFile->records.at(record) == item)
            storage->loadPreviews(record, images, true, false);
        break;
    }
    case CDataFile::FT_TAGS: {
        QList<int> positions;
        for (const QVariant &position : state.toList())
            positions << position.toInt();
        *static_cast<QList<int> *>(slot) = positions;
        break;
    }
    case CDataFile::FT_RATING:
        *static_cast<int *>(slot) = state.toInt();
        break;
    case CDataFile::FT_ICON: {
        const QList<CDataFile::simageitem> &images = static_cast<CImageManager *>(editor)->images;
        static_cast<CDataFile::siconvalue *>(slot)->number = images.isEmpty()
                                                                     ? 0
                                                                     : images.first().id;
        break;
    }
    case CDataFile::FT_AUTHORS: {
        QStringList names;
        for (const QString &name : state.toStringList()) {
            // A name that matches no person becomes a new person of the collection.
            const QString resolved = dataFile->resolveAuthor(name);
            // A name that resolves to nothing is dropped, so the stored list can be shorter than
            // the one shown.
            if (!resolved.isEmpty())
                names << resolved;
        }
        *static_cast<QStringList *>(slot) = names;
        break;
    }
    case CDataFile::FT_FORMULA:
        // The number beside the expression is still the old result here; OnOk recalculates after
        // all editors are stored.
        static_cast<CDataFile::sformulavalue *>(slot)->expression = state.toString();
        break;
    case CDataFile::FT_LOCATION: {
        const QStringList texts = state.toStringList();
        auto *v = static_cast<CDataFile::slocationvalue *>(slot);
        // The two coordinates are read independently, so an unreadable one becomes 0 without
        // affecting the other. value() gives an empty string when an entry is missing.
        bool ok = false;
        const double first = texts.value(0).toDouble(&ok);
        v->latitude = ok ? first : 0.0;
        const double second = texts.value(1).toDouble(&ok);
        v->longitude = ok ? second : 0.0;
        break;
    }
    case CDataFile::FT_TIME:
        *static_cast<int *>(slot) = state.toInt();
        break;
    default:
        break;
    }
}

bool CEntryDlg::hasChanges() const
{
    if (!item || !dataFile)
        return false;
    if (loadedAsNew || massEdit)
        return true;
    for (int k = 0; k < editors.size(); ++k) {
        // An editor without a recorded state counts as changed, so that a possible edit is never
        // passed over.
        if (k >= loadedStates.size() || editorState(k) != loadedStates.at(k))
            return true;
    }
    return false;
}

void CEntryDlg::OnOk(bool keepOpen)
{
    // The key flags are cleared at the start, as the release event may go to the message box or to
    // another window once this one closes.
    ctrlHeld = false;
    enterHeld = false;
    lastRefused = false;
    if (item && dataFile) {
        QString message;
        const int bad = invalidEditor(&message);
        if (bad >= 0) {
            // Saving the previous value while the screen shows another would lose the edit
            // without a word: the user corrects the field first.
            lastRefused = true;
            showEditorPage(bad);
            CInfoDlgWin::message(tr2("Error"), message, settings, this);
            return;
        }
        // A name typed but not added is saved as if Add had been pressed; the list shows it,
        // so that Apply leaves the window showing what was stored.
        for (const sfieldeditor &entry : qAsConst(editors)) {
            if (dataFile->fields.at(entry.field).type != CDataFile::FT_AUTHORS)
                continue;
            auto *e = static_cast<CSLManager *>(entry.widgets.at(1));
            if (!massEdit || marker(e) == QLatin1String("true|edited"))
                e->takeTypedEntry();
        }
        // An item shown as it is stored keeps every value the user did not change exactly,
        // even where the editor cannot show it exactly.
        const bool keepUnchanged = !loadedAsNew && !massEdit;
        QList<int> edited;
        for (int k = 0; k < editors.size(); ++k) {
            QWidget *editor = editors.at(k).widgets.at(1);
            if (massEdit && marker(editor) != QLatin1String("true|edited"))
                continue;
            edited << editors.at(k).field;
            const QVariant state = editorState(k);
            if (keepUnchanged && k < loadedStates.size() && state == loadedStates.at(k))
                continue;
            storeEditor(k, state);
            // After Apply the window stays open, and this becomes the new point of comparison. A
            // second save then leaves the field alone unless it is edited again.
            if (k < loadedStates.size())
                loadedStates[k] = state;
        }

        // A default formula set from the formula editor counts for every item.
        if (refillNeeded || dataFile->recalcAllFormulas) {
            // Results of other records can change as well in this case, so each record is
            // recalculated with its own position. Otherwise only the edited item is.
            for (int r = 0; r < dataFile->records.size(); ++r) {
                if (dataFile->records.at(r))
                    dataFile->updateFormulas(dataFile->records[r]->values, r);
            }
        } else {
            dataFile->updateFormulas(item->values, itemIndex);
        }

        if (massEdit) {
            // Only what the user touched comes back set: every other slot, with or without an
            // editor, is emptied so that nothing else reaches the selected items.
            for (int f = 0; f < item->values.size() && f < dataFile->fields.size(); ++f) {
                if (edited.contains(f))
                    continue;
                // The value is freed and the slot set to null at once, so that nothing can reach
                // or free it again. In the finished batch item, null means that the field was not
                // touched.
                CDataFile::deleteValue(item->values[f]);
                item->values[f] = nullptr;
            }
        }
        result = 0;
        item->modified = QDateTime::currentDateTimeUtc();
    }
    // The signal is also sent when no item is loaded, so receivers have to expect a null pointer.
    // It goes out before the window closes.
    emit itemUpdated(item);
    if (!keepOpen)
        closeWindow();
}

void CEntryDlg::OnFormulaUpdated()
{
    if (!item || !dataFile)
        return;
    // All expressions are copied into the item before the single recalculation, and the results
    // are shown in a second pass, so that every display reflects the full set of current formulas.
    // This writes to the item ahead of OK, but loadedStates is untouched, so hasChanges still
    // reports the edited formula. Fields whose slot is null are skipped in both passes.
    for (const sfieldeditor &entry : qAsConst(editors)) {
        if (dataFile->fields.at(entry.field).type != CDataFile::FT_FORMULA
            || entry.field >= item->values.size() || !item->values.at(entry.field))
            continue;
        static_cast<CDataFile::sformulavalue *>(item->values[entry.field])->expression
                = static_cast<CFormulaWidget *>(entry.widgets.at(1))->formula;
    }
    dataFile->updateFormulas(item->values, itemIndex);
    for (const sfieldeditor &entry : qAsConst(editors)) {
        if (dataFile->fields.at(entry.field).type != CDataFile::FT_FORMULA
            || entry.field >= item->values.size() || !item->values.at(entry.field))
            continue;
        const auto *v = static_cast<const CDataFile::sformulavalue *>(item->values.at(entry.field));
        static_cast<CFormulaWidget *>(entry.widgets.at(1))->display->setText(
                QString::number(v->number, 'g', 6));
    }
}
