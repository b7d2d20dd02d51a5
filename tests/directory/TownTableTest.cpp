/*
 * Checks how a city's row in the Town table of info.db fills TTown and TOptions through
 * ReadTownRow, and how a per-city XML file in the settings folder takes over part of it. The
 * TownRow fixture creates an info.db in a temporary folder holding one row with the given columns,
 * reads it back with SELECT *, and hands that dataset to the reader; fullRow supplies every column
 * with a sample city's values. Missing optional columns keep their defaults, while any other
 * missing column throws DbError where it is reached. Smaller tests cover the month-and-year label,
 * the check for a view centre outside the map, and the statement that reads a row apart from its
 * map blob.
 */
#include "directory/TownTable.h"

#include "directory/ErrorMessages.h"
#include "directory/Town.h"
#include "tests/support/MessageRecorder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

using platform::DbValue;

namespace {

// Every column city opening reads, with the values of a real city.
std::vector<std::pair<QString, DbValue>> fullRow()
{
    // Flags use -1 for on and 0 for off, as in "3d", tips, afs, ndv, trnsp and tvshow.
    return {
        {"Town", "berezovsk"}, {"P1", 1200.5}, {"P2", -300.25}, {"M1", 80.0},
        {"CC", 1}, {"CC2", 2}, {"CE", 3}, {"CEV", 4}, {"CO", 5}, {"CM", 6}, {"CS", 7},
        {"SprPosition", 2}, {"MapMove", 1}, {"3d", -1}, {"AntiAliasing", 4},
        {"idtown", 17}, {"Name", u"Березовск"}, {"Year", 2009}, {"Month", 3},
        {"WWW", "www.berezovsk.ru"}, {"email", "info@berezovsk.ru"}, {"font", 3}, {"PhoneKode", "38592"},
        {"Mas", 2000}, {"kmap", 1}, {"minscale", 2.5}, {"maxscale", 400.0},
        {"ScaleMA", 8}, {"ScaleFNT", 25}, {"ScaleSCND", 60}, {"min_3", 100}, {"min_adr", 60},
        {"MinScaleIcon", 45.5}, {"ObjectView", 3},
        {"help", 1}, {"tips", -1}, {"afs", -1}, {"afsurl", 3}, {"verafs", 21}, {"ndv", -1}, {"verndv", 12},
        {"Discont", 1}, {"dtop", 4}, {"trnsp", -1}, {"VerTrnsp", 2}, {"rasp", 0}, {"tvshow", -1}, {"vertv", 140},
    };
}

class TownRow : public ::testing::Test {
protected:
    // The Town table of a fresh info.db with `columns`, read back as the data
    // module reads it.
    const platform::DbDataset& table(const std::vector<std::pair<QString, DbValue>>& columns)
    {
        // Column names are double-quoted so that "3d" and "odd name" are valid identifiers; values
        // are bound through ? marks in the same order.
        QStringList names, marks;
        platform::DbParams values;
        for (const auto& [name, value] : columns) {
            names.push_back(u'"' + name + u'"');
            marks.push_back(QStringLiteral("?"));
            values.add(value);
        }
        // Creates info.db; the scale test closes and removes it before each further call.
        db.open(dir.filePath("info.db"), platform::DbMode::Create);
        db.exec(QStringLiteral("CREATE TABLE Town (%1)").arg(names.join(u',')));
        db.exec(QStringLiteral("INSERT INTO Town VALUES (%1)").arg(marks.join(u',')), values);
        // The dataset is kept in set, so the returned reference stays valid until a later query
        // replaces it.
        set = db.query(QStringLiteral("SELECT * FROM Town"));
        return set;
    }
    // fullRow with the named columns removed, matched by exact name.
    static std::vector<std::pair<QString, DbValue>> without(std::initializer_list<const char*> names)
    {
        auto row = fullRow();
        for (const char* n : names)
            std::erase_if(row, [&](const auto& c) { return c.first == QLatin1String(n); });
        return row;
    }
    void writeSettings(const QByteArray& body)
    {
        // Named berezovsk.xml because that is the Town key in fullRow.
        QFile f(settings.filePath("berezovsk.xml"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\" encoding=\"utf-8\"?><Options>" + body + "</Options>");
    }

    QTemporaryDir dir, settings;
    platform::DbConnection db;
    platform::DbDataset set;
    TTown town;
    TOptions o;
};

TEST_F(TownRow, ReadsEveryColumnWhenNoSettingsFileExists)
{
    // No berezovsk.xml exists, so every value comes from the table.
    const TTownMapValues map = ReadTownRow(table(fullRow()), settings.path(), town, o);
    EXPECT_EQ(o.Town, "berezovsk");
    EXPECT_EQ(std::tuple(o.P1, o.P2, o.M1), std::tuple(1200.5, -300.25, 80.0));
    EXPECT_EQ(std::vector({o.CC, o.CC2, o.CE, o.CEV, o.CO, o.CM, o.CS}), std::vector({1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(std::tuple(o.SprPosition, o.MapMove, o.View3D, int(o.AntiAliasing)), std::tuple(2, 1, true, 4));
    EXPECT_EQ(town.IdTown, 17);
    EXPECT_EQ(o.TownName, QStringLiteral("Березовск"));
    // The label is built from Year 2009 and Month 3.
    EXPECT_EQ(o.DataDate, QStringLiteral("Март ' 2009"));
    EXPECT_EQ(o.FixedColor, 15915452);
    EXPECT_EQ(std::tuple(o.WWW, o.Email, o.Font, o.PhoneKode),
              std::tuple(QString("www.berezovsk.ru"), QString("info@berezovsk.ru"), 3, QString("38592")));
    EXPECT_EQ(map.Mashtab, 2000);
    EXPECT_EQ(std::tuple(o.KMap, o.MinScale, o.MaxScale), std::tuple(1, 2.5, 400.0));
    EXPECT_EQ(std::tuple(o.ScaleMA, o.ScaleFNT, o.ScaleSCND, o.Min3D, o.MinAdr), std::tuple(8, 25, 60, 100, 60));
    EXPECT_EQ(std::tuple(o.MinScaleIcon, o.ObjectView), std::tuple(45.5, 3));
    EXPECT_EQ(std::tuple(o.Help, o.Tips), std::tuple(1, true));
    EXPECT_EQ(std::tuple(o.Afisha, o.AfsUrl, o.VerAfs), std::tuple(true, 3, 21));
    EXPECT_EQ(std::tuple(o.Nedv, o.VerNdv), std::tuple(true, 12));
    EXPECT_EQ(std::tuple(o.Discont, o.DTop), std::tuple(1, 4));
    EXPECT_EQ(std::tuple(o.Transp, int(o.VerTrnsp), o.Rasp), std::tuple(true, 2, false));
    EXPECT_EQ(std::tuple(o.TVShow, o.VerTV), std::tuple(true, 140));
}

TEST_F(TownRow, OptionalColumnsMayBeMissing)
{
    ShowDiagnostics = true;
    MessageRecorder messages;
    // Preset values: IdTown becomes 0 when its column is missing, while AfsUrl keeps 2.
    town.IdTown = 5;
    o.AfsUrl = 2;
    ReadTownRow(table(without({"idtown", "PhoneKode", "afsurl", "tvshow", "vertv", "MinScaleIcon", "ObjectView"})),
                settings.path(), town, o);
    ShowDiagnostics = false;
    // Data without the map's own settings keep the map's defaults.
    EXPECT_EQ(std::tuple(o.MinScaleIcon, o.ObjectView), std::tuple(1.0, 5));
    EXPECT_EQ(town.IdTown, 0);
    EXPECT_TRUE(o.PhoneKode.isEmpty());
    EXPECT_EQ(o.AfsUrl, 2);
    EXPECT_FALSE(o.TVShow);
    EXPECT_EQ(o.VerTV, 0);
    // Seven columns are missing, yet diagnostics on gives a single ErrorMessages(4).
    EXPECT_EQ(messages.texts(), std::vector<QString>{ErrorMessages(4)});
    // Read after the missing ones.
    EXPECT_EQ(o.VerAfs, 21);
    EXPECT_EQ(o.DTop, 4);
}

TEST_F(TownRow, MapSettingsThatCannotBeUsedKeepTheMapsDefaults)
{
    auto row = fullRow();
    for (auto& [name, value] : row) {
        // A negative icon scale and a text ObjectView cannot be used.
        if (name == "MinScaleIcon")
            value = -4.0;
        if (name == "ObjectView")
            value = u"много";
    }
    ReadTownRow(table(row), settings.path(), town, o);
    EXPECT_EQ(std::tuple(o.MinScaleIcon, o.ObjectView), std::tuple(1.0, 5));
}

TEST_F(TownRow, ModuleVersionsAreReadOnlyWithTheirModule)
{
    // With the version columns removed and every module flag 0, no version column is read, so
    // nothing throws.
    auto row = without({"verafs", "verndv", "dtop", "VerTrnsp", "vertv"});
    for (auto& [name, value] : row)
        if (name == "afs" || name == "ndv" || name == "trnsp" || name == "tvshow" || name == "Discont")
            value = 0;
    EXPECT_NO_THROW(ReadTownRow(table(row), settings.path(), town, o));
    EXPECT_EQ(std::tuple(o.Afisha, o.Nedv, o.Transp, o.TVShow, o.Discont), std::tuple(false, false, false, false, 0));
}

TEST_F(TownRow, AnyOtherMissingColumnEndsTheReadThere)
{
    o.MinScale = -1;
    // kmap is read after Name and before minscale: the throw leaves TownName set and MinScale at
    // its preset -1.
    EXPECT_THROW(ReadTownRow(table(without({"kmap"})), settings.path(), town, o), platform::DbError);
    EXPECT_EQ(o.TownName, QStringLiteral("Березовск")); // read before
    EXPECT_EQ(o.MinScale, -1);           // not reached

    // A table with no row throws as well.
    db.exec("DELETE FROM Town");
    set = db.query("SELECT * FROM Town");
    EXPECT_THROW(ReadTownRow(set, settings.path(), town, o), platform::DbError);
}

TEST_F(TownRow, SettingsFileTakesThePlaceOfTheViewAndColours)
{
    writeSettings("<m1>250</m1><verndv>9</verndv><verafs>0</verafs><CC>77</CC>");
    ReadTownRow(table(fullRow()), settings.path(), town, o);
    // P1 and P2, absent from the file, come out 0 and not the table's values; M1 comes from the
    // file.
    EXPECT_EQ(std::tuple(o.P1, o.P2, o.M1), std::tuple(0.0, 0.0, 250.0));
    EXPECT_EQ(std::tuple(o.CC, o.CE, o.SprPosition, o.View3D), std::tuple(77, 0, 0, false));
    EXPECT_EQ(o.VerNdv, 9);  // an installed update stays
    EXPECT_EQ(o.VerAfs, 21); // the file gave 0
}

TEST_F(TownRow, DamagedSettingsFileFallsBackToTheTable)
{
    // m1 cannot be converted, so even the CC of 77 read before it is dropped and every value comes
    // from the table.
    writeSettings("<CC>77</CC><m1>not a number</m1>");
    ReadTownRow(table(fullRow()), settings.path(), town, o);
    EXPECT_EQ(std::tuple(o.CC, o.M1), std::tuple(1, 80.0));
}

TEST_F(TownRow, CityKeyCannotReachOutsideTheSettingsFolder)
{
    QFile evil(dir.filePath("evil.xml"));
    ASSERT_TRUE(evil.open(QIODevice::WriteOnly));
    evil.write("<?xml version=\"1.0\" encoding=\"utf-8\"?><Options><m1>5</m1></Options>");
    evil.close();
    ASSERT_TRUE(QDir(dir.path()).mkdir("cfg"));
    auto row = fullRow();
    // From the cfg folder, the key "../evil" would reach the evil.xml beside it; that file is not
    // read, so M1 stays the table's 80.
    row[0].second = "../evil";
    ReadTownRow(table(row), dir.filePath("cfg"), town, o);
    EXPECT_EQ(o.Town, "../evil");
    EXPECT_EQ(o.M1, 80.0);
}

TEST_F(TownRow, ScaleThatIsNotPositiveBecomesTen)
{
    for (const double m1 : {0.0, -5.0}) {
        auto row = fullRow();
        // row[3] is the M1 column.
        row[3].second = m1;
        // The old info.db is closed and removed so that table() can create a new one.
        db.close();
        QFile::remove(dir.filePath("info.db"));
        TOptions fresh;
        ReadTownRow(table(row), settings.path(), town, fresh);
        EXPECT_EQ(fresh.M1, 10.0) << m1;
        fresh.M1 = 99;
        // ReadTownView on the same row applies the same rule: the 99 becomes 10 again and P1 is
        // read too.
        ReadTownView(set, fresh);
        EXPECT_EQ(fresh.M1, 10.0) << m1;
        EXPECT_EQ(fresh.P1, 1200.5);
    }
}

TEST(TownDataDate, MonthNameAndYear)
{
    EXPECT_EQ(TownDataDate(2009, 3), QStringLiteral("Март ' 2009"));
    EXPECT_EQ(TownDataDate(2010, 12), QStringLiteral("Декабрь ' 2010"));
    // Months 13 and -1 give an empty month name, while 14 gives Январь.
    EXPECT_EQ(TownDataDate(2010, 13), QStringLiteral(" ' 2010"));
    EXPECT_EQ(TownDataDate(2010, 14), QStringLiteral("Январь ' 2010"));
    EXPECT_EQ(TownDataDate(2010, -1), QStringLiteral(" ' 2010"));
}

TEST(TownView, CentreOutsideTheMap)
{
    // Edges count as inside: (0, 100) lies on the boundary and is not outside.
    EXPECT_FALSE(ViewOutsideMap({50, 50}, 0, 0, 100, 100));
    EXPECT_FALSE(ViewOutsideMap({0, 100}, 0, 0, 100, 100));
    for (const QPointF p : {QPointF(-1, 50), QPointF(101, 50), QPointF(50, -1), QPointF(50, 101)})
        EXPECT_TRUE(ViewOutsideMap(p, 0, 0, 100, 100)) << p.x() << ' ' << p.y();
}

} // namespace

namespace {

// The row without its blob reads as "SELECT *" did; the blob comes on its own.
TEST_F(TownRow, RowStatementLeavesTheBlobToItsOwnRead)
{
    auto columns = fullRow();
    // The length is given so that the zero byte stays in the blob.
    const QByteArray map("\x01\x02\x00\x03", 4);
    columns.emplace_back("File", map);
    columns.emplace_back("odd name", 5);
    table(columns);

    const platform::DbDataset row = db.query(TownRowStatement(db));
    ASSERT_EQ(row.recordCount(), 1);
    // The blob column is left out of the row; it is looked up here as "file".
    EXPECT_FALSE(row.hasColumn("file"));
    EXPECT_EQ(row.field("3d").asInt(), -1);
    EXPECT_EQ(row.field("odd name").asInt(), 5);
    // The blob is dropped and ~rowid added, so the count equals the number of columns made.
    EXPECT_EQ(row.columnCount(), int(columns.size())); // every column but the blob, and the row id
    TOptions read;
    ReadTownRow(row, settings.path(), town, read);
    EXPECT_EQ(read.TownName, QStringLiteral("Березовск"));

    const auto rowid = row.field("~rowid").toInteger();
    ASSERT_TRUE(rowid);
    EXPECT_EQ(ReadTownMapBlob(db, *rowid), map);
    // A row id with no row gives no map.
    EXPECT_FALSE(ReadTownMapBlob(db, *rowid + 1));

    // Only a blob is a map.
    for (const DbValue& value : {DbValue(), DbValue("text"), DbValue(7)}) {
        db.exec(QStringLiteral("UPDATE Town SET file = ?"), {value});
        EXPECT_FALSE(ReadTownMapBlob(db, *rowid));
    }
    db.exec(QStringLiteral("UPDATE Town SET file = ?"), {QByteArray()});
    EXPECT_EQ(ReadTownMapBlob(db, *rowid), QByteArray());
}

TEST_F(TownRow, RowStatementOfATableWithoutTheBlob)
{
    table(fullRow());
    const platform::DbDataset row = db.query(TownRowStatement(db));
    const auto rowid = row.field("~rowid").toInteger();
    ASSERT_TRUE(rowid);
    // A table with no blob column gives no map for its row.
    EXPECT_FALSE(ReadTownMapBlob(db, *rowid));

    platform::DbConnection empty;
    empty.open(dir.filePath("empty.db"), platform::DbMode::Create);
    // In a database without a Town table the statement falls back to SELECT * ordered by rowid,
    // and running it throws.
    EXPECT_EQ(TownRowStatement(empty), QStringLiteral("SELECT * FROM Town ORDER BY rowid"));
    EXPECT_THROW(empty.query(TownRowStatement(empty)), platform::DbError);
}

} // namespace
