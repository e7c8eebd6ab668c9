/*
 * Lists the backup copies of collections and restores the chosen one over its collection.
 * scanBackups() has to run first: it reads the headers of the recent collections and of the
 * backups in a folder into two lists, which the box entries and the visible lines refer to by
 * index. Choosing a box entry only filters the backups already read, without touching the disk
 * again. OnRestore() takes the index stored in the selected line, asks for confirmation, passes
 * the path to the data file and leaves the outcome in `result` and `restored` before the window
 * closes.
 */
#include "cbackupmanagerdlg.h"

#include "cappsettings.h"
#include "cdatafile.h"
#include "cinfodlgwin.h"
#include "collectioninfo.h"
#include "cthemeresources.h"
#include "uihelpers.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>

namespace {

const QString Extension = QStringLiteral(".zfk");
// Item data of the "All" entry; every other entry of the box carries its index in `collections`
// instead.
const int AllEntry = 1000;

// The collection files a backup folder may hold: the folder's name without its last character
// ("my.books.zfk0" holds "my.books.zfk"), and for a time-stamped backup the same name without
// the "_" and time ("shelf_5f5e1000.zfk0" holds "shelf.zfk").
QStringList collectionFileCandidates(const QString &folderName)
{
    const QString file = folderName.left(folderName.size() - 1);
    QStringList names {file};
    // The pattern is tied to the end of the name and takes any run of hex digits, so a plain name
    // like "my_cafe.zfk" matches too and gives "my.zfk" as well. The full name therefore comes
    // first in the list, and the shortened one is only a second try.
    static const QRegularExpression stamp(QStringLiteral("_[0-9a-fA-F]+\\.zfk$"));
    QString unstamped = file;
    unstamped.replace(stamp, Extension);
    if (unstamped != file)
        names.append(unstamped);
    return names;
}

// A file's name up to its extension (dots inside the name kept).
QString baseName(const QString &path)
{
    return QFileInfo(path).completeBaseName();
}

} // namespace

// Builds the widgets and the frame but reads nothing: both lists stay empty until scanBackups() is
// called. `settings` may be null; then there is no translation table and no theme is applied.
CBackupManagerDlg::CBackupManagerDlg(CDataFile *dataFile, CAppSettings *settings, QWidget *parent)
    : QWidget(parent)
    , settings(settings)
    , translations(settings ? settings->translations : nullptr)
    , dataFile(dataFile)
{
    collectionBox = new QComboBox(this);
    restoreButton = new QPushButton(tr2("Restore DB"), this);
    customPathButton = new QPushButton(tr2("Restore from custom path"), this);
    // A way out of its own: without a window manager there is no title bar to close it.
    closeButton = new QPushButton(tr2("Close"), this);
    backupList = new QListWidget(this);
    backupList->setMovement(QListView::Static);
    backupList->setFlow(QListView::TopToBottom);
    backupList->setViewMode(QListView::ListMode);
    connect(restoreButton, &QPushButton::clicked, this, &CBackupManagerDlg::OnRestore);
    connect(customPathButton, &QPushButton::clicked, this, &CBackupManagerDlg::OnRestoreFromPath);
    connect(closeButton, &QPushButton::clicked, this, [this] { window()->close(); });
    connect(collectionBox,
            QOverload<int>::of(&QComboBox::currentIndexChanged),
            this,
            &CBackupManagerDlg::OnCurrentIndexChanged);

    if (settings && settings->theme) {
        const CThemeResources *theme = settings->theme;
        theme->applyStyle(this, CThemeResources::BodyRole);
        theme->applyStyle(restoreButton, CThemeResources::MainRole);
        theme->applyStyle(customPathButton, CThemeResources::MainRole);
        theme->applyStyle(closeButton, CThemeResources::CancelButtonRole);
        theme->applyStyle(collectionBox, 14);
        theme->applyStyle(backupList, 12);
    }
    const QSize size(400, 500);
    resize(size);
    if (QWidget *window = parentWidget()) {
        setFixedDialogFrame(window, tr2("Backup Manager"), size.width(), size.height());
        window->setMinimumSize(size);
        centreWindowOver(window,
                         window->parentWidget() ? window->parentWidget()->window() : nullptr,
                         size);
    }
    // Fixed layout for the 400 x 500 area set above: the list ends at y = 425, the two restore
    // buttons stand at 500 - 60 = 440 and the close button at 470. The resize has to come first,
    // because the button positions are taken from width() and height().
    collectionBox->setGeometry(10, 10, 380, 22);
    backupList->setGeometry(10, 40, 380, 385);
    restoreButton->setGeometry(10, height() - 60, 185, 20);
    customPathButton->setGeometry(205, height() - 60, 185, 20);
    closeButton->setGeometry(width() / 2 - 40, height() - 30, 80, 20);
}

QString CBackupManagerDlg::tr2(const char *text) const
{
    return translate(translations, QString::fromUtf8(text));
}

// Used for known collections and for backups alike. `info` is filled only after the header was
// read, so it stays untouched when the result is false.
bool CBackupManagerDlg::readBackupHeader(const QString &path, BackupInfo *info)
{
    // Only a regular file is read: a pipe of that name would wait for a writer forever.
    const QFileInfo file(path);
    if (!file.isFile())
        return false;
    CollectionInfo header;
    if (!CDataFile::readCollectionInfo(path, &header, QString()))
        return false;
    info->name = header.name;
    info->path = path;
    info->idText = header.idText;
    // Not every file system records a creation time; the time of the last change stands in for it
    // then.
    info->created = file.birthTime().isValid() ? file.birthTime() : file.lastModified();
    return true;
}

