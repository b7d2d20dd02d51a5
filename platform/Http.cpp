#include "platform/Http.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>

namespace platform {

bool isWebUrl(const QUrl& url)
{
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == u"http" || scheme == u"https";
}

namespace {

// The desktop's proxy configuration, asked per request.
class SystemProxyFactory final : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override
    {
        return QNetworkProxyFactory::systemProxyForQuery(query);
    }
};

constexpr int MaxRedirects = 5;
// What the network layer may hold unread: without a bound it reads a fast server
// into memory as quickly as the socket gives it, however slowly the sink writes.
constexpr qint64 ReadBufferSize = 256 * 1024;

} // namespace

namespace detail {

// Where the body of an answer goes.
class HttpSink {
public:
    virtual ~HttpSink() = default;
    virtual bool open(QString& error) = 0;
    virtual bool write(const QByteArray& data, QString& error) = 0;
    virtual bool finish(QString& error) = 0;
    virtual void discard() = 0;
};

} // namespace detail

namespace {

class MemorySink final : public detail::HttpSink {
public:
    bool open(QString&) override { return true; }
    bool write(const QByteArray& data, QString&) override
    {
        FBody += data;
        return true;
    }
    bool finish(QString&) override { return true; }
    void discard() override { FBody.clear(); }
    QByteArray FBody;
};

class FileSink final : public detail::HttpSink {
public:
    explicit FileSink(const QString& path) : FFile(path) {}
    bool open(QString& error) override
    {
        if (FFile.open(QIODevice::WriteOnly))
            return true;
        error = FFile.errorString();
        return false;
    }
    bool write(const QByteArray& data, QString& error) override
    {
        if (FFile.write(data) == data.size())
            return true;
        error = FFile.errorString();
        return false;
    }
    bool finish(QString& error) override
    {
        if (FFile.commit())
            return true;
        error = FFile.errorString();
        return false;
    }
    void discard() override
    {
        if (FFile.isOpen())
            FFile.cancelWriting();
    }

private:
    QSaveFile FFile;
};

} // namespace

HttpClient::HttpClient() : FManager(std::make_unique<QNetworkAccessManager>()) {}

HttpClient::~HttpClient() = default;

void HttpClient::setProxy(const ProxySettings& proxy)
{
    switch (proxy.mode) {
    case int(ProxyMode::Direct):
        FManager->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        break;
    case int(ProxyMode::System):
    case int(ProxyMode::SystemNoDiscovery):
        FManager->setProxyFactory(new SystemProxyFactory); // the manager owns it
        break;
    case int(ProxyMode::Manual): {
        QNetworkProxy p(QNetworkProxy::HttpProxy, proxy.host, proxy.port);
        if (proxy.authenticate) {
            p.setUser(proxy.user);
            p.setPassword(proxy.password);
        }
        FManager->setProxy(p);
        break;
    }
    default:
        break;
    }
}

QNetworkRequest HttpClient::makeRequest(const QUrl& url) const
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(MaxRedirects);
    request.setTransferTimeout(FTransferTimeout);
    if (!FUserAgent.isEmpty())
        request.setHeader(QNetworkRequest::UserAgentHeader, FUserAgent);
    return request;
}

void HttpClient::stop()
{
    if (!FBusy)
        return;
    FStopRequested = true;
    if (FReply)
        FReply->abort();
}

HttpResult HttpClient::get(const QUrl& url)
{
    MemorySink sink;
    HttpResult r = run(url, sink, {.maxBytes = FMaxBodySize, .deadline = FDeadline});
    if (r.ok)
        r.body = std::move(sink.FBody);
    return r;
}

HttpResult HttpClient::download(const QUrl& url, const QString& path)
{
    FileSink sink(path);
    return run(url, sink, {.maxBytes = FMaxDownloadSize, .minBytes = FMinThroughput, .window = FThroughputWindow});
}

