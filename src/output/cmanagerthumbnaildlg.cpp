/*
 * Shows the collection's card templates in a list and keeps the list rows, templates and positions
 * in step. OnUpdateSettingList() rebuilds all three from the collection; as templates with an
 * unreadable header are skipped, selecting, editing and deleting first turn the current row into a
 * template position through currentPosition(). Selecting a row loads its template into a temporary
 * designer and renders record 0 with it. New, Edit and Delete change the collection, rebuild the
 * list, choose a row again and then set both changed and the collection's modified flag.
 */
#include "cmanagerthumbnaildlg.h"

#include "cappsettings.h"
#include "cdatafile.h"
#include "cinfodlgwin.h"
#include "creportcanvas.h"
#include "creportcreator.h"
#include "creportcreatorwin.h"
#include "creportpe.h"
#include "cthemeresources.h"
#include "cthumbnailsetting.h"
#include "cthumbnailsettingwin.h"
#include "uihelpers.h"
#include "viewlistitemwidget.h"

#include <QDataStream>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

namespace {

// The zoom list of the card-view state split into its parts (empty parts kept).
QStringList zoomParts(const QStringList &state)
{
    // Index 1 of the state holds the zooms. Dropping an empty part would shift the later ones and
    // break the index that deleteTemplate() works out.
    return state.size() >= 2 ? state.at(1).split(QStringLiteral("[,]"), Qt::KeepEmptyParts)
                             : QStringList();
}

} // namespace

CManagerThumbnailDlg::CManagerThumbnailDlg(CDataFile *collection, CAppSettings *settings, QWidget *parent)
    : QWidget(parent)
    , collection(collection)
    , settings(settings)
    , translations(settings ? settings->translations : nullptr)
{
    templateList = new QListWidget(this);
    templateList->setMovement(QListView::Static);
    templateList->setFlow(QListView::TopToBottom);
    templateList->setViewMode(QListView::ListMode);
    templateList->setSelectionMode(QAbstractItemView::SingleSelection);
    templateList->setDragEnabled(true);
    templateList->setDropIndicatorShown(true);
    preview = new QLabel(this);
    preview->setAlignment(Qt::AlignCenter);
    preview->setStyleSheet(QStringLiteral("QLabel { background-color : white;}"));

    const QString images = settings ? settings->imagesFolder : QString();
    auto makeButton = [this, &images](const char *text, const char *icon) {
        auto *button = new QToolButton(this);
        button->setText(caption(text));
        // The folder and the file name are joined as they are, so imagesFolder has to bring its
        // own closing slash.
        button->setIcon(QIcon(images + QLatin1String(icon)));
        button->setIconSize(QSize(20, 20));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        return button;
    };
    newButton = makeButton("New", "bnew.png");
    deleteButton = makeButton("Delete", "bdelete.png");
    editButton = makeButton("Edit", "bedit.png");
    doneButton = new QPushButton(caption("Done"), this);

    if (settings && settings->theme) {
        const CThemeResources *theme = settings->theme;
        theme->applyStyle(this, CThemeResources::BodyRole);
        theme->applyStyle(templateList, CThemeResources::WhiteListRole);
        for (QToolButton *button : {newButton, deleteButton, editButton})
            theme->applyStyle(button, CThemeResources::MainRole);
        theme->applyStyle(doneButton, CThemeResources::OkButtonRole);
    }
    connect(doneButton, &QPushButton::clicked, this, &CManagerThumbnailDlg::OnOk);
    connect(newButton, &QToolButton::clicked, this, &CManagerThumbnailDlg::OnNew);
    connect(deleteButton, &QToolButton::clicked, this, &CManagerThumbnailDlg::OnDelete);
    connect(editButton, &QToolButton::clicked, this, &CManagerThumbnailDlg::OnEdit);
    connect(templateList, &QListWidget::itemSelectionChanged, this, &CManagerThumbnailDlg::OnItemChanged);

    const QSize size(460, 570);
    resize(size);
    // The frame belongs to the parent, as this widget is only the content of that window;
    // closeWindow() closes the same parent.
    if (QWidget *window = parentWidget())
        setFixedDialogFrame(window, caption("Cards Manager"), size.width(), size.height());

    OnUpdateSettingList();
    // The selection signal is already connected, so choosing the first row also draws its preview
    // through OnItemChanged().
    if (templateList->count() > 0)
        templateList->setCurrentRow(0);
}

