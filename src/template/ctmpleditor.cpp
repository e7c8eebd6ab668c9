/*
 * Builds the template editor's window, fills its page and field lists and hands the edited
 * template to the collection on Ok. The constructor copies the fields and pages, creates and
 * connects the controls and sizes the window; updateLists then fills the lists, and the page box's
 * signal shows the first page. Lists and button states are taken from the working copies, so
 * Cancel only has to close the window. Ok stores the canvas geometry, asks for confirmation where
 * needed, applies the copies and closes.
 */
#include "ctmpleditor.h"

#include "cappsettings.h"
#include "cinfodlgwin.h"
#include "ctemplateapply.h"
#include "ctepage.h"
#include "ctepageitem.h"
#include "cthemeresources.h"
#include "uihelpers.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>

namespace {

const int EditorWidth = 850;
const int EditorHeight = 595;

} // namespace

CTmplEditor::CTmplEditor(CDataFile *dataFile, CAppSettings *settings, QWidget *parent)
    : QWidget(parent)
    , dataFile(dataFile)
    , settings(settings)
    , translations(settings ? settings->translations : nullptr)
{
    result = -1;
    shownPage = -1;
    if (dataFile) {
        workingFields = dataFile->fields;
        workingPages = dataFile->pages;
        for (const CDataFile::sfielddata &field : qAsConst(dataFile->fields))
            originalKeys.insert(field.key);
    }
    // The controls must exist before the theme is applied and placeWidgets runs, since both use
    // their pointers.
    buildControls();
    setMouseTracking(true);
    setAcceptDrops(true);

    if (settings && settings->theme) {
        const CThemeResources *theme = settings->theme;
        theme->applyStyle(this, 1, 0);
        theme->applyStyle(okButton, 1, 23);
        theme->applyStyle(cancelButton, 1, 24);
        for (QPushButton *button : {pageAddButton, pageDelButton, pageEditButton, fieldAddButton,
                                    fieldDelButton, fieldEditButton})
            theme->applyStyle(button, 1, 1);
        theme->applyStyle(pageBox, 1, 14);
        theme->applyStyle(fieldList, 1, 17);
    }
    const QSize size(EditorWidth, EditorHeight);
    resize(size);
    if (QWidget *window = parentWidget()) {
        setFixedDialogFrame(window, tr2("Template Editor"), size.width(), size.height());
        centreWindowOver(window,
                         window->parentWidget() ? window->parentWidget()->window() : nullptr,
                         size);
    }
    // The captions are made after the window has got its size, so placeWidgets tests them for null
    // in case a resize event arrives earlier.
    fieldsCaption = new QLabel(tr2("Fields:"), this);
    pagesCaption = new QLabel(tr2("Pages:"), this);
    if (settings && settings->theme) {
        settings->theme->applyStyle(fieldsCaption, 1, 9);
        settings->theme->applyStyle(pagesCaption, 1, 9);
    }
    placeWidgets();
    // The Icon type is left out, as refillFieldList leaves it out of the list.
    typeList = {CDataFile::FT_NUMBER,   CDataFile::FT_INTEGER,       CDataFile::FT_DATE,
                CDataFile::FT_STRING,   CDataFile::FT_TEXT,          CDataFile::FT_CATEGORY,
                CDataFile::FT_FIXEDCATEGORY, CDataFile::FT_TAGS,     CDataFile::FT_RATING,
                CDataFile::FT_LOCATION, CDataFile::FT_TIME,          CDataFile::FT_FORMULA,
                CDataFile::FT_IMAGELIST};
    buildContextMenu();
}

CTmplEditor::~CTmplEditor()
{
    // The boxes go while the canvas still exists: each deletes its handles and leaves the canvas's
    // child list, so the later destruction of the canvas does not delete them a second time.
    qDeleteAll(boxes);
    boxes.clear();
}

QString CTmplEditor::tr2(const char *text) const
{
    return translate(translations, QString::fromUtf8(text));
}

