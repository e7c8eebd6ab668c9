/*
 * Resolves the address of a search site from three sources in falling priority: a value set during
 * this run, the site's environment variable, then the built-in default.
 */
#include "cwebsearchsites.h"

#include <QByteArray>

namespace {

struct sSite
{
    const char *environment;
    const char *fallback;
};

// The rows are indexed by Site, so they must stay in the order of the enum.
const sSite Sites[CWebSearchSites::SiteCount] = {
    {"SHELFKEEP_SEARCH_AUCTION", "http://www.ebay.com"},
    {"SHELFKEEP_SEARCH_BOOKSHOP", "http://www.amazon.com"},
    {"SHELFKEEP_SEARCH_COLLECTABLES", "http://www.delcampe.net"},
    {"SHELFKEEP_SEARCH_CATALOGUE", "http://colnect.com"},
    {"SHELFKEEP_SEARCH_COLLECTABLES_IMAGES", "delcampe-static.net"},
    {"SHELFKEEP_SEARCH_CATALOGUE_IMAGES", "i.colnect.net"},
    {"SHELFKEEP_SEARCH_HOME", "http://www.google.com/"},
};

QString &value(CWebSearchSites::Site site)
{
    static QString values[CWebSearchSites::SiteCount];
    return values[site];
}

} // namespace

QString CWebSearchSites::address(Site site)
{
    if (site < 0 || site >= SiteCount)
        return QString();
    if (!value(site).isEmpty())
        return value(site);
    // Read anew at each call while no value is set; a variable holding only blanks counts as
    // unset.
    const QByteArray fromEnvironment = qgetenv(Sites[site].environment).trimmed();
    if (!fromEnvironment.isEmpty())
        return QString::fromUtf8(fromEnvironment);
    return QString::fromLatin1(Sites[site].fallback);
}

void CWebSearchSites::setAddress(Site site, const QString &address)
{
    if (site < 0 || site >= SiteCount)
        return;
    // Text that trims to nothing makes address fall through to the environment again.
    value(site) = address.trimmed();
}
