/*
 * Puts together a widget for editing one item: a row of buttons, a list of pages and a stack
 * showing the chosen page. The constructor settles the scale first, since widget sizes derive from
 * it, and makes the frame; updateLayout then fills the pages from a CDataFile and records every
 * placed label and editor in editors. List rows, pageWidgets and stack indexes run in step, which
 * OnChangeTab relies on to switch pages. One picture editor, imageTarget, moves between the first
 * page and the last two. The field editors are handed the address of ctrlHeld, so they share the
 * Ctrl state that the key handlers here keep.
 */
#include "centrydlg.h"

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
#include "cstorage.h"
#include "ctextedit.h"
#include "cthemeresources.h"
#include "ctimeedit.h"
#include "uihelpers.h"

#include <QDebug>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStringListModel>
#include <QTimer>

// The content of the item editor window: its frame (buttons, page list, pages, keys,
// painting) and the builder that turns the template into pages of field editors. Loading and
// saving values lives in centrydlg_values.cpp.

namespace {

// Cuts the fraction off rather than rounding, so a scaled size never exceeds its exact value: 115
// * 1.1 = 126.5 gives 126. The scale pass in updateLayout rounds positions with qRound instead, so
// the two can differ by a pixel.
int whole(double value)
{
    return int(value);
}

// Role numbers of the theme's style sheets as the editor uses them.
enum {
    RoleBody = 0,
    RolePageList = 4,
    RoleLabel = 9,
    RoleEditor = 10,
    RoleRating = 11,
    RoleTags = 12,
    RolePictures = 13,
    RoleCombo = 14,
    RoleTagsList = 20,
    RoleOk = 23,
    RoleCancel = 24
};

// A Text editor takes no more characters than its "typingLimit" property allows; what a
// keystroke or a paste brings beyond it is dropped at once, where it was inserted. A longer
// stored text raises the limit to its own length, so loading never cuts anything.
void limitTyping(QPlainTextEdit *editor)
{
    // Kept as a property and read again on each change, so the limit can be raised later without
    // touching the connection.
    editor->setProperty("typingLimit", 4000);
    QObject::connect(editor, &QPlainTextEdit::textChanged, editor, [editor]() {
        const int limit = editor->property("typingLimit").toInt();
        // characterCount includes the paragraph separator that ends every document, so an empty
        // text counts 1; the subtraction gives the typed length.
        const int length = editor->document()->characterCount() - 1;
        // A limit of 0 or less turns the check off. The "trimming" flag stops recursion, because
        // removing text below emits textChanged again while this handler is still running.
        if (limit <= 0 || length <= limit || editor->property("trimming").toBool())
            return;
        editor->setProperty("trimming", true);
        QTextCursor cursor = editor->textCursor();
        const int end = cursor.position();
        // After an insertion the cursor stands right behind the new text, so the excess is taken
        // from just before it. With a limit of 4000, a length of 4010 and the cursor at 2010,
        // characters 2000 to 2010 go and the tail stays. qMax keeps the start from turning
        // negative when the excess is larger than the text before the cursor.
        const int start = qMax(0, end - (length - limit));
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        editor->setTextCursor(cursor);
        editor->setProperty("trimming", false);
    });
}

} // namespace

