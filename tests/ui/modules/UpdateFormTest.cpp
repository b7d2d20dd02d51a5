/*
 * Drives the module update dialog against a loopback HTTP server. The fixture builds a city folder
 * whose real-estate base holds one offer, packs a second base into a stored RAR archive, and
 * serves a description that offers version 40 of that archive. run() shows the dialog through
 * RunModuleUpdate, with a DialogUser pressing the download button, while a hook on the progress
 * bar records each gauge value and whether a button was enabled. Each test then checks the
 * outcome, the recorded messages and the city folder's files. It reads the base through the
 * fixture's own connection, and the Close and Reopen counters show whether the module let go of
 * the base and took it back.
 */
#include "directory/Town.h"
#include "platform/Db.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/FolderSnapshot.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/RarWriter.h"
#include "tests/ui/modules/DialogUser.h"
#include "ui/modules/UpdateForm.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <utility>

using Route = LoopbackHttpServer::Route;

namespace {

// The two message texts the tests compare against what MessageRecorder caught: a finished install,
// and a failed download or failed description.
const QString Done = QStringLiteral("Обновление успешно завершено");
const QString DownloadFailed = QStringLiteral("Ошибка при скачивании");

// A real-estate database holding one offer.
QByteArray nedvDatabase(const QString& path, const QString& offer)
{
    // Creates the base, fills it and closes it before reading the file back, so the returned bytes
    // are the whole database as it sits on disk; an unreadable file gives an empty array.
    platform::DbConnection db;
    db.open(path, platform::DbMode::Create);
    db.execScript(QStringLiteral("CREATE TABLE nedv (id INTEGER PRIMARY KEY, comment TEXT);"));
    db.exec(QStringLiteral("INSERT INTO nedv (comment) VALUES (?)"), {offer});
    db.close();
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Members are destroyed in reverse order, so the server declared first outlives the dialog and the
// connection that use it.
class UpdateFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkdir("Kamensk"));
        town.Folder = root.filePath("Kamensk");
        town.Name = QStringLiteral("Каменск");
        town.Options = std::make_unique<TOptions>();
        town.Options->Town = QStringLiteral("kamensk");
        town.Options->VerNdv = 30;
        town.Options->VerAfs = 20;
        // The installed base holds the Lenina offer, which every failing case expects to read
        // unchanged afterwards.
        nedvDatabase(town.Folder + "/ndv.db", QStringLiteral("Продаётся 2-комнатная квартира, ул. Ленина, 5"));
        // info.db is a further city file for the folder snapshots to compare; the archive of bad
        // names in EveryBadDownload tries to replace it with a device entry.
        QFile info(town.Folder + "/info.db");
        ASSERT_TRUE(info.open(QIODevice::WriteOnly));
        info.write("directory");
        info.close();

        // The new base is built in a scratch folder that is deleted when SetUp ends; only its
        // bytes are kept in newNedv.
        QTemporaryDir scratch;
        newNedv = nedvDatabase(scratch.filePath("ndv.db"), QStringLiteral("Сдаётся дом, ул. Садовая, 12"));
        // Over 4096 bytes, so the download spans several 1024-byte gauge steps and is larger than
        // the 4096 that FullDiskInstallsNothing passes to FileSizeLimit.
        ASSERT_GT(newNedv.size(), 4096);
        archive = writeStoredRar({{"ndv.db", newNedv}, {"module.txt", "Модуль Nedv, версия 40."}});
        serveArchive(archive);

