// The template editor's canvas work: loading a page as field boxes, writing their geometry
// back, selecting, dragging and dropping boxes, and the sample editors drawn in the boxes.
#include "ctmpleditor.h"

#include "cappsettings.h"
#include "ccategorymanager.h"
#include "ccombobox.h"
#include "cdateedit.h"
#include "celistwidget.h"
#include "cformulawidget.h"
#include "cimagemanager.h"
#include "clineedit.h"
#include "clocationwidget.h"
#include "cratingwidget.h"
#include "cslmanager.h"
#include "ctefielddlg.h"
#include "ctepage.h"
#include "ctepageitem.h"
#include "cthemeresources.h"
#include "uihelpers.h"

#include <QApplication>
#include <QBitmap>
#include <QDrag>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTimeEdit>

namespace {

// The data stored under this format is empty: the name alone marks a drag as one started by
// startDrag, and the boxes it carries are listed in dragList.
const char *const DragFormat = "int/x-tm-item";

QFont optionFont(const CDataFile::sfielddata &field, const QString &key)
{
    return styleFont(field.options.value(key));
}

// A missing or unknown colour name gives an invalid colour rather than some default, which is why
// createSampleEditor asks isValid() before it uses the colour of a box.
QColor optionColour(const CDataFile::sfielddata &field, const QString &key)
{
    QColor colour;
    colour.setNamedColor(field.options.value(key));
    return colour;
}

// A value halfway between two lines of the grid goes to the next one.
int roundToGrid(int value)
{
    // Adding half a cell and clearing the low three bits rounds to a multiple of 8: 11 becomes 8
    // and 12 becomes 16. The outer mask keeps 16 bits, so a value below -4 would come out as a
    // large positive one; moveDragged bounds its values to zero or more first.
    return ((value + 4) & ~7) & 0xffff;
}

} // namespace

// Builds the widget that stands for a field type, fills it with sample content, styles it and
// gives it the size of the box if there is one. settings, dataFile and box are each tested for
// null before anything is read from them. The new widget is not kept here, so the caller has to
// take it over.
QWidget *CTmplEditor::createSampleEditor(int type,
                                         CAppSettings *settings,
                                         CDataFile *dataFile,
                                         const CTEPageItem *box)
{
    const CThemeResources *theme = settings ? settings->theme : nullptr;
    CStorage *storage = dataFile ? dataFile->storage : nullptr;
    // Without settings there is no theme, and the call then leaves the widget as it was created.
    auto style = [theme](QWidget *widget, int role) {
        if (theme && widget)
            theme->applyStyle(widget, 1, role);
    };
    QWidget *editor = nullptr;
    switch (type) {
    case CDataFile::FT_NUMBER:
    case CDataFile::FT_INTEGER:
    case CDataFile::FT_STRING: {
        auto *edit = new QLineEdit;
        edit->setText(type == CDataFile::FT_NUMBER    ? QStringLiteral("1.1")
                      : type == CDataFile::FT_INTEGER ? QStringLiteral("1")
                                                      : QStringLiteral("Text"));
        style(edit, 10);
        editor = edit;
        break;
    }
    case CDataFile::FT_DATE: {
        auto *edit = new CDateEdit(settings ? settings->appFolder : QString(), nullptr);
        edit->setFormat(dataFile ? dataFile->dateFormat : QString());
        style(edit, 10);
        editor = edit;
        break;
    }
    case CDataFile::FT_TEXT: {
        auto *edit = new QPlainTextEdit;
        edit->insertPlainText(QStringLiteral("Multiline text\r\nWith external hyperlinks"));
        style(edit, 10);
        editor = edit;
        break;
    }
    case CDataFile::FT_IMAGELIST: {
        auto *images = new CImageManager(nullptr, nullptr, 50, storage, settings, nullptr, 1.0);
        style(images, 13);
        // The list inside the manager is a widget of its own, so it is styled separately, and only
        // if the manager has one.
        if (images->imageList)
            style(images->imageList, 4);
        editor = images;
        break;
    }
    case CDataFile::FT_CATEGORY:
    case CDataFile::FT_FIXEDCATEGORY: {
        auto *combo = new CComboBox(nullptr, nullptr, nullptr);
        combo->setEditable(true);
        combo->setEditText(QStringLiteral("Category"));
        style(combo, 14);
        editor = combo;
        break;
    }
    case CDataFile::FT_TAGS: {
        auto *tags = new CCategoryManager(nullptr, dataFile, settings, -1, nullptr, 1.0);
        const QString word = translate(settings ? settings->translations : nullptr,
                                       QStringLiteral("Tag"));
        tags->setValues({word + QStringLiteral(" 1"), word + QStringLiteral(" 2"),
                         word + QStringLiteral(" 3")},
                        {0, 2});
        style(tags, 12);
        if (tags->list)
            style(tags->list, 20);
        editor = tags;
        break;
    }
    case CDataFile::FT_RATING: {
        auto *rating = new CRatingWidget(nullptr, nullptr);
        // The stars take the colour of the box only if one was set and could be read; in every
        // other case the rating widget is told to use its default.
        if (box && !box->noColour && box->colour.isValid()) {
            rating->starColour = box->colour;
            rating->useDefaultColour = false;
        } else {
            rating->useDefaultColour = true;
        }
        style(rating, 11);
        rating->update();
        editor = rating;
        break;
    }
    case CDataFile::FT_AUTHORS: {
        auto *authors = new CSLManager(nullptr, nullptr, 16, storage, settings, nullptr, 1.0);
        style(authors, 13);
        if (authors->list)
            style(authors->list, 4);
        editor = authors;
        break;
    }
    case CDataFile::FT_FORMULA: {
        auto *formula = new CFormulaWidget(nullptr, dataFile, settings, nullptr, -1);
        style(formula, 10);
        editor = formula;
        break;
    }
    case CDataFile::FT_LOCATION: {
        auto *location = new CLocationWidget(nullptr, settings, nullptr);
        style(location, 10);
        editor = location;
        break;
    }
    case CDataFile::FT_TIME: {
        auto *time = new QTimeEdit;
        time->setDisplayFormat(QStringLiteral("HH:mm"));
        time->setTime(QTime(0, 0));
        style(time, 10);
        editor = time;
        break;
    }
    // A type that has no sample gives null. alignSampleEditor accepts that; other callers have to
    // test the result before they use it.
    default:
        return nullptr;
    }
    if (box)
        editor->resize(box->size());
    return editor;
}