QString CManagerThumbnailDlg::caption(const char *text) const
{
    return translate(translations, QString::fromUtf8(text));
}

bool CManagerThumbnailDlg::readHeader(const QByteArray &bytes, sDBFile *entry, CAppSettings *settings)
{
    if (!entry)
        return false;
    QDataStream stream(bytes);
    QString name;
    QImage picture;
    bool whole = false;
    // The header is read into locals first, so a refused template leaves entry as it was.
    if (!CReportPE::readHeader(stream, name, picture, &whole) || !whole)
        return false;
    entry->file.clear();
    entry->name = name;
    entry->preview = picture;
    // Without settings there is no folder to take the replacement picture from, and the preview
    // stays null.
    if (entry->preview.isNull() && settings)
        entry->preview = QImage(settings->imagesFolder + QStringLiteral("noimage.png"));
    return true;
}

QList<sDBFile> CManagerThumbnailDlg::getThimbSet(CDataFile *collection, QList<int> *where)
{
    QList<sDBFile> list;
    // Cleared before the collection is checked, so that a null collection leaves no old positions
    // behind.
    if (where)
        where->clear();
    if (!collection)
        return list;
    for (int i = 0; i < collection->cardTemplates.size(); ++i) {
        sDBFile entry;
        // With three templates of which the second does not read, the list gets two entries and
        // where becomes 0, 2: row 1 then stands for template 2.
        if (!readHeader(collection->cardTemplates.at(i), &entry, collection->settings))
            continue;
        list.append(entry);
        if (where)
            where->append(i);
    }
    return list;
}

QImage CManagerThumbnailDlg::slotPrintReport(int record,
                                             CDataFile *collection,
                                             CReportCreatorWin *designer,
                                             double zoom,
                                             bool highlight)
{
    // The manager's preview shows the card as the template lays it out, without the
    // item's preview pictures and without the quick search.
    return viewListItemWidget::renderCardImage(record, collection, designer, zoom, highlight, nullptr, nullptr, false);
}

bool CManagerThumbnailDlg::deleteTemplate(CDataFile *collection, int position)
{
    if (!collection || position < 0 || position >= collection->cardTemplates.size())
        return false;
    collection->cardTemplates.removeAt(position);
    QStringList &state = collection->cardViewState;
    if (state.size() >= 2) {
        QStringList zooms = zoomParts(state);
        // The first zoom belongs to no template, so template `position` owns the one after it:
        // deleting template 0 turns "1[,]2[,]3" into "1[,]3". A zoom list too short to reach that
        // far loses nothing.
        if (position + 1 < zooms.size())
            zooms.removeAt(position + 1);
        state[1] = zooms.join(QStringLiteral("[,]"));
    }
    // The chosen card is a position in the template list: it follows its template down, and
    // falls back to the built-in card when its template is the one deleted.
    if (!state.isEmpty()) {
        // With template 1 deleted, a chosen 3 becomes 2, a chosen 1 becomes -1, and 0 or -1 stays.
        // Text that is no number is left alone.
        bool ok = false;
        const int chosen = state.at(0).toInt(&ok);
        if (ok && chosen == position)
            state[0] = QStringLiteral("-1");
        else if (ok && chosen > position)
            state[0] = QString::number(chosen - 1);
    }
    return true;
}

int CManagerThumbnailDlg::currentPosition() const
{
    const int row = templateList->currentRow();
    // Rows and positions come from the same getThimbSet() call, so they share an index. A current
    // row of -1, when nothing is current, fails the range check.
    return row >= 0 && row < positions.size() ? positions.at(row) : -1;
}

void CManagerThumbnailDlg::OnUpdateSettingList()
{
    // Emptying the list clears its selection, which can call OnItemChanged() while positions still
    // describes the old rows. The range check in that slot keeps an old position from reading past
    // the end of cardTemplates.
    templateList->clear();
    templates = getThimbSet(collection, &positions);
    for (const sDBFile &entry : qAsConst(templates))
        templateList->addItem(entry.name);
    // Comes last, so that a preview drawn while the list was being emptied does not stay. It is
    // blank until a caller chooses a row again.
    preview->setPixmap(QPixmap());
}

