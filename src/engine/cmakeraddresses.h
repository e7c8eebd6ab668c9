#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// The maker's web pages, services and mail address. They live here and nowhere else.
// - the web site with its manual, welcome, change-log and download pages;
// - the update service (the version check), the add-on service (parser packages and preview
//   templates) and the online template gallery;
// - the address of the Linux installer on the web site, empty while the maker offers none
//   (then "Update Now" leads to the download page);
// - the support mail address.
// Environment variables override them for a run: SHELFKEEP_MAKER_SITE, SHELFKEEP_UPDATE_SERVICE,
// SHELFKEEP_ADDON_SERVICE, SHELFKEEP_TEMPLATE_GALLERY, SHELFKEEP_LINUX_INSTALLER and
// SHELFKEEP_SUPPORT_MAIL; tests may set them directly.
//
// The public key that every downloaded installer must be signed with is pinned here too. It is
// no secret; only code can change it (tests sign with keys of their own), never a variable of
// the environment.
class CMakerAddresses
{
public:
    static QString webSite();
    static QString manualPage();
    static QString firstRunPage();
    static QString changeLogPage();
    static QString downloadPage();
    static QString supportAddress();
    // Base addresses of the services, each ending with "/".
    static QString updateService();
    static QString addOnService();
    static QString templateGallery();
    // The installer's path on the web site ("files/shelfkeep-setup.run"), or empty.
    static QString linuxInstallerPath();
    // The Ed25519 public key (PEM) that signs installers.
    static QByteArray updateSigningKey();

    static void setWebSite(const QString &address);
    static void setSupportAddress(const QString &address);
    static void setUpdateService(const QString &address);
    static void setAddOnService(const QString &address);
    static void setTemplateGallery(const QString &address);
    static void setLinuxInstallerPath(const QString &path);
    static void setUpdateSigningKey(const QByteArray &pem);

    // Whether the program may fetch files from an address: only over https, except from the
    // machine itself (a local mirror, or a test's server on 127.0.0.1).
    static bool isSafeDownload(const QUrl &url);
};