// The casts are not checked at run time, so type has to be the one the editor was created with in
// createSampleEditor; with another value the widget would be used as a class it is not. Types not
// listed here keep the alignment they have.
void CTmplEditor::alignSampleEditor(QWidget *editor, int type, Qt::Alignment alignment)
{
    if (!editor)
        return;
    switch (type) {
    case CDataFile::FT_NUMBER:
    case CDataFile::FT_INTEGER:
    case CDataFile::FT_STRING:
    case CDataFile::FT_DATE:
        static_cast<QLineEdit *>(editor)->setAlignment(alignment);
        break;
    case CDataFile::FT_FORMULA:
        static_cast<CFormulaWidget *>(editor)->display->setAlignment(alignment);
        break;
    case CDataFile::FT_TIME:
        static_cast<QTimeEdit *>(editor)->setAlignment(alignment);
        break;
    case CDataFile::FT_CATEGORY:
    case CDataFile::FT_FIXEDCATEGORY:
        // A combo box has a line edit only while it is editable, which createSampleEditor switches
        // on for both category types.
        if (QLineEdit *line = static_cast<QComboBox *>(editor)->lineEdit())
            line->setAlignment(alignment);
        break;
    default:
        break;
    }
}

// Replaces the boxes on the canvas with those of one page, counted from zero; a negative index
// means the page chosen in pageBox. The old boxes are written back to workingFields before they
// are deleted, otherwise moves made since the last storeGeometry would be lost. A field gives two
// neighbouring entries in boxes, the name box and then the editor box, and selectLastTwoBoxes
// relies on that order.
void CTmplEditor::loadPage(int index)
{
    if (index < 0)
        index = pageBox->currentIndex();
    // A page that is already shown is not rebuilt. Code that has changed its fields must first set
    // shownPage to -1, as OnPageChanged does for a negative index.
    if (index == shownPage)
        return;
    shownPage = index;
    storeGeometry();
    qDeleteAll(boxes);
    boxes.clear();
    if (index < 0)
        return;

    const QSize page = canvas->size();
    for (const CDataFile::sfielddata &field : qAsConst(workingFields)) {
        // Fields count their pages from one, while pageBox and shownPage count from zero.
        if (field.page != index + 1 || field.type == CDataFile::FT_ICON)
            continue;
        auto *name = new CTEPageItem(canvas, settings, dataFile, true);
        const QFont titleFont = optionFont(field, QStringLiteral("Title/Font"));
        const QColor titleColour = optionColour(field, QStringLiteral("Title/Color"));
        name->alignment = alignmentFromWord(field.options.value(QStringLiteral("Title/Align")));
        name->setStyleSheet(fontToCss(titleFont, titleColour, 1.0));
        name->title = field.title;
        name->key = field.key;
        // The limits come before the geometry because setGeometry respects them: a stored size of
        // 0 by 0 cells opens as 16 by 8 pixels, and storeGeometry later writes it back as 2 by 1
        // cells.
        name->setMinimumSize(16, 8);
        name->setMaximumSize(page.width() - 8, 64);
        // A position or a size packs two counts of 8-pixel cells, the horizontal one in the low
        // byte and the vertical one in the byte above. A size of 0x0210 means 16 and 2 cells, so
        // 128 by 16 pixels. Entry 0 belongs to the name box and entry 1 to the editor box.
        name->setGeometry((field.cells[0] & 0xff) * 8, ((field.cells[0] >> 8) & 0xff) * 8,
                          (field.cellSizes[0] & 0xff) * 8, ((field.cellSizes[0] >> 8) & 0xff) * 8);
        name->show();
        boxes.append(name);

        auto *editor = new CTEPageItem(canvas, settings, dataFile, false);
        const QFont editFont = optionFont(field, QStringLiteral("Edit/Font"));
        const QString colourName = field.options.value(QStringLiteral("Edit/Color"));
        // The lack of a colour is recorded in a flag of its own, and colour then keeps the value
        // the box was constructed with. createSampleEditor reads the flag before it looks at the
        // colour.
        editor->noColour = colourName.isEmpty();
        if (!editor->noColour)
            editor->colour = optionColour(field, QStringLiteral("Edit/Color"));
        editor->alignment = alignmentFromWord(field.options.value(QStringLiteral("Edit/Align")));
        editor->editStyle = fontToCss(editFont, editor->colour, 1.0);
        editor->title = field.title;
        editor->key = field.key;
        editor->setMinimumSize(16, 8);
        editor->setMaximumSize(page.width() - 8, page.height() - 16);
        editor->setGeometry((field.cells[1] & 0xff) * 8, ((field.cells[1] >> 8) & 0xff) * 8,
                            (field.cellSizes[1] & 0xff) * 8,
                            ((field.cellSizes[1] >> 8) & 0xff) * 8);
        editor->setType(field.type);
        editor->show();
        boxes.append(editor);
    }
}

