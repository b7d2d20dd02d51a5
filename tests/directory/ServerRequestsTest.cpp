/*
 * Tests how the directory talks to its data server: which server an edition uses, how the
 * version-check and article-click addresses are built, how the version day number is written and
 * how the server's date reply is read. The DataVersionCheck fixture starts a loopback HTTP server,
 * points the program folder at a temporary directory and swaps the updater starter for a recorder.
 * TearDown puts both back, so no test leaks its settings into the next. The last test runs with no
 * recorder at all, to check which updater RunUpdater would really start.
 */
#include "directory/ServerRequests.h"

#include "platform/Paths.h"
#include "tests/support/LoopbackHttpServer.h"

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Every address below carries this value as ver=39873.
constexpr double March2009 = 39873; // 1 March 2009 as a day number

TEST(ServerAddress, EditionPicksItsServer)
{
    // GetServerUrl picks by position in this list, so the order matters: the four named editions
    // take the first four entries and any other edition the fifth.
    const QStringList servers{"http://a.example", "http://b.example/", "http://c.example/", "http://d.example/",
                              "http://a.example/"};
    EXPECT_EQ(GetServerUrl("Мирв-ТЛ", servers), "http://a.example");
    // Edition names match whatever their letter case.
    EXPECT_EQ(GetServerUrl("мирв-тл", servers), "http://a.example");
    EXPECT_EQ(GetServerUrl("ВЕКСАЛОТА", servers), "http://b.example/");
    EXPECT_EQ(GetServerUrl("КвилоБУР", servers), "http://c.example/");
    EXPECT_EQ(GetServerUrl("ДоранВик", servers), "http://d.example/");
    EXPECT_EQ(GetServerUrl("Другая", servers), "http://a.example/");
    // An unknown edition with a list too short to hold the fifth entry gets an empty address, not
    // a wrong server.
    EXPECT_EQ(GetServerUrl("Другая", QStringList{"http://a.example"}), QString());
    EXPECT_EQ(DataServerUrls().size(), 5);
}

TEST(ServerAddress, RequestAddresses)
{
    // The address is the base plus "/upd/", then town, userid and ver, in that order.
    EXPECT_EQ(DataVersionUrl("http://a.example", "tula", "123456", March2009).toEncoded(),
              "http://a.example/upd/?town=tula&userid=123456&ver=39873");
    // The other editions' bases end in "/": the path keeps "//".
    EXPECT_EQ(DataVersionUrl("http://b.example/", "tula", "1", March2009).toEncoded(),
              "http://b.example//upd/?town=tula&userid=1&ver=39873");
    // The click address keeps an https base and adds mainid after ver.
    EXPECT_EQ(ArticleClickUrl("https://a.example", "tula", "7", 4711, March2009).toEncoded(),
              "https://a.example/click/chm.php?town=tula&userid=7&ver=39873&mainid=4711");
    // A base with no scheme is taken as http.
    EXPECT_EQ(DataVersionUrl("a.example", "tula", "1", March2009).toEncoded(),
              "http://a.example/upd/?town=tula&userid=1&ver=39873");
    // Values cannot change the query; a Cyrillic key goes as Windows-1251 bytes.
    EXPECT_EQ(DataVersionUrl("http://a.example", "Тула&x=1", "1 2", March2009).toEncoded(),
              "http://a.example/upd/?town=%D2%F3%EB%E0%26x%3D1&userid=1%202&ver=39873");
    EXPECT_FALSE(DataVersionUrl("", "tula", "1", March2009).isValid());
    EXPECT_FALSE(ArticleClickUrl("ftp://a.example", "tula", "1", 1, March2009).isValid());
}

TEST(ServerAddress, VersionIsWrittenLikeTheDataDates)
{
    EXPECT_EQ(VersionText(March2009), "39873");
    EXPECT_EQ(VersionText(39873.5), "39873.5");
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    EXPECT_EQ(VersionText(39873.5), "39873,5");
    EXPECT_EQ(VersionText(123456), "123456");
    QLocale::setDefault(saved);
}

TEST(ServerReply, DataDateInTheReply)
{
    // Surrounding whitespace is trimmed, a point or one comma serves as the decimal sign, and
    // "1,000" reads as 1.0, not as a thousand. Several commas, a leading comma and a non-finite
    // word give no date.
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"40000", 40000},   {" 40000\r\n", 40000}, {"40000.5", 40000.5}, {"100,5", 100.5},
        {"100,25", 100.25}, {"100,25\n", 100.25},  {"", std::nullopt},   {"<html>", std::nullopt},
        {"1,2,3", std::nullopt}, {"1,000", 1.0},   {",5", std::nullopt}, {"inf", std::nullopt},
    };
    for (const auto& [reply, expected] : cases)
        EXPECT_EQ(DataVersionReply(reply), expected) << reply;

    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // Reading the reply does not follow the default locale: both signs still work under a Russian
    // one.
    EXPECT_EQ(DataVersionReply("100,5"), 100.5);
    EXPECT_EQ(DataVersionReply("100.5"), 100.5);
    QLocale::setDefault(saved);
}

class DataVersionCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        savedFolder = platform::programFolder();
        platform::setProgramFolder(folder.path());
        // The recorder notes each start as one space-joined line and reports success without
        // running anything.
        previous = setUpdaterStarter([this](const QString& program, const QStringList& arguments) {
            started.push_back((QStringList{program} + arguments).join(u' '));
            return true;
        });
        // A busy test machine must not turn a good answer into a time-out.
        requests.TimeoutMs = 10000;
    }
    void TearDown() override
    {
        // Restores in the reverse order of SetUp.
        setUpdaterStarter(previous);
        platform::setProgramFolder(savedFolder);
    }

    // The product server's base: no trailing "/".
    QString base() const { return server.baseUrl().chopped(1); }
    bool check(double lastUpdate) { return CheckDataVersion(requests, base(), "tula", "4242", 2009, 3, lastUpdate); }

    QTemporaryDir folder;
    LoopbackHttpServer server;
    TServerRequests requests;
    UpdaterStarter previous;
    QString savedFolder;
    QStringList started;
};

