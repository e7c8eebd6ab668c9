#include "cshelfkeep.h"

#include "cappsettings.h"
#include "ccategorylist.h"
#include "cdatagrid.h"
#include "cdbcreatormanager.h"
#include "cdbcreatormanagerwin.h"
#include "cdefaulttemplate.h"
#include "cinfodlgwin.h"
#include "citempreview.h"
#include "clistview.h"
#include "clistwidget.h"
#include "cnewfiledlg.h"
#include "cnewfiledlgwin.h"
#include "cstatuswidget.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QSaveFile>
#include <QScopeGuard>

// New collections, copies of the open one, and its password.

namespace {

const QString Extension = QStringLiteral(".zfk");

QString withExtension(const QString &path)
{
    return path.endsWith(Extension) ? path : path + Extension;
}

QString withoutExtension(const QString &path)
{
    return path.endsWith(Extension) ? path.left(path.size() - Extension.size()) : path;
}

// A picture name that stays inside the folder it is written to.
bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

} // namespace

static void applyPreviewSettings(CShelfkeep *shelf)
{
    CDataFile *data = shelf->dataFile;
    if (shelf->storageSettings) {
        shelf->storageSettings->previewCount = data->previewCount;
        shelf->storageSettings->previewQuality = data->previewQuality;
    }
    if (shelf->storage) {
        shelf->storage->storageSettings.previewCount = data->previewCount;
        shelf->storage->storageSettings.previewQuality = data->previewQuality;
    }
}

// The new collection in the interface language when the user wants it, and the views on it.
static void refreshNewCollection(CShelfkeep *shelf)
{
    shelf->localizeTemplate();
    // Showing the collection is no change of it: the views' rebuilds mark it modified.
    const bool modified = shelf->dataFile->modified;
    shelf->refillGrid(true);
    if (shelf->categoryList)
        shelf->categoryList->setDataFile(shelf->dataFile);
    const CListWidget *views = shelf->listWidget;
    if (views && views->cardView && !views->cardView->isHidden())
        shelf->OnThumb();
    shelf->dataFile->modified = modified;
    shelf->updateControlStatus(false);
}

// --- new collection -------------------------------------------------------------------------

void CShelfkeep::slotCreatDBDialog()
{
    CDBCreatorManagerWin window(dataFile, settings, this);
    window.content->templateData = &templateBytes;
    window.content->templateImages = &templateFiles;
    connect(window.content, &CDBCreatorManager::loadTemplateRequested, this, [this] {
        OnLoadTemplate();
    });
    connect(window.content, &CDBCreatorManager::newDocRequested, this, [this](bool fromTemplate) {
        // The new collection from a template replaces the open one too: offer to save it
        // first, as the other two ways do.
        if (fromTemplate && !offerToSave(QStringLiteral("Would you like to save changes?"))) {
            templateBytes.clear();
            templateFiles.clear();
            return;
        }
        OnNewDoc(fromTemplate);
    });
    window.exec();
}

void CShelfkeep::OnNewDoc()
{
    OnNewDoc(false);
}

void CShelfkeep::OnNewDoc(bool fromTemplate)
{
    if (!fromTemplate && !offerToSave(QStringLiteral("Would you like to save changes?")))
        return;
    suspendAutoSave();
    if (!newDatabase(fromTemplate)) {
        resumeAutoSave();
        return;
    }
    saveDatabase(false);
    OnOpenDoc(true);
    if (!dataFile->isNull() && statusWidget)
        statusWidget->postMessage(QStringLiteral("New document created"));
    if (preview)
        preview->setItem(dataFile, nullptr);
    dataFile->shownRecord = -1;
    if (preview)
        preview->fillTemplateMenu();
    if (listWidget && listWidget->grid)
        listWidget->grid->setCurrentCell(-1, -1);
    if (preview)
        preview->slotStatsRefresh();
    update();
    resumeAutoSave();
}