// Packs the pixel geometry of the boxes into the cells of their fields, matched by key and not by
// page or index. It can therefore run after fields have changed page or have been removed: a box
// whose key is gone changes nothing. A box at x 24, y 40 is stored as (5 << 8) | 3, which is
// 0x0503.
void CTmplEditor::storeGeometry()
{
    for (const CTEPageItem *box : qAsConst(boxes)) {
        // The division drops any part of a cell and the mask keeps 8 bits, so the largest cell
        // number that can be stored is 255, which lies at pixel 2040.
        const int position = (((box->y() / 8) & 0xff) << 8) | ((box->x() / 8) & 0xff);
        const int size = (((box->height() / 8) & 0xff) << 8) | ((box->width() / 8) & 0xff);
        const int pair = box->isNameBox() ? 0 : 1;
        for (CDataFile::sfielddata &field : workingFields) {
            // loadPage makes no boxes for icon fields, so their cells are left alone here too.
            if (field.key != box->key || field.type == CDataFile::FT_ICON)
                continue;
            field.cells[pair] = position;
            field.cellSizes[pair] = size;
        }
    }
}

// Leaves at most one box selected; an index of -1 clears the selection. With notify the list row
// follows the canvas, without it only the controls are refreshed and the row stays where it is.
void CTmplEditor::selectBox(int index, bool notify)
{
    for (CTEPageItem *box : qAsConst(boxes))
        box->setSelected(false);
    // Only an index of an existing box selects anything.
    if (index >= 0 && index < boxes.size())
        boxes.at(index)->setSelected(true);
    if (notify)
        syncListToSelection();
    else
        updateControls();
}

