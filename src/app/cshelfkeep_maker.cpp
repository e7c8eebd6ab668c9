// Commands that reach the maker's services and the marketplaces: the update check with the
// installer download, the add-on refresh (parser package and preview templates) with the
// preview-template menu, the online template gallery and the market look-ups.
#include "caddonindex.h"
#include "cappsettings.h"
#include "cdatagrid.h"
#include "cdrawbutton.h"
#include "cinfodlgwin.h"
#include "citempreview.h"
#include "clistwidget.h"
#include "cloadtemplatedlg.h"
#include "cloadtemplatedlgwin.h"
#include "cmakeraddresses.h"
#include "cparserdata.h"
#include "cprogressdialog.h"
#include "cshelfkeep.h"
#include "ctab.h"
#include "cthemeresources.h"
#include "cupdateanswer.h"
#include "cupdatesignature.h"
#include "curlopener.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTimer>

#include <cstdlib>

namespace {

// Upper bounds of what the services may send; anything larger is not theirs to send.
constexpr qint64 maxAnswerBytes = 64 * 1024;
constexpr qint64 maxIndexBytes = 1024 * 1024;
constexpr qint64 maxPackageBytes = 32 * 1024 * 1024;
constexpr qint64 maxTemplateFileBytes = 16 * 1024 * 1024;
// Must stay below the largest int less one: setValueUpdateRpogress() casts this bound plus one to
// int for the progress bar. 536870912 + 1 still fits in 32 bits.
constexpr qint64 maxInstallerBytes = 512 * 1024 * 1024;
constexpr qint64 maxSignatureBytes = 1024;

// Without a status line from the server the attribute is invalid and toInt() gives 0, which fails
// the comparison with 200.
int httpStatus(const QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// A request that never follows a redirection on its own: an answer is taken only from the
// address asked.
QNetworkRequest plainRequest(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    return request;
}

// Whether a finished reply brought a whole answer 200 within its limit.
bool answeredWhole(QNetworkReply *reply, const QByteArray &body)
{
    // The status has to be checked as well as the error: with manual redirection a 302 finishes
    // without an error, and its body must not pass for the file asked for.
    if (reply->error() != QNetworkReply::NoError || httpStatus(reply) != 200)
        return false;
    // A declared length that differs from the bytes read means a cut-off body. Without a declared
    // length there is nothing to compare, so an empty body can pass here; the installer and
    // template code therefore also test for isEmpty().
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    return !length.isValid() || length.toLongLong() == body.size();
}

// Reads a reply's body, refusing one larger than `limit`.
QByteArray boundedBody(QNetworkReply *reply, qint64 limit, bool *tooLarge)
{
    // Reading one byte past the limit is enough to tell a full body from an oversized one: with a
    // limit of 1024, a body of 1024 bytes passes and one of 1025 is refused. The read consumes the
    // data, so a second call on the same reply would not see it again.
    const QByteArray body = reply->read(limit + 1);
    *tooLarge = body.size() > limit;
    return *tooLarge ? QByteArray() : body;
}

// Writes bytes to a file through a temporary file beside it: the old file stays whole until
// the new one is complete.
bool replaceFile(const QString &path, const QByteArray &bytes)
{
    // After a short write commit() is not reached, and the QSaveFile drops its temporary file when
    // it is destroyed.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// Moves a file or folder onto `target`, which must not exist yet.
bool moveInto(const QString &source, const QString &target)
{
    // QDir::rename() does not replace an existing target, so one that is there is removed first, a
    // folder with its contents. When that removal fails nothing is moved.
    if (QFileInfo::exists(target)) {
        if (QFileInfo(target).isDir() ? !QDir(target).removeRecursively() : !QFile::remove(target))
            return false;
    }
    return QDir().rename(source, target);
}

} // namespace

// Despite its suffix this is a folder. It holds the template pages, with each template's resources
// in a subfolder, and lies directly inside userPackageFolder(), which lets new templates be
// renamed into place from a neighbouring folder.
QString CShelfkeep::localTemplateFolder() const
{
    return settings->dataRoot + QStringLiteral("/TavrinFS/templatePreview")
           + QStringLiteral(".zfk");
}

QString CShelfkeep::userPackageFolder() const
{
    return settings->dataRoot + QStringLiteral("/TavrinFS");
}

// --- update check ---------------------------------------------------------------------------

void CShelfkeep::onUpdate()
{
    // A check started here reports every outcome. A silent one speaks up only when there is a
    // newer version.
    silentUpdateCheck = false;
    checkForUpdates();
}

// Only sends the request and returns. The verdict is reached in replyFinished(), which reads the
// silentCheck property set on the reply here, so a later change of the member does not alter how
// this answer is reported.
void CShelfkeep::checkForUpdates()
{
    const QUrl url(CMakerAddresses::updateService() + QStringLiteral("zfkupd2.php"));
    // An address that is refused ends the check before anything is sent, and is reported just like
    // an answer that failed.
    if (!CMakerAddresses::isSafeDownload(url)) {
        updateCheckFailed(silentUpdateCheck);
        return;
    }
    QNetworkRequest request = plainRequest(url);
    request.setRawHeader("User-Agent", "Check for updates");
    QNetworkReply *reply = updateManager->get(request);
    // Each answer is judged by the kind of check that asked for it.
    reply->setProperty("silentCheck", silentUpdateCheck);
}

void CShelfkeep::updateCheckFailed(bool silent)
{
    if (silent)
        return;
    CInfoDlgWin::message(translate(langTable, QStringLiteral("Update")),
                         translate(langTable,
                                   QStringLiteral("The check for updates could not be made. "
                                                  "Please try again later.")),
                         settings,
                         this);
}

void CShelfkeep::replyFinished(QNetworkReply *reply)
{
    if (!reply)
        return;
    reply->deleteLater();
    const bool silent = reply->property("silentCheck").toBool();
    // Paired with resumeAutoSave() at the end. The dialogs below run their own event loops, so the
    // pause has to last across them; an early return added in between would leave auto-save
    // suspended.
    suspendAutoSave();
    bool tooLarge = false;
    const QByteArray body = boundedBody(reply, maxAnswerBytes, &tooLarge);
    quint32 latest = 0;
    const CUpdateAnswer::Outcome outcome = answeredWhole(reply, body)
                                                   ? CUpdateAnswer::read(body, &latest)
                                                   : CUpdateAnswer::Unreadable;
    if (outcome == CUpdateAnswer::Unreadable) {
        // The last check stays where it was, so that the next start asks again.
        updateCheckFailed(silent);
    } else {
        // Recorded for each readable answer, whether or not it names a newer version.
        settings->lastUpdateCheck = QDateTime::currentDateTime();
        if (outcome == CUpdateAnswer::NewerVersion) {
            const int choice = CInfoDlgWin::updateAvailable(
                    QStringLiteral("Tavrin Books Folio Shelfkeep ")
                            + translate(langTable, QStringLiteral("Update")),
                    translate(langTable,
                              QStringLiteral("New version of Tavrin Books Folio Shelfkeep "
                                             "available for download"))
                            + QStringLiteral("\r\n")
                            + translate(langTable, QStringLiteral("Would you like to update?")),
                    settings,
                    this);
            // 0 opens the download page and 1 fetches the installer; another value leaves things
            // as they are. OnDownloadUpdate() may close the main window, yet control still comes
            // back here to resume auto-save.
            if (choice == 0) {
                CUrlOpener::openWebPage(CMakerAddresses::downloadPage());
            } else if (choice == 1) {
                // Without an installer for this system the download page is the way.
                if (CMakerAddresses::linuxInstallerPath().isEmpty())
                    CUrlOpener::openWebPage(CMakerAddresses::downloadPage());
                else
                    OnDownloadUpdate();
            }
        } else if (!silent) {
            CInfoDlgWin::message(translate(langTable, QStringLiteral("Update")),
                                 translate(langTable, QStringLiteral("Your software is up to date")),
                                 settings,
                                 this);
        }
    }
    resumeAutoSave();
}

void CShelfkeep::setValueUpdateRpogress(qint64 received, qint64 total)
{
    // The first sign of progress ends the watch, so installerWaitMs limits the wait for the
    // transfer to begin and not the length of the whole download.
    installerTimer.stop();
    // Without a size the bar runs as a busy bar.
    emit updateSize(total > 0 ? int(qMin<qint64>(total + 1, maxInstallerBytes + 1)) : 0);
    // The maximum is sent before the value, so the value is judged against the new range. The
    // maximum is one more than the size: for 1000 bytes the range ends at 1001 and the last value
    // is 1000, so the bar never reaches its end by itself. An unknown size sends 0 for both.
    emit loadedBytes(total > 0 ? int(qMin(received, maxInstallerBytes)) : 0);
}

// The caller owns the dialog and deletes it when the download is over; the parent is only a
// fallback.
CProgressDialog *CShelfkeep::makeDownloadProgress()
{
    auto *progress = new CProgressDialog(translate(langTable, QStringLiteral("Downloading"))
                                                 + QStringLiteral("..."),
                                         translate(langTable, QStringLiteral("Cancel")),
                                         0,
                                         100,
                                         this);
    progress->setWindowModality(Qt::ApplicationModal);
    if (settings->theme) {
        progress->bar()->setStyleSheet(settings->theme->progressStyle);
        settings->theme->applyStyle(progress->button(), CThemeResources::CancelButtonRole);
    }
    progress->button()->setGeometry(160, 55, 80, 20);
    progress->setFixedSize(250, 80);
    progress->setObjectName(QStringLiteral("updateDownloadProgress"));
    // The dialog is the context object of both connections, so they end when it is deleted and a
    // later download does not reach a dialog that is gone.
    connect(this, &CShelfkeep::updateSize, progress, [progress](int maximum) {
        progress->setMaximum(maximum);
    });
    connect(this, &CShelfkeep::loadedBytes, progress, [progress](int value) {
        progress->setValue(value);
    });
    return progress;
}

// Runs the whole installer download in one call: it waits in a local event loop until the transfer
// ends, the user cancels or nothing arrives in time, then writes the file, checks its signature,
// opens it and closes the main window. Each failure shows the same error, while a cancel ends
// quietly.
void CShelfkeep::OnDownloadUpdate()
{
    auto updateError = [this] {
        CInfoDlgWin::message(translate(langTable, QStringLiteral("Error")),
                             translate(langTable, QStringLiteral("Update error")),
                             settings,
                             this);
    };
    const QUrl url(CMakerAddresses::webSite() + CMakerAddresses::linuxInstallerPath());
    if (!CMakerAddresses::isSafeDownload(url)) {
        updateError();
        return;
    }

    CProgressDialog *progress = makeDownloadProgress();
    progress->show();

    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(plainRequest(url));
    if (!reply) {
        delete progress;
        updateError();
        return;
    }
    bool cancelled = false;
    QEventLoop loop;
    connect(reply, &QNetworkReply::downloadProgress, this, &CShelfkeep::setValueUpdateRpogress);
    // abort() emits finished() at once, which also quits the loop. The reply then carries an
    // error, so answeredWhole() refuses what had arrived.
    connect(reply, &QNetworkReply::downloadProgress, &loop, [reply](qint64 received, qint64) {
        if (received > maxInstallerBytes)
            reply->abort();
    });
    connect(progress, &CProgressDialog::canceled, &loop, [&] {
        cancelled = true;
        loop.quit();
    });
    connect(&installerTimer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    installerTimer.setSingleShot(true);
    installerTimer.start(installerWaitMs);
    // A reply that has already finished will not emit finished() again, and the loop would then
    // wait for the timer instead.
    if (!reply->isFinished())
        loop.exec();

    QString installer;
    // After a timeout the reply is still unfinished, so the installer name stays empty and the
    // error is shown at the end. After a cancel the name stays empty too, but no error follows.
    if (!cancelled && reply->isFinished()) {
        bool tooLarge = false;
        const QByteArray body = boundedBody(reply, maxInstallerBytes, &tooLarge);
        if (answeredWhole(reply, body) && !body.isEmpty()) {
            // A private file of a name nobody can guess, readable by this user only.
            QTemporaryFile file(QDir::tempPath() + QStringLiteral("/shelfkeep-update-XXXXXX-")
                                + QFileInfo(url.path()).fileName());
            // The file has to outlive this object, since it is verified and opened after the block
            // ends. From here on the failing paths remove it themselves.
            file.setAutoRemove(false);
            if (file.open()) {
                // flush() hands the buffered bytes to the system, so a write that fails late, for
                // instance on a full disc, is noticed before the name is accepted.
                if (file.write(body) == body.size() && file.flush())
                    installer = file.fileName();
                else
                    file.remove();
                file.close();
            }
        }
    }
    // Stops a transfer that was cancelled or timed out; on a finished reply it has no effect. The
    // timer is a member and outlives the loop, so it is stopped and its connection to the loop
    // removed.
    reply->abort();
    installerTimer.stop();
    disconnect(&installerTimer, nullptr, &loop, nullptr);
    reply->deleteLater();

    if (!installer.isEmpty()) {
        QCoreApplication::processEvents();
        // From here the download can no longer be cancelled in this dialog; the signature is
        // fetched and checked in one go.
        progress->setEnabled(false);
        bool signatureOk = false;
        // The detached signature lies beside the installer under the same address with ".sig"
        // added. The check below is given the file on disc, which is what will be opened, not the
        // bytes still in memory.
        const QByteArray signature = downloadSync(url.toString() + QStringLiteral(".sig"),
                                                  maxSignatureBytes,
                                                  &signatureOk);
        if (!signatureOk
            || !CUpdateSignature::verifyFile(installer, signature, CMakerAddresses::updateSigningKey())) {
            QFile::remove(installer);
            delete progress;
            updateError();
            return;
        }
        // Execute permission is granted only after the signature has been accepted. QTemporaryFile
        // creates the file readable and writable for its owner alone, and group and others still
        // get no rights.
        QFile::setPermissions(installer,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                      | QFileDevice::ExeOwner);
        delete progress;
        CUrlOpener::openFile(installer);
        mainWindow()->close();
        return;
    }
    delete progress;
    if (!cancelled)
        updateError();
}

// --- add-on refresh -------------------------------------------------------------------------

void CShelfkeep::onForcedUpdate()
{
    // Read by two later steps: slotRepFinPars() then fetches the package even if its version
    // matches, and slotLoadItemTemplates() fetches the full set of templates instead of the
    // missing ones.
    forcedAddOnUpdate = true;
    onUpdateAddOns();
}

// Links the steps of the refresh. It sends one request and calls the given member function with
// the reply once that finishes; the step then sends the next request itself. With `watched` set,
// downloadTimer runs until the step stops it as its first action.
void CShelfkeep::sendAddOnRequest(const QString &path,
                                  void (CShelfkeep::*step)(QNetworkReply *),
                                  bool watched)
{
    const QUrl url(CMakerAddresses::addOnService() + path);
    // Cleared before the address is checked, so a refused address leaves no request pending. No
    // step is called in that case and the chain ends here.
    pendingAddOnReply = nullptr;
    if (!CMakerAddresses::isSafeDownload(url))
        return;
    QNetworkReply *reply = addOnManager->get(plainRequest(url));
    pendingAddOnReply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply, step] {
        reply->deleteLater();
        // Only the answer to the request in flight counts; an aborted or replaced one does not.
        if (reply != pendingAddOnReply)
            return;
        // Cleared before the step runs, because the step may itself send a request and store its
        // reply here.
        pendingAddOnReply = nullptr;
        (this->*step)(reply);
    });
    if (watched)
        downloadTimer.start(addOnWaitMs);
}

void CShelfkeep::onUpdateAddOns()
{
    if (QNetworkReply *previous = pendingAddOnReply) {
        // Forgotten before the abort, because abort() emits finished() at once. The handler in
        // sendAddOnRequest() then sees a reply that is no longer the pending one and does not run
        // the step.
        pendingAddOnReply = nullptr;
        previous->abort();
    }
    // What is on disc at the start of the refresh. Unless it is forced, slotLoadItemTemplates()
    // skips the names in this list.
    localTemplateFiles = QDir(localTemplateFolder()).entryList({QStringLiteral("*.html")}, QDir::Files);
    sendAddOnRequest(QStringLiteral("zfk/desk-parsers/1/index.php"), &CShelfkeep::slotRepFinPars, false);
}

// First step, with the package index. It brings the user's package up to the one delivered with
// the program, compares the result with the index, and goes on either to the package download or
// straight to the templates. Without a whole index the refresh ends here.
void CShelfkeep::slotRepFinPars(QNetworkReply *reply)
{
    downloadTimer.stop();
    // Clears a cancel left from an earlier run. A cancel made while this index was awaited also
    // dropped the request, so this step would not have been reached.
    addOnCancelled = false;
    bool tooLarge = false;
    const QByteArray body = boundedBody(reply, maxIndexBytes, &tooLarge);
    if (!answeredWhole(reply, body))
        return;

    const QString templatePackageFolder = settings->templatesFolder + QStringLiteral("parsers");
    CParserData shipped = CParserData::loadFolder(templatePackageFolder);
    CParserData user = CParserData::loadFolder(userPackageFolder());
    // The delivered package replaces the user's only if both carry the same, non-empty name and
    // the delivered version is strictly higher. The user data is loaded again after the copy, so
    // the comparison with the index uses the new version. If reading, checking or writing fails,
    // the old package stays in use.
    if (!shipped.name.isEmpty() && shipped.name == user.name
        && CAddOnIndex::compareVersions(shipped.version, user.version) > 0) {
        QFile source(templatePackageFolder + QStringLiteral("/parser.prb"));
        if (source.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = source.readAll();
            if (CAddOnIndex::isReadablePackage(bytes) && QDir().mkpath(userPackageFolder())
                && replaceFile(userPackageFolder() + QStringLiteral("/parser.prb"), bytes))
                user = CParserData::loadFolder(userPackageFolder());
        }
    }

    CAddOnIndex::Package entry;
    // An index without a usable entry offers no package: the templates still follow.
    bool current = true;
    if (CAddOnIndex::readPackageIndex(body, &entry)) {
        packageFilesToFetch.append(entry.fileName);
        // Only an equal version under the same name counts as current. A differing version, higher
        // or lower, leads to a download, and so does a forced refresh.
        current = !forcedAddOnUpdate && entry.name == user.name
                  && CAddOnIndex::compareVersions(entry.version, user.version) == 0;
    }
    if (current) {
        // The name queued above is not needed now; left in the list, it would be taken first in a
        // later refresh.
        packageFilesToFetch.clear();
        if (!addOnCancelled)
            sendAddOnRequest(QStringLiteral("zfk/layouts/index.php"),
                             &CShelfkeep::slotLoadItemTemplates,
                             true);
        return;
    }
    if (addOnCancelled)
        return;
    progressDlg->setWindowTitle(translate(langTable, QStringLiteral("Updating")) + QStringLiteral("..."));
    progressDlg->setText(progressDlg->windowTitle());
    progressDlg->setRange(0, 100);
    progressDlg->setValue(0);
    progressDlg->show();
    // The null reply marks the start: nothing has been fetched yet, and the call only sends the
    // request for the queued file.
    slotLoadParsersList(nullptr);
}

// Runs twice for one package. Called with null, it takes the file name from the queue and sends
// the request; called with the reply, it judges the package, finds the queue empty, stores what
// was accepted and asks for the template index.
void CShelfkeep::slotLoadParsersList(QNetworkReply *reply)
{
    downloadTimer.stop();
    if (addOnCancelled)
        return;
    if (!reply) {
        if (packageFilesToFetch.isEmpty())
            return;
    } else {
        // A package is kept only when the lookup engine can read it and it carries the
        // maker's signature, like the installer: an error page, a cut-off file, or scripts
        // from anyone but the maker never replace a working package.
        bool tooLarge = false;
        const QByteArray body = boundedBody(reply, maxPackageBytes, &tooLarge);
        if (answeredWhole(reply, body) && CAddOnIndex::isReadablePackage(body)) {
            const QString address = reply->request().url().toString();
            bool signatureOk = false;
            const QByteArray signature = downloadSync(address + QStringLiteral(".sig"),
                                                      maxSignatureBytes,
                                                      &signatureOk);
            if (signatureOk && CUpdateSignature::verify(body, signature, CMakerAddresses::updateSigningKey()))
                packageDownloads.append(body);
            else
                qWarning() << "add-on package refused: no valid signature" << address;
        }
    }
    // downloadSync() runs an event loop while it fetches the signature, so the user may have
    // cancelled since the check at the top.
    if (addOnCancelled)
        return;
    if (!packageFilesToFetch.isEmpty()) {
        const QString name = packageFilesToFetch.takeFirst();
        // One package is fetched per refresh. With the queue empty, the next call passes this
        // block and goes on to storing.
        packageFilesToFetch.clear();
        sendAddOnRequest(QStringLiteral("zfk/desk-parsers/1/") + name,
                         &CShelfkeep::slotLoadParsersList,
                         true);
        return;
    }
    // The package takes the first half of the bar and the templates the second. Processing events
    // lets a click on Cancel through, which is why the flag is read again right after.
    progressDlg->setValue(50);
    QCoreApplication::processEvents();
    if (addOnCancelled)
        return;
    // With no package kept, the installed one stays as it is and the templates still follow.
    if (!packageDownloads.isEmpty()) {
        if (!QDir().mkpath(userPackageFolder()))
            return;
        if (!replaceFile(userPackageFolder() + QStringLiteral("/parser.prb"), packageDownloads.last()))
            return;
    }
    sendAddOnRequest(QStringLiteral("zfk/layouts/index.php"), &CShelfkeep::slotLoadItemTemplates, true);
}

// Last step, with the template index. It works out which templates are wanted, fetches them into a
// staging folder, and then either swaps the whole folder (forced) or adds the complete templates
// one by one. It blocks until done but keeps processing events, so a cancel can arrive between
// downloads.
void CShelfkeep::slotLoadItemTemplates(QNetworkReply *reply)
{
    downloadTimer.stop();
    if (addOnCancelled)
        return;
    // Each ending except a cancelled one goes through here. After a cancel,
    // slotDownloadDataClose() has already hidden the dialog and rebuilt the menu, so those paths
    // simply return.
    auto finish = [this] {
        if (progressDlg->isVisible()) {
            progressDlg->setValue(99);
            progressDlg->hide();
        }
        OnUpdateTemplatesSet();
    };
    bool tooLarge = false;
    const QByteArray body = boundedBody(reply, maxIndexBytes, &tooLarge);
    // Without a whole index nothing on disc changes, not even on the forced refresh.
    if (!answeredWhole(reply, body)) {
        finish();
        return;
    }
    QList<CAddOnIndex::Template> entries = CAddOnIndex::readTemplateIndex(body);
    const bool forced = forcedAddOnUpdate;
    if (!forced) {
        // Walks backwards so that a removal does not shift the entries still to be visited. Only
        // names are compared: a template whose content changed under the same name is fetched
        // again only by a forced refresh.
        for (int i = entries.size() - 1; i >= 0; --i) {
            if (localTemplateFiles.contains(entries.at(i).fileName))
                entries.removeAt(i);
        }
    }
    if (entries.isEmpty() && !forced) {
        finish();
        return;
    }

    // Everything is fetched into a folder of its own first; the templates' folder changes
    // only with whole templates, and on the forced refresh only once all of them arrived.
    const QString live = localTemplateFolder();
    QDir().mkpath(userPackageFolder());
    // Placed beside the live folder, so that moving the result into place is a rename within one
    // parent folder. The object removes the folder with its contents on return, which also clears
    // up after a cancel or a failed download.
    QTemporaryDir staging(userPackageFolder() + QStringLiteral("/templatePreview-XXXXXX"));
    if (!staging.isValid()) {
        finish();
        return;
    }
    double value = progressDlg->value();
    double step = 0;
    if (progressDlg->isVisible()) {
        // A forced refresh can get here with an empty index, hence the guard against dividing by
        // zero. With two templates each step is 25: the bar starts at 50 and shows 74 and then 99,
        // as one is taken off below.
        step = entries.isEmpty() ? 0 : 50.0 / entries.size();
        value = 50;
    } else {
        progressDlg->setWindowTitle(translate(langTable, QStringLiteral("Updating"))
                                    + QStringLiteral("..."));
        progressDlg->setText(progressDlg->windowTitle());
        if (settings->theme)
            settings->theme->applyStyle(progressDlg, CThemeResources::BodyRole);
        progressDlg->setRange(0, 100);
        progressDlg->show();
        step = entries.isEmpty() ? 0 : 100.0 / entries.size();
        value = 10;
    }
    progressDlg->setValue(value);
    QCoreApplication::processEvents();

    const QString base = QStringLiteral("zfk/layouts/");
    QStringList complete;
    for (const CAddOnIndex::Template &entry : qAsConst(entries)) {
        if (addOnCancelled)
            return;
        bool whole = true;
        bool ok = false;
        const QByteArray page = downloadSync(CMakerAddresses::addOnService() + base + entry.fileName,
                                             maxTemplateFileBytes,
                                             &ok);
        // A template counts as whole only if its page and each of its resources arrived with
        // content and were written. The first failure makes the rest of this template be skipped,
        // while the other templates are still tried.
        whole = ok && !page.isEmpty() && replaceFile(staging.filePath(entry.fileName), page);
        // Resources go into a subfolder named after the template, beside its page, in the same
        // layout as on the server.
        if (!entry.resources.isEmpty())
            whole = whole && QDir().mkpath(staging.filePath(entry.name));
        for (const QString &resource : entry.resources) {
            if (addOnCancelled)
                return;
            if (!whole)
                break;
            const QByteArray data = downloadSync(CMakerAddresses::addOnService() + base + entry.name
                                                         + QLatin1Char('/') + resource,
                                                 maxTemplateFileBytes,
                                                 &ok);
            whole = ok && !data.isEmpty()
                    && replaceFile(staging.filePath(entry.name + QLatin1Char('/') + resource), data);
        }
        if (whole)
            complete.append(entry.fileName);
        value += step;
        progressDlg->setValue(value - 1);
        QCoreApplication::processEvents();
    }
    if (addOnCancelled)
        return;

    if (forced) {
        // All or nothing: the old folder goes only when the new one is whole (an index that
        // offers nothing replaces nothing).
        if (!entries.isEmpty() && complete.size() == entries.size()) {
            const QString old = live + QStringLiteral(".old");
            // A leftover from an earlier run would block the rename below, as QDir::rename() does
            // not replace an existing folder.
            QDir(old).removeRecursively();
            const bool hadOld = QFileInfo::exists(live);
            // The live folder is set aside, not deleted, so that it can be renamed back if the new
            // one cannot take its place. It is removed only after the second rename has succeeded.
            if (!hadOld || QDir().rename(live, old)) {
                if (QDir().rename(staging.path(), live)) {
                    // The staged folder is now the live one, so the temporary object gives up its
                    // clean-up.
                    staging.setAutoRemove(false);
                    // QTemporaryDir creates its folder for the owner alone. The live folder gets
                    // the usual rights back: others may read and enter it, and only the owner may
                    // write.
                    QFile::setPermissions(live,
                                          QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                  | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                                  | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                                  | QFileDevice::ExeOther);
                    QDir(old).removeRecursively();
                    localTemplateFiles = QDir(live).entryList({QStringLiteral("*.html")}, QDir::Files);
                } else if (hadOld) {
                    QDir().rename(old, live);
                }
            }
        }
    } else {
        QDir().mkpath(live);
        for (const CAddOnIndex::Template &entry : qAsConst(entries)) {
            if (!complete.contains(entry.fileName))
                continue;
            // Resources are moved before the page. The menu lists templates by their .html files,
            // so a template appears only when its resources are already in place; if they cannot
            // be moved, its page is held back as well.
            if (!entry.resources.isEmpty()
                && !moveInto(staging.filePath(entry.name), live + QLatin1Char('/') + entry.name))
                continue;
            if (moveInto(staging.filePath(entry.fileName), live + QLatin1Char('/') + entry.fileName))
                localTemplateFiles.append(entry.fileName);
        }
    }
    finish();
}

// Fetches one file and waits for it in a local event loop, so other slots can run during the call
// and callers must check addOnCancelled afterwards. On failure the result is empty and `ok`, which
// may be null, is false. A true `ok` speaks for the answer and not its content: the body can still
// be empty.
QByteArray CShelfkeep::downloadSync(const QString &url, qint64 limit, bool *ok)
{
    if (ok)
        *ok = false;
    const QUrl address(url);
    if (!CMakerAddresses::isSafeDownload(address))
        return QByteArray();
    QNetworkAccessManager manager;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QNetworkReply *reply = manager.get(plainRequest(address));
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    connect(reply, &QNetworkReply::downloadProgress, &loop, [reply, limit](qint64 received, qint64) {
        if (received > limit)
            reply->abort();
    });
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // A cancel in the refresh dialog ends the wait early. The reply is then unfinished, and the
    // function returns an empty result.
    connect(progressDlg, &CProgressDialog::canceled, &loop, &QEventLoop::quit);
    // Started once and not restarted by progress, so fileWaitMs limits the whole transfer, unlike
    // the installer's timer, which stops at the first progress.
    timer.start(fileWaitMs);
    if (!reply->isFinished())
        loop.exec();
    QByteArray body;
    if (reply->isFinished()) {
        bool tooLarge = false;
        body = boundedBody(reply, limit, &tooLarge);
        if (!answeredWhole(reply, body))
            body.clear();
        else if (ok)
            *ok = true;
    }
    reply->abort();
    // Deleted directly because the manager that owns the reply is local and goes away on return.
    delete reply;
    return body;
}

void CShelfkeep::slotDownloadDataClose()
{
    // Set first, because a refresh step may be waiting further up the call stack inside
    // downloadSync() or processEvents(). It reads this flag when control returns to it and stops
    // before it changes anything more.
    addOnCancelled = true;
    downloadTimer.stop();
    progressDlg->hide();
    if (QNetworkReply *reply = pendingAddOnReply) {
        // Forgotten before the abort, as in onUpdateAddOns(), so that the finished() signal sent
        // by abort() does not start the next step.
        pendingAddOnReply = nullptr;
        reply->abort();
    }
    if (ribbon && ribbon->updateScriptsButton)
        ribbon->updateScriptsButton->setDown(false);
    OnUpdateTemplatesSet();
}

// --- preview-template menu ------------------------------------------------------------------

void CShelfkeep::OnUpdateTemplatesSet()
{
    // The menu is rebuilt from scratch to match what is on disc. Old actions are taken out of both
    // the group and the menu before they are deleted, and the list is emptied so that no deleted
    // action is touched on the next call.
    for (QAction *action : qAsConst(templateActions)) {
        templateGroup->removeAction(action);
        templateMenu->removeAction(action);
        delete action;
    }
    templateActions.clear();
    const QStringList files = QDir(localTemplateFolder()).entryList({QStringLiteral("*.html")},
                                                                    QDir::Files);
    QList<CDataFile::layoutType> &layouts = dataFile->layouts;
    // Without a layout there is no template name to mark as selected, so the menu stays without
    // template entries.
    if (layouts.isEmpty())
        return;
    // An index past the end falls back to the first layout; at() below needs a valid one.
    if (int(dataFile->currentLayout) >= layouts.size())
        dataFile->currentLayout = 0;
    const QString selected = layouts.at(int(dataFile->currentLayout)).templateName;
    auto add = [this](const QString &caption, const QString &data, bool checked) {
        auto *action = new QAction(caption, this);
        action->setData(data);
        action->setCheckable(true);
        action->setChecked(checked);
        // Inserted before the end marker, so the entries keep their order and whatever follows the
        // marker stays below them.
        templateMenu->insertAction(templateMenuEnd, action);
        templateGroup->addAction(action);
        connect(action, &QAction::triggered, this, &CShelfkeep::OnTemplateSelected);
        templateActions.append(action);
    };
    add(translate(langTable, QStringLiteral("Default")),
        QStringLiteral("default"),
        selected == QLatin1String("default"));
    // The caption drops the five characters of ".html", so "modern.html" is shown as "modern". The
    // action's data keeps the full file name, which is the form stored in templateName and
    // compared here.
    for (const QString &file : files)
        add(file.left(file.size() - 5), file, file == selected);
}

void CShelfkeep::OnTemplateSelected()
{
    // A checkable action is checked before it emits triggered(), so the group already names the
    // new choice. The remaining tests guard the index used below.
    QAction *checked = templateGroup->checkedAction();
    QList<CDataFile::layoutType> &layouts = dataFile->layouts;
    if (!checked || layouts.isEmpty() || int(dataFile->currentLayout) >= layouts.size())
        return;
    layouts[int(dataFile->currentLayout)].templateName = checked->data().toString();
    // Stored with the next save; choosing a look is no change of the collection.
    CDataFile::setLayouts(dataFile, layouts);
    preview->OnTemplateChange(nullptr);
}

void CShelfkeep::OnPopupTemplates()
{
    QWidget *button = ribbon->templateStyleButton;
    // popup() expects screen coordinates, so the button's top left corner is converted first; the
    // menu opens 48 pixels to the left of it and 2 below. The call returns without waiting for a
    // choice.
    const QPoint p = button->mapToGlobal(QPoint(0, 0));
    templateMenu->popup(QPoint(p.x() - 48, p.y() + 2));
}

// --- online template gallery ----------------------------------------------------------------

void CShelfkeep::OnLoadTemplate()
{
    // Asked before the window opens, since the gallery can request a new document, which is then
    // started through OnNewDoc(). A refusal ends the command.
    if (!offerToSave(QStringLiteral("Would you like to save changes?")))
        return;
    auto *window = new CLoadTemplateDlgWin(dataFile, this);
    CLoadTemplateDlg *gallery = window->content;
    // Both pointers lead to members of this object, so they stay valid for as long as the window
    // exists, and the data is still there after it is deleted.
    gallery->templateData = &templateBytes;
    gallery->templateImages = &templateFiles;
    connect(gallery, &CLoadTemplateDlg::newDocRequested, this, [this] { OnNewDoc(true); });
    window->exec();
    delete window;
}

// --- market look-ups ------------------------------------------------------------------------

namespace {

// Words joined with "+", each percent-encoded: a "&" or "#" in a title stays in the title.
QString queryWords(const QStringList &words)
{
    // The words "Salt" and "Q&A" become "Salt+Q%26A". The encoded form is plain ASCII, so reading
    // it as Latin-1 loses nothing.
    QStringList encoded;
    for (const QString &word : words)
        encoded.append(QString::fromLatin1(QUrl::toPercentEncoding(word)));
    return encoded.join(QLatin1Char('+'));
}

// Builds the search from the fixed word "book", then the title and the id. Title "Old Maps" with
// id "12" gives "book+Old+Maps+12" after the base. Empty words, as from a double space, are left
// out, so no stray "+" appears.
QString auctionAddress(const QString &base, const QString &title, const QString &id)
{
    QString address = base + QStringLiteral("book");
    for (const QString &word : title.split(QLatin1Char(' ')))
        if (!word.isEmpty())
            address += QLatin1Char('+') + queryWords({word});
    for (const QString &word : id.split(QLatin1Char(' ')))
        if (!word.isEmpty())
            address += QLatin1Char('+') + queryWords({word});
    address += QStringLiteral("&_sacat=See-All-Categories");
    const int a = std::rand() % 9999;
    const int b = std::rand() % 999;
    const int c = std::rand() % 9999;
    // arg() is applied to this literal alone and not to the finished address: there it would take
    // percent codes from the title, such as "%26", for place markers. The values go in as c, b, a,
    // so a=5, b=7, c=9 gives "p9.c0.m7.l5".
    address += QStringLiteral("&_trksid=p%1.c0.m%2.l%3").arg(c).arg(b).arg(a);
    return address;
}

// Like auctionAddress() but without added words or parameters: "Old Maps" and "12" give
// "Old+Maps+12" after the base. Empty words are kept here, so a double space gives "++". An empty
// id adds nothing.
QString shopAddress(const QString &base, const QString &title, const QString &id)
{
    QString address = base + queryWords(title.split(QLatin1Char(' ')));
    if (!id.isEmpty())
        address += QLatin1Char('+') + queryWords(id.split(QLatin1Char(' ')));
    return address;
}

} // namespace

// Shared by the market commands: it walks the selected rows, reads title and id of each record,
// and lets `address` turn them into the page to open. The function is called only during this
// call, so lambdas may capture local variables by reference.
void CShelfkeep::lookUpSelection(const std::function<QString(const QString &, const QString &)> &address)
{
    CDataGrid *grid = listWidget->grid;
    const int titleField = dataFile->findFieldByKey(QStringLiteral("title"));
    const int idField = dataFile->findFieldByKey(QStringLiteral("id"));
    int opened = 0;
    for (int row = 0; row < grid->rowCount(); ++row) {
        QTableWidgetItem *cell = grid->item(row, 0);
        if (!cell || !cell->isSelected())
            continue;
        // At most ten pages are opened per command; the eleventh selected row ends the look-up.
        if (opened >= 10)
            return;
        bool ok = false;
        // The first column's cell carries the record's id. The record is found through that id,
        // not the row number, so the two orders need not agree.
        const int id = cell->data(Qt::UserRole).toInt(&ok);
        const int record = ok ? dataFile->findRecordIndex(id) : -1;
        // Ends the whole look-up, not just this row. With no title field, nothing is opened. A
        // missing id field is allowed: the id is then empty and the address is built from the
        // title alone.
        if (record < 0 || record >= dataFile->records.size() || titleField < 0)
            return;
        const QVector<void *> &values = dataFile->records.at(record)->values;
        const QString title = dataFile->getValueText(values, titleField, false);
        const QString itemId = idField >= 0 ? dataFile->getValueText(values, idField, false)
                                            : QString();
        CUrlOpener::openWebPage(address(title, itemId));
        ++opened;
    }
}

// `site` has to end where the search words begin, as in "_nkw=", because they are appended to it
// directly.
void CShelfkeep::OnLookEBay(QString site)
{
    lookUpSelection([&site](const QString &title, const QString &id) {
        return auctionAddress(site, title, id);
    });
}

void CShelfkeep::OnLookEBayCom()
{
    OnLookEBay(QStringLiteral("https://www.ebay.com/sch/i.html?_nkw="));
}

void CShelfkeep::OnLookEBayCoUk()
{
    OnLookEBay(QStringLiteral("https://www.ebay.co.uk/sch/i.html?_nkw="));
}

void CShelfkeep::OnLookEBayFr()
{
    OnLookEBay(QStringLiteral("https://www.ebay.fr/sch/i.html?_nkw="));
}

void CShelfkeep::OnLookEBayDe()
{
    OnLookEBay(QStringLiteral("https://www.ebay.de/sch/i.html?_nkw="));
}

void CShelfkeep::OnLookEBayEs()
{
    OnLookEBay(QStringLiteral("https://www.ebay.es/sch/i.html?_nkw="));
}

void CShelfkeep::OnLookEBayIt()
{
    OnLookEBay(QStringLiteral("https://www.ebay.it/sch/i.html?_nkw="));
}

void CShelfkeep::OnLookAmazon()
{
    // The "%3D" in this base is already encoded and stays as it is; only the words added by
    // shopAddress() are encoded.
    lookUpSelection([](const QString &title, const QString &id) {
        return shopAddress(QStringLiteral("https://www.amazon.com/s/ref=nb_sb_noss?url=search-alias%3Dstripbooks&field-keywords="),
                           title,
                           id);
    });
}

void CShelfkeep::OnLookDelcampe()
{
    // Title "Old Maps" without an id gives an address ending in "searchString=Old+Maps".
    lookUpSelection([](const QString &title, const QString &id) {
        return shopAddress(QStringLiteral("https://www.delcampe.net/items?searchString="),
                           title,
                           id);
    });
}