bool CShelfkeep::newDatabase(bool fromTemplate)
{
    leaveFastEdit();
    // Nothing is created from bytes that are no collection.
    if (fromTemplate && !CDBCreatorManager::loadsAsCollection(templateBytes)) {
        templateBytes.clear();
        templateFiles.clear();
        CInfoDlgWin::message(translate(langTable, QStringLiteral("Error")),
                             translate(langTable, QStringLiteral("Can't open file!"))
                                     + QStringLiteral("\r\n")
                                     + translate(langTable,
                                                 QStringLiteral("The file is damaged or is no "
                                                                "collection file.")),
                             settings,
                             this);
        return false;
    }

    QString folder = QFileDialog::getExistingDirectory(this,
                                                       translate(langTable,
                                                                 QStringLiteral("Add DataBase")),
                                                       settings->getDocsPath(),
                                                       QFileDialog::ShowDirsOnly);
    if (folder.size() < 2)
        return false;
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');

    CNewFileDlgWin window(dataFile, settings, this, fromTemplate ? 1 : 0, &templateBytes);
    CNewFileDlg *wizard = window.content;
    wizard->folderEdit->setText(folder);
    wizard->fileNameEdit->clear();
    wizard->makeDefaultFileName();
    window.exec();
    if (wizard->result != 0)
        return false;

    const QString path = withExtension(wizard->resultPath);
    const QFileInfo info(path);
    const int previewCount = wizard->previewCountBox->currentIndex() + 1;
    const int previewQuality = wizard->previewQualityBox->currentIndex() + 1;

    if (!fromTemplate) {
        // The wizard has filled the collection in memory with the standard template.
        settings->addRecentFile(path, true);
        dataFile->fileName = info.fileName();
        dataFile->folder = info.absolutePath();
        dataFile->previewCount = uchar(previewCount);
        dataFile->previewQuality = uchar(previewQuality);
        applyPreviewSettings(this);
        rowHeight = 64;
        // From here on the collection in memory belongs to the new file: a save that fails
        // must never fall back to the file of the collection that was open before.
        boundFolder = dataFile->folder;
        boundFileName = dataFile->fileName;
        if (writeCollection(false))
            OnOpenDoc(true);
    } else {
        // The template is used once, whatever becomes of this attempt.
        const QByteArray bytes = templateBytes;
        const TemplateImageFiles pictures = templateFiles;
        templateBytes.clear();
        templateFiles.clear();
        const QString wrapper = info.absolutePath();
        const QString imageFolder = withoutExtension(path);
        auto cannotWrite = [this, &wrapper] {
            CDataFile::removeDirRecursive(wrapper);
            CInfoDlgWin::message(translate(langTable, QStringLiteral("Error")),
                                 translate(langTable, QStringLiteral("Can't save DB!")),
                                 settings,
                                 this);
            return false;
        };
        QDir().mkpath(wrapper);
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
            return cannotWrite();
        if (!QDir().mkpath(imageFolder))
            return cannotWrite();
        for (const TemplateImageFile &picture : pictures) {
            if (!isPlainFileName(picture.fileName))
                continue;
            QFile file(imageFolder + QLatin1Char('/') + picture.fileName);
            if (!file.open(QIODevice::WriteOnly) || file.write(picture.data) != picture.data.size())
                return cannotWrite();
        }

        dataFile->fileName = info.fileName();
        dataFile->folder = wrapper;
        OnOpenDoc(true);
        if (boundFolder != wrapper || boundFileName != info.fileName()) {
            // It did not load (a password not given, for one): the open collection stays as
            // it was, and the half-made new one goes.
            CDataFile::removeDirRecursive(wrapper);
            return false;
        }
        settings->addRecentFile(path, true);
        const QImage icon = wizard->currentIcon();
        if (!icon.isNull())
            dataFile->icon = icon;
        dataFile->name = wizard->nameEdit->text();
        dataFile->previewCount = uchar(previewCount);
        dataFile->previewQuality = uchar(previewQuality);
        dataFile->idText = CDefaultTemplate::randomIdText();
        applyPreviewSettings(this);

        refreshNewCollection(this);
        if (!pictures.isEmpty())
            OnChangeStructure(true);
        saveDatabase(false);
        return true;
    }

    dataFile->updateGridColumns();
    dataFile->modified = false;
    refreshNewCollection(this);
    return true;
}

bool CShelfkeep::localizeTemplate()
{
    if (dataFile->isNull() || settings->language.isEmpty()
        || settings->language == QLatin1String("English"))
        return false;
    if (CInfoDlgWin::question(translate(langTable, QStringLiteral("Localize")),
                              translate(langTable, QStringLiteral("Localize to Current Language ?")),
                              settings,
                              this)
        != 0)
        return false;

    for (int i = 0; i < dataFile->fields.size(); ++i) {
        CDataFile::sfielddata &field = dataFile->fields[i];
        field.title = translate(langTable, field.title);
        for (QString &value : field.values)
            value = translate(langTable, value);
        if (field.type != CDataFile::FT_CATEGORY && field.type != CDataFile::FT_FIXEDCATEGORY)
            continue;
        // The default item too, so that new items start with a value of the translated list.
        QVector<CDataFile::slinedata *> items = dataFile->records;
        if (dataFile->defaultRecord)
            items.append(dataFile->defaultRecord);
        for (CDataFile::slinedata *item : qAsConst(items)) {
            if (i < item->values.size() && item->values.at(i)) {
                QString *text = static_cast<QString *>(item->values[i]);
                *text = translate(langTable, *text);
            }
        }
    }
    dataFile->updateGridColumns();
    slotSubSortingList();
    dataFile->options.insert(QStringLiteral("localized"), QStringLiteral("true"));
    return true;
}

// --- copies ---------------------------------------------------------------------------------

void CShelfkeep::OnSaveCopy()
{
    OnSaveCopy(false);
}

void CShelfkeep::OnSaveTemplate()
{
    OnSaveCopy(true);
}