        // Only the first of the five server entries is set, and the others stay empty.
        dialog.Update.Servers = {server.baseUrl(), "", "", "", ""};
        dialog.Update.TransferTimeoutMs = 1000;
        dialog.Update.DescriptionDeadlineMs = 2000;
        // Close and Reopen count their calls and close or reopen the fixture's read connection, so
        // offerInDatabase sees whatever ndv.db holds after the update.
        connection.Close = [this] {
            ++closed;
            db.close();
        };
        connection.Reopen = [this] {
            ++reopened;
            db.open(town.Folder + "/ndv.db", platform::DbMode::Read);
        };
        db.open(town.Folder + "/ndv.db", platform::DbMode::Read);
        // Each change of the gauge records the value and whether the download or close button was
        // enabled at that moment; onBlock lets a test act at a chosen value while the download
        // runs.
        QObject::connect(dialog.sProgressBar, &QProgressBar::valueChanged, [this](int v) {
            gauge.push_back(v);
            buttonsDuringDownload.push_back(dialog.sBitBtn2->isEnabled() || dialog.sBitBtn1->isEnabled());
            if (onBlock)
                onBlock(v);
        });
    }
    // Serves the route at the archive's path and a description that offers Nedv 40 and Afisha 50.
    // Size is the route body's length unless size is given, so a failing case can announce the
    // good archive's size while it sends something else.
    void serveArchive(const Route& route, const QByteArray& size = {})
    {
        server.setRoute("/modules/kamensk-nedv.rar", route);
        server.setRoute("/kamensk.upd", "[Afisha]\r\nVer=50\r\n[Nedv]\r\nVer=40\r\nSize="
                                            + (size.isEmpty() ? QByteArray::number(route.body.size()) : size)
                                            + "\r\nFile=modules/kamensk-nedv.rar\r\nFileNew=modules/kamensk-nedv.rar\r\n");
    }
    void serveArchive(const QByteArray& bytes)
    {
        // Sent in 2048-byte chunks 5 ms apart, so the gauge passes through several values; a 10
        // 000-byte archive goes out as 5 chunks, the last one short.
        Route r{200, bytes};
        r.chunkSize = 2048;
        r.chunkDelayMs = 5;
        serveArchive(r);
    }
    // The update as a caller runs it, with a user who presses "Загрузить обновление"
    // as soon as the dialog shows.
    TModuleUpdateResult run(TModuleKind kind = TModuleKind::Nedv)
    {
        // The user also checks that the dialog shows the installed 30 and the offered 40 before
        // pressing; shown records that the dialog appeared at all.
        const DialogUser user(dialog, [this] {
            shown = true;
            EXPECT_EQ(dialog.sEdit1->text(), "30");
            EXPECT_EQ(dialog.sEdit2->text(), "40");
            dialog.sBitBtn2->click();
        });
        return RunModuleUpdate(town, kind, connection);
    }
    QMap<QString, QByteArray> cityFiles() const { return folderSnapshot(town.Folder, {"temp.upd", "upd.rar"}); }
    QString offerInDatabase()
    {
        // Any value that is not text reads as an empty string, so it can never match an expected
        // offer.
        const platform::DbValue v = db.scalar(QStringLiteral("SELECT comment FROM nedv"));
        return v.type() == platform::DbValue::Type::Text ? std::get<QString>(v.data()) : QString();
    }

    // The loopback server that serves the description and the archive; SetUp fails the test if it
    // does not start.
    LoopbackHttpServer server;
    QTemporaryDir root;
    TTown town;
    TfUpdate dialog;
    MessageRecorder messages;
    platform::DbConnection db;
    TModuleConnection connection;
    QByteArray newNedv;
    QByteArray archive;
    int closed = 0;
    int reopened = 0;
    bool shown = false;
    std::vector<int> gauge;
    std::vector<bool> buttonsDuringDownload;
    std::function<void(int)> onBlock;
};

TEST_F(UpdateFormTest, DialogShowsTheFormsControls)
{
    // The dialog is expected to be the one the global fUpdate refers to.
    EXPECT_EQ(fUpdate, &dialog);
    EXPECT_EQ(dialog.objectName(), "fUpdate");
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Обновление модуля"));
    EXPECT_EQ(dialog.sLabel1->text(), QStringLiteral("Доступно обновление!"));
    EXPECT_EQ(dialog.sBitBtn2->text(), QStringLiteral("Загрузить\nобновление"));
    EXPECT_TRUE(dialog.sBitBtn2->isDefault());
    EXPECT_EQ(dialog.sButton2->text(), QStringLiteral("Остановить скачивание"));
    EXPECT_FALSE(dialog.sButton2->isEnabled());
    EXPECT_EQ(dialog.sBitBtn1->text(), QStringLiteral("&Закрыть"));
    for (QLineEdit* e : {dialog.sEdit1, dialog.sEdit2, dialog.sEdit3})
        EXPECT_TRUE(e->isReadOnly());
    QStringList labels;
    for (const QLabel* l : dialog.sGroupBox1->findChildren<QLabel*>())
        labels.push_back(l->text());
    for (const char* l : {"Текущая версия", "Доступная версия", "Размер обновления"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(l))) << l;

    // CheckUpdate fills the fields from the description: 30 comes from the town's options and 40
    // is the offered version. The size is rounded to kilobytes, so 10 752 bytes (10.5 kB) shows as
    // "11 кб", and sLabel4 keeps the exact byte count.
    ASSERT_TRUE(dialog.CheckUpdate(town, TModuleKind::Nedv));
    EXPECT_EQ(dialog.sGroupBox1->title(), QStringLiteral("Обновление базы недвижимости"));
    EXPECT_EQ(dialog.sEdit1->text(), "30");
    EXPECT_EQ(dialog.sEdit2->text(), "40");
    EXPECT_EQ(dialog.sEdit3->text(), QStringLiteral("%1 кб").arg(qRound(archive.size() / 1024.0)));
    EXPECT_EQ(dialog.sLabel4->text(), QString::number(archive.size()));
    dialog.show();
    EXPECT_FALSE(dialog.sLabel4->isVisible());
    // The gauge is moved by hand to check that showing the dialog again resets it to zero.
    dialog.sProgressBar->setValue(50);
    dialog.hide();
    dialog.show();
    EXPECT_EQ(dialog.sProgressBar->value(), 0);
    dialog.hide();
    // The same dialog changes its group title to match the module kind it checks.
    ASSERT_TRUE(dialog.CheckUpdate(town, TModuleKind::AfishaTV));
    EXPECT_EQ(dialog.sGroupBox1->title(), QStringLiteral("Обновление телепрограммы и афиши"));
}

