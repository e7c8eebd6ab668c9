#include "sklookcheck.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QGuiApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTableView>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeView>
#include <QWidget>
#include <QScreen>
#include <QTest>

#include <cmath>

namespace SkLook {

namespace {

// The widgets drawn in `window` itself: a dialog parented to it is a window of its own, checked
// when it is photographed, and its place on the screen says nothing about this window's room.
template<typename T>
QList<T *> ownChildren(const QWidget *window)
{
    QList<T *> own;
    for (T *widget : window->findChildren<T *>()) {
        const QWidget *step = widget;
        while (step != window && !step->isWindow())
            step = step->parentWidget();
        if (step == window)
            own.append(widget);
    }
    return own;
}

// What the user reads: a mnemonic marker is not drawn, a doubled one is drawn once.
QString shownText(const QString &text)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size()) {
            ++i;
            if (text.at(i) != QLatin1Char('&')) {
                out += text.at(i);
                continue;
            }
        }
        out += text.at(i);
    }
    return out;
}

QString describe(const QWidget *widget, const QString &text)
{
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        name += QLatin1Char(' ') + widget->objectName();
    return name + QStringLiteral(" \"") + text + QLatin1Char('"');
}

// A text rectangle of `widget` that an ancestor up to `window` cuts off; scrolled contents are
// meant to be cut by their viewport.
QString cutBy(const QWidget *widget, const QRect &textRect, const QWidget *window)
{
    QRect rect = textRect;
    const QWidget *child = widget;
    const QWidget *parent = widget->parentWidget();
    while (parent && child != window) {
        rect.translate(child->pos());
        if (auto *area = qobject_cast<const QAbstractScrollArea *>(parent->parentWidget())) {
            if (area->viewport() == parent)
                return QString();
        }
        // A pixel of slack: anti-aliased edges of a glyph may touch the border.
        if (!parent->rect().adjusted(-1, -1, 1, 1).contains(rect))
            return QString::fromLatin1(parent->metaObject()->className());
        child = parent;
        parent = parent->parentWidget();
    }
    return QString();
}

void checkFit(QStringList &faults,
              const QWidget *widget,
              const QWidget *window,
              const QString &text,
              const QSize &need,
              const QRect &room,
              int slack = 1)
{
    // Glyph edges and a descender's last pixel may touch the room's edge.
    if (need.width() > room.width() + slack || need.height() > room.height() + slack + 1) {
        faults << describe(widget, text)
                          + QStringLiteral(" needs %1x%2 but has %3x%4")
                                    .arg(need.width())
                                    .arg(need.height())
                                    .arg(room.width())
                                    .arg(room.height());
        return;
    }
    QRect placed(room.topLeft(), need);
    placed.moveCenter(room.center());
    const QString cutter = cutBy(widget, placed & widget->rect(), window);
    if (!cutter.isEmpty())
        faults << describe(widget, text) + QStringLiteral(" is cut off by its ") + cutter;
}

void checkLabel(QStringList &faults, const QLabel *label, const QWidget *window)
{
    if (label->text().isEmpty() || !label->pixmap(Qt::ReturnByValue).isNull() || label->movie())
        return;
    const int m = label->margin();
    const QRect room = label->contentsRect().adjusted(m, m, -m, -m);
    // A label that names a buddy draws its "&" as an underline under the next letter.
    const QString text = label->buddy() ? shownText(label->text()) : label->text();
    const bool rich = label->textFormat() == Qt::RichText
                      || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    QSize need;
    if (rich) {
        QTextDocument document;
        document.setDefaultFont(label->font());
        document.setDocumentMargin(0);
        document.setHtml(text);
        if (label->wordWrap())
            document.setTextWidth(room.width());
        need = QSize(int(std::ceil(document.idealWidth())),
                     int(std::ceil(document.size().height())));
    } else {
        const int flags = int(label->alignment()) | Qt::TextExpandTabs
                          | (label->wordWrap() ? int(Qt::TextWordWrap) : 0);
        need = label->fontMetrics().boundingRect(room, flags, text).size();
    }
    checkFit(faults, label, window, text, need, room);
}