// The first selected box, in the order of boxes, decides the list row. If no box is selected, or
// no row belongs to its key, the row becomes 0, which the search for a field skips.
void CTmplEditor::syncListToSelection()
{
    int target = 0;
    for (const CTEPageItem *box : qAsConst(boxes)) {
        if (!box->isSelected())
            continue;
        for (int row = 1; row < fieldList->count(); ++row) {
            const int field = fieldList->item(row)->data(Qt::UserRole).toInt();
            // Rows hold indexes into workingFields, and these can be out of date between a change
            // of the fields and refillFieldList, so the index is checked before it is used.
            if (field >= 0 && field < workingFields.size()
                && workingFields.at(field).key == box->key) {
                target = row;
                break;
            }
        }
        break;
    }
    if (fieldList->currentRow() != target && target < fieldList->count()) {
        // This row change only mirrors the canvas. With signals on, a handler such as
        // OnFieldChanged could alter the very selection the row was taken from.
        const QSignalBlocker blocker(fieldList);
        fieldList->setCurrentRow(target);
    }
    updateControls();
}

// Takes canvas coordinates and returns -1 if no box is hit. The search runs backwards because
// boxes created later lie above earlier ones. Edges are compared strictly: a box at x 8 with a
// width of 128 is hit from 9 to 135, but not at 8.
int CTmplEditor::boxAt(int x, int y) const
{
    for (int i = boxes.size() - 1; i >= 0; --i) {
        const QRect r = boxes.at(i)->geometry();
        if (r.x() < x && x < r.x() + r.width() && r.y() < y && y < r.y() + r.height())
            return i;
    }
    return -1;
}

QList<int> CTmplEditor::selectedBoxes() const
{
    QList<int> list;
    for (int i = 0; i < boxes.size(); ++i) {
        if (boxes.at(i)->isSelected())
            list << i;
    }
    return list;
}

// Edges that merely touch are no overlap, so boxes can be placed side by side: a block over
// columns 0 to 15 and one that starts at column 16 fail the test 16 < 16. An empty rectangle
// overlaps nothing.
bool CTmplEditor::rectsIntersect(const QRect &a, const QRect &b)
{
    if (a.width() <= 0 || a.height() <= 0 || b.width() <= 0 || b.height() <= 0)
        return false;
    return a.x() < b.x() + b.width() && b.x() < a.x() + a.width() && a.y() < b.y() + b.height()
           && b.y() < a.y() + a.height();
}

// Measures the live boxes of the shown page, so moves that are not yet stored count as well.
// freePlaceOnPage runs the same search on stored cells and can do so for any page.
bool CTmplEditor::findFreePlace(int *column, int *row) const
{
    QList<QRect> taken;
    for (const CTEPageItem *box : qAsConst(boxes))
        taken << QRect(box->x() / 8, box->y() / 8, box->width() / 8, box->height() / 8);
    return firstFreeSpot(taken, column, row);
}

// Searches row by row, from left to right, for a block of 16 by 5 cells that meets none of the
// taken rectangles, which are in cells too. The block has room for the name box of 2 rows and the
// editor box of 3 rows that OnAddField gives a new field. If nothing is free, column and row are
// left unchanged.
bool CTmplEditor::firstFreeSpot(const QList<QRect> &taken, int *column, int *row) const
{
    // Every spot where the block lies wholly on the canvas is tried, the last columns too.
    const int lastRow = qMax(0, canvas->height() / 8 - 5);
    // On a canvas of 800 by 600 pixels the last column tried is 100 - 16 = 84 and the last row is
    // 75 - 5 = 70. If the canvas is smaller than the block, qMax still leaves the spot 0, 0 to be
    // tried.
    const int lastColumn = qMax(0, canvas->width() / 8 - 16);
    for (int i = 0; i <= lastRow; ++i) {
        for (int j = 0; j <= lastColumn; ++j) {
            const QRect block(j, i, 16, 5);
            bool free = true;
            for (const QRect &r : qAsConst(taken)) {
                if (rectsIntersect(block, r)) {
                    free = false;
                    break;
                }
            }
            if (free) {
                *column = j;
                *row = i;
                return true;
            }
        }
    }
    return false;
}

