/*
 * Tests platform::HttpClient against a LoopbackHttpServer on the local machine. Before each test
 * the fixture starts the server, checks the temporary directory, sets a direct proxy and sets a
 * transfer timeout of 5000. Each test then sets routes on the server that control status, body,
 * headers, chunk size, delays, stalls and cut-offs. It calls get, download or headers, and checks
 * the HttpResult fields ok, status, body, error, stopped and length. It also checks the requests
 * the server recorded and the files left in the directory, which is how refused requests and kept
 * old files are shown.
 */
#include "platform/Http.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/LoopbackHttpServer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>


using platform::HttpClient;
using Route = LoopbackHttpServer::Route;

namespace {

class HttpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every test depends on the server listening and on the directory existing, so either
        // failing stops the test at once.
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(dir.isValid());
        // Direct mode is set so that proxy variables of the environment cannot redirect requests;
        // the system-proxy test shows that Direct ignores them.
        platform::ProxySettings direct;
        direct.mode = int(platform::ProxyMode::Direct);
        client.setProxy(direct);
        client.setTransferTimeout(5000);
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    // A file that cannot be opened reads as "<missing>", so a check against an empty body cannot
    // pass by accident.
    static QByteArray readFile(const QString& p)
    {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    LoopbackHttpServer server;
    HttpClient client;
    QTemporaryDir dir;
};

TEST_F(HttpTest, GetReturnsTheBodyAndSendsHttp11)
{
    server.setRoute("/upd/update.php", "<MIRVTL/>");
    const auto r = client.get(server.url("upd/update.php"));
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "<MIRVTL/>");
    // Exactly one request reached the server, with the path sent as given in the URL.
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].method, "GET");
    EXPECT_EQ(server.requests()[0].target, "/upd/update.php");
}

TEST_F(HttpTest, ErrorStatusesFailWithoutABody)
{
    // 302 is among the failures: a redirect with no Location header is not followed and counts as
    // an error.
    for (const int status : {404, 500, 302}) {
        server.setRoute("/x", Route{status, "error page"});
        const auto r = client.get(server.url("x"));
        EXPECT_FALSE(r.ok) << status;
        EXPECT_EQ(r.status, status);
        // The body the server sent with the error status is not passed on.
        EXPECT_TRUE(r.body.isEmpty());
    }
}

