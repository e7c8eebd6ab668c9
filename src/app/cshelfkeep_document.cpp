/*
 * Loads and saves the collection in dataFile, makes its backups and carries the view state between
 * its option map and the widgets. An open first puts the chosen folder and name into dataFile,
 * then openBoundFile checks the password and loads, and restoreViewState sets up the window.
 * boundFolder and boundFileName remember the file last loaded or fully saved, so that a failed
 * open can return to it. Saves pass through writeCollection, whose flag refuses a second write
 * during the first. Calls of suspendAutoSave and resumeAutoSave are counted and have to come in
 * pairs.
 */
#include "cshelfkeep.h"

#include "cappsettings.h"
#include "ccategorylist.h"
#include "cdatagrid.h"
#include "cinfodlgwin.h"
#include "citempreview.h"
#include "clistwidget.h"
#include "collectioninfo.h"
#include "copenfiledlg.h"
#include "copenfiledlgwin.h"
#include "cprogressdialog.h"
#include "csafesave.h"
#include "cstatuswidget.h"
#include "cthemeresources.h"

#include <QAction>
#include <QDataStream>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QSlider>
#include <QSplitter>

// Opening and saving the collection, autosave and the backup commands.

namespace {

// An option counts as present when it holds text.
bool present(const QMap<QString, QString> &options, const QString &key)
{
    // A missing key and an empty value give the same answer, and value() adds no entry for a
    // missing key as operator[] would.
    return !options.value(key).isEmpty();
}

// A height below 16 counts as unset and gives 22, and a large one is cut to 176: 0 and 15 become
// 22, 16 stays, 200 becomes 176.
int clampedRowHeight(int stored)
{
    if (stored < 16)
        return 22;
    return qMin(stored, 176);
}

} // namespace

// --- the collection file --------------------------------------------------------------------

void CShelfkeep::loadDatabase(bool showProgress)
{
    loadCollection(showProgress);
}

// Reads the file that dataFile's folder and name point to. On failure the user has already seen a
// message when false comes back, but dataFile still names the file that didn't open; putting the
// names back is the caller's part.
bool CShelfkeep::loadCollection(bool showProgress)
{
    // The items go: fast editing lets go of the one it holds (saved already when the user
    // was asked about the changes).
    leaveFastEdit();
    const QString caption = translate(langTable, QStringLiteral("Loading database..."));
    CProgressDialog progress(caption, translate(langTable, QStringLiteral("Cancel")), 0, 100, this);
    progress.setText(caption);
    if (settings && settings->theme)
        progress.setStyleSheet(settings->theme->progressStyle);
    progress.hideCancel();
    progress.setWindowModality(Qt::WindowModal);

    const QFileInfo info(dataFile->folder + QLatin1Char('/') + dataFile->fileName);
    QFile file(info.filePath());
    // Only a regular file is read: opening a pipe or a device would wait for a writer that
    // never comes.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        CInfoDlgWin::message(translate(langTable, QStringLiteral("Error")),
                             translate(langTable, QStringLiteral("Can't open file!")),
                             settings,
                             this);
        return false;
    }
    if (categoryList)
        categoryList->OnItemChanged(nullptr, 0);
    if (showProgress)
        progress.show();

    QDataStream stream(&file);
    // Zero is success, -1000 stands for a file of a newer program, and any other code is reported
    // as damage. Without showProgress the loader gets no window to report to.
    const int code = dataFile->load(stream,
                                    info.absolutePath() + QLatin1Char('/'),
                                    info.fileName(),
                                    showProgress ? &progress : nullptr);
    if (code != 0) {
        // The engine reads into a scratch object: the collection in memory is still the one
        // that was open before, and the caller binds it back to its own file.
        QString text;
        if (code == -1000)
            text = translate(langTable,
                             QStringLiteral("This collection was saved by a newer version of the "
                                            "program."))
                   + QStringLiteral("\r\n")
                   + translate(langTable, QStringLiteral("Please update the program to open it."));
        else
            text = translate(langTable, QStringLiteral("Can't open file!")) + QStringLiteral("\r\n")
                   + translate(langTable,
                               QStringLiteral("The file is damaged or is no collection file."));
        progress.hide();
        CInfoDlgWin::message(translate(langTable, QStringLiteral("Error")), text, settings, this);
        return false;
    }
    if (showProgress)
        progress.setValue(100);

    // Reached after a successful load alone. The bound pair moves to the new file here, and
    // openBoundFile relies on it still naming the old one after a failure.
    dataFile->modified = false;
    boundFolder = dataFile->folder;
    boundFileName = dataFile->fileName;
    rowHeight = clampedRowHeight(dataFile->rowHeight);
    if (listWidget && listWidget->rowHeightSlider) {
        // Loading is no change of the collection: the slider follows without its command.
        const QSignalBlocker mute(listWidget->rowHeightSlider);
        listWidget->rowHeightSlider->setValue(rowHeight);
    }
    updateControlStatus(false);
    if (categoryList)
        categoryList->expandState.clear();
    return true;
}

