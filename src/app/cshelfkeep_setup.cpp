/*
 * Runs the commands that change how a collection is set up, then brings the grid, cards,
 * categories, item page and editor in line with the outcome. A command that opens a window holds
 * autosave back meanwhile and copies the result out before the window is destroyed. After that it
 * marks the collection modified and calls the shared helpers: one refills the views, one replaces
 * the item editor, and one puts an editor back into the preview pane. The full refresh takes the
 * same path as the database settings, only without their window.
 */
#include "cshelfkeep.h"

#include "cappsettings.h"
#include "cbackupmanagerdlg.h"
#include "cbackupmanagerdlgwin.h"
#include "ccatmanagerdlgwin.h"
#include "ccategorylist.h"
#include "ccombobutton.h"
#include "ccursettingsdlg.h"
#include "ccursettingsdlgwin.h"
#include "cdatagrid.h"
#include "cdbstructuredlg.h"
#include "cdbstructuredlgwin.h"
#include "cdrawbutton.h"
#include "centrydlg.h"
#include "centrydlgwin.h"
#include "citempreview.h"
#include "clayoutmanagerdlg.h"
#include "clayoutmanagerdlgwin.h"
#include "clistview.h"
#include "clistwidget.h"
#include "cprogressdialog.h"
#include "cstatuswidget.h"
#include "ctab.h"
#include "cthemeresources.h"
#include "curlopener.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QUrl>

// The collection tool commands: database settings with the regeneration of the previews, the
// currency and date settings, the layout menu and the Layout Manager, the default values of
// new items, the folder of files kept with the collection, the full refresh and the Backup
// Manager.

void CShelfkeep::rebuildItemEditor()
{
    // The editor goes: what the user typed into it in the preview pane is kept first.
    saveFastEdit();
    // The pane may hold a pointer to this editor's content, so that pointer is cleared before the
    // window is deleted; otherwise the pane would keep the address of a freed widget.
    if (entryDlgWin) {
        if (preview && preview->fastEditor == entryDlgWin->content)
            preview->fastEditor = nullptr;
        delete entryDlgWin;
        entryDlgWin = nullptr;
    }
    // Forgetting what the editor was built for goes with deleting it; with a collection open, a
    // new editor is requested right away.
    entryDlgBuiltFor.clear();
    if (!dataFile->isNull())
        itemEditor();
}

// Loads the current row into the pane's editor again after a command, if the pane is still in fast
// edit. While the editor stands open as a window of its own it is in use there, so the pane leaves
// it alone.
void CShelfkeep::fastEditCheck()
{
    if (preview && preview->isFastEditActive() && !(entryDlgWin && entryDlgWin->isVisible()))
        OnFastEdit();
}

// The order matters: the grid is filled first, because the cards, the current item and the state
// of the controls are worked out after it.
void CShelfkeep::refreshViewsAfterSetup()
{
    refillGrid(true);
    if (listWidget && listWidget->cardView && listWidget->cardView->isVisible())
        OnThumb();
    if (categoryList)
        categoryList->setDataFile(dataFile);
    // The refill left no row current: the item on the page becomes current again, and the
    // page shows it as it is stored now (new lists, fields or names).
    showCurrentItem();
    // Done a second time around the cards, now that showCurrentItem() has settled the current row,
    // so their selection can follow it.
    if (listWidget && listWidget->cardView && listWidget->cardView->isVisible())
        slotUpdateThumbsSelect();
    updateControlStatus(false);
}

// --- database settings --------------------------------------------------------------------------

void CShelfkeep::OnChangeStructure()
{
    OnChangeStructure(false);
}