QSize lineSize(const QWidget *widget, const QString &text)
{
    // A text with line feeds is drawn as lines under each other.
    const QFontMetrics metrics = widget->fontMetrics();
    const QStringList lines = text.split(QLatin1Char('\n'));
    int width = 0;
    for (const QString &line : lines)
        width = qMax(width, metrics.horizontalAdvance(line));
    return QSize(width, metrics.height() * int(lines.size()));
}

void checkButton(QStringList &faults, QAbstractButton *button, const QWidget *window)
{
    const QString text = shownText(button->text());
    if (text.isEmpty())
        return;
    QSize need = lineSize(button, text);
    const bool hasIcon = !button->icon().isNull();
    const QSize icon = hasIcon ? button->iconSize() : QSize();

    if (auto *tool = qobject_cast<QToolButton *>(button)) {
        Qt::ToolButtonStyle style = tool->toolButtonStyle();
        if (!hasIcon)
            style = Qt::ToolButtonTextOnly;
        if (style == Qt::ToolButtonIconOnly)
            return;
        if (style == Qt::ToolButtonTextUnderIcon)
            need.setHeight(need.height() + icon.height());
        else if (style == Qt::ToolButtonTextBesideIcon)
            need.setWidth(need.width() + icon.width() + 4);
        checkFit(faults, tool, window, text, need, tool->rect());
        return;
    }

    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    QStyle::SubElement element = QStyle::SE_PushButtonContents;
    if (qobject_cast<QCheckBox *>(button))
        element = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<QRadioButton *>(button))
        element = QStyle::SE_RadioButtonContents;
    else if (auto *push = qobject_cast<QPushButton *>(button)) {
        if (push->isFlat())
            option.features |= QStyleOptionButton::Flat;
        if (push->menu())
            need.setWidth(need.width() + 12);
    } else {
        return;
    }
    if (hasIcon)
        need.setWidth(need.width() + icon.width() + 4);
    const QRect room = button->style()->subElementRect(element, &option, button);
    checkFit(faults, button, window, text, need, room);
}

void checkCombo(QStringList &faults, QComboBox *combo, const QWidget *window)
{
    if (combo->isEditable() || combo->currentText().isEmpty())
        return;
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = false;
    option.frame = combo->hasFrame();
    option.currentText = combo->currentText();
    option.currentIcon = combo->itemIcon(combo->currentIndex());
    option.iconSize = combo->iconSize();
    option.subControls = QStyle::SC_All;
    const QRect room = combo->style()->subControlRect(QStyle::CC_ComboBox,
                                                      &option,
                                                      QStyle::SC_ComboBoxEditField,
                                                      combo);
    QSize need = lineSize(combo, combo->currentText());
    if (!option.currentIcon.isNull())
        need.setWidth(need.width() + option.iconSize.width() + 4);
    checkFit(faults, combo, window, combo->currentText(), need, room, 2);
}

void checkTabs(QStringList &faults, const QTabBar *bar, const QWidget *window)
{
    for (int i = 0; i < bar->count(); ++i) {
        if (!bar->isTabVisible(i))
            continue;
        const QString text = shownText(bar->tabText(i));
        const QRect room = bar->tabRect(i);
        checkFit(faults, bar, window, text, lineSize(bar, text), room);
    }
}

void checkHeader(QStringList &faults, const QHeaderView *header, const QWidget *window)
{
    if (!header->model())
        return;
    for (int i = 0; i < header->count(); ++i) {
        if (header->isSectionHidden(i) || header->sectionSize(i) == 0)
            continue;
        const QString text
                = header->model()->headerData(i, header->orientation(), Qt::DisplayRole).toString();
        if (text.isEmpty())
            continue;
        // Sections may elide a long text sideways, but a line must fit the header's height.
        const QSize need(1, header->fontMetrics().height());
        QRect room(0, 0, 1, header->height());
        checkFit(faults, header, window, text, need, room);
    }
}