void CBackupManagerDlg::scanBackups(const QString &folder)
{
    collections.clear();
    // Holds back the box's signals until this method returns. Otherwise clearing and refilling the
    // box would run OnCurrentIndexChanged() while `backups` still holds the previous scan.
    const QSignalBlocker blocker(collectionBox);
    collectionBox->clear();
    const QStringList known = settings ? settings->recentFiles : QStringList();
    for (const QString &path : known) {
        BackupInfo info;
        // A recent file that is gone or unreadable gets no entry, so the entries are numbered by
        // `collections` and not by the recent list.
        if (readBackupHeader(path, &info))
            collections.append(info);
    }
    for (int i = 0; i < collections.size(); ++i)
        collectionBox->addItem(collections.at(i).name, i);
    collectionBox->addItem(QStringLiteral("All"), AllEntry);

    // The condition covers both tests: the settings' folder is used only when no folder was given
    // and settings exist.
    QString root = folder.isEmpty() && settings ? settings->backupFolder : folder;
    if (!root.endsWith(QLatin1Char('/')) && !root.endsWith(QLatin1Char('\\')))
        root += QLatin1Char('/');
    // The "?" stands for exactly one character after the extension: "shelf.zfk0" is found,
    // "shelf.zfk" and "shelf.zfk10" are not. Linked folders are left out.
    const QStringList found = QDir(root).entryList({QStringLiteral("*") + Extension
                                                    + QStringLiteral("?")},
                                                   QDir::Dirs | QDir::NoSymLinks
                                                           | QDir::NoDotAndDotDot,
                                                   QDir::Name);
    backups.clear();
    for (const QString &sub : found) {
        for (const QString &name : collectionFileCandidates(sub)) {
            BackupInfo info;
            // The first candidate that can be read wins, so a folder gives at most one backup. For
            // "shelf_5f5e1000.zfk0" this tries "shelf_5f5e1000.zfk" and then "shelf.zfk" inside
            // it.
            if (readBackupHeader(root + sub + QLatin1Char('/') + name, &info)) {
                backups.append(info);
                break;
            }
        }
    }
    // "All" was added last, so it is the entry selected here. The signals are still blocked, which
    // is why the list has to be filled by the direct call that follows.
    collectionBox->setCurrentIndex(collectionBox->count() - 1);
    OnCurrentIndexChanged(collectionBox->currentIndex());
}

void CBackupManagerDlg::OnCurrentIndexChanged(int index)
{
    backupList->clear();
    if (index < 0)
        return;
    const int v = collectionBox->itemData(index).toInt();
    for (int i = 0; i < backups.size(); ++i) {
        const BackupInfo &backup = backups.at(i);
        bool shown = v == AllEntry;
        if (v >= 0 && v < collections.size()) {
            const BackupInfo &collection = collections.at(v);
            // Both the id and the file name must agree, so two collections with the same id under
            // different names keep separate backups. A stamped folder does not disturb this, as
            // only the file inside counts: ".../shelf_5f5e1000.zfk0/shelf.zfk" compares as
            // "shelf".
            shown = backup.idText == collection.idText
                    && baseName(backup.path) == baseName(collection.path);
        }
        if (!shown)
            continue;
        auto *line = new QListWidgetItem(backup.name + QLatin1Char('(')
                                         + backup.created.toString(Qt::TextDate)
                                         + QLatin1Char(')'));
        // The row number is no use for finding the backup once the list is filtered: row 0 may
        // well be backups[3]. The line carries the real index for OnRestore().
        line->setData(Qt::UserRole, i);
        line->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        backupList->addItem(line);
    }
}

void CBackupManagerDlg::OnRestore()
{
    const QListWidgetItem *line = backupList->currentItem();
    if (!line)
        return;
    const int index = line->data(Qt::UserRole).toInt();
    if (index < 0 || index >= backups.size())
        return;
    // An answer of 0 means yes; with any other the window stays open and nothing is changed.
    if (CInfoDlgWin::question(tr2("Warning"),
                              tr2("Your current database will be overwritten!")
                                      + QStringLiteral("\r\n")
                                      + tr2("Would you like to proceed with previous DB "
                                            "restoration?"),
                              settings,
                              this,
                              nullptr)
        != 0)
        return;
    const BackupInfo backup = backups.at(index);
    // Code 0 means restored and 1 means that several copies of the collection were found. Any
    // other value, such as the -1 used without a data file, leaves the window open and `result` as
    // it was.
    const int code = dataFile ? dataFile->restoreBackup(backup.path) : -1;
    if (code == 1) {
        CInfoDlgWin::message(tr2("Information"),
                             tr2("Multiple Copies of same database detected!") + QStringLiteral("\n")
                                     + tr2("Select/Open your database before restoring DB!"),
                             settings,
                             this);
        result = 0;
        closeWindow();
    } else if (code == 0) {
        // Set before closing, since the caller reads both members once the window's exec() has
        // returned.
        restored = backup;
        result = 1;
        closeWindow();
    }
}

// Restores nothing by itself: it fills the lists from the picked folder, and the user then chooses
// a line and uses the other button. A cancelled folder dialog returns an empty path and keeps the
// present lists.
void CBackupManagerDlg::OnRestoreFromPath()
{
    const QString folder
            = QFileDialog::getExistingDirectory(this,
                                                tr2("Restore from custom path"),
                                                settings ? settings->backupFolder : QString(),
                                                QFileDialog::ShowDirsOnly);
    if (folder.isEmpty())
        return;
    scanBackups(folder);
}

void CBackupManagerDlg::closeWindow()
{
    if (parentWidget())
        parentWidget()->close();
}

void CBackupManagerDlg::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (settings && settings->theme)
        settings->theme->paintBackground(&painter, this, 2, false);
}

void CBackupManagerDlg::resizeEvent(QResizeEvent *event)
{
    dialogResizeHook(this, event);
}
