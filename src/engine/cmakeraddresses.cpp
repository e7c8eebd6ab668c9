#include "cmakeraddresses.h"

#include <QStringList>


namespace {

QString withSlash(const QString &address)
{
    return address.endsWith(QLatin1Char('/')) ? address : address + QLatin1Char('/');
}

QString fromEnvironment(const char *name, const QString &fallback)
{
    const QString address = qEnvironmentVariable(name);
    return address.isEmpty() ? fallback : address;
}

QString &site()
{
    static QString value = withSlash(
            fromEnvironment("SHELFKEEP_MAKER_SITE", QStringLiteral("https://www.shelfkeep.org/")));
    return value;
}

QString &mail()
{
    static QString value = fromEnvironment("SHELFKEEP_SUPPORT_MAIL",
                                           QStringLiteral("support@shelfkeep.org"));
    return value;
}

QString &updateBase()
{
    static QString value = withSlash(fromEnvironment("SHELFKEEP_UPDATE_SERVICE",
                                                     QStringLiteral("https://update.shelfkeep.org/")));
    return value;
}

QString &addOnBase()
{
    static QString value = withSlash(fromEnvironment("SHELFKEEP_ADDON_SERVICE",
                                                     QStringLiteral("https://addons.shelfkeep.org/")));
    return value;
}

QString &galleryBase()
{
    static QString value = withSlash(
            fromEnvironment("SHELFKEEP_TEMPLATE_GALLERY",
                            QStringLiteral("https://www.shelfkeep.org/zfktemplates/")));
    return value;
}

QString &installerPath()
{
    static QString value = qEnvironmentVariable("SHELFKEEP_LINUX_INSTALLER");
    return value;
}

// The maker's release key. Installers are signed with its private half (Ed25519, a detached
// signature of the whole file); the program trusts no other key.
QByteArray &signingKey()
{
    static QByteArray value("-----BEGIN PUBLIC KEY-----\n"
                            "MCowBQYDK2VwAyEAtiKGWzqkustTUT5Hn0DJWm9PK1KLCIlqXp+KpH9sFns=\n"
                            "-----END PUBLIC KEY-----\n");
    return value;
}

} // namespace

QString CMakerAddresses::webSite()
{
    return site();
}

QString CMakerAddresses::manualPage()
{
    return site() + QStringLiteral("manual.html");
}

QString CMakerAddresses::firstRunPage()
{
    return site() + QStringLiteral("welcome.html");
}

QString CMakerAddresses::changeLogPage()
{
    return site() + QStringLiteral("changes.html");
}

QString CMakerAddresses::downloadPage()
{
    return site() + QStringLiteral("zfkdownload.html");
}

QString CMakerAddresses::supportAddress()
{
    return mail();
}

QString CMakerAddresses::updateService()
{
    return updateBase();
}

QString CMakerAddresses::addOnService()
{
    return addOnBase();
}

QString CMakerAddresses::templateGallery()
{
    return galleryBase();
}

QString CMakerAddresses::linuxInstallerPath()
{
    return installerPath();
}

QByteArray CMakerAddresses::updateSigningKey()
{
    return signingKey();
}

void CMakerAddresses::setWebSite(const QString &address)
{
    site() = withSlash(address);
}

void CMakerAddresses::setSupportAddress(const QString &address)
{
    mail() = address;
}

void CMakerAddresses::setUpdateService(const QString &address)
{
    updateBase() = withSlash(address);
}

void CMakerAddresses::setAddOnService(const QString &address)
{
    addOnBase() = withSlash(address);
}

void CMakerAddresses::setTemplateGallery(const QString &address)
{
    galleryBase() = withSlash(address);
}

void CMakerAddresses::setLinuxInstallerPath(const QString &path)
{
    installerPath() = path;
}

void CMakerAddresses::setUpdateSigningKey(const QByteArray &pem)
{
    signingKey() = pem;
}

bool CMakerAddresses::isSafeDownload(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host().toLower();
    if (host == QLatin1String("localhost"))
        return true;
    // 127.0.0.0/8 and ::1, written as the URL type writes them.
    if (host == QLatin1String("::1") || host == QLatin1String("[::1]"))
        return true;
    const QStringList parts = host.split(QLatin1Char('.'));
    if (parts.size() != 4 || parts.first() != QLatin1String("127"))
        return false;
    for (const QString &part : parts) {
        bool ok = false;
        const int number = part.toInt(&ok);
        if (!ok || number < 0 || number > 255)
            return false;
    }
    return true;
}