// The first rows of a table or tree: each must be as high as a line of the view's text.
void checkRows(QStringList &faults, const QAbstractItemView *view, const QWidget *window)
{
    const QAbstractItemModel *model = view->model();
    if (!model || model->rowCount(view->rootIndex()) == 0)
        return;
    const int line = view->fontMetrics().height();
    for (int row = 0; row < qMin(5, model->rowCount(view->rootIndex())); ++row) {
        const QModelIndex index = model->index(row, 0, view->rootIndex());
        const QRect rect = view->visualRect(index);
        const QString text = index.data(Qt::DisplayRole).toString();
        if (rect.isEmpty() || text.isEmpty())
            continue;
        checkFit(faults, view, window, text, QSize(1, line), QRect(0, 0, 1, rect.height()));
    }
}

} // namespace

QStringList clippedTexts(QWidget *window)
{
    QStringList faults;
    QList<QWidget *> widgets = ownChildren<QWidget>(window);
    widgets.prepend(window);
    for (QWidget *widget : qAsConst(widgets)) {
        // Widgets that nothing of shows (a collapsed pane's contents) show no text either.
        if (!widget->isVisibleTo(window) || widget->visibleRegion().isEmpty())
            continue;
        if (auto *label = qobject_cast<QLabel *>(widget))
            checkLabel(faults, label, window);
        else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            checkButton(faults, button, window);
        else if (auto *combo = qobject_cast<QComboBox *>(widget))
            checkCombo(faults, combo, window);
        else if (auto *bar = qobject_cast<QTabBar *>(widget))
            checkTabs(faults, bar, window);
        else if (auto *header = qobject_cast<QHeaderView *>(widget))
            checkHeader(faults, header, window);
        else if (qobject_cast<QTableView *>(widget) || qobject_cast<QTreeView *>(widget))
            checkRows(faults, static_cast<QAbstractItemView *>(widget), window);
    }
    return faults;
}

int commonGrey(const QImage &image, const QRect &area)
{
    QHash<int, int> counts;
    const QRect r = area & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++counts[qGray(image.pixel(x, y))];
    int best = -1;
    int grey = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > best) {
            best = it.value();
            grey = it.key();
        }
    }
    return grey;
}

int contrastingPixels(const QImage &image, const QRect &area, int reference, int threshold)
{
    int count = 0;
    const QRect r = area & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            count += qAbs(qGray(image.pixel(x, y)) - reference) > threshold;
    return count;
}

QStringList blankCheckBoxes(QWidget *window)
{
    QStringList faults;
    const QList<QCheckBox *> boxes = ownChildren<QCheckBox>(window);
    for (QCheckBox *box : boxes) {
        if (!box->isVisibleTo(window))
            continue;
        const Qt::CheckState state = box->checkState();
        const bool blocked = box->blockSignals(true);
        box->setCheckState(Qt::Unchecked);
        const QImage image = window->grab().toImage();
        box->setCheckState(state);
        box->blockSignals(blocked);

        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        indicator.moveTopLeft(box->mapTo(window, indicator.topLeft()));
        // The background just left of the box, where nothing else is drawn.
        const QRect beside(indicator.left() - 3, indicator.top(), 2, indicator.height());
        const int background = commonGrey(image,
                                          beside.intersects(image.rect())
                                                  ? beside
                                                  : indicator.adjusted(-3, -3, 3, 3));
        const int ink = contrastingPixels(image, indicator, background, 24);
        // A drawn box has at least an outline around its square.
        if (ink < indicator.width() + indicator.height())
            faults << describe(box, box->text())
                              + QStringLiteral(" draws no box when unticked (%1 pixels)").arg(ink);
    }
    return faults;
}

QStringList unreadableComboLists(QWidget *window)
{
    QStringList faults;
    const QList<QComboBox *> combos = ownChildren<QComboBox>(window);
    for (QComboBox *combo : combos) {
        if (!combo->isVisibleTo(window) || combo->count() == 0 || combo->currentIndex() < 0)
            continue;
        combo->showPopup();
        QApplication::processEvents();
        QAbstractItemView *view = combo->view();
        const QModelIndex current = combo->model()->index(combo->currentIndex(),
                                                          combo->modelColumn(),
                                                          combo->rootModelIndex());
        const QRect row = view->visualRect(current);
        const QImage image = view->viewport()->grab().toImage();
        combo->hidePopup();
        QApplication::processEvents();
        if (row.isEmpty()) {
            faults << describe(combo, combo->currentText())
                              + QStringLiteral(" shows no row for its current entry");
            continue;
        }
        // The row's own colour is its most common one; readable text stands out from it by a
        // wide margin.
        const int background = commonGrey(image, row);
        const int ink = contrastingPixels(image, row, background, 90);
        if (ink < 12)
            faults << describe(combo, combo->currentText())
                              + QStringLiteral(" lists its current entry unreadably (%1 pixels)")
                                        .arg(ink);
    }
    return faults;
}

