/*
 * Fetches a web address synchronously: run() starts a Qt request, spins a local event loop until
 * the reply finishes, and passes the body to a sink (memory for get() and headers(), a file for
 * download()). Only one request runs per client at a time, and stop() aborts it from inside that
 * loop. Timers and reply signals all end the request through one fail() that keeps the first
 * reason. Once the loop ends, the result is settled in a fixed order of checks, and the sink is
 * then either finished or discarded.
 */
#include "platform/Http.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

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
    // Defers each query to Qt's system lookup instead of keeping one answer.
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override
    {
        return QNetworkProxyFactory::systemProxyForQuery(query);
    }
};

// Qt gives up past this many redirects, and each one is still checked by redirectAllowed().
constexpr int MaxRedirects = 5;
// What the network layer may hold unread: without a bound it reads a fast server
// into memory as quickly as the socket gives it, however slowly the sink writes.
constexpr qint64 ReadBufferSize = 256 * 1024;

} // namespace

namespace detail {

// Where the body of an answer goes.
class HttpSink {
public:
    // run() calls open() once before the request, write() for each block and then finish() on
    // success or discard() on any failure; a false return leaves its message in the error
    // argument.
    virtual ~HttpSink() = default;
    virtual bool open(QString& error) = 0;
    virtual bool write(const QByteArray& data, QString& error) = 0;
    virtual bool finish(QString& error) = 0;
    virtual void discard() = 0;
};

} // namespace detail