// With silent set, no window opens: the result stays 0 and the stored count and quality are used,
// and previewChanged stays true. The previews are thus reloaded, the views refilled and the editor
// rebuilt, but no preview keys are renewed.
void CShelfkeep::OnChangeStructure(bool silent)
{
    if (dataFile->isNull())
        return;
    suspendAutoSave();
    // Runs on every return from here on, including a cancelled window, so autosave cannot stay
    // suspended and a pane in fast edit gets its editor back.
    const auto resume = qScopeGuard([this] {
        resumeAutoSave();
        fastEditCheck();
    });

    int result = 0;
    bool previewChanged = true;
    bool qualityChanged = false;
    bool localise = false;
    bool structureChanged = false;
    int count = dataFile->previewCount;
    int quality = dataFile->previewQuality;
    if (!silent) {
        CDBStructureDlgWin window(dataFile, settings, this);
        window.exec();
        const CDBStructureDlg *content = window.content;
        result = content->result;
        count = content->previewCount();
        quality = content->previewQuality();
        // The comparison uses the storage settings when there are any and the collection's own
        // values otherwise.
        const int storedCount = storageSettings ? storageSettings->previewCount
                                                : dataFile->previewCount;
        const int storedQuality = storageSettings ? storageSettings->previewQuality
                                                  : dataFile->previewQuality;
        // A new count alone only reloads the previews; a new quality also makes the existing
        // preview files outdated. Going from 3 previews at quality 80 to 4 at 80 sets only the
        // first flag, while 3 at 90 sets both.
        previewChanged = storedCount != count || storedQuality != quality;
        qualityChanged = storedQuality != quality;
        localise = result == 0 && content->localise();
        structureChanged = content->authorOrderChanged;
    }
    if (result != 0)
        return;

    if (!silent && statusWidget)
        statusWidget->showMessage(translate(langTable, QStringLiteral("Structure changed")));
    dataFile->modified = true;
    if (previewChanged) {
        // The two values are held in up to three places: the storage settings, the copy inside the
        // image storage, and the collection. All are brought to the same values before
        // refreshIcons() runs, since that loads the previews through the storage.
        if (storageSettings) {
            storageSettings->previewCount = count;
            storageSettings->previewQuality = quality;
        }
        if (storage) {
            storage->storageSettings.previewCount = count;
            storage->storageSettings.previewQuality = quality;
        }
        dataFile->previewCount = uchar(count);
        dataFile->previewQuality = uchar(quality);
        // The template is localised before the views are refilled, so that they show its outcome.
        if (localise)
            localizeTemplate();
        refreshIcons(qualityChanged);
        refreshViewsAfterSetup();
    } else if (structureChanged || localise) {
        if (localise)
            localizeTemplate();
        refreshViewsAfterSetup();
    }
    // Reached for every accepted change, even one that left the views alone, because the editor is
    // built from the collection's structure.
    rebuildItemEditor();
}

// Reloads the previews of each record and returns false if the user cancelled. With newKeys set,
// each item also gets a new preview key and its cached preview files are deleted first. A cancel
// does not end the loop: the remaining records still pass through it in the shorter branch.
bool CShelfkeep::refreshIcons(bool newKeys)
{
    const int iconField = dataFile->findFieldByType(CDataFile::FT_ICON);
    const int imageField = dataFile->findFieldByType(CDataFile::FT_IMAGELIST);

    CProgressDialog progress(translate(langTable, QStringLiteral("Updating Icons..."))
                                     + QStringLiteral("..."),
                             translate(langTable, QStringLiteral("Cancel")),
                             0,
                             101,
                             this);
    if (settings && settings->theme)
        progress.setStyleSheet(settings->theme->progressStyle);
    progress.setWindowModality(Qt::WindowModal);
    progress.show();
    if (storage)
        storage->clearCache();

    const int total = dataFile->records.size();
    // With 4 records the step is 25: the bar gets 0, 25, 50 and 75 in the loop and 100 after it.
    // An empty collection has step 0, which avoids dividing by zero.
    const double step = total > 0 ? 100.0 / total : 0.0;
    double value = 0.0;
    bool complete = true;
    for (int i = 0; i < total; ++i) {
        CDataFile::slinedata *item = dataFile->records.at(i);
        // A template without an Icon or an Image List field has no previews to rebuild.
        const bool hasValues = item && iconField >= 0 && imageField >= 0
                               && iconField < item->values.size()
                               && imageField < item->values.size() && item->values.at(iconField)
                               && item->values.at(imageField);
        if (!complete) {
            // The items after a cancel keep the previews they had: their lists are read back
            // (missing files are still made), so that every item shows its pictures.
            if (hasValues && storage)
                storage->loadPreviews(i,
                                      *static_cast<CDataFile::ImageList *>(item->values.at(imageField)),
                                      false,
                                      true);
            continue;
        }
        if (hasValues) {
            auto *icon = static_cast<CDataFile::siconvalue *>(item->values.at(iconField));
            const auto &images = *static_cast<CDataFile::ImageList *>(item->values.at(imageField));
            if (newKeys) {
                // The time in milliseconds plus a random multiple of 2^24, the multiplier being 0
                // to 32767. Items handled within the same millisecond therefore still get
                // different keys, unless they also draw the same number.
                icon->previewKey = QDateTime::currentMSecsSinceEpoch()
                                   + qint64(QRandomGenerator::global()->bounded(32768)) * 16777216;
                // Previews of the former quality are made again at the new one.
                if (storage) {
                    for (const CDataFile::simageitem &image : images)
                        QFile::remove(storage->getPreviewCachePath(image.id));
                }
            }
            if (storage)
                storage->loadPreviews(i, images, true, false);
        }
        progress.setValue(value);
        value += step;
        // The loop occupies the interface thread, so a click on Cancel can arrive only here. It
        // takes effect between items; the one just loaded is complete.
        progress.processEvents();
        if (progress.wasCanceled()) {
            complete = false;
            progress.hide();
        }
    }
    progress.setValue(100);
    progress.hide();
    return complete;
}

