// The object check and its errors.log report.
#include "map/MapStore.h"
#include "platform/DateUtil.h"
#include "tests/support/MapStreamWriter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Runs the test in a fresh current directory.
class CheckObjects : public ::testing::Test {
protected:
    // The check writes errors.log in the current directory, so each test moves into its own
    // temporary directory and TearDown returns to the previous one.
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        Previous = QDir::currentPath();
        QDir::setCurrent(Dir.path());
    }
    void TearDown() override { QDir::setCurrent(Previous); }

    QString Report() const
    {
        QFile f(Dir.filePath("errors.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<none>");
    }

    QTemporaryDir Dir;
    QString Previous;
};

// Size is set to the point count; a test that needs a mismatch overwrites it.
TZYBMapObjectMem shape(quint8 kind, TZybPoints pts, qint32 id)
{
    TZYBMapObjectMem o;
    o.ID = id;
    o.Kind = kind;
    o.Size = qint32(pts.size());
    o.Points = std::make_shared<TZybPoints>(std::move(pts));
    return o;
}

// Drops the first line, which holds the date and time of the run.
QString withoutDates(const QString& report)
{
    QStringList lines = report.split('\n');
    for (auto& l : lines)
        if (l.startsWith(QStringLiteral("ДАТА КОРРЕКЦИИ:")))
            l = QStringLiteral("ДАТА КОРРЕКЦИИ:<now>");
    return lines.join('\n');
}

TEST_F(CheckObjects, ReportsAndRemovesEveryObjectThatCannotBeDrawn)
{
    TZybMapData d;
    d.Streets.Add(QStringLiteral("ул. Мира"), 2);
    d.Towns.Add(QStringLiteral("Новоградск"), 0);
    d.Objects.push_back(shape(cPolygon, {{0, 0}, {1.5f, NAN}}, 17));
    d.Objects.push_back(shape(cLine, {{0, 0}, {1, 1}}, 18));
    TZYBMapObjectMem broken = shape(cPolygon, {{2, 3}}, 19);
    broken.Size = 3; // more points than the block holds
    broken.HasAddress = 1;
    broken.Address = std::make_shared<TZybMapAddress>();
    broken.Address->TownId = 0;
    broken.Address->StreetId = 2;
    broken.Address->House = TZybShortString<12>::FromText(QStringLiteral("5А"));
    d.Objects.push_back(broken);
    TZYBMapObjectMem picture;
    picture.ID = 20;
    picture.Kind = cBitmap;
    picture.Raster = std::make_shared<TZybMapRaster>();
    picture.Raster->Image = "not an image";
    d.Objects.push_back(picture);
    d.Header.ObjectCount = 4;

    // Objects 17 (a NaN coordinate), 19 (Size above its one point) and 20 (image bytes that are
    // not an image) are removed, and 18 stays. The report numbers are positions at the moment of
    // removal: 17 is at 0, then 18 moves to 0, so 19 and later 20 both stand at 1.
    d.CheckObjects();
    ASSERT_EQ(d.Objects.size(), 1u);
    EXPECT_EQ(d.Objects[0].ID, 18);
    EXPECT_EQ(d.GetObjectCount(), 1);
    // Each block lists the points the block holds, one for 19 despite its Size of 3. The address
    // shows names looked up from the town and street lists, and the bitmap gets no coordinate
    // section.
    const QString expected = QStringLiteral(
        "ДАТА КОРРЕКЦИИ:<now>\n"
        "========================\n"
        "порядковый # объекта:0\n"
        "ID объекта:17\n"
        "Размер информации о форме объекта:2\n"
        "Наличие адреса:FALSE\n"
        "Тип объекта:cPolygon\n"
        "-> Координаты объекта <-\n"
        "X=0.000000000000 Y=0.000000000000\n"
        "X=1.500000000000 Y=nan\n"
        "------------------------------\n"
        "\n"
        "\n"
        "ДАТА КОРРЕКЦИИ:<now>\n"
        "========================\n"
        "порядковый # объекта:1\n"
        "ID объекта:19\n"
        "Размер информации о форме объекта:3\n"
        "Наличие адреса:TRUE\n"
        "Town=\"Новоградск\" Street=\"ул. Мира\" House=\"5А\"\n"
        "Street1=\"\" House1=\"\"\n"
        "Тип объекта:cPolygon\n"
        "-> Координаты объекта <-\n"
        "X=2.000000000000 Y=3.000000000000\n"
        "------------------------------\n"
        "\n"
        "\n"
        "ДАТА КОРРЕКЦИИ:<now>\n"
        "========================\n"
        "порядковый # объекта:1\n"
        "ID объекта:20\n"
        "Размер информации о форме объекта:0\n"
        "Наличие адреса:FALSE\n"
        "Тип объекта:cBitmap\n"
        "------------------------------\n"
        "\n"
        "\n");
    EXPECT_EQ(withoutDates(Report()), expected);
    // The raw first line carries today's date as platform::dateText writes it, followed by a
    // space.
    EXPECT_TRUE(Report().startsWith(QStringLiteral("ДАТА КОРРЕКЦИИ:") + platform::dateText(QDate::currentDate(), QLocale()) + ' '));
}

