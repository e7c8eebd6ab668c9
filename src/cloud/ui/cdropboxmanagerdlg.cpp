/*
 * Shows the stored copies in a table and turns user actions into calls on the backup controller,
 * whose signals come back as rows, messages, progress and prompts. Import runs sync() on the
 * chosen row; depending on what the copy holds, that leads to a direct replacement or to the
 * wizard in requestPath(), which continues with syncNewDB(). A refused token arrives as
 * tokenExpired(), and after the login regDropBox() repeats either the listing or the import, as
 * the listing flag says. The controller calls back while its own methods are still running, so
 * slots here may run nested inside refresh() or OnSync().
 */
#include "cdropboxmanagerdlg.h"

#include "cappsettings.h"
#include "ccloudwindows.h"
#include "cdatafile.h"
#include "cdatagrid.h"
#include "cdropboxmanager.h"
#include "cinfodlgwin.h"
#include "cnewfiledlg.h"
#include "cnewfiledlgwin.h"
#include "cprogressdialog.h"
#include "csyncstream.h"
#include "cthemeresources.h"
#include "mytablewidgetitem.h"
#include "uihelpers.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

CDropBoxManagerDlg::CDropBoxManagerDlg(CDataFile *dataFile, CAppSettings *settings, QWidget *parent)
    : QWidget(parent)
    , settings(settings)
    , dataFile(dataFile)
{
    // The title and the fixed size go to the surrounding window when there is one, since this
    // widget is only its content.
    QWidget *window = parent ? parent : this;
    window->setWindowTitle(tx("Dropbox Manager"));

    importButton = new QPushButton(tx("Import"), this);
    importButton->setFixedSize(80, 20);
    importButton->setEnabled(false);
    connect(importButton, &QPushButton::clicked, this, &CDropBoxManagerDlg::OnSync);
    closeButton = new QPushButton(tx("Close"), this);
    closeButton->setFixedSize(80, 20);
    connect(closeButton, &QPushButton::clicked, this, &CDropBoxManagerDlg::OnExit);
    logoutButton = new QPushButton(tx("Logout"), this);
    logoutButton->setFixedSize(70, 20);
    connect(logoutButton, &QPushButton::clicked, this, &CDropBoxManagerDlg::OnLogOut);

    table = new CDataGrid(this);
    table->verticalHeader()->hide();
    table->setGeometry(10, 10, 560, 340);
    table->setColumnCount(2);
    table->setRowCount(0);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setColumnWidth(0, 400);
    table->setColumnWidth(1, 160);
    table->setWordWrap(false);
    QFont font = table->font();
    font.setPixelSize(12);
    table->setFont(font);
    connect(table, &QTableWidget::itemClicked, this, &CDropBoxManagerDlg::OnSelection);
    OnClear();

    if (settings && settings->theme) {
        settings->theme->applyStyle(this, CThemeResources::BodyRole);
        settings->theme->applyStyle(importButton, CThemeResources::OkButtonRole);
        settings->theme->applyStyle(closeButton, CThemeResources::CancelButtonRole);
        settings->theme->applyStyle(logoutButton, CThemeResources::CancelButtonRole);
    }
    const QSize size(580, 400);
    resize(size);
    if (parent) {
        parent->setFixedSize(size);
        centreWindowOver(parent, parent->parentWidget() ? parent->parentWidget()->window() : nullptr, size);
    }
    const int w = size.width();
    const int h = size.height();
    importButton->move(w / 2 - 90, h - 30);
    closeButton->move(w / 2 + 10, h - 30);
    logoutButton->move(500, h - 30);

    // The signals are connected before refresh(), because the listing it starts reports its rows
    // and a needed login through them. The controller is a child of this widget and is deleted
    // with it.
    manager = new CDropBoxManager(this);
    manager->init(dataFile);
    connect(manager, &CDropBoxManager::addData, this, &CDropBoxManagerDlg::OnAddRow);
    connect(manager, &CDropBoxManager::clear, this, &CDropBoxManagerDlg::OnClear);
    connect(manager, &CDropBoxManager::complite, this, &CDropBoxManagerDlg::OnMessage);
    connect(manager, &CDropBoxManager::error, this, &CDropBoxManagerDlg::OnMessage);
    connect(manager, &CDropBoxManager::signalTokenExpired, this, &CDropBoxManagerDlg::tokenExpired);
    connect(manager, &CDropBoxManager::requestPath, this, &CDropBoxManagerDlg::requestPath);
    connect(manager, &CDropBoxManager::progress, this, &CDropBoxManagerDlg::progress);
    connect(manager, &CDropBoxManager::addDB, this, &CDropBoxManagerDlg::OnAddDB);
    connect(manager, &CDropBoxManager::openDoc, this, &CDropBoxManagerDlg::openDoc);
    connect(manager, &CDropBoxManager::setProgresTitle, this, &CDropBoxManagerDlg::setProgresTitle);
    connect(manager, &CDropBoxManager::lock, this, &CDropBoxManagerDlg::lock);

    refresh();
}