// Control toggles the topmost box, Shift adds a box to the selection, a plain left press selects
// one and a right press opens the menu. pressPoint stays in the editor's own coordinates, which
// mouseMoveEvent and moveDragged expect, while boxes are looked up in canvas coordinates.
void CTmplEditor::mousePressEvent(QMouseEvent *event)
{
    pressX = event->pos().x();
    pressY = event->pos().y();
    // After a press outside the canvas, or on its outermost pixels, pressPoint stays at 0, 0.
    // mouseMoveEvent tests this point against the canvas again before it starts a drag.
    pressPoint = QPoint(0, 0);
    if (!canvas->geometry().contains(event->pos(), true))
        return;
    pressPoint = event->pos();
    const QPoint p = canvas->mapFrom(this, event->pos());
    const int top = boxAt(p.x(), p.y());

    if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier)) {
        if (top >= 0)
            boxes.at(top)->setSelected(!boxes.at(top)->isSelected());
        syncListToSelection();
    } else if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ShiftModifier)) {
        // Boxes already selected are passed over, so repeated Shift presses on one spot work their
        // way down through a stack, one box at a time.
        for (int i = boxes.size() - 1; i >= 0; --i) {
            const QRect r = boxes.at(i)->geometry();
            const bool under = r.x() < p.x() && p.x() < r.x() + r.width() && r.y() < p.y()
                               && p.y() < r.y() + r.height();
            if (under && !boxes.at(i)->isSelected()) {
                boxes.at(i)->setSelected(true);
                break;
            }
        }
        syncListToSelection();
    } else if (event->button() == Qt::LeftButton) {
        const QList<int> selected = selectedBoxes();
        // A press on a selected box keeps the whole selection, otherwise several boxes could not
        // be dragged together. A press anywhere else drops the selection first.
        if (!(selected.size() > 0 && top >= 0 && boxes.at(top)->isSelected())) {
            if (!selected.isEmpty()) {
                for (CTEPageItem *box : qAsConst(boxes))
                    box->setSelected(false);
                syncListToSelection();
            }
            if (top >= 0)
                selectBox(top, true);
        }
    } else if (event->button() == Qt::RightButton) {
        // The box is added to the selection and does not replace it, so a menu command can still
        // act on a group.
        if (top >= 0) {
            boxes.at(top)->setSelected(true);
            syncListToSelection();
            contextMenu->popup(event->globalPos());
        }
    }

    // syncListToSelection may have taken the row from another selected box. The row is now set to
    // the box that was pressed, because OnEditField and OnCopyField find their field through the
    // list row and not through the selection.
    if (top >= 0) {
        const QString key = boxes.at(top)->key;
        const QSignalBlocker blocker(fieldList);
        for (int row = 1; row < fieldList->count(); ++row) {
            const int field = fieldList->item(row)->data(Qt::UserRole).toInt();
            if (field >= 0 && field < workingFields.size() && workingFields.at(field).key == key) {
                fieldList->setCurrentRow(row);
                break;
            }
        }
        updateControls();
    }
}

void CTmplEditor::mouseReleaseEvent(QMouseEvent *)
{
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    setCursor(Qt::ArrowCursor);
    pressPoint = QPoint(0, 0);
}

void CTmplEditor::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !canvas->geometry().contains(event->pos(), true))
        return;
    // The press that came before the double click has already set the list row, and OnEditField
    // takes its field from there.
    if (!selectedBoxes().isEmpty())
        OnEditField();
}

void CTmplEditor::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // Small movements of the hand during a click stay below this distance and do not start a drag.
    if ((event->pos() - pressPoint).manhattanLength() < QApplication::startDragDistance())
        return;
    if (!canvas->geometry().contains(pressPoint, true))
        return;
    startDrag();
}

// Returns the indexes of the boxes to move: the selection, or the pressed box if nothing is
// selected. An editor box brings its name box along, but a name box does not bring its editor box,
// so a name can be moved by itself.
QList<int> CTmplEditor::dragBoxes(int pressed) const
{
    QList<int> list = selectedBoxes();
    if (list.isEmpty() && pressed >= 0 && pressed < boxes.size())
        list = {pressed};
    // The loop runs over a copy because list grows inside it. Indexes already present are not
    // added again, since moveDragged would shift a box listed twice by double the distance.
    const QList<int> moved = list;
    for (const int i : moved) {
        if (boxes.at(i)->isNameBox())
            continue;
        for (int j = 0; j < boxes.size(); ++j) {
            if (boxes.at(j)->isNameBox() && boxes.at(j)->key == boxes.at(i)->key
                && !list.contains(j))
                list << j;
        }
    }
    return list;
}