TEST_F(CheckObjects, GoodMapLeavesAnEmptyReport)
{
    QFile old(Dir.filePath("errors.log"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old report");
    old.close();
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::red);
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    img.save(&b, "BMP");
    TZYBMapObjectMem picture;
    picture.Kind = cBitmap;
    picture.Raster = std::make_shared<TZybMapRaster>();
    picture.Raster->Image = b.data();
    TZybMapData d;
    d.Objects = {shape(cLine, {{0, 0}, {1, 1}}, 1), picture};
    d.CheckObjects();
    EXPECT_EQ(d.Objects.size(), 2u);
    EXPECT_EQ(Report(), "");
}

TEST_F(CheckObjects, PlantedLinkIsNotFollowed)
{
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath("victim");
    QFile v(target);
    ASSERT_TRUE(v.open(QIODevice::WriteOnly));
    v.write("keep me");
    v.close();
    // errors.log is a link to a file elsewhere; the check must still remove the bad object while
    // that file keeps its text.
    ASSERT_TRUE(QFile::link(target, Dir.filePath("errors.log")));
    TZybMapData d;
    d.Objects = {shape(cLine, {{NAN, 0}}, 1)};
    d.CheckObjects();
    EXPECT_TRUE(d.Objects.empty());
    QFile again(target);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), "keep me");
}

TEST_F(CheckObjects, RefusedDeletionMovesOn)
{
    TZybMapData d;
    TZYBMapObjectMem locked = shape(cLine, {{NAN, 0}}, 1);
    locked.Locked = 1;
    d.Objects = {locked, shape(cLine, {{NAN, 0}}, 2)};
    // With the lock option on, the locked bad object cannot be deleted and stays, yet the check
    // goes on to remove the second; both appear in the report.
    d.SetLockOption(true);
    d.CheckObjects();
    ASSERT_EQ(d.Objects.size(), 1u);
    EXPECT_EQ(d.Objects[0].ID, 1);
    EXPECT_EQ(Report().count(QStringLiteral("ID объекта:")), 2);
}

TEST_F(CheckObjects, LoadWithCheckUsesThePainterHook)
{
    TZybMapContent map;
    map.Objects = {shape(cLine, {{0, 0}, {1, 1}}, 1), shape(cLine, {{0, 0}, {1, 1}}, 2)};
    TZYBMapObjectMem locked = shape(cPixel, {{0, 0}}, 3);
    locked.Locked = 1;
    map.Objects.push_back(locked);
    TZybMapData d;
    d.SetLockOption(true);
    std::vector<QSize> canvases;
    // The hook decides which objects draw: it records each canvas size and returns true only for
    // ID 1.
    d.Hooks.DrawForCheck = [&](const TZYBMapObjectMem& o, QImage& canvas) {
        canvases.push_back(canvas.size());
        return o.ID == 1;
    };
    // All three objects are offered to the hook on 500 x 500 canvases; object 3 is removed
    // although locked, and the lock option is back on afterwards.
    ASSERT_TRUE(d.LoadFromStream(WriteMapStream(map, 14), true));
    // The lock option is off while loading, so the locked object goes too.
    ASSERT_EQ(d.Objects.size(), 1u);
    EXPECT_EQ(d.Objects[0].ID, 1);
    EXPECT_TRUE(d.LockOption());
    EXPECT_EQ(canvases, std::vector<QSize>(3, QSize(500, 500)));
}

} // namespace
