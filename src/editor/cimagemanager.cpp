/*
 * Keeps an item's pictures as two parallel lists: images holds id and caption, and the row of
 * imageList with the same index shows them. Adding, deleting, moving and clearing must change
 * both, or later row numbers hit the wrong entry. The pictures themselves lie in the store and are
 * reached by id; removing an entry leaves the stored picture alone. Button actions and file drops
 * pass through passesGate before they change anything. Reordering by drag takes three steps: the
 * press notes the row, eventFilter copies it onto the target, and OnMoved turns the doubled id
 * into a move.
 */
#include "cimagemanager.h"

#include "cappsettings.h"
#include "ceditmarker.h"
#include "celistwidget.h"
#include "cimgadj.h"
#include "cimgadjwin.h"
#include "cinfodlgwin.h"
#include "cpicturelimit.h"
#include "cprogressdialog.h"
#include "cstorage.h"
#include "cthemeresources.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QStyleOption>

#include <memory>

namespace {

const Qt::ItemFlags kItemFlags = Qt::ItemIsSelectable | Qt::ItemIsUserCheckable
                                 | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled
                                 | Qt::ItemIsEditable | Qt::ItemIsDropEnabled;

// Qt stacks override cursors, so each one set needs exactly one restore. The flag lets release()
// be called again without effect, and the destructor then does not take away a cursor set by
// someone else.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { release(); }
    void release()
    {
        if (on)
            QApplication::restoreOverrideCursor();
        on = false;
    }

private:
    bool on = true;
};