TEST_F(HttpTest, OnlyWebAddressesAreFetched)
{
    QFile secret(path("secret.txt"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("secret");
    secret.close();
    // A file URL of an existing file, qrc, data, ftp, a relative path and an empty string: none is
    // an http address.
    for (const QString& u : {QUrl::fromLocalFile(secret.fileName()).toString(), QStringLiteral("qrc:/x"),
                             QStringLiteral("data:text/plain,hello"), QStringLiteral("ftp://127.0.0.1/x"),
                             QStringLiteral("/relative/path"), QString()}) {
        const auto r = client.get(QUrl(u));
        EXPECT_FALSE(r.ok) << u.toStdString();
        EXPECT_TRUE(r.body.isEmpty());
        // download refuses the same addresses, and no output file is created.
        EXPECT_FALSE(client.download(QUrl(u), path("out")).ok);
    }
    EXPECT_FALSE(QFile::exists(path("out")));
    // The refusal happens before any connection, since the server recorded nothing.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(HttpTest, RedirectToAnotherSchemeIsRefused)
{
    Route r{302, {}};
    // A redirect to a file URL fails even though the first request succeeded.
    r.headers = {{"Location", "file:///etc/passwd"}};
    server.setRoute("/moved", r);
    EXPECT_FALSE(client.get(server.url("moved")).ok);

    // The same redirect route pointing to an http address on the server is followed to the body at
    // /final.
    r.headers = {{"Location", server.url("final").toEncoded()}};
    server.setRoute("/moved", r);
    server.setRoute("/final", "here");
    const auto ok = client.get(server.url("moved"));
    EXPECT_TRUE(ok.ok);
    EXPECT_EQ(ok.body, "here");
}

TEST_F(HttpTest, StalledAnswerEndsAtTheTransferTimeout)
{
    Route r{200, QByteArray(1000, 'x')};
    // The server sends 10 of the 1000 bytes and then goes silent, so the 300 transfer timeout ends
    // the request.
    r.stallAfter = 10;
    server.setRoute("/stall", r);
    client.setTransferTimeout(300);
    const auto got = client.get(server.url("stall"));
    EXPECT_FALSE(got.ok);
    EXPECT_FALSE(got.error.isEmpty());
    EXPECT_FALSE(client.download(server.url("stall"), path("pkg")).ok);
    // A download that times out leaves no file behind.
    EXPECT_FALSE(QFile::exists(path("pkg")));
}

TEST_F(HttpTest, BodyLargerThanTheLimitFails)
{
    server.setRoute("/big", QByteArray(5000, 'b'));
    // The body limit for get is 4096, below the 5000 bytes sent, so get fails while download
    // succeeds under its own limit.
    client.setMaxBodySize(4096);
    EXPECT_FALSE(client.get(server.url("big")).ok);
    // A download goes to disk and has a limit of its own.
    EXPECT_TRUE(client.download(server.url("big"), path("big")).ok);
    EXPECT_EQ(readFile(path("big")).size(), 5000);
}

TEST_F(HttpTest, DownloadLargerThanItsCapFailsAndLeavesTheOldFile)
{
    // A server that never stops sending must not fill the memory or the disk.
    const qint64 cap = 100 * 1024;
    client.setMaxDownloadSize(cap);
    // The cap is 102400 bytes. An announced larger length, an unannounced larger body, one byte
    // over the cap and exactly the cap are tried; only the last succeeds, so the cap is inclusive.
    const struct {
        const char* what;
        qint64 size;
        bool announced;
        bool ok;
    } cases[] = {
        {"announced, larger", 3 * cap, true, false},
        {"unannounced, larger", 3 * cap, false, false},
        {"unannounced, one byte more", cap + 1, false, false},
        {"exactly the cap", cap, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Route r{200, QByteArray(c.size, 'e')};
        // Without a sent length, the client can only find the excess while the data streams.
        r.sendLength = c.announced;
        // 16 KiB chunks: the cap of 100 KiB is reached partway through the seventh chunk.
        r.chunkSize = 16 * 1024;
        server.setRoute("/endless", r);
        // A 3-byte old file is written first; a failed download must leave it untouched, as the
        // size check of 3 shows.
        QFile old(path("pkg"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        const auto res = client.download(server.url("endless"), path("pkg"));
        EXPECT_EQ(res.ok, c.ok) << res.error.toStdString();
        EXPECT_EQ(readFile(path("pkg")).size(), c.ok ? c.size : 3);
        // Hidden files are listed too, so a leftover temporary file of any kind would show up.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"pkg"});
    }
}

TEST_F(HttpTest, TrickledAnswerEndsAtTheDeadline)
{
    // One byte at a time: the silence limit never fires.
    Route r{200, QByteArray(200, 't')};
    // 200 bytes at one byte per 50 ms take about 10 seconds, but each byte arrives well within the
    // transfer timeout.
    r.chunkSize = 1;
    r.chunkDelayMs = 50;
    server.setRoute("/trickle", r);
    // The overall deadline of 500 ends the request long before the body is complete.
    client.setDeadline(500);
    const auto got = client.get(server.url("trickle"));
    EXPECT_FALSE(got.ok);
    EXPECT_TRUE(got.body.isEmpty());
    EXPECT_FALSE(got.error.isEmpty());
}

TEST_F(HttpTest, DownloadGoesOnWhileItProgressesAndEndsWhenItCrawls)
{
    // The throughput floor applies to downloads; crawl sends 20 bytes a second, which stays below
    // it.
    client.setMinThroughput(1000, 300);
    // The deadline of get() is not for downloads.
    client.setDeadline(100);

    Route crawl{200, QByteArray(200, 'c')};
    crawl.chunkSize = 1;
    crawl.chunkDelayMs = 50;
    server.setRoute("/crawl", crawl);
    EXPECT_FALSE(client.download(server.url("crawl"), path("crawl")).ok);
    EXPECT_FALSE(QFile::exists(path("crawl")));

    const QByteArray body(128 * 1024, 's');
    Route slow{200, body};
    // 4 KiB every 20 ms is about 200 KiB a second, so 128 KiB takes about 640 ms: past the
    // deadline but above the throughput floor.
    slow.chunkSize = 4 * 1024;
    slow.chunkDelayMs = 20;
    server.setRoute("/slow", slow);
    const auto res = client.download(server.url("slow"), path("slow"));
    EXPECT_TRUE(res.ok) << res.error.toStdString();
    EXPECT_EQ(readFile(path("slow")), body);
}

TEST_F(HttpTest, DownloadStreamsWithProgressAndReplacesTheFile)
{
    const QByteArray body(300 * 1024, 'p');
    Route r{200, body};
    // 300 KiB in 64 KiB chunks arrives in five parts, the last of 44 KiB.
    r.chunkSize = 64 * 1024;
    r.chunkDelayMs = 5;
    server.setRoute("/pkg.rar", r);
    QFile old(path("pkg.rar"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();

    QList<QPair<qint64, qint64>> progress;
    // Each progress report is recorded as read bytes and total bytes.
    client.setProgressHandler([&](qint64 read, qint64 total) { progress.push_back({read, total}); });
    const auto res = client.download(server.url("pkg.rar"), path("pkg.rar"));
    ASSERT_TRUE(res.ok) << res.error.toStdString();
    EXPECT_EQ(readFile(path("pkg.rar")), body);
    ASSERT_GE(progress.size(), 2);
    // The last report has read equal to total, both the full size, and reads never go down.
    EXPECT_EQ(progress.last(), (QPair<qint64, qint64>(body.size(), body.size())));
    for (qsizetype i = 1; i < progress.size(); ++i)
        EXPECT_GE(progress[i].first, progress[i - 1].first);
}

TEST_F(HttpTest, ProgressWithoutLengthReportsZeroTotal)
{
    Route r{200, QByteArray(2000, 'n')};
    // With no length sent, every progress report gives a total of 0.
    r.sendLength = false;
    server.setRoute("/nolen", r);
    QList<qint64> totals;
    client.setProgressHandler([&](qint64, qint64 total) { totals.push_back(total); });
    EXPECT_TRUE(client.get(server.url("nolen")).ok);
    ASSERT_FALSE(totals.isEmpty());
    for (const qint64 t : totals)
        EXPECT_EQ(t, 0);
}

TEST_F(HttpTest, ServerStoppingMidBodyLeavesThePreviousFile)
{
    Route r{200, QByteArray(100000, 'z')};
    // The server closes the connection after 5000 of the 100000 bytes.
    r.stopAfter = 5000;
    server.setRoute("/cut", r);
    QFile old(path("cut"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("previous");
    old.close();
    EXPECT_FALSE(client.download(server.url("cut"), path("cut")).ok);
    EXPECT_EQ(readFile(path("cut")), "previous");
    // The previous content is kept, and only the one file remains in the directory.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1) << "no temporary file left behind";
}

TEST_F(HttpTest, StopEndsTheTransferAndWritesNothing)
{
    Route r{200, QByteArray(400 * 1024, 's')};
    r.chunkSize = 16 * 1024;
    r.chunkDelayMs = 20;
    server.setRoute("/slow", r);
    // stop is called from the progress handler on the first report of data.
    client.setProgressHandler([&](qint64 read, qint64) {
        if (read > 0)
            client.stop();
    });
    const auto res = client.download(server.url("slow"), path("slow"));
    EXPECT_FALSE(res.ok);
    // A stopped download reports stopped as well as failure, and writes no file.
    EXPECT_TRUE(res.stopped);
    EXPECT_FALSE(QFile::exists(path("slow")));
}

TEST_F(HttpTest, CallFromInsideARunningCallIsRefused)
{
    Route r{200, "outer"};
    // The outer request waits 1000 before answering, so the 50 timer fires while get is still
    // running its event loop.
    r.delayMs = 1000;
    server.setRoute("/outer", r);
    server.setRoute("/inner", "inner");
    platform::HttpResult inner;
    QTimer::singleShot(50, [&] { inner = client.get(server.url("inner")); });
    const auto outer = client.get(server.url("outer"));
    EXPECT_TRUE(outer.ok);
    EXPECT_EQ(outer.body, "outer");
    EXPECT_FALSE(inner.ok);
    // The nested get is refused before it sends anything, and the client is idle again afterward.
    EXPECT_EQ(server.requestCount("/inner"), 0);
    EXPECT_FALSE(client.busy());
}

TEST_F(HttpTest, ManualProxyCarriesTheRequest)
{
    // The loopback server plays the proxy: it sees the absolute address.
    platform::ProxySettings proxy;
    proxy.mode = int(platform::ProxyMode::Manual);
    proxy.host = QStringLiteral("127.0.0.1");
    // The proxy is the loopback server itself, so it receives the request meant for another host.
    proxy.port = server.port();
    client.setProxy(proxy);
    server.setRoute("/via", "proxied");
    const auto r = client.get(QUrl(QStringLiteral("http://update.example/via")));
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.body, "proxied");
    ASSERT_EQ(server.requests().size(), 1);
    // Through a proxy the request target is the absolute URL, not the path alone.
    EXPECT_EQ(server.requests()[0].target, "http://update.example/via");
    // With no credentials given, no proxy-authorization header is sent.
    EXPECT_FALSE(server.requests()[0].headers.contains("proxy-authorization"));
}

} // namespace

namespace {

TEST_F(HttpTest, SystemProxyModeFollowsTheDesktopSettings)
{
    // Without a desktop, the system settings are the proxy variables of the environment.
    const QByteArray saved = qgetenv("http_proxy");
    qputenv("http_proxy", server.baseUrl().toUtf8());
    server.setRoute("/sys", "via the system proxy");
    // Both System and SystemNoDiscovery take the proxy from the environment here.
    for (const int mode : {int(platform::ProxyMode::System), int(platform::ProxyMode::SystemNoDiscovery)}) {
        // Requests are cleared for each mode so that the count of one checks that mode alone.
        server.clearRequests();
        platform::ProxySettings proxy;
        proxy.mode = mode;
        client.setProxy(proxy);
        const auto r = client.get(QUrl(QStringLiteral("http://update.example/sys")));
        EXPECT_TRUE(r.ok) << mode << r.error.toStdString();
        ASSERT_EQ(server.requests().size(), 1) << mode;
        EXPECT_EQ(server.requests()[0].target, "http://update.example/sys");
    }
    // Direct ignores them.
    server.clearRequests();
    platform::ProxySettings direct;
    direct.mode = int(platform::ProxyMode::Direct);
    client.setProxy(direct);
    EXPECT_TRUE(client.get(server.url("sys")).ok);
    ASSERT_EQ(server.requests().size(), 1);
    // A path-only target shows the request went straight to the server, not through the proxy.
    EXPECT_EQ(server.requests()[0].target, "/sys");
    if (saved.isNull())
        qunsetenv("http_proxy");
    else
        qputenv("http_proxy", saved);
}

} // namespace

namespace {

TEST_F(HttpTest, ProxyCredentialsAreSentOnlyWhenAuthenticationIsOn)
{
    LoopbackHttpServer::Route r(200, "behind the proxy");
    // The route answers only when the proxy-authorization header equals Basic with the base64 of
    // the user name and password set below.
    r.proxyAuthorization = "Basic " + QByteArray("agent:s3cret").toBase64();
    server.setRoute("/auth", r);
    platform::ProxySettings proxy;
    proxy.mode = int(platform::ProxyMode::Manual);
    proxy.host = QStringLiteral("127.0.0.1");
    proxy.port = server.port();
    proxy.user = QStringLiteral("agent");
    proxy.password = QStringLiteral("s3cret");

    // Credentials are set but authentication is off: they are not sent, the request fails, and the
    // error text leaves out the password.
    proxy.authenticate = false;
    client.setProxy(proxy);
    const auto refused = client.get(QUrl(QStringLiteral("http://update.example/auth")));
    EXPECT_FALSE(refused.ok);
    EXPECT_FALSE(refused.error.contains(QStringLiteral("s3cret")));
    for (const auto& req : server.requests())
        EXPECT_FALSE(req.headers.contains("proxy-authorization"));

    // With authentication on, the same settings carry the request to its body.
    proxy.authenticate = true;
    client.setProxy(proxy);
    const auto ok = client.get(QUrl(QStringLiteral("http://update.example/auth")));
    EXPECT_TRUE(ok.ok) << ok.error.toStdString();
    EXPECT_EQ(ok.body, "behind the proxy");
}

} // namespace

namespace {

TEST_F(HttpTest, BlocksAreTakenAndReportedOneByOneAndAStopEndsAfterTheBlock)
{
    // 10540 bytes sent in 3000-byte chunks are read in blocks of 1024, so every step in progress
    // is between 1 and 1024 bytes.
    const QByteArray body(10 * 1024 + 300, 'b');
    Route r{200, body};
    r.chunkSize = 3000;
    r.chunkDelayMs = 5;
    server.setRoute("/n.rar", r);
    client.setBlockSize(1024);
    std::vector<qint64> reads;
    client.setProgressHandler([&](qint64 read, qint64) { reads.push_back(read); });
    ASSERT_TRUE(client.download(server.url("n.rar"), path("n.rar")).ok);
    EXPECT_EQ(readFile(path("n.rar")), body);
    ASSERT_FALSE(reads.empty());
    EXPECT_EQ(reads.back(), body.size());
    for (size_t i = 1; i < reads.size(); ++i) {
        EXPECT_GT(reads[i], reads[i - 1]);
        EXPECT_LE(reads[i] - reads[i - 1], 1024);
    }

    reads.clear();
    // stop is called on the fourth report, and exactly four reports come, so no block is read
    // after it.
    client.setProgressHandler([&](qint64 read, qint64) {
        reads.push_back(read);
        if (reads.size() == 4)
            client.stop();
    });
    const auto stopped = client.download(server.url("n.rar"), path("stopped.rar"));
    EXPECT_TRUE(stopped.stopped);
    EXPECT_EQ(reads.size(), 4u) << "no block is taken after the stop";
    EXPECT_FALSE(QFile::exists(path("stopped.rar")));
}

TEST_F(HttpTest, HeadersGiveTheLengthWithoutTheBody)
{
    Route big{200, QByteArray(200 * 1024, 'h')};
    big.chunkSize = 1024;
    // The route would take 200 blocks of 100 ms to send in full; headers must return long before
    // that.
    big.chunkDelayMs = 100; // the body would take 20 s
    server.setRoute("/size.rar", big);
    client.setUserAgent("KORVALD Download");
    int blocks = 0;
    // Counts progress reports, which stay at 0 because no body is read.
    client.setProgressHandler([&](qint64, qint64) { ++blocks; });
    const auto r = client.headers(server.url("size.rar"));
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.length, 200 * 1024);
    EXPECT_EQ(blocks, 0);
    ASSERT_EQ(server.requests().size(), 1);
    // The request is a GET, sent with cache-control no-cache and the user agent set above.
    EXPECT_EQ(server.requests()[0].method, "GET");
    EXPECT_EQ(server.requests()[0].headers.value("cache-control"), "no-cache");
    EXPECT_EQ(server.requests()[0].headers.value("user-agent"), "KORVALD Download");

    Route unannounced{200, "abc"};
    unannounced.sendLength = false;
    server.setRoute("/nolength", unannounced);
    const auto none = client.headers(server.url("nolength"));
    EXPECT_TRUE(none.ok);
    // A length that is not announced is reported as -1, yet the call still succeeds.
    EXPECT_EQ(none.length, -1);
    server.setRoute("/gone", Route{404, "not here"});
    EXPECT_FALSE(client.headers(server.url("gone")).ok);
}

TEST_F(HttpTest, SameServerRedirectsStayOnTheServerAsked)
{
    LoopbackHttpServer other;
    ASSERT_TRUE(other.start());
    other.setRoute("/x", "elsewhere");
    server.setRoute("/x", "here");
    Route toOther{302, {}};
    toOther.headers = {{"Location", other.url("x").toEncoded()}};
    Route toHere{301, {}};
    toHere.headers = {{"Location", "/x"}};
    server.setRoute("/to-other", toOther);
    server.setRoute("/to-here", toHere);

    // By default a redirect to another server is followed.
    EXPECT_EQ(client.get(server.url("to-other")).body, "elsewhere");
    // Once redirects are restricted to the same server, get and download to the other server fail
    // and write no file.
    client.setSameServerRedirects(true);
    const auto refused = client.get(server.url("to-other"));
    EXPECT_FALSE(refused.ok);
    EXPECT_FALSE(client.download(server.url("to-other"), path("x")).ok);
    EXPECT_FALSE(QFile::exists(path("x")));
    // The other server saw only the single request from the first get.
    EXPECT_EQ(other.requestCount("/x"), 1);
    // A relative redirect to /x on the same server is still followed.
    EXPECT_EQ(client.get(server.url("to-here")).body, "here");
}

TEST_F(HttpTest, DownloadOntoAFullDiskFailsAndKeepsTheOldFile)
{
    const QByteArray body(10 * 1024, 'f');
    server.setRoute("/f.rar", body);
    // Block size 0 and 1024 are both tried against the same write limit.
    for (const qint64 block : {qint64(0), qint64(1024)}) {
        SCOPED_TRACE(block);
        QFile old(path("f.rar"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        client.setBlockSize(block);
        platform::HttpResult r;
        {
            // The file size limit lasts only for the download, so the checks below and the next
            // loop's write are not affected by it.
            const FileSizeLimit fullDisk(4096);
            ASSERT_TRUE(fullDisk.active());
            r = client.download(server.url("f.rar"), path("f.rar"));
        }
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.error.isEmpty());
        EXPECT_EQ(readFile(path("f.rar")), "old");
        // The failed write leaves the old file and no partial or hidden file.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"f.rar"});
    }
}

} // namespace
