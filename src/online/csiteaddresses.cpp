/*
 * Keeps two tables for the whole process, the sites a package has declared and the redirections of
 * sites, and answers from them whether an address may be requested and where the request goes.
 * Redirections are found by a key that holds a port only when the address writes one. Permission
 * compares texts in which the port is filled in, so an address with and without its default port
 * counts as one site.
 */
#include "csiteaddresses.h"

#include <QStringList>

namespace {

QString origin(const QUrl &url)
{
    QString text = url.scheme().toLower() + QStringLiteral("://") + url.host().toLower();
    if (url.port() != -1)
        text += QLatin1Char(':') + QString::number(url.port());
    return text;
}

QMap<QString, QString> &addresses()
{
    // The environment variable is read once, at the first use of the table; setAddress() and
    // clear() then work on the same table.
    static QMap<QString, QString> table = [] {
        QMap<QString, QString> result;
        const QStringList pairs = qEnvironmentVariable("SHELFKEEP_SITE_ADDRESSES")
                                          .split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (const QString &pair : pairs) {
            // The cut is at the first "=", so the target address may contain more of them. A pair
            // without "=", or with nothing before it, is passed over.
            const int cut = pair.indexOf(QLatin1Char('='));
            if (cut > 0)
                result.insert(origin(QUrl(pair.left(cut).trimmed())), pair.mid(cut + 1).trimmed());
        }
        return result;
    }();
    return table;
}

// Scheme, host and port (the scheme's own port when none is given).
QString siteOf(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme + QStringLiteral("://") + url.host().toLower() + QLatin1Char(':')
           + QString::number(url.port(scheme == QLatin1String("https") ? 443 : 80));
}

QStringList &declared()
{
    static QStringList sites;
    return sites;
}

} // namespace

void CSiteAddresses::setDeclaredSites(const QStringList &sites)
{
    // The new list replaces the old one whole; entries that do not parse strictly or name no host
    // are left out.
    declared().clear();
    for (const QString &site : sites) {
        const QUrl url(site.trimmed(), QUrl::StrictMode);
        if (url.isValid() && !url.host().isEmpty())
            declared().append(siteOf(url));
    }
}

QStringList CSiteAddresses::declaredSites()
{
    return declared();
}

bool CSiteAddresses::isPermitted(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString site = siteOf(url);
    if (declared().contains(site))
        return true;
    // Both ends of a redirection count, so an address is permitted before resolve() has changed it
    // as well as after.
    for (auto it = addresses().constBegin(); it != addresses().constEnd(); ++it) {
        if (siteOf(QUrl(it.key())) == site || siteOf(QUrl(it.value())) == site)
            return true;
    }
    return false;
}

void CSiteAddresses::setAddress(const QString &site, const QString &address)
{
    const QString key = origin(QUrl(site));
    if (address.isEmpty())
        addresses().remove(key);
    else
        addresses().insert(key, address);
}

void CSiteAddresses::clear()
{
    addresses().clear();
}

QMap<QString, QString> CSiteAddresses::table()
{
    return addresses();
}

QUrl CSiteAddresses::resolve(const QUrl &url)
{
    const auto found = addresses().constFind(origin(url));
    if (found == addresses().constEnd())
        return url;
    const QUrl base(found.value());
    // Starting from a copy keeps the query and fragment; a base without a port also removes the
    // port of the original address.
    QUrl result(url);
    result.setScheme(base.scheme());
    result.setHost(base.host());
    result.setPort(base.port());
    // A base with a path puts the site below it.
    QString prefix = base.path(QUrl::FullyEncoded);
    // Without this a base path "/loc/" and a request path "/item/5" would join with two slashes;
    // now they give "/loc/item/5".
    if (prefix.endsWith(QLatin1Char('/')))
        prefix.chop(1);
    if (!prefix.isEmpty())
        result.setPath(prefix + url.path(QUrl::FullyEncoded), QUrl::TolerantMode);
    return result;
}