void CShelfkeep::saveDatabase(bool structureOnly)
{
    writeCollection(structureOnly);
}

// Returns true once the file is in place. The work sits in writeCollectionFile because that has
// several returns, and the flag must be cleared after each of them.
bool CShelfkeep::writeCollection(bool structureOnly)
{
    // A message box shown during a write runs the event loop, so an autosave tick or another
    // command can get here again; the flag turns it away. Without a folder or a name there is no
    // file to write to.
    if (writingCollection || dataFile->folder.isEmpty() || dataFile->fileName.isEmpty())
        return false;
    writingCollection = true;
    const bool written = writeCollectionFile(structureOnly);
    writingCollection = false;
    return written;
}

// With structureOnly, dataFile carries the target's identity during the write, and the
// collection's own has to lie in identityStash beforehand: file name, folder, id text and name, in
// this order. It is put back on success and on failure alike.
bool CShelfkeep::writeCollectionFile(bool structureOnly)
{
    // Taken before any identity is put back, so the path stays that of the file being written
    // throughout the function.
    const QFileInfo info(dataFile->folder + QLatin1Char('/') + dataFile->fileName);

    auto putBackIdentity = [this, structureOnly] {
        if (!structureOnly)
            return;
        dataFile->fileName = identityStash[0];
        dataFile->folder = identityStash[1];
        dataFile->idText = identityStash[2];
        dataFile->name = identityStash[3];
    };
    CSafeSave out(info.filePath());
    // The working file goes before the message shows, and the message says why.
    auto failed = [this, &putBackIdentity, &out](const QString &reason) {
        out.cancel();
        QString text = translate(langTable, QStringLiteral("Can't save DB!"));
        if (!reason.isEmpty())
            text += QStringLiteral("\n") + reason;
        CInfoDlgWin::message(translate(langTable, QStringLiteral("Error")), text, settings, this);
        putBackIdentity();
        return false;
    };

    if (!out.open())
        return failed(out.errorString());

    // The view state travels in the collection's option map.
    if (outerSplitter && innerSplitter) {
        // Four numbers joined by '#', outer pair first, for example "200#800#300#500". value(i)
        // gives 0 for a pane that isn't there, so there are four parts in any case, the number
        // restoreViewState insists on.
        const QList<int> outer = outerSplitter->sizes();
        const QList<int> inner = innerSplitter->sizes();
        QStringList parts;
        for (int i = 0; i < 2; ++i)
            parts << QString::number(outer.value(i));
        for (int i = 0; i < 2; ++i)
            parts << QString::number(inner.value(i));
        dataFile->options.insert(QStringLiteral("Geometry"), parts.join(QLatin1Char('#')));
    }
    dataFile->options.insert(QStringLiteral("StyleID"),
                             QString::number(settings ? settings->currentTheme() : 0));
    // Kept to one byte, 0 to 255. The heights that clampedRowHeight lets through end at 176 and
    // pass unchanged.
    dataFile->rowHeight = rowHeight & 0xFF;
    // A negative index, meaning no group, is stored as 0.
    if (categoryList)
        dataFile->categoryIndex = qMax(0, categoryList->groupIndex);
    if (listWidget && listWidget->grid) {
        const QHeaderView *header = listWidget->grid->horizontalHeader();
        // Column and direction share one number: the low 16 bits hold the column and bit 16 is set
        // for descending order. Column 3 descending gives 65536 + 3 = 65539; restoreViewState
        // takes it apart with the same masks.
        int word = header->sortIndicatorSection() & 0xFFFF;
        if (header->sortIndicatorOrder() == Qt::DescendingOrder)
            word |= 1 << 16;
        dataFile->sortKey = word;
    }

    // Image files no item refers to any more go only after the new file is in place: until
    // then the previous file may still need them.
    QDataStream stream(out.device());
    dataFile->save(stream,
                   info.absolutePath() + QLatin1Char('/'),
                   info.fileName(),
                   structureOnly,
                   true);
    // QDataStream reports write errors through its status and not by a return value. The test
    // comes before commit(), so a file cut short, for instance by a full disk, doesn't take the
    // place of the previous one.
    if (stream.status() != QDataStream::Ok)
        return failed(out.writeError());
    if (!out.commit())
        return failed(out.errorString());

    // A structure-only write doesn't save the items, so the modified flag and the bound file stay
    // as they are and unsaved changes are still offered for saving later.
    if (structureOnly) {
        putBackIdentity();
    } else {
        dataFile->removeUnusedImages();
        dataFile->modified = false;
        boundFolder = dataFile->folder;
        boundFileName = dataFile->fileName;
    }
    updateControlStatus(false);
    return true;
}

