/*
 * Runs TModuleUpdate against a loopback HTTP server. CheckUpdate asks the server chosen by the
 * city's index for "<town key>.upd", parses the answer, and offers the module only when its Ver is
 * above the installed VerAfs or VerNdv. DownloadFile writes an archive to a target file, tells the
 * gauge a maximum in kilobytes and reports each finished block. The fixture gives every test a new
 * server, city folder and update object, so routes, request logs and timeouts set in one test
 * never reach another.
 */
#include "directory/modules/ModuleUpdate.h"
#include "directory/Town.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/RarWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

using Route = LoopbackHttpServer::Route;
using Status = TModuleCheck::Status;

namespace {

class ModuleUpdateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(folder.isValid());
        town.Folder = folder.path();
        town.Options = std::make_unique<TOptions>();
        town.Options->Town = QStringLiteral("kamensk");
        town.Options->VerAfs = 20;
        town.Options->VerNdv = 30;
        // Entry 0 is the server root and entry 1 is its "second/" path. Entries 2 to 4 are empty,
        // so index 2 names no server at all.
        update.Servers = {server.baseUrl(), server.baseUrl() + "second/", "", "", ""};
        // Two seconds limit each transfer and each description fetch, so a broken route fails the
        // test instead of hanging it.
        update.TransferTimeoutMs = 2000;
        update.DescriptionDeadlineMs = 2000;
    }
    // The default path follows the town key "kamensk" set above.
    void describe(const QByteArray& ini, const QByteArray& path = "/kamensk.upd") { server.setRoute(path, ini); }
    QByteArray read(const QString& name) const
    {
        QFile f(QDir(folder.path()).filePath(name));
        // "<missing>" makes a comparison with the expected content fail, instead of matching an
        // empty array.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    LoopbackHttpServer server;
    QTemporaryDir folder;
    TTown town;
    TModuleUpdate update;
};

TEST_F(ModuleUpdateTest, OfferOnlyWhenTheServerHasANewerVersion)
{
    describe("[Afisha]\r\nVer=50\r\nSize=1048576\r\nFile=modules/a.rar\r\nFileNew=modules/a-size.rar\r\n"
             "[Nedv]\r\nVer=30\r\nSize=2000\r\nFile=modules/n.rar\r\n");
    const TModuleCheck afisha = update.CheckUpdate(town, TModuleKind::Afisha);
    // The installed version is 20 and the offered one is 50. A size of 1048576 bytes gives "1024
    // кб", the size text is kept as written, and the base URL is entry 0.
    ASSERT_EQ(afisha.Result, Status::Offer);
    EXPECT_EQ(afisha.Offer.Installed, 20);
    EXPECT_EQ(afisha.Offer.Offered, 50);
    EXPECT_EQ(afisha.Offer.SizeKb, QStringLiteral("1024 кб"));
    EXPECT_EQ(afisha.Offer.SizeText, "1048576");
    EXPECT_EQ(afisha.Offer.UpdateFile, "modules/a.rar");
    EXPECT_EQ(afisha.Offer.UpdateFileNew, "modules/a-size.rar");
    EXPECT_EQ(afisha.Offer.UpdateBaseUrl, server.baseUrl());
    // AfishaTV reads the same [Afisha] section, so it is offered too.
    EXPECT_EQ(update.CheckUpdate(town, TModuleKind::AfishaTV).Result, Status::Offer);
    // The description is read once: nothing of it stays in the city folder.
    EXPECT_FALSE(QFile::exists(QDir(town.Folder).filePath("temp.upd")));
    // The installed real-estate version equals the offered one.
    EXPECT_EQ(update.CheckUpdate(town, TModuleKind::Nedv).Result, Status::NoOffer);
    // One version below the offered one is enough to produce an offer, while an equal version gave
    // NoOffer.
    town.Options->VerNdv = 29;
    EXPECT_EQ(update.CheckUpdate(town, TModuleKind::Nedv).Result, Status::Offer);

    // The first recorded request is the first check's fetch of the description.
    const auto& request = server.requests().front();
    EXPECT_EQ(request.target, "/kamensk.upd");
    EXPECT_EQ(request.headers.value("user-agent"), "MirvTL-Update");
}