// The scale has to be final before the first button is made, as button, list and window sizes are
// computed from it once. No pages exist yet at the end; updateLayout adds them. Settings may be
// null, which leaves no translations and a scale of 1.
CEntryDlg::CEntryDlg(QWidget *parent, CStorage *storage, CAppSettings *settings)
    : QWidget(parent)
    , storage(storage)
    , settings(settings)
{
    translations = settings ? settings->translations : nullptr;
    scale = settings ? settings->uiScale : 1.0;
    if (scale <= 0)
        scale = 1.0;
    // The minimum window height must fit the screen with 100 pixels to spare.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const int h = screen->geometry().height();
        // On a screen 800 pixels high a scale of 1.5 would need 855 pixels, more than the 700
        // allowed, so the scale drops to 700 / 570, about 1.23. The h > 100 test keeps the result
        // above zero.
        if (scale * 570 > h - 100 && h > 100)
            scale = (h - 100) / 570.0;
    }

    const int buttonHeight = whole(20 * scale);
    auto button = [this, buttonHeight](const char *caption, int width) {
        auto *b = new QPushButton(tr2(caption), this);
        // Inside a QDialog a push button is auto-default and would be clicked by Enter. Both
        // settings are turned off so that Enter reaches the key handling instead.
        b->setDefault(false);
        b->setAutoDefault(false);
        b->resize(width, buttonHeight);
        return b;
    };
    applyButton = button("Apply", whole(80 * scale));
    leftButton = new QPushButton(QStringLiteral("<"), this);
    rightButton = new QPushButton(QStringLiteral(">"), this);
    for (QPushButton *b : {leftButton, rightButton}) {
        b->setDefault(false);
        b->setAutoDefault(false);
        b->resize(whole(30 * scale), buttonHeight);
    }
    okButton = button("Ok", whole(80 * scale));
    cancelButton = button("Cancel", whole(80 * scale));
    editTemplateButton = button("Edit Template", whole(100 * scale));
    connect(applyButton, &QPushButton::clicked, this, &CEntryDlg::OnApply);
    connect(leftButton, &QPushButton::clicked, this, &CEntryDlg::moveLeft);
    connect(rightButton, &QPushButton::clicked, this, &CEntryDlg::moveRight);
    // The lambda fixes the argument to false; OnApply is the path that passes true. A direct
    // connection would hand the signal's own checked value to OnOk.
    connect(okButton, &QPushButton::clicked, this, [this]() { OnOk(false); });
    connect(cancelButton, &QPushButton::clicked, this, &CEntryDlg::OnCancel);
    connect(editTemplateButton, &QPushButton::clicked, this, &CEntryDlg::OnEditTemplate);

    pageStack = new QStackedWidget(this);
    pageList = new QListWidget(this);
    pageList->resize(whole(115 * scale), 600);
    pageList->setIconSize(QSize(whole(100 * scale), whole(48 * scale)));
    pageList->setMovement(QListView::Static);
    pageList->setFlow(QListView::LeftToRight);
    pageList->setViewMode(QListView::IconMode);
    pageList->setSelectionMode(QAbstractItemView::SingleSelection);
    pageList->setSpacing(2);
    pageList->setAutoScroll(false);
    pageList->setWrapping(true);
    // Mouse, keyboard and setCurrentRow all change the page through this one signal, so code that
    // wants another page only needs to set the row.
    connect(pageList, &QListWidget::currentItemChanged, this, &CEntryDlg::OnChangeTab);

    applyTheme();
    createSearchPage();
    searchTimer = new QTimer(this);
    searchTimer->setSingleShot(true);
    connect(searchTimer, &QTimer::timeout, this, &CEntryDlg::pageTimeout);
}

// The destructor lives with the web pane (centrydlg_web.cpp), whose hidden page it deletes.

QString CEntryDlg::tr2(const char *text) const
{
    return translate(translations, QString::fromUtf8(text));
}

// Null settings or a null theme skip the theme styles, while the fixed style sheets, the title and
// the window setup still apply. The rule for disabled buttons is added to whatever sheet
// editTemplateButton has by then, so it comes after the theme's style.
void CEntryDlg::applyTheme()
{
    if (CThemeResources *theme = settings ? settings->theme : nullptr) {
        theme->applyStyle(this, RoleBody);
        for (QPushButton *b : {applyButton, okButton, editTemplateButton})
            theme->applyStyle(b, RoleOk);
        for (QPushButton *b : {leftButton, rightButton, cancelButton})
            theme->applyStyle(b, RoleCancel);
        theme->applyStyle(pageList, RolePageList);
    }
    // A button whose work comes later shows that it cannot be pressed.
    editTemplateButton->setStyleSheet(editTemplateButton->styleSheet()
                                      + QStringLiteral(" QPushButton:disabled { color: #8a8a8a; }"));
    pageStack->setStyleSheet(QStringLiteral("QWidget { background: transparent; border: none; } "));
    title = tr2("Edit Item");
    if (QWidget *window = parentWidget()) {
        // This replaces the whole set of window flags, and Qt hides a visible window when they
        // change, so it belongs before the window is shown.
        window->setWindowFlags(Qt::Dialog | Qt::WindowMaximizeButtonHint
                               | Qt::WindowCloseButtonHint);
        window->setWindowTitle(title);
        window->setMinimumSize(whole(800 * scale), whole(570 * scale));
    }
}