namespace {

// get() moves FBody out only when the result is ok; discard() clears what a failed answer left.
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

// The download goes into a new file of its own, made beside the name it is for,
// which takes that name once it is whole: a link found under the name is
// replaced, never written through, and a download that fails leaves what was
// there.
class FileSink final : public detail::HttpSink {
public:
    explicit FileSink(const QString& path) : FPath(path) {}
    ~FileSink() override { discard(); }
    // The folder is opened once so the part file is made, and later renamed, relative to it. The
    // part name is "." + name + "." + a random base-36 number, and O_EXCL never reuses an existing
    // file. A clash (EEXIST) tries a new name, up to 8 times, and any other error stops at once.
    bool open(QString& error) override
    {
        const QFileInfo info(FPath);
        FFolder = ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (FFolder < 0)
            return failed(error);
        FName = QFile::encodeName(info.fileName());
        for (int attempt = 0; attempt < 8 && FFile < 0; ++attempt) {
            FPart = '.' + FName + '.' + QByteArray::number(QRandomGenerator::system()->generate64(), 36);
            FFile = ::openat(FFolder, FPart.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (FFile < 0 && errno != EEXIST)
                break;
        }
        // The last name tried belongs to a file this sink did not make, so it is cleared to keep
        // discard() from unlinking it. The folder stays open until discard().
        if (FFile < 0) {
            FPart.clear();
            return failed(error);
        }
        return true;
    }
    bool write(const QByteArray& data, QString& error) override
    {
        // ::write may take fewer bytes than offered, so this loops until all are done. EINTR is
        // retried, and a zero return ends the loop as a failure instead of spinning.
        for (qsizetype done = 0; done < data.size();) {
            const ssize_t n = ::write(FFile, data.constData() + done, size_t(data.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return failed(error);
            done += n;
        }
        return true;
    }
    bool finish(QString& error) override
    {
        // The bytes reach the disk before the name does: after a crash the
        // name holds the whole download or the file it replaced. A full disk
        // may show only as the file is synced or closed.
        const int file = std::exchange(FFile, -1);
        const bool synced = ::fsync(file) == 0;
        // FFile is already -1, so a discard() after failure won't close it again, and FPart stays
        // set so discard() unlinks the part file.
        if (::close(file) != 0 || !synced || ::renameat(FFolder, FPart.constData(), FFolder, FName.constData()) != 0)
            return failed(error);
        FPart.clear();
        ::close(std::exchange(FFolder, -1));
        return true;
    }
    // Can run more than once: each handle is reset to -1 and FPart cleared as it is released. The
    // destructor calls it, so a sink that never finished removes its part file.
    void discard() override
    {
        if (FFile >= 0)
            ::close(std::exchange(FFile, -1));
        if (FFolder < 0)
            return;
        if (!FPart.isEmpty())
            ::unlinkat(FFolder, FPart.constData(), 0);
        FPart.clear();
        ::close(std::exchange(FFolder, -1));
    }

private:
    // errno must still hold the failing call's error, so this is called right after that call.
    static bool failed(QString& error)
    {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }

    QString FPath;
    QByteArray FName;
    QByteArray FPart; // the new file's own name while it is written
    int FFolder = -1;
    int FFile = -1;
};

} // namespace

HttpClient::HttpClient() : FManager(std::make_unique<QNetworkAccessManager>()) {}

HttpClient::~HttpClient() = default;

// Both system modes use the same factory. The manual mode is always an HTTP proxy, with
// credentials only when asked, and an unknown mode leaves the manager as it was.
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

QNetworkRequest HttpClient::makeRequest(const QUrl& url, bool reload) const
{
    QNetworkRequest request(url);
    // With the user-verified policy, every redirect reaches the redirected handler in run(), which
    // must allow it before Qt follows it.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(MaxRedirects);
    request.setTransferTimeout(FTransferTimeout);
    if (!FUserAgent.isEmpty())
        request.setHeader(QNetworkRequest::UserAgentHeader, FUserAgent);
    if (reload) {
        // Proxies and caches on the way answer from the server too.
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setRawHeader("Cache-Control", "no-cache");
        request.setRawHeader("Pragma", "no-cache");
    }
    return request;
}

bool HttpClient::redirectAllowed(const QUrl& from, const QUrl& to) const
{
    if (!isWebUrl(to))
        return false;
    if (!FSameServerRedirects)
        return true;
    const auto secure = [](const QUrl& u) { return u.scheme().compare(u"https", Qt::CaseInsensitive) == 0; };
    return (!secure(from) || secure(to)) && from.host().compare(to.host(), Qt::CaseInsensitive) == 0
        && from.port() == to.port();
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
    // A get() has an overall deadline and a size cap, but no throughput floor.
    HttpResult r = run(url, sink, {.maxBytes = FMaxBodySize, .deadline = FDeadline});
    if (r.ok)
        r.body = std::move(sink.FBody);
    return r;
}

HttpResult HttpClient::download(const QUrl& url, const QString& path)
{
    FileSink sink(path);
    // A download has no deadline: a slow but steady transfer goes on as long as each window brings
    // at least FMinThroughput bytes.
    return run(url, sink, {.maxBytes = FMaxDownloadSize, .minBytes = FMinThroughput, .window = FThroughputWindow});
}

HttpResult HttpClient::headers(const QUrl& url)
{
    MemorySink sink;
    // Passing headersOnly also sends the request with the no-cache headers.
    return run(url, sink, {.maxBytes = FMaxBodySize, .deadline = FDeadline, .headersOnly = true});
}

HttpResult HttpClient::run(const QUrl& url, detail::HttpSink& sink, const Limits& limits)
{
    HttpResult r;
    // A call made inside the running loop, such as from a progress callback, returns at once with
    // this error and leaves the running request alone.
    if (FBusy) {
        r.error = QStringLiteral("another request is running");
        return r;
    }
    if (!isWebUrl(url)) {
        r.error = QStringLiteral("not an http or https address");
        return r;
    }
    // Opened before FBusy is set, so an open failure returns with nothing to undo.
    if (!sink.open(r.error))
        return r;

    FBusy = true;
    FStopRequested = false;
    QString failure;
    QNetworkReply* reply = FManager->get(makeRequest(url, limits.headersOnly));
    reply->setReadBufferSize(ReadBufferSize);
    FReply = reply;

    QEventLoop loop;
    QTimer connectTimer;
    connectTimer.setSingleShot(true);
    // Only the first reason is kept, so the abort's own error never hides why it aborted. The
    // abort makes finished fire, which ends the loop.
    const auto fail = [&](const QString& why) {
        if (failure.isEmpty())
            failure = why;
        if (!reply->isFinished())
            reply->abort();
    };
    // The connect timer runs from when the socket starts connecting until the request is sent, so
    // it bounds connecting, not the answer; a timeout of zero or less turns it off.
    QObject::connect(&connectTimer, &QTimer::timeout, reply, [&] { fail(QStringLiteral("connection timed out")); });
    QObject::connect(reply, &QNetworkReply::socketStartedConnecting, &connectTimer, [&] {
        if (FConnectTimeout > 0)
            connectTimer.start(FConnectTimeout);
    });
    QObject::connect(reply, &QNetworkReply::requestSent, &connectTimer, [&] { connectTimer.stop(); });
    QObject::connect(reply, &QNetworkReply::redirected, reply, [&](const QUrl& target) {
        if (redirectAllowed(url, target))
            emit reply->redirectAllowed();
        else
            fail(QStringLiteral("redirect to a refused address"));
    });
    const QString tooLarge = QStringLiteral("answer larger than %1 bytes").arg(limits.maxBytes);
    bool gotHeaders = false;
    // In headers mode, the first 2xx headers record the length, with any value below -1 clamped to
    // -1, and abort the body. Headers of a redirect pass by. Otherwise an announced length over
    // the cap fails before any body is read: with a cap of 1000, a length of 5000 fails.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (limits.headersOnly) {
            if (status >= 200 && status < 300 && !gotHeaders) {
                gotHeaders = true;
                r.length = length.isValid() ? std::max<qint64>(-1, length.toLongLong()) : -1;
                reply->abort();
            }
            return;
        }
        if (status < 300 && length.toLongLong() > limits.maxBytes)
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
    // Each window is judged alone against its own baseline: with minBytes 10000 and window 5000, a
    // window bringing 8000 bytes fails.
    QObject::connect(&window, &QTimer::timeout, reply, [&] {
        if (received - receivedBeforeWindow < limits.minBytes)
            fail(QStringLiteral("fewer than %1 bytes in %2 ms").arg(limits.minBytes).arg(limits.window));
        receivedBeforeWindow = received;
    });
    if (limits.minBytes > 0 && limits.window > 0)
        window.start(limits.window);
    // Progress is reported per block taken: the reply's own progress signal is throttled.
    const auto take = [&](const QByteArray& data) {
        if (received + data.size() > limits.maxBytes) {
            fail(tooLarge);
            return false;
        }
        QString err;
        if (!sink.write(data, err)) {
            fail(err);
            return false;
        }
        received += data.size();
        if (FProgress) {
            const qint64 total = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            FProgress(received, total < 0 ? 0 : total);
        }
        return failure.isEmpty() && !FStopRequested;
    };
    // Error bodies and anything after a failure are read and dropped; otherwise the body is read
    // in blocks of FBlockSize, or all that is available.
    const auto drain = [&] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // The body of an error answer is not what was asked for.
        if (status >= 300 || !failure.isEmpty() || FStopRequested) {
            reply->readAll();
            return;
        }
        while (reply->bytesAvailable() > 0) {
            const QByteArray data = reply->read(FBlockSize > 0 ? FBlockSize : reply->bytesAvailable());
            if (data.isEmpty() || !take(data))
                return;
        }
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, drain);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);