// Tries the password typed in the open dialog first and asks once more if it is empty or wrong.
// Dismissing that prompt refuses without a message, while a second wrong password is reported.
bool CShelfkeep::collectionPasswordAccepted(const QString &path, const QString &typed)
{
    CollectionInfo info;
    // A file whose header cannot be read fails in the loader, with its message.
    if (!CDataFile::readCollectionInfo(path, &info, QString()) || !info.passwordFlag)
        return true;
    if (!typed.isEmpty() && dataFile->checkPassword(typed, info.storedPassword))
        return true;
    QString text;
    if (CInfoDlgWin::passwordRequest(settings, &text, this) != 0)
        return false;
    if (dataFile->checkPassword(text, info.storedPassword))
        return true;
    CInfoDlgWin::message(translate(langTable, QStringLiteral("Error")),
                         translate(langTable, QStringLiteral("Wrong password!")),
                         settings,
                         this);
    return false;
}

// --- open -----------------------------------------------------------------------------------

bool CShelfkeep::openBoundFile(const QString &typedPassword)
{
    if (statusWidget)
        statusWidget->showMessage(translate(langTable, QStringLiteral("Loading database...")));
    // Built from the names the caller has put into dataFile; the collection in memory is still the
    // previous one at this point.
    const QString path = dataFile->folder + QLatin1Char('/') + dataFile->fileName;
    // The order matters: a refused password ends the test before the loader runs, so nothing of
    // the protected file reaches the collection.
    if (!collectionPasswordAccepted(path, typedPassword) || !loadCollection(true)) {
        // The collection in memory stays bound to its own file, so that no later save writes
        // it over the file that did not open.
        dataFile->folder = boundFolder;
        dataFile->fileName = boundFileName;
        return false;
    }
    // The pane's pointer leads to an item of the collection just replaced, so it is dropped before
    // anything can use it.
    if (preview)
        preview->item = nullptr;
    checkLayouts();
    return true;
}

// A collection whose layouts cannot be read gets the default one.
void CShelfkeep::checkLayouts()
{
    dataFile->checkLayouts();
    // Reads the layouts into the list in dataFile. On failure the default layout is made and
    // converted first, and the list is read again, since the first attempt left nothing usable in
    // it.
    if (!CDataFile::getLayouts(dataFile, dataFile->layouts)) {
        dataFile->makeDefaultLayout();
        dataFile->convertLayouts(false);
        CDataFile::getLayouts(dataFile, dataFile->layouts);
    }
}