HttpResult HttpClient::run(const QUrl& url, detail::HttpSink& sink, const Limits& limits)
{
    HttpResult r;
    if (FBusy) {
        r.error = QStringLiteral("another request is running");
        return r;
    }
    if (!isWebUrl(url)) {
        r.error = QStringLiteral("not an http or https address");
        return r;
    }
    if (!sink.open(r.error))
        return r;

    FBusy = true;
    FStopRequested = false;
    QString failure;
    QNetworkReply* reply = FManager->get(makeRequest(url));
    reply->setReadBufferSize(ReadBufferSize);
    FReply = reply;

    QEventLoop loop;
    QTimer connectTimer;
    connectTimer.setSingleShot(true);
    const auto fail = [&](const QString& why) {
        if (failure.isEmpty())
            failure = why;
        if (!reply->isFinished())
            reply->abort();
    };
    QObject::connect(&connectTimer, &QTimer::timeout, reply, [&] { fail(QStringLiteral("connection timed out")); });
    QObject::connect(reply, &QNetworkReply::socketStartedConnecting, &connectTimer, [&] {
        if (FConnectTimeout > 0)
            connectTimer.start(FConnectTimeout);
    });
    QObject::connect(reply, &QNetworkReply::requestSent, &connectTimer, [&] { connectTimer.stop(); });
    QObject::connect(reply, &QNetworkReply::redirected, reply, [&](const QUrl& target) {
        if (isWebUrl(target))
            emit reply->redirectAllowed();
        else
            fail(QStringLiteral("redirect to a refused address"));
    });
    const QString tooLarge = QStringLiteral("answer larger than %1 bytes").arg(limits.maxBytes);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() < 300 && announced > limits.maxBytes)
            fail(tooLarge);
    });
    // The silence limit lets a trickle go on for ever: a get() has a deadline,
    // a download a least amount per window.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, [&] {
        fail(QStringLiteral("no complete answer within %1 ms").arg(limits.deadline));
    });
    if (limits.deadline > 0)
        deadline.start(limits.deadline);
    qint64 received = 0;
    qint64 receivedBeforeWindow = 0;
    QTimer window;
    QObject::connect(&window, &QTimer::timeout, reply, [&] {
        if (received - receivedBeforeWindow < limits.minBytes)
            fail(QStringLiteral("fewer than %1 bytes in %2 ms").arg(limits.minBytes).arg(limits.window));
        receivedBeforeWindow = received;
    });
    if (limits.minBytes > 0 && limits.window > 0)
        window.start(limits.window);
    // Progress is reported per block read: the reply's own progress signal is throttled.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray data = reply->readAll();
        // The body of an error answer is not what was asked for.
        if (status >= 300 || data.isEmpty() || !failure.isEmpty())
            return;
        if (received + data.size() > limits.maxBytes) {
            fail(tooLarge);
            return;
        }
        QString err;
        if (!sink.write(data, err)) {
            fail(err);
            return;
        }
        received += data.size();
        if (FProgress) {
            const qint64 total = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            FProgress(received, total < 0 ? 0 : total);
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);

    if (!reply->isFinished())
        loop.exec();
    // The loop also ends when the application is told to quit.
    if (!reply->isFinished())
        fail(QStringLiteral("the program is ending"));

    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.stopped = FStopRequested;
    if (r.stopped)
        r.error = QStringLiteral("stopped");
    else if (!failure.isEmpty())
        r.error = failure;
    else if (reply->error() != QNetworkReply::NoError)
        r.error = reply->errorString();
    else if (r.status < 200 || r.status >= 300)
        r.error = QStringLiteral("server answered %1").arg(r.status);
    else {
        const QByteArray rest = reply->readAll();
        QString err;
        if (received + rest.size() > limits.maxBytes)
            r.error = tooLarge;
        else if ((rest.isEmpty() || sink.write(rest, err)) && sink.finish(err))
            r.ok = true;
        else
            r.error = err;
    }
    if (!r.ok)
        sink.discard();

    FReply = nullptr;
    reply->disconnect();
    reply->deleteLater();
    FBusy = false;
    return r;
}

} // namespace platform