void CTmplEditor::buildControls()
{
    okButton = new QPushButton(tr2("Ok"), this);
    okButton->resize(80, 20);
    cancelButton = new QPushButton(tr2("Cancel"), this);
    cancelButton->resize(80, 20);
    pageAddButton = new QPushButton(QStringLiteral("+"), this);
    pageAddButton->setToolTip(tr2("Add"));
    pageAddButton->resize(30, 22);
    pageDelButton = new QPushButton(QStringLiteral("-"), this);
    pageDelButton->setToolTip(tr2("Delete"));
    pageDelButton->resize(30, 22);
    pageEditButton = new QPushButton(tr2("Edit"), this);
    pageEditButton->resize(60, 22);
    fieldAddButton = new QPushButton(QStringLiteral("+"), this);
    fieldAddButton->setToolTip(tr2("Add"));
    fieldAddButton->resize(30, 22);
    fieldDelButton = new QPushButton(QStringLiteral("-"), this);
    fieldDelButton->setToolTip(tr2("Delete"));
    fieldDelButton->resize(30, 22);
    fieldEditButton = new QPushButton(tr2("Edit"), this);
    fieldEditButton->resize(60, 22);
    pageBox = new QComboBox(this);
    pageBox->setEditable(false);
    pageBox->resize(150, 25);
    canvas = new CTEPage(this);
    // The width is one pixel more than 82 cells of 8, so the grid's last vertical line at x = 656
    // still falls inside.
    canvas->setGeometry(10, 15, 657, 530);
    fieldList = new QListWidget(this);
    fieldList->resize(150, 410);
    fieldList->setMovement(QListView::Static);
    fieldList->setFlow(QListView::TopToBottom);
    fieldList->setViewMode(QListView::ListMode);
    fieldList->setSelectionMode(QAbstractItemView::SingleSelection);

    connect(okButton, &QPushButton::clicked, this, &CTmplEditor::OnOk);
    connect(cancelButton, &QPushButton::clicked, this, &CTmplEditor::OnCancel);
    connect(pageAddButton, &QPushButton::clicked, this, &CTmplEditor::OnAddPage);
    connect(pageDelButton, &QPushButton::clicked, this, &CTmplEditor::OnDelPage);
    connect(pageEditButton, &QPushButton::clicked, this, &CTmplEditor::OnEditPage);
    connect(fieldAddButton, &QPushButton::clicked, this, &CTmplEditor::OnAddField);
    connect(fieldDelButton, &QPushButton::clicked, this, &CTmplEditor::OnDelField);
    connect(fieldEditButton, &QPushButton::clicked, this, &CTmplEditor::OnEditField);
    // Connected before any page is added, as refillPages relies on this signal to show a page.
    connect(pageBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CTmplEditor::OnPageChanged);
    connect(fieldList, &QListWidget::itemSelectionChanged, this, &CTmplEditor::OnFieldChanged);
    connect(fieldList, &QListWidget::itemDoubleClicked, this, &CTmplEditor::OnFieldDoubleClicked);
}

void CTmplEditor::buildContextMenu()
{
    // Delete and Edit run the same slots as the buttons under the field list. The page submenu
    // starts empty, and its exclusive group lets at most one page be checked.
    contextMenu = new QMenu(this);
    deleteAction = contextMenu->addAction(tr2("Delete"));
    connect(deleteAction, &QAction::triggered, this, &CTmplEditor::OnDelField);
    editAction = contextMenu->addAction(tr2("Edit"));
    connect(editAction, &QAction::triggered, this, &CTmplEditor::OnEditField);
    copyAction = contextMenu->addAction(tr2("Copy"));
    connect(copyAction, &QAction::triggered, this, &CTmplEditor::OnCopyField);
    contextMenu->addSeparator();
    moveMenu = contextMenu->addMenu(tr2("Move to page"));
    pageActionGroup = new QActionGroup(this);
    pageActionGroup->setExclusive(true);
}

void CTmplEditor::placeWidgets()
{
    // The right-hand column is 150 wide with a 10-pixel margin: at width 850 it runs from 690 to
    // 840. Its y values are constants matched to the fixed height of 595, so a new window height
    // means changing them too; Ok and Cancel follow the height.
    const int w = width();
    const int h = height();
    okButton->move(w / 2 - 90, h - 30);
    cancelButton->move(w / 2 + 10, h - 30);
    pageAddButton->move(w - 95, 60);
    pageDelButton->move(w - 40, 60);
    pageEditButton->move(w - 160, 60);
    fieldAddButton->move(w - 95, 535);
    fieldDelButton->move(w - 40, 535);
    fieldEditButton->move(w - 160, 535);
    pageBox->move(w - 160, 25);
    canvas->move(10, 15);
    fieldList->move(w - 160, 115);
    if (fieldsCaption)
        fieldsCaption->setGeometry(w - 160, 95, 150, 20);
    if (pagesCaption)
        pagesCaption->setGeometry(w - 160, 5, 150, 20);
}

