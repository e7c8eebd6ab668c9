#include "cloopbackhttpserver.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 307:
        return "Temporary Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}
// Decodes a complete chunked body; false while its last chunk has not arrived.
bool readChunkedBody(const QByteArray &data, QByteArray *body)
{
    body->clear();
    int pos = 0;
    for (;;) {
        const int lineEnd = data.indexOf("\r\n", pos);
        if (lineEnd < 0)
            return false;
        bool ok = false;
        const int size = data.mid(pos, lineEnd - pos).split(';').value(0).trimmed().toInt(&ok, 16);
        if (!ok || size < 0)
            return false;
        pos = lineEnd + 2;
        if (size == 0)
            return data.indexOf("\r\n", pos) >= 0; // the (empty) trailer has arrived
        if (data.size() < pos + size + 2)
            return false;
        body->append(data.mid(pos, size));
        pos += size + 2;
    }
}
} // namespace

CLoopbackHttpServer::CLoopbackHttpServer(QObject *parent)
    : QObject(parent)
    , server(new QTcpServer(this))
{
    fallback.status = 404;
    fallback.body = "not found";
    fallback.contentType = "text/plain";
    connect(server, &QTcpServer::newConnection, this, &CLoopbackHttpServer::onNewConnection);
}

CLoopbackHttpServer::~CLoopbackHttpServer() = default;

bool CLoopbackHttpServer::listen(quint16 port)
{
    return server->listen(QHostAddress(QHostAddress::LocalHost), port);
}

quint16 CLoopbackHttpServer::port() const
{
    return server->serverPort();
}

QUrl CLoopbackHttpServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
}

void CLoopbackHttpServer::setResponse(const QString &path, const Response &response)
{
    responses.insert(path, response);
}

void CLoopbackHttpServer::setResponse(const QString &path,
                                      const QByteArray &body,
                                      int status,
                                      const QByteArray &contentType)
{
    Response response;
    response.body = body;
    response.status = status;
    response.contentType = contentType;
    setResponse(path, response);
}

void CLoopbackHttpServer::setHandler(const QString &path, const Handler &handler)
{
    handlers.insert(path, handler);
}

void CLoopbackHttpServer::setDefaultResponse(const Response &response)
{
    fallback = response;
}

QStringList CLoopbackHttpServer::requestedPaths() const
{
    QStringList paths;
    for (const Request &request : log)
        paths.append(request.path);
    return paths;
}

void CLoopbackHttpServer::onNewConnection()
{
    while (QTcpSocket *socket = server->nextPendingConnection()) {
        pending.insert(socket, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            pending.remove(socket);
            socket->deleteLater();
        });
    }
}

void CLoopbackHttpServer::onReadyRead(QTcpSocket *socket)
{
    auto it = pending.find(socket);
    if (it == pending.end()) {
        socket->readAll(); // already answered: ignore anything further
        return;
    }
    it->append(socket->readAll());
    const int headerEnd = it->indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;

    Request request;
    const QList<QByteArray> lines = it->left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = QString::fromLatin1(requestLine.value(1));
    request.path = request.target.section(QLatin1Char('?'), 0, 0);
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines.at(i).indexOf(':');
        if (colon > 0)
            request.headers.insert(lines.at(i).left(colon).trimmed().toLower(),
                                   lines.at(i).mid(colon + 1).trimmed());
    }
    if (request.headers.value("transfer-encoding").toLower().contains("chunked")) {
        if (!readChunkedBody(it->mid(headerEnd + 4), &request.body))
            return; // the body is still on its way
    } else {
        const int bodyLength = request.headers.value("content-length").toInt();
        if (it->size() < headerEnd + 4 + bodyLength)
            return; // the body is still on its way
        request.body = it->mid(headerEnd + 4, bodyLength);
    }
    pending.erase(it);

    log.append(request);
    emit requestReceived(request.target);

    const Response response = handlers.contains(request.path)
                                      ? handlers.value(request.path)(request)
                                      : responses.value(request.path, fallback);
    if (response.dropConnection) {
        socket->abort();
        return;
    }
    if (response.stall)
        return;
    if (response.delayMs > 0) {
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(response.delayMs, Qt::PreciseTimer, this, [this, guard, response] {
            if (guard)
                answer(guard, response);
        });
        return;
    }
    answer(socket, response);
}

void CLoopbackHttpServer::answer(QTcpSocket *socket, const Response &response)
{
    int status = response.status;
    QList<QPair<QByteArray, QByteArray>> headers = response.headers;
    if (!response.redirectTo.isEmpty()) {
        if (status < 300 || status > 399)
            status = 302;
        const QUrl target = url(QStringLiteral("/")).resolved(QUrl(response.redirectTo));
        headers.append({"Location", target.toEncoded()});
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status)
                      + "\r\n";
    head += "Content-Type: " + response.contentType + "\r\n";
    // Without a length a body that stalls comes chunked: otherwise the client could not tell a
    // pause from the end.
    const bool chunked = response.omitLength && response.stallAfter >= 0;
    if (chunked)
        head += "Transfer-Encoding: chunked\r\n";
    else if (!response.omitLength)
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    head += "Connection: close\r\n";
    for (const auto &header : qAsConst(headers))
        head += header.first + ": " + header.second + "\r\n";
    head += "\r\n";
    socket->write(head);
    if (response.stallAfter >= 0) {
        const QByteArray part = response.body.left(response.stallAfter);
        if (chunked)
            socket->write(QByteArray::number(part.size(), 16) + "\r\n" + part + "\r\n");
        else
            socket->write(part);
        socket->flush();
        return;
    }
    if (response.cutOffAfter >= 0) {
        socket->write(response.body.left(response.cutOffAfter));
        socket->disconnectFromHost(); // the client sees the body end early
        return;
    }
    socket->write(response.body);
    socket->disconnectFromHost();
}