// --- category manager -----------------------------------------------------------------------

void CShelfkeep::OnCategoryManager()
{
    if (dataFile->isNull())
        return;
    suspendAutoSave();
    const auto resume = qScopeGuard([this] { resumeAutoSave(); });
    {
        CCatManagerDlgWin window(dataFile, settings, this);
        window.exec();
    }
    // The window's result is not consulted: the collection counts as modified and everything is
    // rebuilt however the window was closed.
    dataFile->modified = true;
    refreshViewsAfterSetup();
    rebuildItemEditor();
    if (statusWidget)
        statusWidget->showMessage(translate(langTable, QStringLiteral("Categories updated")));
}

// --- currency and date --------------------------------------------------------------------------

void CShelfkeep::OnCurSettings()
{
    if (dataFile->isNull())
        return;
    suspendAutoSave();
    int result = 0;
    {
        CCurSettingsDlgWin window(dataFile, settings, this);
        window.exec();
        result = window.content->result;
    }
    // Here a positive result means accepted, unlike the database settings, where 0 does.
    if (result > 0) {
        // The editor goes first, so text typed in the pane is saved before the page and the grid
        // are drawn again.
        rebuildItemEditor();
        if (statusWidget)
            statusWidget->showMessage(
                    translate(langTable, QStringLiteral("Currency, Date Settings updated...")));
        // Must precede the refill, which leaves no row current: afterwards there would be no
        // current item to show again.
        showCurrentItemAgain();
        dataFile->modified = true;
        refillGrid(true);
        if (preview)
            preview->slotStatsRefresh();
    }
    resumeAutoSave();
    fastEditCheck();
}

// Forces the page to be drawn again for the row that is already current. OnGridItemChanged() skips
// a record equal to shownRecord, and -1 matches no valid record. Without a current cell the call
// returns at once and shownRecord stays -1.
void CShelfkeep::showCurrentItemAgain()
{
    dataFile->shownRecord = -1;
    if (listWidget && listWidget->grid)
        OnGridItemChanged(listWidget->grid->currentItem(), nullptr);
}

// --- layouts ------------------------------------------------------------------------------------

void CShelfkeep::OnLayoutSettings()
{
    if (!preview || !preview->layoutMenu)
        return;
    // Filled at each opening, so the menu lists the layouts as they are now.
    preview->fillTemplateMenu();
    // This widget's corner is the fallback when the ribbon has no arrow button. The menu opens 16
    // pixels lower: an arrow at (300, 100) puts it at (300, 116).
    QPoint at = mapToGlobal(QPoint(0, 0));
    if (ribbon && ribbon->detailsSplit && ribbon->detailsSplit->arrowButton)
        at = ribbon->detailsSplit->arrowButton->mapToGlobal(QPoint(0, 0));
    preview->layoutMenu->popup(at + QPoint(0, 16));
}

void CShelfkeep::OnLayoutManager()
{
    if (dataFile->isNull())
        return;
    suspendAutoSave();
    int accepted = 0;
    {
        CLayoutManagerDlgWin window(dataFile, settings, this);
        // Lets the window show a layout in the preview pane while it is still open. The cast picks
        // one overload of OnTemplateChange(), which the compiler could not choose by name alone.
        if (preview)
            connect(window.content,
                    &CLayoutManagerDlg::previewData,
                    preview,
                    static_cast<void (CItemPreview::*)(const CDataFile::layoutType *)>(
                            &CItemPreview::OnTemplateChange));
        window.exec();
        accepted = window.content->accepted;
    }
    if (accepted > 0) {
        // The collection must not be left without a layout: if reading them fails or yields none,
        // the default one is made, converted and read back.
        if (!CDataFile::getLayouts(dataFile, dataFile->layouts) || dataFile->layouts.isEmpty()) {
            dataFile->makeDefaultLayout();
            dataFile->convertLayouts(false);
            CDataFile::getLayouts(dataFile, dataFile->layouts);
        }
        if (statusWidget)
            statusWidget->showMessage(translate(langTable, QStringLiteral("Layout updated...")));
        // The row has not changed, only the layout, so an ordinary row change would draw nothing.
        showCurrentItemAgain();
        dataFile->modified = true;
        if (preview && !preview->item)
            preview->showWelcome();
    }
    // Outside the accepted branch on purpose of order: the menu is filled again after a cancelled
    // window too.
    if (preview)
        preview->fillTemplateMenu();
    resumeAutoSave();
}