QStringList fileChoosers(QWidget *window)
{
    QStringList faults;
    QList<QWidget *> choosers = window->findChildren<QWidget *>();
    choosers.prepend(window);
    for (QWidget *chooser : qAsConst(choosers)) {
        if (!chooser->inherits("QFileDialog") || !chooser->isVisible())
            continue;
        auto *details = chooser->findChild<QTreeView *>(QStringLiteral("treeView"));
        if (details && details->isVisible() && details->horizontalScrollBar()->maximum() > 0)
            faults << QStringLiteral("the file chooser's details need %1 pixels more to be read across")
                              .arg(details->horizontalScrollBar()->maximum());
        auto *sidebar = chooser->findChild<QListView *>(QStringLiteral("sidebar"));
        if (sidebar && sidebar->isVisible()
            && sidebar->sizeHintForColumn(0) > sidebar->viewport()->width() + 2)
            faults << QStringLiteral("the file chooser's places need %1 pixels but have %2")
                              .arg(sidebar->sizeHintForColumn(0))
                              .arg(sidebar->viewport()->width());
    }
    return faults;
}

QStringList faults(QWidget *window)
{
    return clippedTexts(window) + blankCheckBoxes(window) + unreadableComboLists(window)
           + overlappingTexts(window) + elidedItems(window) + placement(window) + fileChoosers(window);
}

namespace {

// Where a widget's text is drawn, in window coordinates; empty when it shows none.
QRect textRect(QWidget *widget, QWidget *window)
{
    QString text;
    QRect room;
    int flags = Qt::AlignCenter;
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        if (!label->pixmap(Qt::ReturnByValue).isNull() || Qt::mightBeRichText(label->text()))
            return QRect();
        text = label->text();
        room = label->contentsRect();
        flags = int(label->alignment()) | (label->wordWrap() ? int(Qt::TextWordWrap) : 0);
    } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        text = shownText(button->text());
        room = button->rect();
        if (qobject_cast<QCheckBox *>(button) || qobject_cast<QRadioButton *>(button)) {
            QStyleOptionButton option;
            option.initFrom(button);
            room = button->style()->subElementRect(qobject_cast<QCheckBox *>(button)
                                                           ? QStyle::SE_CheckBoxContents
                                                           : QStyle::SE_RadioButtonContents,
                                                   &option,
                                                   button);
            flags = Qt::AlignLeft | Qt::AlignVCenter;
        }
    } else if (auto *box = qobject_cast<QGroupBox *>(widget)) {
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = box->title();
        option.lineWidth = 1;
        option.textAlignment = box->alignment();
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        if (box->isFlat())
            option.features |= QStyleOptionFrame::Flat;
        text = box->title();
        room = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
        flags = Qt::AlignLeft | Qt::AlignVCenter;
    } else {
        return QRect();
    }
    if (text.trimmed().isEmpty())
        return QRect();
    QRect drawn = widget->fontMetrics().boundingRect(room, flags, text) & widget->rect();
    // A pixel of anti-aliasing on each side is no overlap.
    drawn.adjust(1, 1, -1, -1);
    return QRect(widget->mapTo(window, drawn.topLeft()), drawn.size());
}

// A widget's own texts may lie in its parent's; a group box's title must stay clear of what
// the box holds.
bool related(const QWidget *a, const QWidget *b)
{
    if (qobject_cast<const QGroupBox *>(a) || qobject_cast<const QGroupBox *>(b))
        return false;
    return a->isAncestorOf(b) || b->isAncestorOf(a);
}

} // namespace