// --- buttons ---------------------------------------------------------------------------------

void CEntryDlg::closeWindow()
{
    // Only the editor's own window closes: when the content is shown elsewhere (fast editing
    // in the preview pane) its host stays.
    if (auto *window = qobject_cast<QDialog *>(parentWidget()))
        window->close();
}

// Shares OnOk with the Ok button; only the flag differs.
void CEntryDlg::OnApply()
{
    OnOk(true);
}

void CEntryDlg::OnCancel()
{
    closeWindow();
}

// The way out for Escape. The search page is stopped before the window closes, and result is left
// as it was.
void CEntryDlg::OnExit()
{
    stopSearchPage();
    closeWindow();
}

// result is set before closing, so it is already in place for whatever reacts to the close.
// updateLayout puts it back to -1.
void CEntryDlg::OnEditTemplate()
{
    result = 10;
    closeWindow();
}

// --- pages -----------------------------------------------------------------------------------

void CEntryDlg::OnChangeTab(QListWidgetItem *, QListWidgetItem *)
{
    // The row is read from the list instead of the signal's items, because it doubles as the page
    // index. It is -1 when nothing is current, for example after the list is cleared.
    const int r = pageList->currentRow();
    if (r < 0 || r >= pageWidgets.size())
        return;
    const int last = pageWidgets.size() - 1;
    // The picture editor is a single widget shared by three pages: the first, where it has its
    // template place, and the two built-in ones at the end. With 3 template pages there are 5 in
    // all, so last is 4 and rows 3 and 4 borrow it. On other pages it stays where it was last put.
    if (imageTarget && (r == 0 || r == last || r == last - 1)) {
        imageTarget->setParent(pageWidgets.at(r));
        if (r == 0) {
            imageTarget->setGeometry(imageTargetHome);
        } else {
            const int stackHeight = pageStack->height();
            // A strip along the bottom of the page, ending 2 pixels above its edge: with a stack
            // height of 600 and scale 1 it starts at 470 and is 128 high. resizeEvent repeats
            // these numbers, so change both together.
            imageTarget->setGeometry(8,
                                     whole(stackHeight - 128 * scale - 2),
                                     pageStack->width() - 22,
                                     whole(128 * scale));
        }
        placeWebHint();
        // setParent hides the widget it moves, so it must be shown again on its new page.
        imageTarget->show();
    }
    pageStack->setCurrentIndex(r);
    update();
}

// k counts entries in editors, not fields; the two differ as soon as a field was skipped. Indexes
// out of range are ignored.
void CEntryDlg::showEditorPage(int k)
{
    if (k < 0 || k >= editors.size())
        return;
    // Template page numbers start at 1 and list rows at 0, hence the subtraction.
    const int page = dataFile ? dataFile->fields.at(editors.at(k).field).page - 1 : 0;
    if (page >= 0 && page < pageList->count() && page != pageList->currentRow())
        pageList->setCurrentRow(page);
    // Comes after the row change, which has already run OnChangeTab and raised the page. Entry 1
    // of widgets is the editor, entry 0 its label.
    editors.at(k).widgets.at(1)->setFocus();
}

// --- geometry, keys, painting ----------------------------------------------------------------