TEST_F(ModuleUpdateTest, NoKeyNoServerOrNoDescriptionOffersNothing)
{
    describe("[Afisha]\nVer=50\n");
    // A key made only of spaces counts as no key: no request is sent and nothing is offered.
    town.Options->Town = QStringLiteral("  ");
    EXPECT_EQ(update.CheckUpdate(town, TModuleKind::Afisha).Result, Status::NoOffer);
    EXPECT_TRUE(server.requests().isEmpty());
    town.Options->Town = QStringLiteral("kamensk");

    const struct {
        const char* what;
        Route route;
        Status want;
    } cases[] = {
        {"no such file", Route{404, "<html>Not Found</html>"}, Status::Failed},
        {"a server error", Route{500, "[Afisha]\nVer=99\n"}, Status::Failed},
        {"a garbage answer", Route{200, QByteArray("\x00\xff\xfe garbage [", 13)}, Status::NoOffer},
        {"an error page with status 200", Route{200, "<html><body>Ошибка</body></html>"}, Status::NoOffer},
        {"no version", Route{200, "[Afisha]\nSize=100\nFile=a.rar\n"}, Status::NoOffer},
        {"a version that is no number", Route{200, "[Afisha]\nVer=пятьдесят\n"}, Status::NoOffer},
        {"too long", Route{200, QByteArray(100 * 1024, '[')}, Status::Failed},
    };
    // HTTP error statuses and a 100 KB answer give Failed. A 200 answer without a usable Ver gives
    // NoOffer and no error.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.setRoute("/kamensk.upd", c.route);
        const TModuleCheck check = update.CheckUpdate(town, TModuleKind::Afisha);
        EXPECT_EQ(check.Result, c.want);
        // Error is filled in exactly when the check failed.
        EXPECT_EQ(check.Result == Status::Failed, !check.Error.isEmpty());
        // No description stays behind, whatever the fetch gave.
        EXPECT_FALSE(QFile::exists(QDir(town.Folder).filePath("temp.upd")));
    }
    // A stalled answer ends at the deadline.
    Route stall{200, "[Afisha]\nVer=50\n"};
    stall.stallAfter = 5;
    server.setRoute("/kamensk.upd", stall);
    // With the route stalling and both limits cut to 300 ms, the check ends as Failed instead of
    // waiting.
    update.DescriptionDeadlineMs = 300;
    update.TransferTimeoutMs = 300;
    EXPECT_EQ(update.CheckUpdate(town, TModuleKind::Afisha).Result, Status::Failed);
}

TEST_F(ModuleUpdateTest, TheCitysServerIndexPicksTheAddress)
{
    describe("[Nedv]\nVer=31\n", "/second/kamensk.upd");
    // AfsUrl is the server index. Here it picks entry 1, whose description sits under "/second/",
    // and it does so for Nedv as well.
    town.Options->AfsUrl = 1;
    const TModuleCheck second = update.CheckUpdate(town, TModuleKind::Nedv);
    ASSERT_EQ(second.Result, Status::Offer);
    EXPECT_EQ(second.Offer.UpdateBaseUrl, server.baseUrl() + "second/");
    // An index without a server asks nobody and reports nothing; one out of
    // range takes the first.
    const qsizetype asked = server.requests().size();
    town.Options->AfsUrl = 2;
    // Entry 2 is empty, so no request is sent, the request count stays the same, and the result is
    // NoOffer with no Error.
    const TModuleCheck none = update.CheckUpdate(town, TModuleKind::Nedv);
    EXPECT_EQ(none.Result, Status::NoOffer);
    EXPECT_TRUE(none.Error.isEmpty());
    EXPECT_EQ(server.requests().size(), asked);
    describe("[Nedv]\nVer=32\n");
    // Index 7 is outside 0..4, so entry 0 answers with the new description, Ver=32.
    town.Options->AfsUrl = 7;
    EXPECT_EQ(update.CheckUpdate(town, TModuleKind::Nedv).Offer.Offered, 32);
}