QStringList overlappingTexts(QWidget *window)
{
    QStringList faults;
    QList<QPair<QWidget *, QRect>> texts;
    for (QWidget *widget : ownChildren<QWidget>(window)) {
        if (!widget->isVisibleTo(window) || widget->visibleRegion().isEmpty())
            continue;
        const QRect rect = textRect(widget, window);
        if (!rect.isEmpty())
            texts.append({widget, rect});
    }
    for (int i = 0; i < texts.size(); ++i)
        for (int j = i + 1; j < texts.size(); ++j) {
            if (related(texts.at(i).first, texts.at(j).first)
                || !texts.at(i).second.intersects(texts.at(j).second))
                continue;
            auto textOf = [](QWidget *w) {
                if (auto *l = qobject_cast<QLabel *>(w))
                    return l->text();
                if (auto *g = qobject_cast<QGroupBox *>(w))
                    return g->title();
                return shownText(static_cast<QAbstractButton *>(w)->text());
            };
            faults << describe(texts.at(i).first, textOf(texts.at(i).first))
                              + QStringLiteral(" is drawn over ")
                              + describe(texts.at(j).first, textOf(texts.at(j).first));
        }
    return faults;
}

QStringList elidedItems(QWidget *window)
{
    QStringList faults;
    for (QAbstractItemView *view : ownChildren<QAbstractItemView>(window)) {
        if (!view->isVisibleTo(window) || view->visibleRegion().isEmpty() || !view->model()
            || view->textElideMode() == Qt::ElideNone)
            continue;
        const QAbstractItemModel *model = view->model();
        const QRect shown = view->viewport()->rect();
        const int columns = qMin(8, model->columnCount(view->rootIndex()));
        for (int row = 0; row < qMin(40, model->rowCount(view->rootIndex())); ++row)
            for (int column = 0; column < columns; ++column) {
                // A column the reader sizes by dragging its header may shorten long values:
                // the whole value is a drag away, where the table can scroll sideways to
                // make room for the wider column.
                auto *table = qobject_cast<QTableView *>(view);
                if (table && table->horizontalHeader()->isVisible()
                    && table->horizontalHeader()->sectionResizeMode(column) == QHeaderView::Interactive
                    && table->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
                    continue;
                const QModelIndex index = model->index(row, column, view->rootIndex());
                const QString text = index.data(Qt::DisplayRole).toString();
                const QRect rect = view->visualRect(index);
                if (text.isEmpty() || rect.isEmpty() || !shown.contains(rect))
                    continue;
                QStyleOptionViewItem option;
                option.initFrom(view);
                option.rect = rect;
                option.font = index.data(Qt::FontRole).isValid()
                                      ? index.data(Qt::FontRole).value<QFont>()
                                      : view->font();
                option.text = text;
                option.features = QStyleOptionViewItem::HasDisplay;
                const QVariant decoration = index.data(Qt::DecorationRole);
                if (decoration.isValid() && !decoration.isNull())
                    option.features |= QStyleOptionViewItem::HasDecoration;
                option.decorationSize = view->iconSize().isValid() ? view->iconSize() : QSize(16, 16);
                // An icon view writes its texts under the icons, wrapped across the item.
                auto *list = qobject_cast<QListView *>(view);
                if (list && list->viewMode() == QListView::IconMode) {
                    option.decorationPosition = QStyleOptionViewItem::Top;
                    option.displayAlignment = Qt::AlignHCenter | Qt::AlignBottom;
                    option.features |= QStyleOptionViewItem::WrapText;
                }
                const QRect room = view->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, view);
                const int need = QFontMetrics(option.font).horizontalAdvance(text.section(QLatin1Char('\n'), 0, 0));
                // The style draws the text a focus-frame margin and a pixel inside the text
                // room on either side, and shortens it to what is left.
                const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, &option, view) + 1;
                if (option.features & QStyleOptionViewItem::WrapText) {
                    // A caption under an icon is read across its lines; one that does not fit
                    // them may end shortened where its tip shows it whole, as file views do.
                    const QRect wrapped = QFontMetrics(option.font).boundingRect(
                            QRect(0, 0, room.width() - 2 * margin, 100000),
                            Qt::AlignHCenter | Qt::TextWordWrap, text);
                    // (The height is judged where the style gives the room one.)
                    if ((wrapped.width() <= room.width() - 2 * margin
                         && (room.height() <= 0 || wrapped.height() <= room.height()))
                        || index.data(Qt::ToolTipRole).toString() == text)
                        continue;
                    faults << describe(view, text)
                                      + QStringLiteral(" is shortened: needs %1x%2 but has %3x%4")
                                                .arg(wrapped.width()).arg(wrapped.height())
                                                .arg(room.width() - 2 * margin).arg(room.height());
                    continue;
                }
                if (need > room.width() - 2 * margin)
                    faults << describe(view, text)
                                      + QStringLiteral(" is shortened: needs %1 but has %2").arg(need).arg(room.width() - 2 * margin);
            }
    }
    return faults;
}