void CShelfkeep::OnSaveCopy(bool templateOnly)
{
    if (dataFile->isNull())
        return;
    // The chooser starts in the documents folder, or in the nearest folder above it that
    // exists: given a folder that does not exist, the chooser would offer that folder's name
    // as the file name.
    QString docs = QDir::cleanPath(settings->getDocsPath());
    while (!QFileInfo(docs).isDir()) {
        const QString up = QFileInfo(docs).path();
        if (up == docs || up.isEmpty())
            break;
        docs = up;
    }
    const QString chosen = QFileDialog::getSaveFileName(
            this,
            translate(langTable,
                      templateOnly ? QStringLiteral("Save Template") : QStringLiteral("Save as")),
            docs,
            translate(langTable, QStringLiteral("Books Folio Shelfkeep Files"))
                    + QStringLiteral(" (*") + Extension + QLatin1Char(')'));
    if (chosen.size() < 3)
        return;
    // Copying the pictures lets events run; an autosave tick in between would write the
    // collection under the half-made copy's name and clear its modified mark, so a copy that
    // then failed would take the unsaved changes with it.
    suspendAutoSave();
    const auto resume = qScopeGuard([this] { resumeAutoSave(); });

    // The copy gets a folder of its own that bears its name.
    const QFileInfo chosenInfo(chosen);
    const QString wrapper = chosenInfo.absolutePath() + QLatin1Char('/') + chosenInfo.fileName();
    const QString path = withExtension(wrapper + QLatin1Char('/') + chosenInfo.fileName());
    auto error = [this](const QString &text) {
        CInfoDlgWin::message(translate(langTable, QStringLiteral("Error")), text, settings, this);
    };
    // A chosen file of that name leaves no room for the folder: nothing changes.
    if (!QDir().mkpath(wrapper)) {
        error(translate(langTable, QStringLiteral("Can't save DB!")));
        return;
    }

    const QString oldImages = dataFile->folder + QLatin1Char('/')
                              + withoutExtension(dataFile->fileName);
    const QString identity[4] = {dataFile->fileName,
                                 dataFile->folder,
                                 dataFile->idText,
                                 dataFile->name};
    // Writing the file points the image store at the written file's pictures; a template copy
    // must leave the open collection's store where it was.
    const CStorage::settings storeBefore = storage ? storage->storageSettings
                                                   : CStorage::settings();
    const QString currentFolderBefore = dataFile->currentFolder;
    const QString baseNameBefore = dataFile->baseName;
    if (templateOnly) {
        for (int i = 0; i < 4; ++i)
            identityStash[i] = identity[i];
    }

    const QFileInfo target(path);
    dataFile->fileName = target.fileName();
    dataFile->folder = target.absolutePath();
    dataFile->idText = CDefaultTemplate::randomIdText();
    dataFile->name += QLatin1Char(' ')
                      + translate(langTable,
                                  templateOnly ? QStringLiteral("Template") : QStringLiteral("New"));

    const QString text = translate(langTable, QStringLiteral("Saving database..."));
    if (statusWidget)
        statusWidget->showMessage(text);
    const QString newImages = withoutExtension(path);
    QDir().mkpath(newImages);
    if (!templateOnly && QFileInfo(oldImages).isDir()
        && !CDataFile::copyFolder(oldImages, newImages, settings, this)) {
        // Without its pictures the copy would be no copy: the open collection stays itself.
        dataFile->fileName = identity[0];
        dataFile->folder = identity[1];
        dataFile->idText = identity[2];
        dataFile->name = identity[3];
        error(translate(langTable, QStringLiteral("Can't save DB!")));
        return;
    }
    const bool saved = writeCollection(templateOnly);
    if (templateOnly) {
        if (storage) {
            // A template has no previews: the cache folder made for it goes again.
            if (storage->storageSettings.cacheFolder != storeBefore.cacheFolder)
                QDir().rmdir(storage->storageSettings.cacheFolder);
            storage->storageSettings = storeBefore;
        }
        dataFile->currentFolder = currentFolderBefore;
        dataFile->baseName = baseNameBefore;
    }
    if (saved && statusWidget)
        statusWidget->postMessage(text + translate(langTable, QStringLiteral("done")));
    repaint();
    if (saved && !templateOnly)
        settings->addRecentFile(path, true);
}

// --- password -------------------------------------------------------------------------------

void CShelfkeep::OnSetPassword()
{
    if (dataFile->isNull())
        return;
    QString oldPassword;
    QString newPassword;
    QString repeated;
    if (CInfoDlgWin::changePassword(settings, &oldPassword, &newPassword, &repeated, this) != 0)
        return;
    auto error = [this](const char *text) {
        CInfoDlgWin::message(translate(langTable, QStringLiteral("Error")),
                             translate(langTable, QString::fromUtf8(text)),
                             settings,
                             this);
    };
    if (newPassword != repeated) {
        error("Your new password didn't match confirmation!");
        return;
    }
    if (!dataFile->checkPassword(oldPassword)) {
        error("Wrong old password!");
        return;
    }
    if (!dataFile->setPassword(newPassword)) {
        error("This password can't be kept: use Latin letters, digits and signs only.");
        return;
    }
    dataFile->modified = true;
    OnSaveDoc();
}