// Expects a collection that has just been loaded. The steps depend on their order: the category
// tree stands before the grid is filled, the grid before it is sorted, and the modified flag is
// cleared at the very end.
void CShelfkeep::restoreViewState()
{
    // A reference and no copy: what the commands called below write into the options is visible to
    // the later reads here.
    QMap<QString, QString> &options = dataFile->options;

    restoreTagFilter();

    dataFile->shownRecord = -1;
    if (preview)
        preview->setItem(dataFile, nullptr);
    // A missing style gives an empty text, which toInt() turns into 0, so style 0 is applied.
    OnApplyStyle(options.value(QStringLiteral("StyleID")).toInt());
    if (statusWidget)
        statusWidget->postMessage(translate(langTable, QStringLiteral("Loading database..."))
                                  + translate(langTable, QStringLiteral("done")));

    // The two ids are taken over together or not at all; with one of them missing, both keep the
    // values they had after loading.
    if (present(options, QStringLiteral("filterId"))
        && present(options, QStringLiteral("lastFilterId"))) {
        dataFile->lastFilter = options.value(QStringLiteral("lastFilterId")).toInt();
        dataFile->activeFilter = options.value(QStringLiteral("filterId")).toInt();
    }

    // The tree is built once, with the collection's own grouping.
    if (categoryList)
        categoryList->setDataFile(dataFile, qMax(0, dataFile->categoryIndex));
    refillGrid(false);

    if (dataFile->isBackupDue()) {
        // A failed backup leads to the question for a folder. Answer 0 tries again, and any other
        // answer leaves the loop, so that opening goes on without a backup and can't be held up by
        // a folder out of reach.
        while (!dataFile->makeAutoBackup()) {
            if (CInfoDlgWin::backupFolderQuestion(translate(langTable,
                                                            QStringLiteral("Backup folder")),
                                                  settings,
                                                  this)
                != 0)
                break;
        }
    }

    // OnList writes its own choice into the options: the stored one is read first.
    const bool cardsShown = options.value(QStringLiteral("dataViewer")) == QLatin1String("Thumb");
    // The list view is set up in both cases, and the cards follow on top when they were the stored
    // choice.
    OnList();
    if (cardsShown)
        OnThumb();

    restoreSearchSettings();

    if (present(options, QStringLiteral("Geometry"))) {
        const QStringList parts = options.value(QStringLiteral("Geometry")).split(QLatin1Char('#'));
        // Any other number of parts counts as unreadable and leaves the layout and the sizes
        // alone. "200#800#300#500" gives the outer splitter 200 and 800 and the inner one 300 and
        // 500.
        if (parts.size() == 4) {
            if (settings && settings->layoutIndex >= 0
                && settings->layoutIndex < layoutActions.size()) {
                // The layout action is triggered before the sizes are set, so the stored sizes
                // have the last word. The index comes from the settings and is checked against the
                // list of actions above.
                QAction *action = layoutActions.at(settings->layoutIndex);
                action->setChecked(true);
                action->trigger();
            }
            if (outerSplitter)
                outerSplitter->setSizes({parts.at(0).toInt(), parts.at(1).toInt()});
            if (innerSplitter)
                innerSplitter->setSizes({parts.at(2).toInt(), parts.at(3).toInt()});
        }
    }

    const QString details = options.value(QStringLiteral("details"));
    // An empty entry, as in a collection that has none stored, opens the details; a text that is
    // neither of the two names changes nothing.
    if (details == QLatin1String("Stat"))
        OnStat();
    else if (details == QLatin1String("Details") || details.isEmpty())
        OnDetails();

    // The collection's own preview count and quality are copied to both places that hold such
    // settings, so that they agree after the change of collection.
    if (storageSettings) {
        storageSettings->previewCount = dataFile->previewCount;
        storageSettings->previewQuality = dataFile->previewQuality;
    }
    if (storage) {
        storage->storageSettings.previewCount = dataFile->previewCount;
        storage->storageSettings.previewQuality = dataFile->previewQuality;
    }
    if (dataFile->isOldVersion())
        OnChangeStructure(true);

    slotSubSortingList();
    if (listWidget && listWidget->grid && listWidget->grid->columnCount() > 0) {
        // The stored column may lie beyond a grid that has fewer columns now: 7 with five columns
        // becomes 4. The test for at least one column keeps the result from being -1.
        const int column = qMin(dataFile->sortKey & 0xFFFF, listWidget->grid->columnCount() - 1);
        listWidget->grid->sortItems(column,
                                    (dataFile->sortKey & (1 << 16)) ? Qt::DescendingOrder
                                                                    : Qt::AscendingOrder);
    }
    // Cleared after all the steps above, so none of them leaves a freshly opened collection marked
    // as changed and leads to a needless save question.
    dataFile->modified = false;
}

void CShelfkeep::OnOpenDoc()
{
    OnOpenDoc(false);
}

