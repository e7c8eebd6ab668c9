#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>

class QTcpServer;
class QTcpSocket;

// An HTTP/1.1 server on 127.0.0.1 that stands in for every outside service in tests. Each
// path gets a scripted answer whose switches make it slow, silent, failing, redirecting,
// cut short or hung up on. Every request is logged. One request per connection: answers
// carry "Connection: close". Request bodies may come with a length or chunked.
class CLoopbackHttpServer : public QObject
{
    Q_OBJECT
public:
    struct Response
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "text/html; charset=utf-8";
        QList<QPair<QByteArray, QByteArray>> headers;
        // Non-empty: a redirect to this address (absolute, or a path on this server), with
        // status 302 unless `status` is already a 3xx code.
        QString redirectTo;
        // Answer only after this many milliseconds.
        int delayMs = 0;
        // Read the request and never answer; the connection stays open.
        bool stall = false;
        // >= 0: announce the whole body but send only this many bytes of it, then close.
        int cutOffAfter = -1;
        // Close the connection right after the request, without any answer.
        bool dropConnection = false;
        // No Content-Length header: the body ends when the connection closes (with stallAfter
        // it comes chunked, and the last chunk never does).
        bool omitLength = false;
        // >= 0: send only this many bytes of the body, then keep the connection open silently
        // (a download that starts and then hangs).
        int stallAfter = -1;
    };

    struct Request
    {
        QByteArray method;
        QString target; // path and query as sent
        QString path; // path only
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };

    explicit CLoopbackHttpServer(QObject *parent = nullptr);
    ~CLoopbackHttpServer() override;

    // Listens on 127.0.0.1, on a free port unless one is given.
    bool listen(quint16 port = 0);
    quint16 port() const;
    // Address of `path` on this server, e.g. url("/search?q=x").
    QUrl url(const QString &path = QStringLiteral("/")) const;

    // The answer for a path (without the query). Paths without an answer get 404.
    void setResponse(const QString &path, const Response &response);
    void setResponse(const QString &path,
                     const QByteArray &body,
                     int status = 200,
                     const QByteArray &contentType = "text/html; charset=utf-8");
    // An answer made for each request, for services whose answer depends on what was asked.
    using Handler = std::function<Response(const Request &request)>;
    void setHandler(const QString &path, const Handler &handler);
    void setDefaultResponse(const Response &response);

    const QList<Request> &requests() const { return log; }
    QStringList requestedPaths() const;
    void clearRequests() { log.clear(); }

signals:
    void requestReceived(const QString &target);

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const Response &response);

    QTcpServer *server;
    QHash<QString, Response> responses;
    QHash<QString, Handler> handlers;
    Response fallback;
    QHash<QTcpSocket *, QByteArray> pending;
    QList<Request> log;
};