void CTmplEditor::updateLists()
{
    refillPages();
    refillFieldList();
}

void CTmplEditor::refillPages()
{
    // Emptying the box shows no page; the first name added makes the first page current and
    // the box's signal shows it.
    pageBox->clear();
    for (const CDataFile::spage &page : qAsConst(workingPages))
        pageBox->addItem(page.name);
    if (pageBox->count() > 0)
        pageBox->setCurrentIndex(0);
    updateControls();
    OnLoadPagesMenuList();
}

void CTmplEditor::refillFieldList()
{
    // Keeps clear() and the new rows from running OnFieldChanged while the list is half filled.
    const QSignalBlocker blocker(fieldList);
    fieldList->clear();
    // Row 0 is blank and stands for no field. The other rows carry their index into workingFields,
    // because skipped Icon fields upset the count: with an Icon at index 1, row 1 holds 0 and row
    // 2 holds 2. Adding or removing a field makes the stored indexes stale until the next refill.
    auto *none = new QListWidgetItem(QString(), fieldList);
    none->setData(Qt::UserRole, -1);
    for (int i = 0; i < workingFields.size(); ++i) {
        if (workingFields.at(i).type == CDataFile::FT_ICON)
            continue;
        auto *row = new QListWidgetItem(workingFields.at(i).title, fieldList);
        row->setData(Qt::UserRole, i);
    }
}

void CTmplEditor::updateControls()
{
    const int row = fieldList->currentRow();
    const int field = row >= 0 ? fieldList->item(row)->data(Qt::UserRole).toInt() : -1;
    const bool fixed = field >= 0 && field < workingFields.size()
                       && fixedKeys.contains(workingFields.at(field).key);
    // A fixed key blocks deletion only; such a field can still be edited.
    fieldDelButton->setEnabled(!(row < 1 || field < 0 || fixed));
    fieldEditButton->setEnabled(row >= 1);
    // count() includes the blank row, so 100 rows are 99 fields and one more may be added; at 101
    // the button is off. Icon fields are not counted.
    fieldAddButton->setEnabled(fieldList->count() <= 100);
    // The button stays off for the first page and for a single page; adding stops at ten pages.
    pageDelButton->setEnabled(!(workingPages.size() < 2 || pageBox->currentIndex() == 0));
    pageAddButton->setEnabled(workingPages.size() <= 9);
    pageEditButton->setEnabled(true);
}

void CTmplEditor::OnCancel()
{
    result = -1;
    if (parentWidget())
        parentWidget()->close();
}

void CTmplEditor::OnOk()
{
    // Dragging a handle changes only the box widget, so the geometry is stored before the working
    // copies go to apply.
    storeGeometry();
    if (dataFile && !dataFile->isNull()) {
        const QString text = tr2("Are You sure?") + QStringLiteral("\r\n")
                             + tr2("Do You want to APPLY template changes?");
        // Any answer but 0 leaves the editor open with its edits, and result is not set to 0.
        if (CInfoDlgWin::question(tr2("Question"), text, settings, this) != 0)
            return;
    }
    if (dataFile) {
        const CTemplateApply::Outcome outcome = CTemplateApply::apply(dataFile, workingFields,
                                                                      workingPages);
        applyNotes = outcome.notes;
        if (!applyNotes.isEmpty())
            CInfoDlgWin::message(tr2("Information"), applyNotes.join(QStringLiteral("\r\n")),
                                 settings, this);
    }
    // Reached without a data file as well, when there is nothing to apply.
    result = 0;
    if (parentWidget())
        parentWidget()->close();
}

void CTmplEditor::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (settings && settings->theme)
        settings->theme->paintBackground(&painter, this, 1, false);
}

void CTmplEditor::resizeEvent(QResizeEvent *event)
{
    // No layout manages the controls, so each resize has to place them again.
    dialogResizeHook(this, event);
    placeWidgets();
}