// With direct set, the file already named in dataFile is opened without questions, as the cloud
// restore does. Otherwise the changes are offered for saving and the open dialog decides between
// opening, creating and closing. The steps after the branches run in each case, also after a
// failed open, because they pair the suspension and bring the window up to date.
void CShelfkeep::OnOpenDoc(bool direct)
{
    suspendAutoSave();
    // Open and Create are compared with the dialog's result, so the numbers have to agree with
    // those the dialog returns; anything else takes the last branch.
    enum { Closed = -1, Create = 1, Open = 2 };
    int choice = Open;
    QString typedPassword;

    // A save that failed leaves the changes only in memory: keep them open.
    const bool keepCurrent = !direct
                             && !offerToSave(QStringLiteral("Would you like to save changes?"));

    if (keepCurrent) {
        choice = Closed;
    } else if (!direct) {
        if (settings->firstRun)
            OnPreferences();
        COpenFileDlgWin window(dataFile, settings, this);
        window.exec();
        choice = window.content->result;
        settings->firstRun = false;
        if (choice == Open) {
            // The names change before the load is tried. If the password or the load fails,
            // openBoundFile sets them back to the bound file.
            const QFileInfo chosen(window.content->selectedPath);
            dataFile->fileName = chosen.fileName();
            dataFile->folder = chosen.absolutePath();
            typedPassword = window.content->typedPassword;
        }
    }

    if (choice == Open) {
        if (openBoundFile(typedPassword)) {
            statsAfterLoad();
            restoreViewState();
        }
    } else if (choice == Create) {
        slotCreatDBDialog();
        // Refilling the sort lists of the collection just made changes nothing in it.
        const bool modified = dataFile->modified;
        slotSubSortingList();
        dataFile->modified = modified;
        // Creating can end without a collection, and then there are no layouts to check.
        if (!dataFile->isNull())
            checkLayouts();
        if (preview)
            preview->fillTemplateMenu();
        statsAfterLoad();
    } else {
        // No category bears this text: the next category choice refills the grid.
        lastCategorySelection = qMakePair(QStringLiteral("\x01"), -2);
    }

    update();
    // Placed after the branches, so a save that was asked for during the dialogs runs on the
    // collection that is open now.
    resumeAutoSave();
    if (preview)
        preview->showWelcome();
    dataFile->shownRecord = -1;
    OnChectDBToUStaticID();
    setFocus();
    // Selects the first row; with an empty grid or a cell without an id, the current cell is
    // cleared so that no stale selection stays.
    if (!selectFirsItem() && listWidget && listWidget->grid)
        listWidget->grid->setCurrentCell(-1, -1);
    updateControlStatus(false);
}

// True means the caller may go on: there was nothing to save, the user declined, or the save
// worked. False is left for one case, a save that was wanted and didn't clear the changes.
bool CShelfkeep::offerToSave(const QString &question)
{
    // The item being edited in the preview pane belongs to what is offered.
    saveFastEdit();
    if (dataFile->isNull() || !dataFile->modified)
        return true;
    if (CInfoDlgWin::question(translate(langTable, QStringLiteral("Warning")),
                              translate(langTable, question),
                              settings,
                              this)
        != 0)
        return true;
    OnSaveDoc();
    // OnSaveDoc returns nothing, but a successful full write clears the modified flag, so the flag
    // tells how it went.
    return !dataFile->modified;
}

// Saves without asking, unlike offerToSave. The edit in the preview pane is stored first, since it
// may be what makes the collection differ from its file.
void CShelfkeep::saveBeforeQuit()
{
    saveFastEdit();
    // A write under way finishes on its own; an unchanged collection needs none.
    if (writingCollection || dataFile->isNull() || !dataFile->modified)
        return;
    const QString text = translate(langTable, QStringLiteral("Auto saving..."));
    if (statusWidget)
        statusWidget->showMessage(text);
    if (writeCollection(false) && statusWidget)
        statusWidget->postMessage(text + QStringLiteral("done"));
}

bool CShelfkeep::selectFirsItem()
{
    if (!listWidget || !listWidget->grid || listWidget->grid->rowCount() < 1)
        return false;
    const QTableWidgetItem *cell = listWidget->grid->item(0, 0);
    if (!cell)
        return false;
    // The first cell carries its item's id as user data. A cell without a number there fails the
    // conversion; without the flag it would pass as id 0.
    bool isNumber = false;
    const int itemId = cell->data(Qt::UserRole).toInt(&isNumber);
    if (!isNumber)
        return false;
    // The id isn't a position: findRecordIndex turns it into the record index that onSelectItem
    // takes.
    onSelectItem(dataFile->findRecordIndex(itemId));
    return true;
}

// --- save -----------------------------------------------------------------------------------

void CShelfkeep::OnSaveDoc()
{
    if (dataFile->isNull())
        return;
    // Puts the text still in the preview pane into its item before the file is written. There is
    // no test of the modified flag here, so an explicit save writes an unchanged collection too.
    saveFastEdit();
    const QString text = translate(langTable, QStringLiteral("Saving database..."));
    if (statusWidget)
        statusWidget->showMessage(text);
    if (writeCollection(false) && statusWidget)
        statusWidget->postMessage(text + translate(langTable, QStringLiteral("done")));
}

