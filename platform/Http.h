#pragma once
// The HTTP client of both programs: synchronous calls over QNetworkAccessManager
// that run a local event loop while they wait, so windows stay responsive. One
// call at a time: a call made from inside another one's event loop is refused.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QEventLoop;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace platform {

namespace detail {
class HttpSink;
}

// How requests reach the network; the numbers are the values the settings store.
enum class ProxyMode {
    Direct = 0,
    System = 1,            // the desktop's configured proxy
    SystemNoDiscovery = 2, // the same on Linux, which has no automatic discovery
    Manual = 3,            // the proxy named in ProxySettings
};

struct ProxySettings {
    int mode = int(ProxyMode::System); // an unknown value keeps the access type unchanged
    QString host;
    quint16 port = 8080;
    // The user name and password are sent only when `authenticate` is on.
    bool authenticate = false;
    QString user;
    QString password;
};

struct HttpResult {
    bool ok = false;    // a complete answer with a status below 300
    int status = 0;     // the HTTP status, 0 when no answer came
    QByteArray body;    // get() only
    QString error;      // why it failed, for logs and messages; never holds credentials
    bool stopped = false; // ended by stop()
    qint64 length = -1; // headers() only: the announced Content-Length, -1 when none
};

// The only addresses the client fetches: absolute http and https URLs with a host.
bool isWebUrl(const QUrl& url);

class HttpClient {
public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // From the start of the TCP connection until the request is sent.
    void setConnectTimeout(int ms) { FConnectTimeout = ms; }
    // Longest silence while the answer is read; 0 waits for ever, so keep it set.
    void setTransferTimeout(int ms) { FTransferTimeout = ms; }
    // Longest a get() may take in all, however the server trickles its answer;
    // 0: no limit beyond the other time-outs.
    void setDeadline(int ms) { FDeadline = ms; }
    // Largest body get() keeps in memory; larger answers fail.
    void setMaxBodySize(qint64 bytes) { FMaxBodySize = bytes; }
    // Largest answer a download writes; a larger one fails as soon as it is
    // announced or read, and leaves no file.
    void setMaxDownloadSize(qint64 bytes) { FMaxDownloadSize = bytes; }
    // A download has no deadline: it goes on while it progresses, and fails when
    // fewer than `bytes` arrive within any `windowMs` (`bytes` 0: no such rule).
    void setMinThroughput(qint64 bytes, int windowMs)
    {
        FMinThroughput = bytes;
        FThroughputWindow = windowMs;
    }
    void setProxy(const ProxySettings& proxy);
    void setUserAgent(const QByteArray& agent) { FUserAgent = agent; }
    // Redirects go to any web address (the default), or only to the same host
    // and port and never from https to http: what a download trusts then stays
    // the server it asked.
    void setSameServerRedirects(bool on) { FSameServerRedirects = on; }
    // The answer is taken in blocks of at most `bytes` (0: as it arrives), and
    // the progress handler is told after each, so that a stop from it ends the
    // call after that block.
    void setBlockSize(qint64 bytes) { FBlockSize = bytes; }

    // Called after every block read, for every request: bytes so far and the
    // announced length (0 when the server gives none).
    using ProgressHandler = std::function<void(qint64 read, qint64 total)>;
    void setProgressHandler(ProgressHandler handler) { FProgress = std::move(handler); }

    // GET into memory.
    HttpResult get(const QUrl& url);
    // GET streamed into a new file (owner-only) beside `path`, which takes its
    // name only when the whole answer arrived: a link under that name is replaced,
    // never written through, and on any failure the previous file stays as it
    // was. The size cap and the throughput rule above apply to every call that
    // writes a file.
    HttpResult download(const QUrl& url, const QString& path);
    // GET past every cache whose body is not read: ok with the status and the
    // announced length once the answer's headers came with a status of 2xx.
    HttpResult headers(const QUrl& url);

    // Ends the running call (it fails with `stopped` set); usable from its progress
    // handler or from anything its event loop dispatches.
    void stop();
    bool busy() const { return FBusy; }

private:
    // What bounds one call, besides the time-outs that every call has.
    struct Limits {
        qint64 maxBytes = 0;
        int deadline = 0;
        qint64 minBytes = 0;
        int window = 0;
        bool headersOnly = false;
    };
    HttpResult run(const QUrl& url, detail::HttpSink& sink, const Limits& limits);
    QNetworkRequest makeRequest(const QUrl& url, bool reload) const;
    bool redirectAllowed(const QUrl& from, const QUrl& to) const;

    std::unique_ptr<QNetworkAccessManager> FManager;
    int FConnectTimeout = 10000;
    int FTransferTimeout = 60000;
    int FDeadline = 120000;
    qint64 FMaxBodySize = 32 * 1024 * 1024;
    qint64 FMaxDownloadSize = qint64(2) * 1024 * 1024 * 1024;
    qint64 FMinThroughput = 16 * 1024;
    int FThroughputWindow = 60000;
    QByteArray FUserAgent;
    bool FSameServerRedirects = false;
    qint64 FBlockSize = 0;
    ProgressHandler FProgress;
    bool FBusy = false;
    bool FStopRequested = false;
    QNetworkReply* FReply = nullptr;
};

} // namespace platform
