#pragma once

#include <QString>
#include <QUrl>

// Where the cloud-storage service lives and how this program identifies itself to it: the
// API host (account, metadata, folder operations), the content host (file transfers), the
// web host (the page where the user allows access), and the application key and secret.
// They live here and nowhere else. The environment variables SHELFKEEP_CLOUD_API_HOST,
// SHELFKEEP_CLOUD_CONTENT_HOST, SHELFKEEP_CLOUD_WEB_HOST, SHELFKEEP_CLOUD_SCHEME,
// SHELFKEEP_CLOUD_APP_KEY and SHELFKEEP_CLOUD_APP_SECRET override them for a run; tests set
// them directly. A host may carry a port ("127.0.0.1:8080").
//
// The scheme is "https". "http" is honoured only for loopback hosts, so that tests can run a
// plain server on 127.0.0.1; any other host is always spoken to over https.
class CCloudEndpoints
{
public:
    static QString apiHost();
    static QString contentHost();
    static QString webHost();
    static QString scheme();
    static QString appKey();
    static QString appSecret();

    static void setApiHost(const QString &host);
    static void setContentHost(const QString &host);
    static void setWebHost(const QString &host);
    static void setScheme(const QString &scheme);
    static void setAppKey(const QString &key);
    static void setAppSecret(const QString &secret);

    // "<scheme>://<host>" with no path, the scheme as above for that host.
    static QUrl baseUrl(const QString &host);
    // True for a host that may be reached over plain http (127.0.0.1, ::1, localhost).
    static bool isLoopbackHost(const QString &host);
    // True when a redirect may be followed to `url`: one of the three configured hosts (port
    // included), with the scheme that baseUrl gives for it.
    static bool isAllowedTarget(const QUrl &url);
};