    // A reply that has already finished would never deliver the quit, so exec() would not return.
    if (!reply->isFinished())
        loop.exec();
    // The loop also ends when the application is told to quit.
    if (!reply->isFinished())
        fail(QStringLiteral("the program is ending"));

    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool answered = failure.isEmpty() && reply->error() == QNetworkReply::NoError && r.status >= 200
        && r.status < 300;
    // Data that came with the finish may not have had its own readyRead.
    if (answered && !limits.headersOnly)
        drain(); // what the last readyRead left
    r.stopped = FStopRequested;
    QString err;
    // A stop outranks everything, and the first failure outranks the network error. Headers-only
    // success comes before reply->error(), because its own abort set an error.
    if (r.stopped)
        r.error = QStringLiteral("stopped");
    else if (!failure.isEmpty())
        r.error = failure;
    else if (limits.headersOnly && gotHeaders)
        r.ok = true; // the abort after the headers is no failure
    else if (reply->error() != QNetworkReply::NoError)
        r.error = reply->errorString();
    else if (!answered)
        r.error = QStringLiteral("server answered %1").arg(r.status);
    else if (sink.finish(err))
        r.ok = true;
    else
        r.error = err;
    if (!r.ok)
        sink.discard();

    // Disconnecting keeps the lambdas, which capture this function's locals, from running after it
    // returns. FReply is cleared so stop() no longer aborts this reply.
    FReply = nullptr;
    reply->disconnect();
    reply->deleteLater();
    FBusy = false;
    return r;
}

} // namespace platform