QStringList placement(QWidget *window)
{
    return placement(window, window->parentWidget() ? window->parentWidget()->window() : nullptr);
}

QStringList placement(QWidget *window, QWidget *parent)
{
    QStringList faults;
    // The offscreen platform's screen is only a stand-in, smaller than the program's windows.
    if (!window->isWindow() || !window->isVisible()
        || QGuiApplication::platformName() == QLatin1String("offscreen"))
        return faults;
    const QRect frame = window->frameGeometry();
    QScreen *screen = window->screen();
    if (!screen)
        return faults;
    const QRect area = screen->availableGeometry();
    const QString name = QString::fromLatin1(window->metaObject()->className()) + QStringLiteral(" \"")
                         + window->windowTitle() + QLatin1Char('"');
    if (!area.contains(frame))
        faults << name
                          + QStringLiteral(" lies outside the screen (%1,%2 %3x%4)")
                                    .arg(frame.x())
                                    .arg(frame.y())
                                    .arg(frame.width())
                                    .arg(frame.height());
    if (!parent || !parent->isVisible())
        return faults;
    // Where the window would be centred, then kept on the screen.
    QRect wanted(QPoint(0, 0), frame.size());
    wanted.moveCenter(parent->frameGeometry().center());
    if (wanted.right() > area.right())
        wanted.moveRight(area.right());
    if (wanted.bottom() > area.bottom())
        wanted.moveBottom(area.bottom());
    if (wanted.left() < area.left())
        wanted.moveLeft(area.left());
    if (wanted.top() < area.top())
        wanted.moveTop(area.top());
    const QPoint off = frame.topLeft() - wanted.topLeft();
    // A few pixels for window frames that differ from the size the window was placed with.
    if (qAbs(off.x()) > 6 || qAbs(off.y()) > 6)
        faults << name + QStringLiteral(" is not centred over its parent (off by %1,%2)").arg(off.x()).arg(off.y());
    return faults;
}

QStringList scrolledLineEdits(QWidget *window)
{
    QStringList faults;
    for (QLineEdit *edit : ownChildren<QLineEdit>(window)) {
        if (!edit->isVisibleTo(window) || edit->visibleRegion().isEmpty() || edit->text().isEmpty()
            || edit->echoMode() != QLineEdit::Normal)
            continue;
        // Of a path the end names the file or folder: it is rightly the part shown.
        if (QDir::isAbsolutePath(edit->text()))
            continue;
        // The cursor stands the advance of the text before it to the right of where the text
        // starts; left of the edit's own left edge, that start has been scrolled away.
        const QString text = edit->displayText();
        const int before = edit->fontMetrics().horizontalAdvance(text.left(edit->cursorPosition()));
        const QRect cursor = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const int start = cursor.center().x() - before;
        if (start < -2)
            faults << describe(edit, text)
                              + QStringLiteral(" shows its text from %1 px past its start").arg(-start);
    }
    return faults;
}

bool closesWithEscape(QWidget *window)
{
    QWidget *target = QApplication::focusWidget();
    if (!target || target->window() != window)
        target = window;
    QTest::keyClick(target, Qt::Key_Escape);
    QApplication::processEvents();
    return !window->isVisible();
}

} // namespace SkLook
