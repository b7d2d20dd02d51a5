/*
 * Tests how a town opens its transp.db and how it resets its transport. Each case writes the file
 * into a fresh CityFolder and calls open only after that. When the file is missing, is not a
 * database, or lacks a table or a column, the town ends with no transport and, where the file did
 * open, with a message saying why. The reset test fills the transport's choice state and checks
 * that every part of it is cleared. The timetable test reads the raspB blob of the Town table.
 */
#include "directory/transport/TownTransport.h"

#include "directory/DataModule.h"
#include "directory/Town.h"
#include "platform/Db.h"
#include "tests/support/QuietCityWindow.h"
#include "tests/support/sample/TranspDbUnit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

// A city folder whose transp.db each case writes as it likes.
struct CityFolder {
    // Removed with the CityFolder, so each case starts with an empty folder.
    QTemporaryDir dir;
    TTown town;
    TDataModule1 dm;

    CityFolder()
    {
        town.Name = "Заречный";
        town.Folder = dir.path();
        // The base is needed because the reset writes TransportMode into it.
        town.Base = std::make_unique<TBase>();
    }
    QString path() const { return QDir(dir.path()).filePath("transp.db"); }
    void open()
    {
        OpenTownTransport(town, dm, {});
    }
};

sample::SampleTransport twoStops()
{
    sample::SampleTransport t;
    t.types = {{1, "Автобус"}};
    t.platforms = {{1, "Вокзал", 11}, {2, "Рынок", 12}};
    t.routes = {{1, "3", 1, {1, 2}, {2, 1}}};
    return t;
}

TEST(TownTransport, ABaseThatDoesNotOpenLeavesTheCityWithoutTransport)
{
    const std::function<void(CityFolder&)> cases[] = {
        [](CityFolder&) {}, // no file
        [](CityFolder& c) {
            QFile f(c.path());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // 4096 bytes of 'x': a file that exists but is not a database.
            f.write(QByteArray(4096, 'x'));
        },
    };
    for (const auto& make : cases) {
        CityFolder c;
        make(c);
        // A transport is set beforehand, so the check shows that a failed open clears it rather
        // than leaving it unset.
        c.town.Transport = std::make_unique<TTransport>(c.dm.ADOTranspConnect);
        c.open();
        EXPECT_EQ(c.town.Transport, nullptr);
    }
}

// A list that does not load would leave the routes or stops short: the city
// has no transport then, and the reason to tell.
TEST(TownTransport, ABaseThatDoesNotLoadWholeLeavesTheReason)
{
    struct Case {
        std::function<void(const QString&)> make;
        QString failure;
    };
    const Case cases[] = {
        {[](const QString& path) {
             platform::DbConnection db;
             // Creating the file leaves an empty database with no table.
             db.open(path, platform::DbMode::Create); // no table at all
         },
         "файл transp.db повреждён. Переустановите программу."},
        {[](const QString& path) {
             sample::writeTranspDb(path, twoStops());
             platform::DbConnection db;
             db.open(path, platform::DbMode::ReadWrite);
             // The routes table loses a column, so the routes fail to load after the file has
             // opened.
             db.exec("ALTER TABLE marshrut DROP COLUMN start");
         },
         "ошибка при работе с файлом transp.db."},
    };
    for (const Case& c : cases) {
        CityFolder city;
        c.make(city.path());
        city.open();
        EXPECT_EQ(city.town.Transport, nullptr);
        EXPECT_EQ(city.town.TransportFailure, c.failure);
    }
}

class BoxRecorder : public TQuietWindow {
public:
    // Counts the calls, so the test can see the page was reset exactly once per reset.
    int cleared = 0;
    void ResetTransportPage(TTown&) override { ++cleared; }
};

TEST(TownTransport, TheResetForgetsTheChoiceAndClearsTheBoxes)
{
    CityFolder c;
    sample::writeTranspDb(c.path(), twoStops());
    c.open();
    TTransport& t = *c.town.Transport;
    // The search marks the two stops and shows routes, giving the reset more state to clear.
    t.FindPassage(*t.Stations[0], *t.Stations[1]);
    t.StopA = t.Stations[0].get();
    t.Routes[0]->Expanded = true;
    t.FilterRoutes("3");
    c.town.Base->TransportMode = 11;
    BoxRecorder window;
    c.town.ResetTransport(&window);
    EXPECT_EQ(t.StopA, nullptr);
    EXPECT_FALSE(t.Routes[0]->Shown || t.Routes[0]->Expanded || t.Stations[0]->Marked);
    EXPECT_TRUE(t.FilteredRoutes.empty());
    EXPECT_EQ(c.town.Base->TransportMode, -1);
    EXPECT_EQ(window.cleared, 1);
    // Without transport only the boxes and the mode.
    c.town.Transport.reset();
    c.town.Base->TransportMode = 8;
    c.town.ResetTransport(&window);
    EXPECT_EQ(c.town.Base->TransportMode, -1);
    EXPECT_EQ(window.cleared, 2);
}

TEST(TownTransport, TheTimetableIsTheTownRowsBlob)
{
    QTemporaryDir dir;
    platform::DbConnection db;
    db.open(dir.filePath("info.db"), platform::DbMode::Create);
    db.execScript("CREATE TABLE Town (Name TEXT);");
    // No raspB column yet: no timetable.
    EXPECT_EQ(ReadTimetable(db), std::nullopt);
    db.execScript("ALTER TABLE Town ADD COLUMN raspB BLOB; INSERT INTO Town VALUES ('Заречный', NULL);");
    // A row whose blob is NULL also gives no timetable.
    EXPECT_EQ(ReadTimetable(db), std::nullopt);
    db.exec("UPDATE Town SET raspB = ?", {QByteArray("ITSF\x03")});
    // The blob comes back byte for byte as it was stored.
    EXPECT_EQ(ReadTimetable(db), QByteArray("ITSF\x03"));
}

} // namespace
