#include "cmakeraddresses.h"

namespace {

QString &site()
{
    static QString value = [] {
        QString address = qEnvironmentVariable("SHELFKEEP_MAKER_SITE");
        if (address.isEmpty())
            address = QStringLiteral("https://www.shelfkeep.org/");
        if (!address.endsWith(QLatin1Char('/')))
            address += QLatin1Char('/');
        return address;
    }();
    return value;
}

QString &mail()
{
    static QString value = [] {
        const QString address = qEnvironmentVariable("SHELFKEEP_SUPPORT_MAIL");
        return address.isEmpty() ? QStringLiteral("support@shelfkeep.org") : address;
    }();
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

QString CMakerAddresses::supportAddress()
{
    return mail();
}

void CMakerAddresses::setWebSite(const QString &address)
{
    site() = address.endsWith(QLatin1Char('/')) ? address : address + QLatin1Char('/');
}

void CMakerAddresses::setSupportAddress(const QString &address)
{
    mail() = address;
}