// Covers a whole drag: exec() returns only after the drop or a cancel, and a drop on this editor
// runs dropEvent and moveDragged in the meantime. dragList therefore has to be filled before the
// call and cleared after it.
void CTmplEditor::startDrag()
{
    const QPoint p = canvas->mapFrom(this, pressPoint);
    const int e = boxAt(p.x(), p.y());
    // An empty spot is accepted while boxes are selected, for example after a Control press there,
    // which leaves the selection alone. The selected boxes are then dragged.
    if (e == -1 && selectedBoxes().isEmpty())
        return;
    auto *data = new QMimeData;
    data->setData(QString::fromLatin1(DragFormat), QByteArray());
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    if (selectedBoxes().isEmpty())
        selectBox(e, true);
    dragList = dragBoxes(e);

    QRect area;
    for (const int i : qAsConst(dragList))
        area = area.united(boxes.at(i)->geometry());
    // The picture spans the bounding rectangle of the dragged boxes, and each box is painted at
    // its offset from the top left corner, so the boxes keep their distances while they are
    // dragged.
    QImage picture(area.size(), QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        for (const int i : qAsConst(dragList)) {
            CTEPageItem *box = boxes.at(i);
            painter.save();
            painter.translate(box->pos() - area.topLeft());
            painter.setFont(box->font());
            box->paintBox(&painter, false, true);
            painter.restore();
        }
    }
    // The mask is made before setImageAlpha changes the picture, so it follows the boxes as they
    // were painted and leaves out the transparent gaps between them.
    const QBitmap mask = QBitmap::fromImage(picture.createAlphaMask());
    setImageAlpha(picture, 200);
    QPixmap pixmap = QPixmap::fromImage(picture);
    pixmap.setMask(mask);
    drag->setPixmap(pixmap);
    // Both points are in canvas coordinates, so the picture hangs on the pointer exactly where the
    // boxes were gripped.
    drag->setHotSpot(p - area.topLeft());

    for (const int i : qAsConst(dragList))
        boxes.at(i)->setShown(false);
    drag->exec(Qt::MoveAction);
    for (const int i : qAsConst(dragList)) {
        // Events have been handled while exec() ran, so an index is used again only if boxes is
        // still long enough for it.
        if (i < boxes.size())
            boxes.at(i)->setShown(true);
    }
    dragList.clear();
}

void CTmplEditor::dragEnterEvent(QDragEnterEvent *event)
{
    // startDrag fills the dragList of its own editor, so boxes dragged over from another template
    // editor are refused although the format matches.
    if (event->mimeData()->hasFormat(QString::fromLatin1(DragFormat)) && !dragList.isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void CTmplEditor::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasFormat(QString::fromLatin1(DragFormat)) && !dragList.isEmpty()) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void CTmplEditor::dragLeaveEvent(QDragLeaveEvent *) { }

void CTmplEditor::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasFormat(QString::fromLatin1(DragFormat)) || dragList.isEmpty()) {
        event->ignore();
        return;
    }
    moveDragged(event->pos());
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

// Shifts the dragged boxes by the way from press to drop, both in the editor's coordinates, and
// snaps each one separately. Only the widgets move here; the fields learn the new places at the
// next storeGeometry.
void CTmplEditor::moveDragged(const QPoint &dropPosition)
{
    const QPoint d = dropPosition - pressPoint;
    const int width = canvas->width();
    const int height = canvas->height();
    // Snapped to the nearest grid line and kept inside the page: a box that rounding would
    // push over the far edge goes one cell back.
    auto place = [](int value, int size, int limit) {
        // With a limit of 100 and a size of 16, a value of 90 is bounded to 84, rounded up to 88
        // and taken back to 80, because 88 + 16 exceeds 100. A box larger than the canvas ends at
        // 0, where the loop stops as well.
        value = qBound(0, value, qMax(0, limit - size));
        value = roundToGrid(value);
        while (value > 0 && value + size > limit)
            value -= 8;
        return value;
    };
    for (const int i : qAsConst(dragList)) {
        if (i < 0 || i >= boxes.size())
            continue;
        CTEPageItem *box = boxes.at(i);
        box->move(place(box->x() + d.x(), box->width(), width),
                  place(box->y() + d.y(), box->height(), height));
        box->placeHandles();
    }
}