TEST_F(ModuleUpdateTest, DownloadTakesTheGaugeSizeFromTheSizeAddressAndReportsEveryKilobyte)
{
    // The archive is a stored RAR holding one file of 10 * 1024 + 300 = 10540 bytes, and it is
    // sent in pieces of 3000 bytes.
    const QByteArray archive = writeStoredRar({{"ndv.db", QByteArray(10 * 1024 + 300, 'n')}});
    Route slow{200, archive};
    slow.chunkSize = 3000;
    slow.chunkDelayMs = 5;
    server.setRoute("/modules/n.rar", slow);
    // The size address announces 50 KB and is never read further.
    Route sized{200, QByteArray(50 * 1024, 's')};
    // The 50 KB body arrives at 1 KB per 200 ms. Reading it whole would take about ten seconds,
    // well past the two-second transfer limit.
    sized.chunkSize = 1024;
    sized.chunkDelayMs = 200;
    server.setRoute("/modules/n-size.rar", sized);

    int maximum = -1;
    std::vector<qint64> blocks;
    // The first callback receives the gauge maximum in kilobytes, and the second receives the
    // number of kilobyte blocks done so far.
    const TModuleUpdate::TProgress progress{[&](int m) { maximum = m; }, [&](qint64 b) { blocks.push_back(b); }};
    const QString target = QDir(folder.path()).filePath("upd.rar");
    // The described size "999999" would give about 977 KB, but the size address's 50 takes
    // precedence.
    const TModuleDownload d = update.DownloadFile(server.url("modules/n.rar"), server.url("modules/n-size.rar"),
                                                  target, "999999", progress);
    ASSERT_TRUE(d.Ok) << d.Error.toStdString();
    EXPECT_EQ(read("upd.rar"), archive);
    EXPECT_EQ(maximum, 50);
    ASSERT_FALSE(blocks.empty());
    // The last report is the archive size rounded up to whole kilobytes.
    EXPECT_EQ(blocks.back(), (archive.size() + 1023) / 1024);
    // Blocks rise one at a time, even though each piece on the wire carries nearly 3 KB.
    for (size_t i = 1; i < blocks.size(); ++i)
        EXPECT_LE(blocks[i] - blocks[i - 1], 1);

    const auto size = std::find_if(server.requests().begin(), server.requests().end(),
                                   [](const auto& r) { return r.path == "/modules/n-size.rar"; });
    ASSERT_NE(size, server.requests().end());
    // The size request carries its own user-agent and asks for no caching. The archive request,
    // which is the last one recorded, uses the update user-agent.
    EXPECT_EQ(size->headers.value("user-agent"), "KORVALD Download");
    EXPECT_EQ(size->headers.value("cache-control"), "no-cache");
    EXPECT_EQ(server.requests().back().headers.value("user-agent"), "MirvTL-Update");
}

// The descriptions name the archive itself as the size address: asked for its
// size apart, the server sent the archive twice.
TEST_F(ModuleUpdateTest, AnArchiveThatGivesItsOwnSizeIsAskedForOnce)
{
    const QByteArray archive = writeStoredRar({{"ndv.db", QByteArray(6 * 1024, 'n')}});
    server.setRoute("/modules/n.rar", archive);
    std::vector<int> maxima;
    const TModuleUpdate::TProgress progress{[&](int m) { maxima.push_back(m); }, {}};
    const QString target = QDir(folder.path()).filePath("upd.rar");
    // "modules/./n.rar" names the archive's own path once the "." is resolved. The archive is
    // therefore fetched a single time, and its answer also supplies the size.
    const TModuleDownload d = update.DownloadFile(server.url("modules/n.rar"), server.url("modules/./n.rar"), target,
                                                  "1024", progress);
    ASSERT_TRUE(d.Ok) << d.Error.toStdString();
    EXPECT_EQ(server.requestCount("/modules/n.rar"), 1);
    EXPECT_EQ(read("upd.rar"), archive);
    // The described size first, then the one the archive's answer gives.
    EXPECT_EQ(maxima, (std::vector<int>{1, int(std::nearbyint(archive.size() / 1024.0))}));
}