TEST_F(UpdateFormTest, UpdateUnpacksAndTheModuleReopensOnTheNewData)
{
    ASSERT_EQ(offerInDatabase(), QStringLiteral("Продаётся 2-комнатная квартира, ул. Ленина, 5"));
    const TModuleUpdateResult result = run();
    EXPECT_EQ(result.outcome, TModuleUpdateResult::Installed);
    EXPECT_EQ(result.NewVersion, "40");
    EXPECT_TRUE(shown);
    EXPECT_EQ(messages.texts(), std::vector<QString>{Done});
    // One close and one reopen: the module let go of ndv.db for the install and then took it back.
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(reopened, 1);
    EXPECT_EQ(offerInDatabase(), QStringLiteral("Сдаётся дом, ул. Садовая, 12"));
    QFile installed(town.Folder + "/ndv.db");
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    EXPECT_EQ(installed.readAll(), newNedv);

    // The gauge went up one kilobyte at a time to its maximum, with both buttons off.
    const int blocks = int((archive.size() + 1023) / 1024);
    // The maximum is the larger of the rounded and the rounded-up kilobytes. For 4300 bytes that
    // is max(4, 5) = 5, so the last block can always be shown.
    EXPECT_EQ(dialog.sProgressBar->maximum(), std::max(qRound(archive.size() / 1024.0), blocks));
    ASSERT_GE(gauge.size(), 3u);
    EXPECT_EQ(gauge.back(), blocks);
    // Strictly rising, so no value repeats and the gauge never goes back.
    for (size_t i = 1; i < gauge.size(); ++i)
        EXPECT_GT(gauge[i], gauge[i - 1]);
    for (const bool on : buttonsDuringDownload)
        EXPECT_FALSE(on);
    EXPECT_TRUE(dialog.sBitBtn2->isEnabled());
    EXPECT_FALSE(dialog.sButton2->isEnabled());

    // Once the caller keeps the new version as installed, nothing is offered.
    town.Options->VerNdv = result.NewVersion.toInt();
    messages.messages.clear();
    EXPECT_EQ(RunModuleUpdate(town, TModuleKind::Nedv, connection).outcome, TModuleUpdateResult::NothingNewer);
    EXPECT_TRUE(messages.messages.empty());
    // The check that found nothing newer did not close the module again.
    EXPECT_EQ(closed, 1);
}