QString CDropBoxManagerDlg::tx(const char *text) const
{
    return translate(settings ? settings->translations : nullptr, QString::fromUtf8(text));
}

QString CDropBoxManagerDlg::ownCopyName() const
{
    return (dataFile ? dataFile->idText : QString()) + CSyncStream::extension();
}

// Searches the table as soon as getDataList() returns, so it finds the rows that were added during
// that call. Import becomes usable without a click when the own copy is found.
void CDropBoxManagerDlg::refresh()
{
    manager->getDataList();
    const QString own = ownCopyName();
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem *cell = table->item(row, 0);
        if (cell && cell->text().endsWith(own)) {
            table->setCurrentCell(row, 0);
            importButton->setEnabled(true);
            return;
        }
    }
}

void CDropBoxManagerDlg::OnClear()
{
    // clear() removes the header items as well as the cells, so both headers have to be set again
    // afterwards.
    table->clear();
    table->setRowCount(0);
    table->setHorizontalHeaderItem(0, new QTableWidgetItem(tx("Name")));
    table->setHorizontalHeaderItem(1, new QTableWidgetItem(tx("Data")));
}

void CDropBoxManagerDlg::OnAddRow(const QString &name, const QString &data)
{
    // The name is compared by its end because the row text is a path. Without an open collection
    // the id is empty and only the extension would remain, which would mark the copies of other
    // collections as own.
    const bool own = dataFile && !dataFile->isNull() && name.endsWith(ownCopyName());
    const QColor background = own ? QColor(Qt::cyan) : QColor(Qt::white);
    table->clearSelection();
    const int row = table->rowCount();
    table->insertRow(row);
    const QString texts[2] = {name, data};
    for (int column = 0; column < 2; ++column) {
        auto *cell = new MyTableWidgetItem;
        cell->setText(texts[column]);
        cell->setBackground(background);
        cell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        table->setItem(row, column, cell);
    }
}

void CDropBoxManagerDlg::OnSelection()
{
    importButton->setEnabled(true);
}

void CDropBoxManagerDlg::OnExit()
{
    if (parentWidget())
        parentWidget()->close();
    else
        close();
}

void CDropBoxManagerDlg::OnLogOut()
{
    manager->logOut();
}

void CDropBoxManagerDlg::OnSync()
{
    // From now on a login repeats the import instead of the listing; regDropBox() reads this flag.
    listing = false;
    const int row = table->currentRow();
    const QTableWidgetItem *cell = row >= 0 ? table->item(row, 0) : nullptr;
    if (!cell)
        return;
    const QString path = cell->text();
    // sync() opens message boxes and may close this window after a success, so the dialog can be
    // gone when the call returns. The guarded pointer keeps the last step from touching a deleted
    // object.
    QPointer<CDropBoxManagerDlg> alive(this);
    manager->sync(path);
    // Hides the progress window on those ways out of sync() that sent no final 100, such as a
    // cancel.
    if (alive)
        progress(100.0);
}

void CDropBoxManagerDlg::deleteCurrent()
{
    const int row = table->currentRow();
    const QTableWidgetItem *cell = row >= 0 ? table->item(row, 0) : nullptr;
    if (!cell)
        return;
    // The path is copied before the question opens, so the deletion applies to the row that was
    // current when the key was pressed, whatever happens to the table meanwhile.
    const QString path = cell->text();
    const int answer = CInfoDlgWin::question(tx("Warning"),
                                             tx("Are You sure?") + QStringLiteral("\r\n")
                                                     + tx("Do You want to delete?"),
                                             settings,
                                             this);
    // Only the answer 0 goes on to delete.
    if (answer != 0)
        return;
    manager->removePath(path);
    manager->getDataList();
    // The table has been listed anew, so Import waits until a row is clicked again.
    importButton->setEnabled(false);
}

