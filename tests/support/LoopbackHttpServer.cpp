/*
 * Serves canned HTTP/1.1 answers on the loopback interface from the test's event loop. Each
 * connection gets a buffer. Every readyRead appends to it and parses each complete request head,
 * records it, picks a route and answers, at once or after a timer. A connection answers one
 * request at a time: the answering flag holds later pipelined requests in the buffer until
 * sendBody finishes and calls serve again. A route can delay, truncate, stall or chunk the answer,
 * or demand proxy credentials.
 */
#include "tests/support/LoopbackHttpServer.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

const char* reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 407: return "Proxy Authentication Required";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

} // namespace

LoopbackHttpServer::LoopbackHttpServer(QObject* parent) : QObject(parent), FServer(new QTcpServer(this))
{
    connect(FServer, &QTcpServer::newConnection, this, &LoopbackHttpServer::accept);
}

LoopbackHttpServer::~LoopbackHttpServer() = default;

bool LoopbackHttpServer::start(quint16 port) { return FServer->listen(QHostAddress::LocalHost, port); }

quint16 LoopbackHttpServer::port() const { return FServer->serverPort(); }

QString LoopbackHttpServer::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/").arg(port()); }

QUrl LoopbackHttpServer::url(const QString& path) const
{
    return QUrl(baseUrl() + (path.startsWith(u'/') ? path.mid(1) : path));
}

void LoopbackHttpServer::setRoute(const QByteArray& path, const Route& route) { FRoutes[path] = route; }

int LoopbackHttpServer::requestCount(const QByteArray& path) const
{
    int n = 0;
    for (const Request& r : FRequests)
        if (r.path == path)
            ++n;
    return n;
}

void LoopbackHttpServer::accept()
{
    // Each socket becomes the server's child, loses its state when destroyed and is deleted after
    // the peer disconnects, which is why the timers below hold it through QPointer.
    while (QTcpSocket* socket = FServer->nextPendingConnection()) {
        socket->setParent(this);
        FStates[socket] = {};
        connect(socket, &QObject::destroyed, this, [this, socket] { FStates.remove(socket); });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void LoopbackHttpServer::serve(QTcpSocket* socket)
{
    Connection* state = &FStates[socket];
    state->buffer += socket->readAll();
    // Loops so that several requests arriving in one read are all parsed, but pauses while an
    // answer is in flight; a head without its blank line waits for more bytes.
    while (!state->answering) {
        const qsizetype end = state->buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = state->buffer.left(end);
        state->buffer.remove(0, end + 4);
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        Request request;
        request.method = first.value(0);
        request.target = first.value(1);
        // Splitting on LF leaves a CR that trimmed removes; lines with no colon or a leading colon
        // are skipped, and a repeated name keeps its last value.
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        QByteArray target = request.target;
        // Through a proxy the target is an absolute address; only its path is kept, so its query
        // no longer takes part in route matching.
        if (target.startsWith("http://") || target.startsWith("https://"))
            target = QUrl::fromEncoded(target).path(QUrl::FullyEncoded).toLatin1();
        request.path = target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?'));
        FRequests.push_back(request);
        if (onRequest)
            onRequest(request);

        // The exact target is tried first, so a route for "/u?x=1" wins over one for "/u"; with
        // neither, the answer is 404.
        Route route{404, "not found"};
        if (FRoutes.contains(target))
            route = FRoutes.value(target);
        else if (FRoutes.contains(request.path))
            route = FRoutes.value(request.path);
        if (route.makeBody)
            route.body = route.makeBody(request);
        // The credential check overrides even a configured or generated body, so a wrong
        // Proxy-Authorization always gets 407.
        if (!route.proxyAuthorization.isEmpty()
            && request.headers.value("proxy-authorization") != route.proxyAuthorization) {
            route = Route(407, "proxy login");
            route.headers = {{"Proxy-Authenticate", "Basic realm=\"proxy\""}};
        }
        state->answering = true;
        if (route.delayMs > 0) {
            QPointer<QTcpSocket> guard(socket);
            QTimer::singleShot(route.delayMs, this, [this, guard, route] {
                if (guard)
                    answer(guard, route);
            });
        } else {
            answer(socket, route);
        }
    }
}

void LoopbackHttpServer::answer(QTcpSocket* socket, const Route& route)
{
    // A body without Content-Length ends only when the connection closes, and a truncated body
    // must close for the client to notice; otherwise the connection stays open for the next
    // request.
    const bool closeAfter = !route.sendLength || route.stopAfter >= 0;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(route.status) + ' ' + reason(route.status) + "\r\n";
    if (route.sendLength)
        head += "Content-Length: " + QByteArray::number(route.body.size()) + "\r\n";
    head += closeAfter ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    for (const auto& [name, value] : route.headers)
        head += name + ": " + value + "\r\n";
    head += "\r\n";
    socket->write(head);

    QByteArray body = route.body;
    // Content-Length still states the full size; with a 20-byte body, stopAfter 5 sends 5 bytes
    // and closes, while stallAfter 5 sends 5 and leaves the socket open and silent.
    if (route.stopAfter >= 0)
        body = body.left(route.stopAfter);
    if (route.stallAfter >= 0)
        body = body.left(route.stallAfter);
    sendBody(socket, body, route, closeAfter);
}

void LoopbackHttpServer::sendBody(QTcpSocket* socket, QByteArray body, const Route& route, bool closeAfter)
{
    // Sends one block now and the rest after the pause, recursing until what is left fits in one
    // block: 10 bytes in blocks of 4 go out as 4, 4 and 2.
    if (route.chunkSize > 0 && body.size() > route.chunkSize) {
        socket->write(body.left(route.chunkSize));
        socket->flush();
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(route.chunkDelayMs, this, [this, guard, rest = body.mid(route.chunkSize), route, closeAfter] {
            if (guard)
                sendBody(guard, rest, route, closeAfter);
        });
        return;
    }
    socket->write(body);
    if (route.stallAfter >= 0)
        return; // silent from here on; the connection stays open
    if (closeAfter) {
        socket->disconnectFromHost();
        return;
    }
    // Only a finished keep-alive answer frees the connection; buffered requests are then served
    // from a zero timer rather than directly, so this call returns first.
    Connection* state = &FStates[socket];
    state->answering = false;
    if (!state->buffer.isEmpty())
        QTimer::singleShot(0, this, [this, guard = QPointer<QTcpSocket>(socket)] {
            if (guard)
                serve(guard);
        });
}
