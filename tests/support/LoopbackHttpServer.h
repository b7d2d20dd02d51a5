#pragma once
// An HTTP/1.1 server on 127.0.0.1 that plays the update server in tests: it
// answers configured routes and records every request it got. It runs on the
// test's own event loop, which the client's synchronous calls keep running.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QUrl>

#include <functional>

class QTcpServer;
class QTcpSocket;

class LoopbackHttpServer : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QByteArray target; // as sent: a path, or an absolute address through a proxy
        QByteArray path;   // without the query
        QMap<QByteArray, QByteArray> headers; // names in lower case
    };
    struct Route {
        Route() = default;
        Route(int status, QByteArray body) : status(status), body(std::move(body)) {}
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        bool sendLength = true;  // without Content-Length the connection closes after the body
        int delayMs = 0;         // before the answer starts
        qint64 stopAfter = -1;   // close the connection after this many body bytes
        qint64 stallAfter = -1;  // send this many body bytes, then go silent
        int chunkSize = 0;       // send the body in blocks of this size...
        int chunkDelayMs = 0;    // ...with this pause between them
        // When set, playing a proxy: a request without this Proxy-Authorization
        // value gets 407 and a Basic challenge.
        QByteArray proxyAuthorization;
        // When set, the body of each answer, made from the request (its query).
        std::function<QByteArray(const Request&)> makeBody;
    };

    explicit LoopbackHttpServer(QObject* parent = nullptr);
    ~LoopbackHttpServer() override;

    // Listens on `port` of 127.0.0.1, a free one when 0.
    bool start(quint16 port = 0);
    quint16 port() const;
    QString baseUrl() const; // "http://127.0.0.1:<port>/"
    QUrl url(const QString& path) const;

    // A route answers the exact target first, else the path without the query.
    void setRoute(const QByteArray& path, const Route& route);
    void setRoute(const QByteArray& path, const QByteArray& body) { setRoute(path, Route{200, body}); }
    void removeRoute(const QByteArray& path) { FRoutes.remove(path); }

    const QList<Request>& requests() const { return FRequests; }
    // Told of every request as it arrives.
    std::function<void(const Request&)> onRequest;
    int requestCount(const QByteArray& path) const;
    void clearRequests() { FRequests.clear(); }

private:
    void accept();
    void serve(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const Route& route);
    void sendBody(QTcpSocket* socket, QByteArray body, const Route& route, bool closeAfter);

    // Per connection: the bytes read so far and whether an answer is being sent.
    struct Connection {
        QByteArray buffer;
        bool answering = false;
    };

    QTcpServer* FServer = nullptr;
    QHash<QTcpSocket*, Connection> FStates;
    QMap<QByteArray, Route> FRoutes;
    QList<Request> FRequests;
};