void CManagerThumbnailDlg::OnItemChanged()
{
    if (!collection || collection->cardTemplates.isEmpty())
        return;
    const int position = currentPosition();
    if (position < 0 || position >= collection->cardTemplates.size())
        return;
    // This designer is never shown: it only holds the document that the card is rendered through,
    // and goes when the slot returns.
    CReportCreatorWin designer(collection, collection->settings, this, CReportCreator::DESIGNER_REPORT);
    const QByteArray bytes = collection->cardTemplates.at(position);
    QDataStream stream(bytes);
    designer.content->canvas->loadReport(stream);
    // Record 0 serves as the sample item, whichever template is selected.
    const QImage image = slotPrintReport(0, collection, &designer, 1.0, false);
    preview->setPixmap(QPixmap::fromImage(image));
}

void CManagerThumbnailDlg::OnNew()
{
    // The window lives in a block of its own, so its answer is copied out here before it is
    // destroyed and the list is rebuilt.
    int created = 0;
    {
        CThumbnailSettingWin window(collection, settings, this);
        window.exec();
        created = window.content->created;
    }
    if (created != 1)
        return;
    OnUpdateSettingList();
    // Relies on a new template being added at the end of cardTemplates and so listed last.
    templateList->setCurrentRow(templateList->count() - 1);
    changed = true;
    if (collection)
        collection->modified = true;
}

void CManagerThumbnailDlg::OnEdit()
{
    // Both numbers are needed: the row to select the same line after the rebuild, the position to
    // reach into cardTemplates.
    const int row = templateList->currentRow();
    const int position = currentPosition();
    if (!collection || position < 0 || position >= collection->cardTemplates.size())
        return;
    {
        CReportCreatorWin designer(collection, settings, this, CReportCreator::DESIGNER_CARD);
        // This is the position in cardTemplates, not the list row; the two differ once an
        // unreadable template comes before it.
        designer.content->cardTemplateIndex = position;
        designer.content->canvas->fileName.clear();
        const QByteArray bytes = collection->cardTemplates.at(position);
        QDataStream stream(bytes);
        designer.content->canvas->loadReport(stream);
        designer.content->refresh();
        // Must follow the loading and the refresh, so that the state taken as saved is the loaded
        // template.
        designer.content->takeAsSaved();
        designer.exec();
    }
    // Read again from the collection, as the edit may have changed the name that the row shows.
    OnUpdateSettingList();
    templateList->setCurrentRow(row);
    changed = true;
    collection->modified = true;
}

void CManagerThumbnailDlg::OnDelete()
{
    // Only an answer of 0 goes on to delete; any other leaves the collection untouched.
    if (CInfoDlgWin::question(caption("Question"),
                              caption("Are You sure?") + QStringLiteral("\r\n")
                                      + caption("Do You want to delete selected item?"),
                              settings,
                              this)
        != 0)
        return;
    int row = templateList->currentRow();
    // A null collection and a position of -1 are both refused here, so the lines below can use
    // collection without a check of their own.
    if (!deleteTemplate(collection, currentPosition()))
        return;
    OnUpdateSettingList();
    // Deleting the last of three rows leaves rows 0 and 1, so row 2 becomes 1; deleting row 0
    // keeps 0, now the template that followed. An emptied list gives -1, which selects nothing.
    if (row >= templateList->count())
        row = templateList->count() - 1;
    templateList->setCurrentRow(row);
    changed = true;
    collection->modified = true;
}

void CManagerThumbnailDlg::OnOk()
{
    // Set before closing, so that code waiting for the window to close reads the final value.
    result = 0;
    closeWindow();
}

void CManagerThumbnailDlg::OnCancel()
{
    result = -1;
    closeWindow();
}

void CManagerThumbnailDlg::closeWindow()
{
    if (parentWidget())
        parentWidget()->close();
}

void CManagerThumbnailDlg::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (settings && settings->theme)
        settings->theme->paintBackground(&painter, this, 1, false);
}

void CManagerThumbnailDlg::resizeEvent(QResizeEvent *event)
{
    dialogResizeHook(this, event);
    // The places are fixed ones that suit the 460 × 570 size set in the constructor: the preview
    // ends at 240 + 280 = 520, and the Done button starts at 570 - 30 = 540, centred from x = 190.
    templateList->setGeometry(10, 10, 350, 220);
    newButton->setGeometry(370, 10, 80, 44);
    deleteButton->setGeometry(370, 60, 80, 44);
    editButton->setGeometry(370, 110, 80, 44);
    preview->setGeometry(10, 240, 440, 280);
    doneButton->setGeometry(width() / 2 - 40, height() - 30, 80, 20);
}