// --- autosave -------------------------------------------------------------------------------

void CShelfkeep::suspendAutoSave()
{
    // Each call needs its own resumeAutoSave. The disconnect below may run again in a nested call,
    // where it finds no connection and does nothing.
    ++autoSaveSuspensions;
    busy = true;
    if (autoSaveTimer)
        disconnect(autoSaveTimer, &QTimer::timeout, this, &CShelfkeep::OnAutoSave);
}

void CShelfkeep::resumeAutoSave()
{
    // Suspensions nest: a command run inside another keeps autosave suspended until the outer
    // one ends.
    if (autoSaveSuspensions > 0)
        --autoSaveSuspensions;
    if (autoSaveSuspensions > 0)
        return;
    // While fast editing is active, busy stays set and the timer stays disconnected although the
    // count is zero; a resume after the edit has ended finishes the work.
    if (preview && preview->isFastEditActive())
        return;
    busy = false;
    if (!autoSaveTimer)
        return;
    // Disconnecting first leaves exactly one connection. A second one would run OnAutoSave twice
    // on each tick.
    disconnect(autoSaveTimer, &QTimer::timeout, this, &CShelfkeep::OnAutoSave);
    connect(autoSaveTimer, &QTimer::timeout, this, &CShelfkeep::OnAutoSave);
    // Zero switches the timer off; 5 minutes become 300000 ms.
    const int minutes = settings ? settings->autoSaveMinutes : 0;
    // A save was asked for while autosave was suspended. It runs at once, and the timer starts
    // afresh so that the next tick is a full interval away.
    if (dataFile->savePending) {
        autoSaveTimer->stop();
        if (minutes > 0)
            autoSaveTimer->start(minutes * 60000);
        OnAutoSave();
    }
    // A timer still running keeps its rhythm: many short commands in a row must not push the next
    // autosave further and further off.
    if (!autoSaveTimer->isActive()) {
        autoSaveTimer->stop();
        if (minutes > 0)
            autoSaveTimer->start(minutes * 60000);
    }
}

void CShelfkeep::suspendForFastEdit()
{
    // However often fast editing asks, it adds one suspension to the count, and
    // endFastEditSuspension takes back that one alone.
    if (fastEditSuspended)
        return;
    fastEditSuspended = true;
    suspendAutoSave();
}

void CShelfkeep::endFastEditSuspension()
{
    if (!fastEditSuspended)
        return;
    fastEditSuspended = false;
    resumeAutoSave();
}

void CShelfkeep::OnSaveAfterClosing()
{
    // Notes the wish without writing; resumeAutoSave acts on it when the last suspension ends.
    dataFile->savePending = true;
}

void CShelfkeep::OnAutoSave()
{
    // Cleared before the tests below, so a request that finds nothing to write is settled and
    // doesn't come up again at the next resume.
    dataFile->savePending = false;
    // An unchanged collection is not written again: each write costs the one previous
    // generation kept beside the file. A tick during a write (a failed one shows its message)
    // waits for the next.
    if (writingCollection || dataFile->isNull() || !dataFile->modified || dataFile->isEmpty())
        return;
    const QString text = translate(langTable, QStringLiteral("Auto saving..."));
    if (statusWidget)
        statusWidget->showMessage(text);
    // The closing message appears after a successful write alone; on failure writeCollection has
    // shown its own message.
    if (writeCollection(false) && statusWidget)
        statusWidget->postMessage(text + QStringLiteral("done"));
    repaint();
}

// --- backups --------------------------------------------------------------------------------

void CShelfkeep::manualBackupNow()
{
    if (dataFile->isNull())
        return;
    // The dialog starts in the backup folder from the settings; the folder picked here serves this
    // one backup and isn't stored there. A dismissed dialog gives an empty path and ends the
    // command.
    const QString folder = QFileDialog::getExistingDirectory(this,
                                                             translate(langTable,
                                                                       QStringLiteral("Backup")),
                                                             settings->backupFolder,
                                                             QFileDialog::ShowDirsOnly);
    if (folder.isEmpty())
        return;
    const QString text = translate(langTable, QStringLiteral("Backing up database..."));
    if (statusWidget)
        statusWidget->showMessage(text);
    dataFile->makeManualBackup(folder);
    if (statusWidget)
        statusWidget->postMessage(text + translate(langTable, QStringLiteral("done")));
}
