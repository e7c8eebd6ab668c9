// The cloud backup commands of the central widget: sending the open collection to the cloud
// account, the login prompt that an upload may lead to, and the restore through the cloud
// manager window.

#include "cshelfkeep.h"

#include "cappsettings.h"
#include "ccloudwindows.h"
#include "cdropboxmanager.h"
#include "cdropboxmanagerdlg.h"
#include "cdropboxmanagerdlgwin.h"
#include "cinfodlgwin.h"
#include "cprogressdialog.h"
#include "cribbonpanel.h"
#include "ctab.h"

#include <QPointer>
#include <QPushButton>

#include <memory>

// Restores a collection through the modal cloud window and uploads the open one behind a progress
// window. Both commands hold autosave off while they run. Uploads share one CDropBoxManager,
// created on first use and kept for later runs; its results and errors end in the same message
// box. When the manager signals an expired token, the login prompt opens, and a token obtained
// after it starts the upload command again from its first step.
void CShelfkeep::onSyncDropBox()
{
    auto tr = [this](const char *text) { return translate(langTable, QString::fromUtf8(text)); };
    if (CInfoDlgWin::question(tr("Warning"),
                              tr("Would you like to proceed with previous DB restoration?")
                                      + QStringLiteral("\r\n")
                                      + tr("Your current database will be overwritten!"),
                              settings,
                              this)
        != 0)
        return;

    // Comes after the question, so that a refusal returns with nothing to undo. From here on the
    // function has no early return, which keeps the suspension paired with its resume.
    suspendAutoSave();
    if (ribbon && ribbon->transferPanel)
        ribbon->transferPanel->setEnabled(false);
    {
        CDropBoxManagerDlgWin window(dataFile, settings, this);
        // The request arrives while exec() is still running. OnOpenDoc(true) skips the save
        // question and the file dialog and opens the file that dataFile names at that moment. Its
        // own suspension nests in this one.
        connect(window.content, &CDropBoxManagerDlg::openRequested, this, [this] {
            OnOpenDoc(true);
        });
        window.exec();
    }
    if (ribbon && ribbon->transferPanel)
        ribbon->transferPanel->setEnabled(true);
    resumeAutoSave();
}

void CShelfkeep::OnSendDropBox()
{
    auto tr = [this](const char *text) { return translate(langTable, QString::fromUtf8(text)); };
    // A save that failed leaves the changes in memory only: sending the older file now would
    // look like a backup of them.
    if (!offerToSave(QStringLiteral("Would you like to save changes before sending?")))
        return;

    suspendAutoSave();
    std::unique_ptr<CProgressDialog> window(
            CCloudWindows::makeProgress(settings, this, tr("Uploading") + QStringLiteral("...")));
    window->show();

    // The three connections belong to the creation. Made on each upload instead, they would pile
    // up, and the second run would show each message twice.
    if (!dropBoxManager) {
        dropBoxManager = new CDropBoxManager(this);
        connect(dropBoxManager,
                &CDropBoxManager::signalTokenExpired,
                this,
                &CShelfkeep::dropBoxTokenExpired);
        connect(dropBoxManager, &CDropBoxManager::complite, this, &CShelfkeep::outMessageBox);
        connect(dropBoxManager, &CDropBoxManager::error, this, &CShelfkeep::outMessageBox);
    }
    CDropBoxManager *manager = dropBoxManager;
    // This connection belongs to one run, since the manager outlives the window. The handle lets
    // it be cut as soon as upload() has returned.
    const auto shown = connect(manager,
                               &CDropBoxManager::progress,
                               window.get(),
                               &CProgressDialog::setValue);
    connect(window.get(), &CProgressDialog::canceled, manager, &CDropBoxManager::cancelConnect);

    manager->init(dataFile);
    manager->upload();

    disconnect(shown);
    resumeAutoSave();
}

void CShelfkeep::outMessageBox(QString text)
{
    CInfoDlgWin::message(translate(langTable, QStringLiteral("Message")), text, settings, this);
}

void CShelfkeep::dropBoxTokenExpired(QString link)
{
    if (!dropBoxManager)
        return;
    auto tr = [this](const char *text) { return translate(langTable, QString::fromUtf8(text)); };
    CCloudLoginDlg prompt(settings,
                          this,
                          tr("Login on Dropbox"),
                          tr("You need to allow access to your Dropbox"),
                          tr("Go to the link") + QStringLiteral(": "),
                          link);
    // Closing the prompt without accepting cancels the manager's connection, and exec() then
    // returns something other than Accepted, so no token is requested.
    connect(&prompt, &QDialog::rejected, dropBoxManager, &CDropBoxManager::cancelConnect);
    if (prompt.exec() == QDialog::Accepted)
        regDropBox();
}

void CShelfkeep::regDropBox()
{
    if (!dropBoxManager)
        return;
    dropBoxManager->state = false;
    // Only a granted access starts the upload again; a refusal has said so already.
    if (dropBoxManager->requestAccessToken())
        OnSendDropBox();
}