// --- default values -----------------------------------------------------------------------------

void CShelfkeep::OnDataDefValues()
{
    if (dataFile->isNull() || !dataFile->defaultRecord)
        return;
    suspendAutoSave();
    {
        CEntryDlgWin window(this, storage, settings);
        window.content->updateLayout(dataFile);
        dataFile->defaultRecord->flag = true;
        // The ordinary item editor is pointed at the default record instead of one of the
        // collection's items. The layout for the collection is set up by the call before, whose
        // item index is passed on here.
        window.content->updateLayout(dataFile,
                                     dataFile->defaultRecord,
                                     false,
                                     window.content->itemIndex,
                                     false,
                                     true);
        window.setWindowTitle(QStringLiteral("Default Fields Values"));
        window.exec();
        // The record belongs to the collection and outlives the window, so the editor lets go of
        // it before being destroyed.
        window.content->releaseItem();
    }
    dataFile->modified = true;
    if (statusWidget)
        statusWidget->showMessage(translate(langTable, QStringLiteral("Default values set")));
    resumeAutoSave();
}

// --- files kept with the collection -------------------------------------------------------------

QString CShelfkeep::userFilesFolder() const
{
    // The folder is named after the collection file without its extension: "Books.zfk" in "/data"
    // gives "/data/Books/custom-files/". The extension is matched in any case, and a name without
    // it is used whole.
    QString base = dataFile->fileName;
    if (base.endsWith(QLatin1String(".zfk"), Qt::CaseInsensitive))
        base.chop(4);
    return dataFile->folder + QLatin1Char('/') + base + QStringLiteral("/custom-files/");
}

void CShelfkeep::OnShowUserFiles()
{
    if (dataFile->isNull())
        return;
    const QString folder = userFilesFolder();
    // Creates the missing parts of the path, so there is a folder to open even before any file was
    // put there; an existing folder is left as it is.
    QDir().mkpath(folder);
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

// --- full refresh -------------------------------------------------------------------------------

void CShelfkeep::OnRefreshAll()
{
    if (dataFile->isNull())
        return;
    // The files must be gone before OnChangeStructure(true) loads the previews at the end, or the
    // old ones could be used again.
    if (storage)
        storage->clearPreviewFiles();
    // Formulas are recomputed before the statistics and the grid, as both show their values.
    for (int i = 0; i < dataFile->records.size(); ++i)
        dataFile->updateFormulas(dataFile->records[i]->values, i);
    if (preview)
        preview->slotStatsRefresh();
    OnChangeStructure(true);
}

// --- backups ------------------------------------------------------------------------------------

void CShelfkeep::OnBackupManager()
{
    suspendAutoSave();
    const auto resume = qScopeGuard([this] { resumeAutoSave(); });
    // Asked before the window opens, because a restore may replace the collection in memory. A
    // false answer ends the command, and the guard resumes autosave.
    if (!offerToSave(QStringLiteral("Would you like to save changes?")))
        return;
    int result = 0;
    BackupInfo restored;
    const QString openPath = dataFile->isNull() ? QString()
                                                : dataFile->folder + QLatin1Char('/')
                                                          + dataFile->fileName;
    // The time of the last write is noted before the window opens; comparing it afterwards tells
    // whether the restore wrote to this very file. With no collection open the path is empty and
    // no reload follows.
    const QDateTime openWritten = openPath.isEmpty() ? QDateTime()
                                                     : QFileInfo(openPath).lastModified();
    {
        CBackupManagerDlgWin window(dataFile, settings, this);
        window.content->scanBackups(QString());
        window.exec();
        result = window.content->result;
        restored = window.content->restored;
    }
    if (result != 1)
        return;
    // Only a restore that replaced the open collection's own file reads it again; another
    // collection's restore leaves the open one, and any changes not saved, alone.
    const bool openReplaced = !openPath.isEmpty() && restored.idText == dataFile->idText
                              && QFileInfo(openPath).lastModified() != openWritten;
    // Autosave is still suspended while the file is read again, as the guard resumes it only when
    // the method returns.
    if (openReplaced) {
        // The collection in memory is what the restore replaced: nothing may write it over
        // the restored file, neither a pending autosave nor a later save of these changes.
        dataFile->modified = false;
        dataFile->savePending = false;
        OnOpenDoc(true);
    }
    // Shown for any successful restore, including one that left the open collection alone.
    if (statusWidget)
        statusWidget->showMessage(translate(langTable, QStringLiteral("Backup database restored!")));
}