TEST_F(ModuleUpdateTest, WithoutASizeAnswerTheDescribedSizeSetsTheGauge)
{
    server.setRoute("/n.rar", writeStoredRar({{"ndv.db", "n"}}));
    server.setRoute("/gone.rar", Route{404, "no"});
    Route unannounced{200, "abc"};
    unannounced.sendLength = false;
    server.setRoute("/nolength.rar", unannounced);
    const QString target = QDir(folder.path()).filePath("upd.rar");
    // A size address that returns 404, one that sends no length, and no size address at all each
    // fall back to the described size.
    for (const QUrl& sizeUrl : {server.url("gone.rar"), server.url("nolength.rar"), QUrl()}) {
        int maximum = -1;
        const TModuleUpdate::TProgress progress{[&](int m) { maximum = m; }, {}};
        // "5120,0" reads as 5120 bytes with a comma decimal mark, and 5120 / 1024 = 5.
        EXPECT_TRUE(update.DownloadFile(server.url("n.rar"), sizeUrl, target, "5120,0", progress).Ok);
        EXPECT_EQ(maximum, 5) << sizeUrl.toString().toStdString();
    }
    // Neither: the gauge is not told a size; a tiny archive still counts one block.
    int maximum = -1;
    const TModuleUpdate::TProgress progress{[&](int m) { maximum = m; }, {}};
    // With no size address and an empty description, the gauge callback is never called, so
    // maximum keeps its -1.
    EXPECT_TRUE(update.DownloadFile(server.url("n.rar"), {}, target, "", progress).Ok);
    EXPECT_EQ(maximum, -1);
    // 100 bytes is under 1 KB, yet it gives a maximum of 1, not 0.
    EXPECT_TRUE(update.DownloadFile(server.url("n.rar"), {}, target, "100", progress).Ok);
    EXPECT_EQ(maximum, 1);
}

TEST_F(ModuleUpdateTest, FailedOrStoppedDownloadLeavesNoArchive)
{
    // At 40 KB the content is larger than the 32 KB cap used in one case, and longer than the
    // 10000 bytes after which the cut and stall routes stop.
    const QByteArray archive = writeStoredRar({{"ndv.db", QByteArray(40 * 1024, 'n')}});
    LoopbackHttpServer elsewhere;
    ASSERT_TRUE(elsewhere.start());
    elsewhere.setRoute("/n.rar", archive);
    Route away{302, {}};
    // This redirect points to the archive on a second server. The count checked at the end shows
    // that this server is never asked.
    away.headers = {{"Location", elsewhere.url("n.rar").toEncoded()}};
    Route here{302, {}};
    here.headers = {{"Location", server.url("moved/n.rar").toEncoded()}};
    server.setRoute("/moved/n.rar", archive);
    Route cut{200, archive};
    // stopAfter ends the answer after 10000 bytes, while stallAfter keeps the connection open
    // without sending more.
    cut.stopAfter = 10000;
    Route stall{200, archive};
    stall.stallAfter = 10000;
    Route big{200, archive};
    // Without a length, the cap can only be noticed while the body is being read.
    big.sendLength = false;
    Route slow{200, archive};
    slow.chunkSize = 1024;
    slow.chunkDelayMs = 10;

    const QString target = QDir(folder.path()).filePath("upd.rar");
    const struct {
        const char* what;
        Route route;
        bool ok;
        bool stopAfterBlocks;
    } cases[] = {
        {"an error page", Route{404, "<html>Not Found</html>"}, false, false},
        {"a redirect to another server", away, false, false},
        {"a redirect on the same server", here, true, false},
        {"cut short", cut, false, false},
        {"never ending", stall, false, false},
        {"larger than the cap", big, false, false},
        {"stopped in the middle", slow, false, true},
    };
    // Cutting the limit to 300 ms keeps the stalled case short.
    update.TransferTimeoutMs = 300;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An older archive is written first. Since the target exists afterwards only on success, a
        // failed download removes that older file as well.
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("archive of the last update");
        old.close();
        // Only the case with no length gets the 32 KB cap. All other cases get 1 MiB, which is
        // above the archive size.
        update.MaxArchiveSize = QByteArrayView(c.what) == "larger than the cap" ? 32 * 1024 : 1 << 20;
        server.setRoute("/n.rar", c.route);
        qint64 seen = 0;
        TModuleUpdate::TProgress progress;
        progress.Block = [&](qint64 blocks) {
            seen = blocks;
            // Stop is called from inside the block callback once three blocks have been reported.
            if (c.stopAfterBlocks && blocks >= 3)
                update.Stop();
        };
        // There is no size address and no described size, so only the block reports are checked
        // here.
        const TModuleDownload d = update.DownloadFile(server.url("n.rar"), {}, target, {}, progress);
        EXPECT_EQ(d.Ok, c.ok) << d.Error.toStdString();
        EXPECT_EQ(d.Stopped, c.stopAfterBlocks);
        EXPECT_EQ(QFile::exists(target), c.ok);
        if (c.stopAfterBlocks) {
            EXPECT_EQ(seen, 3) << "the download ends after the block it was stopped in";
        }
    }
    EXPECT_EQ(elsewhere.requestCount("/n.rar"), 0);
}

} // namespace
