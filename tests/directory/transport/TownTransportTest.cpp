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
    QTemporaryDir dir;
    TTown town;
    TDataModule1 dm;
    std::vector<int> progress;

    CityFolder()
    {
        town.Name = "Заречный";
        town.Folder = dir.path();
        town.Base = std::make_unique<TBase>();
    }
    QString path() const { return QDir(dir.path()).filePath("transp.db"); }
    void open()
    {
        OpenTownTransport(town, dm, [this](int p) { progress.push_back(p); });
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
            f.write(QByteArray(4096, 'x'));
        },
    };
    for (const auto& make : cases) {
        CityFolder c;
        make(c);
        c.town.Transport = std::make_unique<TTransport>(c.dm.ADOTranspConnect);
        c.open();
        EXPECT_EQ(c.town.Transport, nullptr);
    }
}

TEST(TownTransport, WhatLoadsStaysWhenAPartOfTheBaseIsMissing)
{
    {
        CityFolder c;
        platform::DbConnection db;
        db.open(c.path(), platform::DbMode::Create); // an empty database
        db.close();
        c.open();
        ASSERT_TRUE(c.town.Transport);
        EXPECT_TRUE(c.town.Transport->Routes.empty());
        EXPECT_TRUE(c.town.Transport->Stations.empty());
        EXPECT_EQ(c.progress, std::vector<int>{103});
    }
    {
        CityFolder c;
        sample::writeTranspDb(c.path(), twoStops());
        platform::DbConnection db;
        db.open(c.path(), platform::DbMode::ReadWrite);
        db.exec("ALTER TABLE marshrut DROP COLUMN start");
        db.close();
        c.open();
        ASSERT_TRUE(c.town.Transport);
        EXPECT_TRUE(c.town.Transport->Routes.empty());
        EXPECT_EQ(c.town.Transport->Stations.size(), 2u);
        EXPECT_EQ(c.town.Transport->Types.size(), 1u);
    }
}

class BoxRecorder : public TQuietWindow {
public:
    int cleared = 0;
    void ResetTransportPage(TTown&) override { ++cleared; }
};

TEST(TownTransport, TheResetForgetsTheChoiceAndClearsTheBoxes)
{
    CityFolder c;
    sample::writeTranspDb(c.path(), twoStops());
    c.open();
    TTransport& t = *c.town.Transport;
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
    EXPECT_EQ(ReadTimetable(db), std::nullopt);
    db.execScript("ALTER TABLE Town ADD COLUMN raspB BLOB; INSERT INTO Town VALUES ('Заречный', NULL);");
    EXPECT_EQ(ReadTimetable(db), std::nullopt);
    db.exec("UPDATE Town SET raspB = ?", {QByteArray("ITSF\x03")});
    EXPECT_EQ(ReadTimetable(db), QByteArray("ITSF\x03"));
}

} // namespace