TEST_F(DataVersionCheck, NewerServerDateIsTold)
{
    // 46100 is later than the stored 46000, so the check reports an update.
    server.setRoute("/upd/", "46100");
    EXPECT_TRUE(check(46000));
    EXPECT_TRUE(started.isEmpty()) << "the window starts the updater, once no splash is up";
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].target, "/upd/?town=tula&userid=4242&ver=39873");
}

TEST_F(DataVersionCheck, TheUpdaterIsToldWhetherTheUserAskedForIt)
{
    const QString updater = QDir(folder.path()).filePath("updater");
    EXPECT_TRUE(RunUpdater());
    EXPECT_TRUE(RunUpdater(TUpdaterStart::ByItself));
    EXPECT_EQ(started, (QStringList{updater, updater + " --background"}));
}

TEST_F(DataVersionCheck, NoUpdaterWithoutANewerDate)
{
    struct Case {
        const char* what;
        LoopbackHttpServer::Route route;
        double lastUpdate;
    };
    // Every case must give false: a date that is not newer, a reply that is no number, an error
    // status even when its body is newer, and a 100000-byte body.
    const Case cases[] = {
        {"same date", {200, "46000"}, 46000},
        {"older date", {200, "45000"}, 46000},
        {"empty reply", {200, ""}, 0},
        {"garbage", {200, "<html><body>Обновлений нет</body></html>"}, 0},
        {"error status", {500, "46100"}, 0},
        {"not found", {404, "46100"}, 0},
        {"oversized", {200, QByteArray(100000, '9')}, 0},
    };
    for (const Case& c : cases) {
        server.setRoute("/upd/", c.route);
        EXPECT_FALSE(check(c.lastUpdate)) << c.what;
    }
    EXPECT_TRUE(started.isEmpty());
}

TEST_F(DataVersionCheck, SlowServerIsGivenUp)
{
    // Three slow servers: a late start, two bytes then silence, and one byte every 100 ms, which
    // takes well over the time-out while never falling silent, so the limit has to cover the whole
    // request, not only the gaps between bytes.
    LoopbackHttpServer::Route late{200, "46100"};
    late.delayMs = 3000;
    LoopbackHttpServer::Route stalled{200, "46100"};
    stalled.stallAfter = 2; // "46", then silence
    LoopbackHttpServer::Route trickled{200, "46100          "};
    trickled.chunkSize = 1; // never silent for long, never done in time
    trickled.chunkDelayMs = 100;
    requests.TimeoutMs = 200;
    for (const auto& route : {late, stalled, trickled}) {
        server.setRoute("/upd/", route);
        EXPECT_FALSE(check(0));
    }
    EXPECT_TRUE(started.isEmpty());
}

TEST_F(DataVersionCheck, ServerThatIsDownLeavesEverything)
{
    // The server is stopped when this block closes, leaving an address that nothing answers.
    QString down;
    {
        LoopbackHttpServer gone;
        ASSERT_TRUE(gone.start());
        down = gone.baseUrl().chopped(1);
    }
    EXPECT_FALSE(CheckDataVersion(requests, down, "tula", "1", 2009, 3, 0));
    EXPECT_FALSE(CheckDataVersion(requests, "", "tula", "1", 2009, 3, 0));
    EXPECT_TRUE(started.isEmpty());
}

TEST_F(DataVersionCheck, ReplyKeptWhenTheRequestFails)
{
    // A 500 status makes QueryDataVersion fail and leave the caller's reply as it was.
    server.setRoute("/upd/", {500, "x"});
    QString reply = "before";
    EXPECT_FALSE(requests.QueryDataVersion(base(), "tula", "1", reply, March2009));
    EXPECT_EQ(reply, "before");
}

TEST_F(DataVersionCheck, InvalidDataMonthSendsNothing)
{
    server.setRoute("/upd/", "46100");
    // Month 13 has no day number, so no request is made at all.
    EXPECT_FALSE(CheckDataVersion(requests, base(), "tula", "1", 2009, 13, 0));
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(DataVersionCheck, ArticleOpeningIsReported)
{
    // The click report counts as done with an empty body.
    server.setRoute("/click/chm.php", "");
    QString reply;
    EXPECT_TRUE(requests.ReportArticleOpen(base(), "tula", "4242", reply, 17, March2009));
    ASSERT_EQ(server.requestCount("/click/chm.php"), 1);
    EXPECT_EQ(server.requests()[0].target, "/click/chm.php?town=tula&userid=4242&ver=39873&mainid=17");
}

} // namespace

namespace {

// Without a recorder the updater is started from the program folder only: a
// folder without one starts nothing, whatever PATH holds.
TEST(RunUpdater, OnlyTheProgramFoldersUpdater)
{
    QTemporaryDir folder;
    const QString saved = platform::programFolder();
    platform::setProgramFolder(folder.path());
    const UpdaterStarter previous = setUpdaterStarter({});
    // The temporary program folder has no updater, so nothing starts.
    EXPECT_FALSE(RunUpdater());
    setUpdaterStarter(previous);
    platform::setProgramFolder(saved);
}

} // namespace