// Receives both errors and success messages. The success is recognised by its exact text,
// translated or not, and closes the window; changing the wording in the controller without
// changing it here would leave the window open.
void CDropBoxManagerDlg::OnMessage(const QString &text)
{
    CInfoDlgWin::message(tx("Message"), text, settings, this);
    if (text == tx("Synchronization successful")
        || text == QStringLiteral("Synchronization successful"))
        OnExit();
}

void CDropBoxManagerDlg::OnAddDB(const QString &path)
{
    // The extension .zfk alone has four characters, so a usable path is longer than that.
    if (path.size() > 4 && settings)
        settings->addRecentFile(path, true);
}

void CDropBoxManagerDlg::openDoc(const QString &path)
{
    if (path.isEmpty() || !dataFile)
        return;
    const QFileInfo info(path);
    dataFile->fileName = info.fileName();
    dataFile->folder = info.absolutePath();
    emit openRequested(path);
}

// Creates the progress window on the first value and then reuses it: 100 or more hides it, a lower
// value shows it again. Its cancel button reaches the controller through cancelConnect().
void CDropBoxManagerDlg::progress(double value)
{
    if (!progressWindow) {
        progressWindow = CCloudWindows::makeProgress(settings,
                                                     this,
                                                     tx("Uploading") + QStringLiteral("..."));
        connect(progressWindow, &CProgressDialog::canceled, manager, &CDropBoxManager::cancelConnect);
    }
    progressWindow->setValue(value);
    if (value >= 100.0) {
        progressWindow->hide();
    } else if (!progressWindow->isVisible()) {
        // A window locked at the end of an earlier download can be cancelled again.
        progressWindow->setEnabled(true);
        progressWindow->show();
    }
}

void CDropBoxManagerDlg::setProgresTitle(const QString &text)
{
    // Does nothing until a first progress value has created the window, which is why the
    // controller sends progress(0.0) before it sets a title.
    if (progressWindow)
        progressWindow->setText(text);
}

void CDropBoxManagerDlg::lock()
{
    if (progressWindow)
        progressWindow->setEnabled(false);
}

void CDropBoxManagerDlg::tokenExpired(const QString &link)
{
    CCloudLoginDlg prompt(settings,
                          this,
                          tx("Dropbox"),
                          tx("Allow access to your Dropbox"),
                          tx("Click or open this link: "),
                          link);
    // Connected before exec() because the prompt is modal: closing it without a login has to
    // cancel the pending connection.
    connect(&prompt, &QDialog::rejected, manager, &CDropBoxManager::cancelConnect);
    if (prompt.exec() == QDialog::Accepted)
        regDropBox();
}

void CDropBoxManagerDlg::regDropBox()
{
    if (!manager)
        return;
    // With state off, a token refused during the exchange does not start another authorisation,
    // which would open a second prompt on top of this login.
    manager->state = false;
    if (!manager->requestAccessToken())
        return;
    if (listing)
        refresh();
    else
        OnSync();
}

void CDropBoxManagerDlg::requestPath(const QString &displayName, const QString &baseName)
{
    // The wizard only chooses the place: it is given no collection, so the one that is open
    // stays as it is in memory whatever the restore does.
    CNewFileDlgWin wizard(nullptr, settings, this, 2, nullptr);
    wizard.content->folderEdit->setText(settings ? settings->getDocsPath() : QString());
    wizard.content->fileNameEdit->setText(baseName);
    wizard.content->nameEdit->setText(displayName);
    wizard.content->nameEdit->setEnabled(false);
    wizard.content->makeDefaultFileName();
    wizard.exec();
    // Only the result 0 starts the download. No existing path is passed, so syncNewDB() refuses a
    // place that is already taken instead of replacing what is there.
    if (wizard.content->result == 0)
        manager->syncNewDB(wizard.content->folderEdit->text(), wizard.content->fileNameEdit->text());
}
