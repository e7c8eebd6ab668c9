#include "ccloudendpoints.h"

#include <QHostAddress>

namespace {

QString fromEnvironment(const char *variable, const QString &fallback)
{
    const QString value = qEnvironmentVariable(variable).trimmed();
    return value.isEmpty() ? fallback : value;
}

QString &apiHostValue()
{
    static QString value = fromEnvironment("SHELFKEEP_CLOUD_API_HOST", QStringLiteral("api.dropbox.com"));
    return value;
}

QString &contentHostValue()
{
    static QString value
        = fromEnvironment("SHELFKEEP_CLOUD_CONTENT_HOST", QStringLiteral("api-content.dropbox.com"));
    return value;
}

QString &webHostValue()
{
    static QString value = fromEnvironment("SHELFKEEP_CLOUD_WEB_HOST", QStringLiteral("www.dropbox.com"));
    return value;
}

QString &schemeValue()
{
    static QString value = fromEnvironment("SHELFKEEP_CLOUD_SCHEME", QStringLiteral("https")).toLower();
    return value;
}

// The application's identity at the service: values of this program's registration (a desktop
// program cannot keep its application secret from its users; what stays secret is the user's
// token). A build registered under another name sets its own pair.
QString &appKeyValue()
{
    static QString value = fromEnvironment("SHELFKEEP_CLOUD_APP_KEY", QStringLiteral("f7k2q9w4m1x8c3v"));
    return value;
}

QString &appSecretValue()
{
    static QString value
        = fromEnvironment("SHELFKEEP_CLOUD_APP_SECRET", QStringLiteral("p5n0r6t2y8u4j1h"));
    return value;
}

QString hostOnly(const QString &hostAndPort)
{
    QUrl url;
    url.setAuthority(hostAndPort);
    return url.host();
}

} // namespace

QString CCloudEndpoints::apiHost()
{
    return apiHostValue();
}

QString CCloudEndpoints::contentHost()
{
    return contentHostValue();
}

QString CCloudEndpoints::webHost()
{
    return webHostValue();
}

QString CCloudEndpoints::scheme()
{
    return schemeValue();
}

QString CCloudEndpoints::appKey()
{
    return appKeyValue();
}

QString CCloudEndpoints::appSecret()
{
    return appSecretValue();
}

void CCloudEndpoints::setApiHost(const QString &host)
{
    apiHostValue() = host.trimmed();
}

void CCloudEndpoints::setContentHost(const QString &host)
{
    contentHostValue() = host.trimmed();
}

void CCloudEndpoints::setWebHost(const QString &host)
{
    webHostValue() = host.trimmed();
}

void CCloudEndpoints::setScheme(const QString &scheme)
{
    schemeValue() = scheme.trimmed().toLower();
}

void CCloudEndpoints::setAppKey(const QString &key)
{
    appKeyValue() = key;
}

void CCloudEndpoints::setAppSecret(const QString &secret)
{
    appSecretValue() = secret;
}

bool CCloudEndpoints::isLoopbackHost(const QString &host)
{
    const QString name = hostOnly(host);
    if (name.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(name);
    return !address.isNull() && address.isLoopback();
}

QUrl CCloudEndpoints::baseUrl(const QString &host)
{
    QUrl url;
    const bool plain = scheme() == QLatin1String("http") && isLoopbackHost(host);
    url.setScheme(plain ? QStringLiteral("http") : QStringLiteral("https"));
    url.setAuthority(host);
    return url;
}

bool CCloudEndpoints::isAllowedTarget(const QUrl &url)
{
    if (!url.isValid() || !url.userInfo().isEmpty())
        return false;
    for (const QString &host : {apiHost(), contentHost(), webHost()}) {
        const QUrl base = baseUrl(host);
        if (url.scheme() == base.scheme()
            && url.host().compare(base.host(), Qt::CaseInsensitive) == 0
            && url.port(base.scheme() == QLatin1String("https") ? 443 : 80)
                   == base.port(base.scheme() == QLatin1String("https") ? 443 : 80))
            return true;
    }
    return false;
}
