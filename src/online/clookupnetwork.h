#pragma once

#include <QNetworkAccessManager>
#include <QUrl>

// The network access of the online lookup. Package scripts choose the addresses, so the
// manager asks for nothing but http and https (file, data, ftp and every other scheme are
// refused with an error reply), and every address passes through the site address settings
// (CSiteAddresses), which can send a site to another place, e.g. a loopback test server.
// Only permitted sites are asked for (CSiteAddresses::isPermitted), redirections included.
class CLookupNetworkManager : public QNetworkAccessManager
{
    Q_OBJECT
public:
    explicit CLookupNetworkManager(QObject *parent = nullptr);

    static bool isAllowed(const QUrl &url);
    // A site that package scripts may reach (CSiteAddresses::isPermitted, or the catalogue
    // site setting).
    static bool isPermittedSite(const QUrl &url);
    // From now on only addresses of the same site (scheme, host and port, after the site
    // address settings) as `url` are asked for: a page that is read needs nothing from
    // elsewhere. An empty address lifts the restriction.
    void restrictToSiteOf(const QUrl &url);

protected:
    QNetworkReply *createRequest(Operation op,
                                 const QNetworkRequest &request,
                                 QIODevice *outgoingData) override;

private:
    QString site;
};