TEST_F(UpdateFormTest, TheUsersOwnFilesOfTheCityStayAsTheyWere)
{
    const QByteArray comments = "the user's comments and bookmarks";
    const QByteArray copy = "the last copy of them found whole";
    // The user's base and its backup are in place before the run, with bytes that differ from
    // anything in the archive.
    for (const auto& [name, bytes] : {std::pair{"/user.db", comments}, std::pair{"/user.db.bak", copy}}) {
        QFile user(town.Folder + name);
        ASSERT_TRUE(user.open(QIODevice::WriteOnly));
        user.write(bytes);
    }
    // Besides the new base, the archive carries other spellings and companions of the user's base,
    // a second backup, a damaged copy and an options file named after the city.
    serveArchive(writeStoredRar({{"ndv.db", newNedv},
                                 {"USER.DB", "an empty user base"},
                                 {"user.db-journal", "a journal that would roll user.db back"},
                                 {"user.db.bak", "another copy"},
                                 {"User.db.damaged", "a file set aside"},
                                 {"Kamensk.xml", "<Options/>"},
                                 {"module.txt", "Модуль Nedv, версия 40."}}));
    const TModuleUpdateResult result = run();
    EXPECT_EQ(result.outcome, TModuleUpdateResult::Installed);
    EXPECT_EQ(messages.texts(), std::vector<QString>{Done});
    const auto files = cityFiles();
    EXPECT_EQ(files.value("user.db"), comments);
    EXPECT_EQ(files.value("user.db.bak"), copy);
    EXPECT_EQ(files.value("ndv.db"), newNedv);
    EXPECT_EQ(files.value("module.txt"), QStringLiteral("Модуль Nedv, версия 40.").toUtf8());
    // None of those entries is installed, in either spelling of the options file's name; only
    // ndv.db and module.txt arrive.
    for (const char* name : {"USER.DB", "user.db-journal", "User.db.damaged", "Kamensk.xml", "kamensk.xml"})
        EXPECT_FALSE(files.contains(name)) << name;
    // Nothing reads the description or the archive again: neither stays.
    for (const char* name : {"temp.upd", "upd.rar"})
        EXPECT_FALSE(QFile::exists(town.Folder + u'/' + QLatin1String(name))) << name;
}

TEST_F(UpdateFormTest, DescriptionThatCannotBeReadShowsNoDialog)
{
    // A 404 on the description fails the check with the download-failed message.
    server.setRoute("/kamensk.upd", Route{404, "<html>Not Found</html>"});
    EXPECT_EQ(run().outcome, TModuleUpdateResult::CheckFailed);
    EXPECT_EQ(messages.texts(), std::vector<QString>{DownloadFailed});
    // A 200 answer that is no description counts as nothing newer and shows no message.
    server.setRoute("/kamensk.upd", Route{200, "<html>Not Found</html>"});
    messages.messages.clear();
    EXPECT_EQ(run().outcome, TModuleUpdateResult::NothingNewer);
    EXPECT_TRUE(messages.messages.empty());
    // In neither case did the dialog show or the module close.
    EXPECT_FALSE(shown);
    EXPECT_EQ(closed, 0);
}

TEST_F(UpdateFormTest, EveryBadDownloadOrArchiveLeavesTheCityAsItWas)
{
    LoopbackHttpServer elsewhere;
    ASSERT_TRUE(elsewhere.start());
    // The real archive also waits on a second server; the last check confirms it was never asked
    // for.
    elsewhere.setRoute("/kamensk-nedv.rar", archive);
    Route away{302, {}};
    away.headers = {{"Location", elsewhere.url("kamensk-nedv.rar").toEncoded()}};
    Route errorPage{200, "<html><body>Сервер перегружен</body></html>"};
    // A redirect within the same server that leads to an error page.
    Route here{302, {}};
    here.headers = {{"Location", server.url("busy.html").toEncoded()}};
    server.setRoute("/busy.html", errorPage);
    Route stall{200, archive};
    stall.stallAfter = 3000;
    Route cut{200, archive};
    cut.stopAfter = 3000;
    // Without a length the end of the connection looks like the end of the answer.
    const qsizetype boundary = 7 + 13 + 38 + newNedv.size();
    Route unannounced{200, archive.left(boundary)};
    unannounced.sendLength = false;
    QByteArray damaged = archive;
    // The same length as the good archive, with one bit changed 100 bytes before boundary.
    damaged[boundary - 100] = char(damaged[boundary - 100] ^ 1);
    // The RarEntry's last flag marks the single entry as encrypted.
    const QByteArray encrypted = writeStoredRar({{"ndv.db", newNedv, {}, RarEntry::Kind::File, true}});
    // Entries that climb out of the folder with either separator, an absolute path into the city
    // folder, a symlink named ndv.db and a device named info.db.
    const QByteArray leaving = writeStoredRar({{"../Kamensk/ndv.db", newNedv},
                                               {"..\\ndv.db", newNedv},
                                               {town.Folder + "/ndv.db", newNedv},
                                               {"ndv.db", "/tmp/elsewhere.db", {}, RarEntry::Kind::Symlink},
                                               {"info.db", {}, {}, RarEntry::Kind::Device}});

    // An empty message means the case accepts any text except Done.
    const struct {
        const char* what;
        Route route;
        QString message;
    } cases[] = {
        {"an error page", Route{404, "<html>Not Found</html>"}, DownloadFailed},
        {"a server error", Route{500, "<html>Internal Server Error</html>"}, DownloadFailed},
        {"a redirect to another server", away, DownloadFailed},
        {"a redirect to an error page", here, QString()},
        {"an error page with status 200", errorPage, QString()},
        {"never ending", stall, DownloadFailed},
        {"cut short", cut, DownloadFailed},
        {"cut short without a length", unannounced, QString()},
        {"damaged", Route{200, damaged}, QString()},
        {"encrypted", Route{200, encrypted}, QString()},
        {"names that leave the folder, links and devices", Route{200, leaving}, QString()},
    };
    const auto before = cityFiles();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        messages.messages.clear();
        shown = false;
        // Every case announces the good archive's size, so the description is valid whatever the
        // route sends.
        serveArchive(c.route, QByteArray::number(archive.size()));
        EXPECT_EQ(run().outcome, TModuleUpdateResult::Cancelled);
        EXPECT_TRUE(shown);
        ASSERT_EQ(messages.messages.size(), 1u);
        const QString text = messages.messages.front().text;
        EXPECT_NE(text, Done);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(text, c.message);
        }
        EXPECT_EQ(cityFiles(), before);
        EXPECT_EQ(town.Options->VerNdv, 30);
        // Each close of the module was matched by a reopen, so the old base is readable again.
        EXPECT_EQ(reopened, closed);
        EXPECT_EQ(offerInDatabase(), QStringLiteral("Продаётся 2-комнатная квартира, ул. Ленина, 5"));
    }
    // The redirect to the other server was not followed.
    EXPECT_EQ(elsewhere.requestCount("/kamensk-nedv.rar"), 0);
}