// Looks at the name only, and at its ending without the dot: "A.JPG" passes, and so does "mypng".
// Whether it really is a picture shows when addFile reads it.
bool isPictureName(const QString &path)
{
    static const char *const endings[] = {"bmp", "gif", "png", "jpg", "jpeg", "tif", "tiff"};
    for (const char *ending : endings) {
        if (path.endsWith(QLatin1String(ending), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

CImageManager::CImageManager(bool *resetFlag,
                             QWidget *parent,
                             int maxCount,
                             CStorage *storage,
                             CAppSettings *settings,
                             QWidget *owner,
                             double scale)
    : QWidget(parent)
    , scale(scale)
    , owner(owner)
    , maxCount(maxCount)
    , thumbWidth(int(80 * scale))
    , thumbHeight(int(80 * scale))
    , storage(storage)
    , settings(settings)
    , langTable(settings ? settings->translations : nullptr)
    , resetFlag(resetFlag)
{
    // The icon names are appended directly, so imagesFolder has to end with a separator here.
    const QString folder = settings ? settings->imagesFolder : QString();
    const int side = int(20 * scale);
    auto makeButton = [&](const char *tip, const char *icon) {
        auto *button = new QPushButton(this);
        button->resize(side, side);
        button->setToolTip(translate(langTable, QLatin1String(tip)));
        button->setIcon(QIcon(folder + QLatin1String(icon)));
        return button;
    };
    addButton = makeButton("Add", "edit-add12.png");
    delButton = makeButton("Del", "remove12.png");
    editButton = makeButton("Edit Image", "edit12.png");
    clearButton = makeButton("Clear", "delete-all12.png");
    firstButton = makeButton("Move to First", "nav-left12.png");
    connect(addButton, &QPushButton::clicked, this, &CImageManager::OnAddImage);
    connect(delButton, &QPushButton::clicked, this, &CImageManager::OnDeleteImage);
    connect(editButton, &QPushButton::clicked, this, &CImageManager::OnChangeImage);
    connect(clearButton, &QPushButton::clicked, this, &CImageManager::OnClearAll);
    connect(firstButton, &QPushButton::clicked, this, &CImageManager::OnMoveFirst);
    if (maxCount == 1) {
        clearButton->hide();
        firstButton->hide();
    }

    imageList = new CEListWidget(resetFlag, this, this);
    imageList->setViewMode(QListView::IconMode);
    imageList->setFlow(QListView::LeftToRight);
    imageList->setMovement(QListView::Snap);
    imageList->setGridSize(QSize(thumbWidth + 8, thumbHeight + 32));
    imageList->setSpacing(2);
    imageList->setSelectionMode(QAbstractItemView::SingleSelection);
    imageList->setEditTriggers(QAbstractItemView::SelectedClicked);
    imageList->setResizeMode(QListView::Adjust);
    imageList->setIconSize(QSize(thumbWidth, thumbHeight));
    imageList->setWordWrap(true);
    imageList->setDragEnabled(true);
    imageList->setDragDropMode(QAbstractItemView::DragDrop);
    // After a move action the view would remove the dragged row by itself, and the rows would no
    // longer match images. With a copy the row stays, and OnMoved does the reordering.
    imageList->setDefaultDropAction(Qt::CopyAction);
    // Thumbnails dropped on thumbnails are handled here (see eventFilter); files dropped from
    // the desktop pass through the list to this widget.
    imageList->viewport()->installEventFilter(this);
    connect(imageList, &QListWidget::itemDoubleClicked, this, &CImageManager::OnItemDoubleClicked);
    connect(imageList, &CEListWidget::signalEdited, this, &CImageManager::OnEditImageName);
    connect(imageList, &CEListWidget::signalMoved, this, &CImageManager::OnMoved);
    connect(imageList, &QListWidget::itemPressed, this, &CImageManager::OnSelected);

    separator = new QLabel(this);
    updateButtons();
    setAcceptDrops(true);
}

bool CImageManager::canStore() const
{
    return storage && !storage->storageSettings.imageFolder.isEmpty();
}

// Scales the stored picture into the thumbnail box and keeps its proportions: 400 by 200 at scale
// 1 becomes 80 by 40. Without a store or a picture the icon is empty, so a row can still be made
// and indexes still fit.
QIcon CImageManager::thumbnail(int id) const
{
    const QImage *picture = storage ? storage->getImage(id) : nullptr;
    if (!picture || picture->isNull())
        return QIcon();
    return QIcon(QPixmap::fromImage(picture->scaled(thumbWidth, thumbHeight, Qt::KeepAspectRatio,
                                                    Qt::SmoothTransformation)));
}

// The list as parent makes the constructor append the row, so the caller must append the entry to
// images too. The id in UserRole is what OnMoved later compares. The new row becomes current, so
// the next action works on it.
QListWidgetItem *CImageManager::newItem(const QString &caption, int id, const QIcon &icon)
{
    auto *row = new QListWidgetItem(icon, caption, imageList);
    // Under its thumbnail a long caption is shortened; the tip shows it whole.
    row->setToolTip(caption);
    row->setData(Qt::UserRole, id);
    row->setFlags(kItemFlags);
    imageList->setCurrentItem(row);
    row->setSelected(true);
    return row;
}

void CImageManager::clearImages()
{
    imageList->clear();
    images.clear();
    updateButtons();
    update();
}

// Lists a picture that is already in the store. There is no check of maxCount, and a missing
// preview still gives a row, only without an icon, so rows and entries stay equal in number.
void CImageManager::addImageItem(const CDataFile::simageitem &item, bool showProgress)
{
    // Thumbnails of stored pictures come from the store's preview cache, so a picture is not
    // decoded in full for the editor.
    WaitCursor wait;
    std::unique_ptr<CProgressDialog> progress;
    if (showProgress) {
        progress.reset(new CProgressDialog(translate(langTable, QStringLiteral("File load...")),
                                           translate(langTable, QStringLiteral("Cancel")),
                                           0, 100, this));
        if (settings && settings->theme)
            progress->setStyleSheet(settings->theme->progressStyle);
        progress->hideCancel();
        progress->setWindowModality(Qt::WindowModal);
        progress->setFixedSize(250, 80);
        progress->show();
        progress->setValue(50);
    }
    images << item;
    QIcon icon;
    if (storage) {
        const QImage preview = storage->getPreview(item.id, thumbWidth, thumbHeight);
        if (!preview.isNull())
            icon = QIcon(QPixmap::fromImage(preview.scaled(
                    thumbWidth, thumbHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    newItem(item.caption, item.id, icon);
    updateButtons();
    update();
    wait.release();
    if (progress)
        progress->setValue(100);
}

// Must run after each change in the number of rows. The buttons depend on the count, not on a
// selection, so their handlers have to check the current row themselves.
void CImageManager::updateButtons()
{
    const int count = imageList->count();
    addButton->setEnabled(count < maxCount && canStore());
    const bool any = count > 0;
    delButton->setEnabled(any);
    editButton->setEnabled(any);
    clearButton->setEnabled(any);
    firstButton->setEnabled(any);
}

void CImageManager::slotEditedEvent()
{
    if (!resetFlag)
        return;
    CEditMarker::markOrReset(this, resetFlag);
}

// Decides whether an action may go on. Without an edit flag it may. With one, the widget is marked
// first; if it still counts as untouched the action is dropped, otherwise the flag is cleared and
// the action runs.
bool CImageManager::passesGate()
{
    if (!resetFlag)
        return true;
    slotEditedEvent();
    if (CEditMarker::isUntouched(this))
        return false;
    *resetFlag = false;
    return true;
}

void CImageManager::showCorrupted(const QString &path, QWidget *parent)
{
    CInfoDlgWin::message(QApplication::applicationDisplayName(),
                         translate(langTable, QStringLiteral("The file %1 corrupted or is too large!"))
                                 .arg(path),
                         settings,
                         parent);
}

void CImageManager::OnAddImage()
{
    if (!passesGate())
        return;
    if (imageList->count() >= maxCount) {
        CInfoDlgWin::message(translate(langTable, QStringLiteral("Error")),
                             translate(langTable,
                                       QStringLiteral("You have added max number of images!")),
                             settings,
                             this);
        updateButtons();
        return;
    }
    if (!canStore())
        return;
    const QString start = settings ? settings->folderMemory.value(QStringLiteral("openImage"))
                                   : QString();
    const QStringList paths = QFileDialog::getOpenFileNames(
            this,
            translate(langTable, QStringLiteral("Open Image")),
            start,
            translate(langTable, QStringLiteral("Image Files"))
                    + QStringLiteral(" (*.png *.jpg *.jpeg *.gif *.bmp *.tif *.tiff)"));
    if (paths.isEmpty())
        return;
    if (settings) {
        // Paths come with "/" separators; a backslash is an ordinary character of a file
        // name here and must not cut the folder short.
        const QString &first = paths.first();
        // "/home/a/pic.png" has its last slash at index 7, and left(8) keeps "/home/a/". A
        // backslash is looked for only in a path without a slash; with neither, an empty folder is
        // remembered.
        int cut = first.lastIndexOf(QLatin1Char('/'));
        if (cut < 0)
            cut = first.lastIndexOf(QLatin1Char('\\'));
        settings->folderMemory.insert(QStringLiteral("openImage"),
                                      cut < 0 ? QString() : first.left(cut + 1));
    }
    // The first file that fails ends the batch; those added before it stay.
    for (const QString &path : paths) {
        if (!addFile(path))
            break;
    }
}

// Reads one file, stores it and lists it. False tells the caller to stop: the list is full, the
// file is unreadable or the store refused it. The order is read, store, list, so a failure leaves
// images and rows as they were.
bool CImageManager::addFile(const QString &path)
{
    WaitCursor wait;
    const QFileInfo info(path);
    const int size = int(qBound<qint64>(0, info.size(), INT_MAX));
    CProgressDialog progress(translate(langTable, QStringLiteral("Loading...")),
                             translate(langTable, QStringLiteral("Cancel")),
                             0, size, this);
    if (settings && settings->theme)
        progress.setStyleSheet(settings->theme->progressStyle);
    progress.hideCancel();
    progress.setWindowModality(Qt::WindowModal);
    progress.setFixedSize(250, 80);
    progress.show();
    progress.setValue(size / 2);

    if (imageList->count() >= maxCount) {
        CInfoDlgWin::message(translate(langTable, QStringLiteral("Error")),
                             translate(langTable,
                                       QStringLiteral("You have added max number of images!")),
                             settings,
                             owner);
        updateButtons();
        return false;
    }
    if (path.size() > 3) {
        // Only a regular file is read: a pipe or a device named like a picture would keep the
        // reader waiting for data that never comes.
        QImage picture;
        if (info.isFile())
            picture = CPictureLimit::readFile(path);
        if (picture.isNull() || !canStore()) {
            wait.release();
            showCorrupted(path, this);
            return false;
        }
        // Only shrinks: with fitSize 1000 by 1000 a picture of 4000 by 3000 is stored as 1000 by
        // 750, while one of 800 by 600 keeps its size.
        if (fitOnAdd && fitSize.isValid()
            && (picture.width() > fitSize.width() || picture.height() > fitSize.height()))
            picture = picture.scaled(fitSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        const CImageItem stored = storage->addImage(picture, QString());
        if (stored.id < 0) {
            wait.release();
            showCorrupted(path, this);
            return false;
        }
        CDataFile::simageitem entry;
        entry.id = stored.id;
        // Takes the name up to its first dot: "coin.front.jpg" gives "coin".
        entry.caption = info.fileName().section(QLatin1Char('.'), 0, 0);
        images << entry;
        newItem(entry.caption, entry.id, thumbnail(entry.id));
    }
    updateButtons();
    update();
    wait.release();
    progress.setValue(size);
    return true;
}

void CImageManager::OnDeleteImage()
{
    if (!passesGate())
        return;
    const QString text = translate(langTable, QStringLiteral("Are You sure?"))
                         + QStringLiteral("\r\n")
                         + translate(langTable,
                                     QStringLiteral("Do You want to Delete selected Image?"));
    const QString title = translate(langTable, QStringLiteral("Question"));
    bool yes;
    // With a data file the user can switch the question off: "skip_ask" in its options stands for
    // yes from then on. The choice is kept only when the answer is yes, so a refused question
    // changes no setting. Without a data file the question comes each time. A result of 0 from
    // question() means yes.
    if (dataFile) {
        const QString askKey = QStringLiteral("askDeleteImage");
        if (dataFile->options.value(askKey) == QLatin1String("skip_ask")) {
            yes = true;
        } else {
            bool doNotAsk = false;
            yes = CInfoDlgWin::question(title, text, settings, owner, &doNotAsk) == 0;
            if (yes)
                dataFile->options.insert(askKey,
                                         doNotAsk ? QStringLiteral("skip_ask") : QString());
        }
    } else {
        yes = CInfoDlgWin::question(title, text, settings, owner) == 0;
    }
    if (yes) {
        // A row of -1 means that there is no current row, and nothing is removed. takeItem hands
        // the row over, so it has to be deleted here.
        const int r = imageList->currentRow();
        if (r >= 0 && r < images.size()) {
            images.removeAt(r);
            delete imageList->takeItem(r);
        }
    }
    updateButtons();
    update();
}

void CImageManager::OnMoveFirst()
{
    if (!passesGate())
        return;
    const int r = imageList->currentRow();
    // Row 0 is in front already and -1 is no row, so both return. With entries a, b, c and row 2
    // the order becomes c, a, b in both lists.
    if (r < 1 || r >= images.size())
        return;
    images.move(r, 0);
    QListWidgetItem *item = imageList->takeItem(r);
    imageList->insertItem(0, item);
    imageList->setCurrentRow(0);
}

// The slot is not told which row was renamed, so the first row whose text differs from its entry
// is looked up and the search ends there. This needs rows and entries to match; with unequal
// counts nothing is done.
void CImageManager::OnEditImageName()
{
    if (imageList->count() != images.size())
        return;
    for (int i = 0; i < images.size(); ++i) {
        const QString text = imageList->item(i)->text();
        if (text != images.at(i).caption) {
            images[i].caption = text;
            imageList->item(i)->setToolTip(text);
            imageList->reset();
            return;
        }
    }
}

void CImageManager::OnSelected()
{
    pressedRow = imageList->currentRow();
}

void CImageManager::rewriteItems()
{
    for (int k = 0; k < images.size() && k < imageList->count(); ++k) {
        QListWidgetItem *item = imageList->item(k);
        item->setText(images.at(k).caption);
        item->setToolTip(images.at(k).caption);
        item->setIcon(thumbnail(images.at(k).id));
        item->setData(Qt::UserRole, images.at(k).id);
    }
}

// Finds out what a drag did. Ids 1, 2, 3 with row 0 dropped on row 2 arrive as rows 1, 2, 1: the
// pressed row's id turns up again at j = 2, images.move(0, 2) gives 2, 3, 1, and rewriteItems
// restores the rows from that.
void CImageManager::OnMoved()
{
    while (imageList->count() > images.size())
        delete imageList->takeItem(imageList->count() - 1);
    const int r = pressedRow;
    // Cleared before the returns below, so one press serves for one move at most.
    pressedRow = -1;
    if (r >= 0 && r < imageList->count() && r < images.size()) {
        const int id = imageList->item(r)->data(Qt::UserRole).toInt();
        int j = -1;
        for (int k = 0; k < imageList->count(); ++k) {
            if (k != r && imageList->item(k)->data(Qt::UserRole).toInt() == id) {
                j = k;
                break;
            }
        }
        if (j < 0) {
            // No thumbnail took the pressed one's place (no drag, or a drop beside the
            // thumbnails): the thumbnails snap back to their places.
            imageList->reset();
            return;
        }
        images.move(r, j);
        rewriteItems();
    }
    imageList->reset();
}

// Lets the user edit the picture in a window of its own. The result is stored as a new picture and
// the entry is pointed at the new id; caption and place stay, and if storing fails the entry keeps
// its old picture.
void CImageManager::OnChangeImage()
{
    if (!passesGate())
        return;
    const int r = imageList->currentRow();
    if (r < 0 || r >= images.size() || !storage)
        return;
    const QImage *picture = storage->getImage(images.at(r).id);
    if (!picture || picture->isNull())
        return;
    // QPointer turns null if the window is destroyed meanwhile, for instance with its parent, so
    // the test after exec() asks for window before it looks at adjust.
    QPointer<CImgAdjWin> window = new CImgAdjWin(parentWidget(), storage, settings);
    CImgAdj *adjust = window->content;
    adjust->setImage(picture);
    // A picture that could not be taken in was reported and closed the window already.
    if (!adjust->adjusted.isEmpty()) {
        QListWidgetItem *crop = adjust->pageList->item(0);
        adjust->changePage(crop, crop);
        window->exec();
    }
    if (window && adjust->result == 0) {
        // The window's starting point is not needed any more; dropping it first keeps a large
        // photo from being held four times over while the result is copied out.
        adjust->base.release();
        adjust->basePreview.release();
        // getImage hands out a picture that this method has to free; unique_ptr does so after
        // storing.
        QImage *result = nullptr;
        adjust->getImage(&result);
        std::unique_ptr<QImage> owned(result);
        const CImageItem stored = owned ? storage->addImage(*owned, QString()) : CImageItem();
        if (stored.id < 0) {
            showCorrupted(QString(), this);
        } else {
            images[r].id = stored.id;
            if (QListWidgetItem *item = imageList->item(r))
                item->setIcon(QIcon(QPixmap::fromImage(owned->scaled(
                        thumbWidth, thumbHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation))));
            imageList->setGridSize(QSize(thumbWidth + 8, thumbHeight + 32));
        }
    }
    delete window;
    updateButtons();
    update();
}

void CImageManager::OnItemDoubleClicked(QListWidgetItem *)
{
    // A double click may have opened the caption for renaming; moving the current item away
    // and back closes that editor before the picture is opened.
    const int row = imageList->currentRow();
    // This item belongs to no list, so making it current leaves the list without a current row;
    // that is why the row number is noted first and set again before OnChangeImage reads it.
    QListWidgetItem outside;
    imageList->setCurrentItem(&outside);
    imageList->setCurrentRow(row);
    OnChangeImage();
}

void CImageManager::OnClearAll()
{
    if (!passesGate())
        return;
    const QString text = translate(langTable, QStringLiteral("Are You sure?"))
                         + QStringLiteral("\r\n")
                         + translate(langTable, QStringLiteral("Do You want to Delete All Images?"));
    if (CInfoDlgWin::question(translate(langTable, QStringLiteral("Question")), text, settings,
                              owner)
        == 0)
        clearImages();
}

void CImageManager::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        slotEditedEvent();
    QWidget::mousePressEvent(event);
}

void CImageManager::keyReleaseEvent(QKeyEvent *event)
{
    if (resetFlag)
        *resetFlag = false;
    QWidget::keyReleaseEvent(event);
}

void CImageManager::paintEvent(QPaintEvent *)
{
    CEditMarker::follow(this, imageList);
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    // A QWidget subclass with its own paintEvent has to draw PE_Widget, otherwise a background or
    // border from a style sheet does not appear.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void CImageManager::resizeEvent(QResizeEvent *)
{
    const int s = int(25 * scale);
    QColor line(190, 190, 190);
    if (settings && settings->theme)
        line = settings->theme->themeColor(line);
    separator->setStyleSheet(QStringLiteral("background: #%1%2%3;")
                                     .arg(line.red(), 0, 16)
                                     .arg(line.green(), 0, 16)
                                     .arg(line.blue(), 0, 16));
    // A widget clearly wider than high gets its buttons in a column on the left, otherwise in a
    // row on top. At scale 1, 300 by 100 is wide since 100 < 260: the buttons stand at x 4 in
    // steps of 25 downwards, the separator at x 28 and the list at x 39 with a width of 257.
    const bool wide = height() < width() - 40 * scale;
    QPushButton *order[] = {addButton, delButton, clearButton, editButton, firstButton};
    for (int i = 0; i < 5; ++i)
        order[i]->move(wide ? QPoint(4, 4 + i * s) : QPoint(4 + i * s, 4));
    if (wide) {
        imageList->setGeometry(int((4 * scale + 35) * scale), 4, int(width() - 43 * scale),
                               height() - 10);
        separator->setGeometry(int(28 * scale), 4, 1, height() - 9);
    } else {
        imageList->setGeometry(4, int(39 * scale), width() - 8, int(height() - 43 * scale));
        separator->setGeometry(4, int(28 * scale), width() - 9, 1);
    }
}

void CImageManager::dragEnterEvent(QDragEnterEvent *event)
{
    // Only a drag with URLs is taken here; Qt sends move events just to a widget that accepted the
    // enter, so dragMoveEvent need not look at the data again.
    if (event->mimeData() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CImageManager::dragMoveEvent(QDragMoveEvent *event)
{
    event->acceptProposedAction();
}

void CImageManager::dragLeaveEvent(QDragLeaveEvent *event)
{
    event->accept();
}

void CImageManager::dropEvent(QDropEvent *event)
{
    if (!passesGate())
        return;
    event->acceptProposedAction();
    if (!event->mimeData())
        return;
    const QList<QUrl> urls = event->mimeData()->urls();
    for (const QUrl &url : urls) {
        const QString path = url.toLocalFile();
        // toLocalFile() is empty for a URL that is no local file. Such URLs and other file types
        // are passed over, while a failure in addFile ends the drop.
        if (path.isEmpty() || !isPictureName(path))
            continue;
        if (!addFile(path))
            break;
    }
}

bool CImageManager::eventFilter(QObject *watched, QEvent *event)
{
    // A thumbnail dropped on another thumbnail lends it its caption, picture and id; OnMoved
    // turns that into a move of the entry once the drag has ended. A drop anywhere else moves
    // nothing, and thumbnails of other lists are not taken in: they have no entry here.
    if (watched == imageList->viewport() && event->type() == QEvent::Drop) {
        auto *drop = static_cast<QDropEvent *>(event);
        const QMimeData *data = drop->mimeData();
        if (!data || !data->hasFormat(QStringLiteral("application/x-qabstractitemmodeldatalist")))
            return QWidget::eventFilter(watched, event);
        const bool ours = drop->source() == imageList || (!drop->source() && pressedRow >= 0);
        QListWidgetItem *target = imageList->itemAt(drop->pos());
        QListWidgetItem *dragged = ours && pressedRow >= 0 ? imageList->item(pressedRow) : nullptr;
        // A thumbnail dropped on itself or beside the others changes nothing here; OnMoved then
        // finds no doubled id.
        if (target && dragged && target != dragged) {
            target->setText(dragged->text());
            target->setToolTip(dragged->text());
            target->setIcon(dragged->icon());
            target->setData(Qt::UserRole, dragged->data(Qt::UserRole));
        }
        drop->setDropAction(Qt::CopyAction);
        if (ours)
            drop->accept();
        else
            drop->ignore();
        // The list does not get to see this drop, so it inserts no row of its own.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
