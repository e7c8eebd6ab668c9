#pragma once

#include <QNetworkAccessManager>
#include <QSet>
#include <QUrl>

// The network access of the web image search's pages. Only http and https addresses go out
// (the visible browser also reads data written into a page itself; local files, ftp and the
// like stay closed). The hidden page that reads search results lets out nothing but the result page it was told
// to load and the redirects that page answers with: its style sheets, frames and objects are
// no business of a reader that only looks for picture addresses.
class CWebPaneNetwork : public QNetworkAccessManager
{
    Q_OBJECT
public:
    enum Policy {
        WebAddresses, // any http or https address
        DocumentOnly // only allowDocument's address and its redirects
    };

    CWebPaneNetwork(Policy policy, QObject *parent);

    // The address the page is about to load (DocumentOnly); forgets earlier ones.
    void allowDocument(const QUrl &url);
    static bool isWebAddress(const QUrl &url);

    // The last refused addresses, in order, for whoever wants to know what a page tried.
    QList<QUrl> refused;

protected:
    QNetworkReply *createRequest(Operation operation,
                                 const QNetworkRequest &request,
                                 QIODevice *outgoingData) override;

private:
    static QUrl key(const QUrl &url);

    Policy policy;
    QSet<QUrl> allowed;
};