TEST_F(UpdateFormTest, StopOrCloseInTheMiddleInstallsNothing)
{
    Route slow{200, archive};
    // 1024-byte chunks 20 ms apart, so the gauge reaches 2 while the transfer is still running.
    slow.chunkSize = 1024;
    slow.chunkDelayMs = 20;
    serveArchive(slow);
    const auto before = cityFiles();
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "closed" : "stopped");
        gauge.clear();
        // At gauge value 2 the stop button must be on; the handler then either closes the dialog
        // or presses stop.
        onBlock = [&](int v) {
            if (v != 2)
                return;
            EXPECT_TRUE(dialog.sButton2->isEnabled());
            if (close)
                dialog.close();
            else
                dialog.sButton2->click();
        };
        messages.messages.clear();
        EXPECT_EQ(run().outcome, TModuleUpdateResult::Cancelled);
        // A stop by the user shows no message.
        EXPECT_TRUE(messages.messages.empty());
        // No further block was counted after the stop.
        EXPECT_EQ(gauge.back(), 2);
        EXPECT_FALSE(dialog.isVisible());
        // The partial archive is removed as well.
        EXPECT_FALSE(QFile::exists(town.Folder + "/upd.rar"));
        EXPECT_EQ(cityFiles(), before);
        EXPECT_EQ(town.Options->VerNdv, 30);
    }
}

TEST_F(UpdateFormTest, FullDiskInstallsNothing)
{
    const auto before = cityFiles();
    TModuleUpdateResult result;
    {
        // The limit holds only for the run; the checks after the block run without it.
        const FileSizeLimit fullDisk(4096);
        ASSERT_TRUE(fullDisk.active());
        result = run();
    }
    EXPECT_EQ(result.outcome, TModuleUpdateResult::Cancelled);
    EXPECT_EQ(messages.texts(), std::vector<QString>{DownloadFailed});
    EXPECT_EQ(cityFiles(), before);
    EXPECT_EQ(town.Options->VerNdv, 30);
}

TEST_F(UpdateFormTest, OfferWithoutAnArchiveDoesNothingUntilClosed)
{
    // The description has a version but no Size and no File for the archive.
    server.setRoute("/kamensk.upd", "[Nedv]\nVer=40\n");
    // Pressing download with nothing to fetch leaves the dialog open, and only the close button
    // ends it, as cancelled.
    const DialogUser user(dialog, [this] {
        dialog.sBitBtn2->click();
        EXPECT_TRUE(dialog.isVisible());
        dialog.sBitBtn1->click();
    });
    EXPECT_EQ(RunModuleUpdate(town, TModuleKind::Nedv, connection).outcome, TModuleUpdateResult::Cancelled);
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(town.Options->VerNdv, 30);
}

} // namespace