void CEntryDlg::resizeEvent(QResizeEvent *)
{
    const int W = width();
    const int H = height();
    const double s = scale;
    // Top edge of the button row: the buttons are 20 * s high and end about 10 pixels above the
    // bottom. At height 570 and scale 1 that is 540.
    const int B = whole(H - 10 - 20 * s);
    applyButton->move(15, B);
    leftButton->move(applyButton->x() + applyButton->width() + 10, B);
    rightButton->move(leftButton->x() + leftButton->width() + 10, B);
    // Ok and Cancel sit on either side of the middle with a gap of 20 * s: at scale 1 Ok runs from
    // 90 to 10 left of the centre, and Cancel starts 10 right of it.
    okButton->move(whole(W / 2 - 90 * s), B);
    cancelButton->move(whole(W / 2 + 10 * s), B);
    pageStack->setGeometry(10, 5, whole(W - 23 - 115 * s), H - 40);

    QWidget *window = parentWidget();
    // A scroll range above zero means the page entries do not fit. The list then grows by 15
    // scaled pixels to make room for the bar, and the minimum width grows by the same amount, from
    // 800 to 815.
    const bool crowded = pageList->verticalScrollBar()->maximum() > 0;
    const int listWidth = crowded ? whole(130 * s) : whole(115 * s);
    const QSize minimum(whole((crowded ? 815 : 800) * s), whole(570 * s));
    if (window)
        window->setMinimumSize(minimum);
    setMinimumSize(minimum);
    pageList->resize(listWidth, whole(H - 40 * s));
    pageList->move(whole(W - 10 - listWidth), 5);
    editTemplateButton->move(W - editTemplateButton->width() - (crowded ? 27 : 15), B);

    const int last = pageWidgets.size() - 1;
    const int r = pageList->currentRow();
    // r > 0 leaves the first page to its template geometry. It also covers the time before
    // updateLayout, when there are no pages and both r and last are -1 and would compare equal.
    if (imageTarget && r > 0 && (r == last || r == last - 1))
        imageTarget->setGeometry(8,
                                 whole(pageStack->height() - 128 * s - 2),
                                 pageStack->width() - 22,
                                 whole(128 * s));
    placeWebHint();
    layoutWebPane();
}

void CEntryDlg::showEvent(QShowEvent *event)
{
    // Lays everything out for the current size before the widget appears. Null is fine here
    // because resizeEvent ignores its argument.
    resizeEvent(nullptr);
    QWidget::showEvent(event);
}

void CEntryDlg::keyPressEvent(QKeyEvent *event)
{
    // Only the presses the focused field editor leaves unhandled arrive here, so a multi-line
    // text keeps Enter for itself.
    if (event->key() == Qt::Key_Control)
        ctrlHeld = true;
    if (event->key() == Qt::Key_Enter || event->key() == Qt::Key_Return)
        enterHeld = true;
    // Two flags rather than the event's modifiers let the keys arrive in either order. Returning
    // here means this press is not looked at for Escape.
    if (ctrlHeld && enterHeld) {
        OnOk(false);
        return;
    }
    if (event->key() == Qt::Key_Escape)
        OnExit();
}

// Whichever key is released, both flags drop, so Ctrl+Enter counts only when no key was let go in
// between.
void CEntryDlg::keyReleaseEvent(QKeyEvent *)
{
    ctrlHeld = false;
    enterHeld = false;
}

void CEntryDlg::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (CThemeResources *theme = settings ? settings->theme : nullptr)
        theme->paintBackground(&painter, this, 1, true);
    // In a batch, the two lines of help are drawn in the bottom left corner, where Apply and the
    // arrows otherwise sit. That is why those buttons are hidden further down; hiding them again
    // on later paints has no effect.
    if (!massEdit)
        return;
    QFont font = painter.font();
    font.setBold(true);
    font.setWeight(87);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(10, height() - 22, tr2("USE CTRL/CMD+MOUSE CLICK"));
    painter.drawText(10, height() - 8, tr2("TO RESET FIELD CHANGES"));
    for (QPushButton *b : {applyButton, leftButton, rightButton, editTemplateButton})
        b->hide();
}

// --- builder ---------------------------------------------------------------------------------

void CEntryDlg::updateLayout(CDataFile *file)
{
    // Reset even when there is nothing to build, so no outcome from before survives. A null file
    // or one without pages then returns with the widgets unchanged.
    result = -1;
    dataFile = file;
    if (!file || file->pages.isEmpty())
        return;
    const double s = scale;
    CThemeResources *theme = settings ? settings->theme : nullptr;
    auto style = [theme](QWidget *widget, int role) {
        if (theme)
            theme->applyStyle(widget, role);
    };

    QFont listFont = pageList->font();
    listFont.setPixelSize(qMax(1, whole(12 * s)));
    const QSize iconSize = scaledSize(QSize(96, 48), s);
    auto addPage = [&](const QIcon &icon, const QString &name) {
        auto *entry = new QListWidgetItem(pageList);
        const QPixmap pixmap = icon.pixmap(QSize(96, 48));
        // An icon that yields no picture leaves the entry with its text alone.
        if (!pixmap.isNull())
            entry->setIcon(QIcon(
                    pixmap.scaled(iconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        entry->setText(name);
        entry->setFont(listFont);
        entry->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        entry->setTextAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        // Each list entry gets its page in the same call, which keeps row and page index equal.
        // The page has no parent yet; pageStack takes ownership when it is added below.
        pageWidgets.append(new QWidget);
    };

    // Only the list is cleared here. pageWidgets, pageStack and editors are appended to, so rows
    // and pages match only if those start out empty.
    pageList->clear();
    for (const CDataFile::spage &page : qAsConst(file->pages))
        addPage(page.icon, translate(translations, page.name));
    // Counted before the two built-in pages are added, so the check in the field loop can keep
    // template fields off them.
    const int templatePages = pageWidgets.size();
    const QString images = settings ? settings->imagesFolder : QString();
    addPage(QIcon(QDir(images).filePath(QStringLiteral("grp5.png"))), tr2("Web search"));
    buildWebPage(pageWidgets.last());
    addPage(QIcon(QDir(images).filePath(QStringLiteral("grp4.png"))), tr2("Manage images"));
    buildCameraPage(pageWidgets.last());

    // This already runs OnChangeTab, but pageStack has no pages at that point, so its index is set
    // once more after they are added.
    pageList->setCurrentRow(0);
    for (QWidget *page : qAsConst(pageWidgets)) {
        page->setStyleSheet(QStringLiteral("QWidget { background: transparent; border: none; }"));
        pageStack->addWidget(page);
    }
    pageStack->setCurrentIndex(0);

    // One list for each page, the built-in ones included; theirs stay empty because fields are
    // placed on template pages only.
    QVector<QList<QWidget *>> tabLists(pageWidgets.size());
    const QString dataPath = settings ? settings->appFolder : QString();
    for (int i = 0; i < file->fields.size(); ++i) {
        const CDataFile::sfielddata &field = file->fields.at(i);
        const int p = field.page;
        // Fields belong on the template's own pages; a page number beyond them places nothing.
        if (p < 1 || p > templatePages)
            continue;
        QWidget *page = pageWidgets.at(p - 1);
        QWidget *editor = nullptr;
        // Editors that clear this flag are left out of the explicit tab chain built at the end.
        bool tab = true;
        const Qt::Alignment align = styleAlignment(field.options, false);
        switch (field.type) {
        case CDataFile::FT_NUMBER:
        case CDataFile::FT_INTEGER:
        case CDataFile::FT_STRING: {
            auto *e = new CLineEdit(&ctrlHeld, page, nullptr);
            e->setAlignment(align);
            // What can be typed is what is stored.
            e->setMaxLength(field.type == CDataFile::FT_STRING ? 1000 : 2000);
            style(e, RoleEditor);
            editor = e;
            break;
        }
        case CDataFile::FT_DATE: {
            auto *e = new CDateEdit(dataPath, &ctrlHeld, page, nullptr);
            e->setAlignment(align);
            e->setFormat(file->dateFormat);
            style(e, RoleEditor);
            editor = e;
            break;
        }
        case CDataFile::FT_TEXT: {
            auto *e = new CTextEdit(&ctrlHeld, page, file);
            limitTyping(e);
            style(e, RoleEditor);
            editor = e;
            break;
        }
        case CDataFile::FT_IMAGELIST:
        case CDataFile::FT_ICON: {
            const bool icon = field.type == CDataFile::FT_ICON;
            auto *e = new CImageManager(nullptr, page, icon ? 1 : 50, storage, settings, this, s);
            e->dataFile = file;
            if (icon) {
                e->fitOnAdd = true;
                e->fitSize = QSize(64, 64);
            } else if (i == 2) {
                // The third field, index 2, supplies the shared picture editor if it is an image
                // list. The scale pass tests the same index to remember its home geometry, so the
                // two must stay equal.
                imageTarget = e;
            }
            style(e, RolePictures);
            style(e->imageList, RolePageList);
            editor = e;
            tab = false;
            break;
        }
        case CDataFile::FT_CATEGORY:
        case CDataFile::FT_FIXEDCATEGORY: {
            auto *e = new CComboBox(&ctrlHeld, page, nullptr);
            e->setEditable(field.type == CDataFile::FT_CATEGORY);
            e->lineEdit()->setAlignment(align);
            if (field.type == CDataFile::FT_CATEGORY) {
                // The value list is set as a whole at every load: a list model takes that
                // far faster than item-by-item insertion.
                e->setModel(new QStringListModel(e));
                e->comboEdit->setMaxLength(200);
            }
            // Text typed into the combo is not added to its value list on Enter.
            e->setInsertPolicy(QComboBox::NoInsert);
            // The size is the template's: the combo need not measure every value of its list.
            e->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            // With uniform sizes the view measures one row and reuses the result, which matters
            // for long lists. The cast skips views that are not a QListView.
            if (auto *view = qobject_cast<QListView *>(e->view()))
                view->setUniformItemSizes(true);
            style(e, RoleCombo);
            editor = e;
            break;
        }
        case CDataFile::FT_TAGS: {
            auto *e = new CCategoryManager(&ctrlHeld, file, settings, i, page, s);
            style(e, RoleTags);
            style(e->list, RoleTagsList);
            editor = e;
            tab = false;
            break;
        }
        case CDataFile::FT_RATING: {
            auto *e = new CRatingWidget(&ctrlHeld, page);
            e->editable = true;
            const QString colour = field.options.value(QStringLiteral("Edit/Color"));
            // Without a colour in the template the widget keeps its default one.
            if (!colour.isEmpty()) {
                e->starColour = QColor(colour);
                e->useDefaultColour = false;
            }
            style(e, RoleRating);
            editor = e;
            tab = false;
            break;
        }
        case CDataFile::FT_AUTHORS: {
            auto *e = new CSLManager(&ctrlHeld, page, 16, storage, settings, this, s);
            e->entryBox->setModel(new QStringListModel(e->entryBox));
            e->entryBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            if (auto *view = qobject_cast<QListView *>(e->entryBox->view()))
                view->setUniformItemSizes(true);
            style(e, RolePictures);
            style(e->list, RolePageList);
            editor = e;
            tab = false;
            break;
        }
        case CDataFile::FT_FORMULA: {
            auto *e = new CFormulaWidget(&ctrlHeld, file, settings, page, i);
            e->display->setAlignment(align);
            connect(e, &CFormulaWidget::formulaUpdated, this, &CEntryDlg::OnFormulaUpdated);
            style(e, RoleEditor);
            editor = e;
            break;
        }
        case CDataFile::FT_LOCATION: {
            auto *e = new CLocationWidget(&ctrlHeld, settings, page);
            style(e, RoleEditor);
            editor = e;
            break;
        }
        case CDataFile::FT_TIME: {
            auto *e = new CTimeEdit(&ctrlHeld, page);
            e->setAlignment(align);
            e->setDisplayFormat(QStringLiteral("HH:mm"));
            style(e, RoleEditor);
            editor = e;
            break;
        }
        // An unknown type leaves editor null, and the field gets neither label nor entry.
        default:
            break;
        }
        if (!editor)
            continue;

        auto *label = new QLabel(page);
        label->setAlignment(styleAlignment(field.options, true));
        label->setText(field.title);
        style(label, RoleLabel);
        // Index 0 is the label and 1 the editor. Each number packs two values in units of 8
        // pixels: the low byte is x or width, the next byte y or height. A position of 0x0503
        // means x = 3 * 8 = 24 and y = 5 * 8 = 40, before scaling.
        const int p0 = field.cells[0];
        const int s0 = field.cellSizes[0];
        const int p1 = field.cells[1];
        const int s1 = field.cellSizes[1];
        label->setGeometry((p0 & 0xFF) * 8, ((p0 >> 8) & 0xFF) * 8, (s0 & 0xFF) * 8,
                           ((s0 >> 8) & 0xFF) * 8);
        editor->setGeometry((p1 & 0xFF) * 8, ((p1 >> 8) & 0xFF) * 8, (s1 & 0xFF) * 8,
                            ((s1 >> 8) & 0xFF) * 8);
        sfieldeditor entry;
        // The order label, then editor is fixed: showEditorPage and the scale pass pick them by
        // position. The field index is kept too, as skipped fields make the entry's own index
        // differ from it.
        entry.widgets << label << editor;
        entry.field = i;
        editors.append(entry);
        if (tab)
            tabLists[p - 1].append(editor);
        applyTitleEditStyle(label, editor, field.options, s);
        // The cast holds because the switch above makes a CSLManager for this type.
        if (field.type == CDataFile::FT_AUTHORS)
            applyTitleEditStyle(label, static_cast<CSLManager *>(editor)->list, field.options, s);
    }

    // Scale pass: every placed widget, positions rounded.
    auto place = [s](QWidget *w) {
        // Works from the widget's current geometry, so it must run once per widget; a second run
        // would scale again. At 1.25 a position of 24, 40 becomes 30, 50.
        const QRect g = w->geometry();
        w->resize(scaledSize(g.size(), s));
        w->move(qRound(g.x() * s), qRound(g.y() * s));
    };
    for (const sfieldeditor &entry : qAsConst(editors)) {
        place(entry.widgets.at(0));
        place(entry.widgets.at(1));
        // Taken after scaling, since OnChangeTab applies it unchanged when the first page comes
        // back.
        if (entry.field == 2)
            imageTargetHome = entry.widgets.at(1)->geometry();
    }

    // Tab order: left to right within bands 16 pixels high, bands top to bottom.
    for (QList<QWidget *> &list : tabLists) {
        // The integer division gives the band, and each band outweighs x by 1000. Widgets at (300,
        // 20) and (40, 24) share band 1 with keys 1300 and 1040, so the second comes first; one at
        // (10, 40) has key 2010 and follows both. Positions are the scaled ones.
        auto key = [](const QWidget *w) { return w->x() + (w->y() / 16) * 1000; };
        // Being stable, the sort leaves widgets with equal keys in template order.
        std::stable_sort(list.begin(), list.end(), [&key](const QWidget *a, const QWidget *b) {
            return key(a) < key(b);
        });
        // setTabOrder links one pair at a time, so the chain has to be built front to back. The
        // condition also passes over pages with fewer than two editors.
        for (int j = 0; j + 1 < list.size(); ++j)
            QWidget::setTabOrder(list.at(j), list.at(j + 1));
    }
    if (!tabLists.isEmpty() && !tabLists.first().isEmpty())
        tabLists.first().first()->setFocus();
}

// Searches by field index and returns null for a field that was given no editor, so callers have
// to check. The pointer leads into editors and should not be kept across changes to that list.
const CEntryDlg::sfieldeditor *CEntryDlg::editorOf(int field) const
{
    for (const sfieldeditor &entry : editors) {
        if (entry.field == field)
            return &entry;
    }
    return nullptr;
}
