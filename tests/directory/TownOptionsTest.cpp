/*
 * Checks the per-city settings file. TownOptionsFile builds its path inside the settings folder,
 * ReadTownOptionsFile fills a TOptions from the XML, WriteTownOptionsFile writes it back, and
 * TTown::WriteOptionsFile reports failures. Reading sets only the fields whose elements are
 * present and stops at the first value it cannot convert, keeping what it had already set. Writing
 * keeps elements already in the file, takes P1, P2 and M1 as a separate argument, and writes
 * numbers that read back even when they carry a comma. Failed writes are logged each time but
 * shown as messages only while ShowDiagnostics is on.
 */
#include "directory/TownOptions.h"

#include "directory/ErrorMessages.h"
#include "directory/Town.h"
#include "map/control/Geovant.h"
#include "platform/Xml.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/MessageRecorder.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QScopedValueRollback>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Writes body to name in dir, replacing any earlier file of that name, and returns the full path;
// the conversion test rewrites c.xml this way for each case.
QString writeFile(const QTemporaryDir& dir, const char* name, const QByteArray& body)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(body);
    return path;
}
} // namespace

TEST(TownOptions, FileNameStaysInsideTheSettingsFolder)
{
    // A plain key becomes <key>.xml inside the folder.
    EXPECT_EQ(TownOptionsFile("/cfg/mirv-tl", "berezovsk"), QStringLiteral("/cfg/mirv-tl/berezovsk.xml"));
    // An empty key, a parent reference, either slash or a tab gives an empty path, not a file
    // name.
    for (const char* bad : {"", "../x", "a/b", "a\\b", "..", "a\tb"})
        EXPECT_TRUE(TownOptionsFile("/cfg/mirv-tl", QString::fromLatin1(bad)).isEmpty()) << bad;
    // An empty folder also gives an empty path.
    EXPECT_TRUE(TownOptionsFile("", "town").isEmpty());
}

TEST(TownOptions, ReadsOnlyWhatTheFileHolds)
{
    QTemporaryDir dir;
    TOptions o;
    o.P1 = 7;
    // The comma in "250,5" is read as a decimal separator.
    const QString path = writeFile(dir, "a.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?><Options><m1>250,5</m1></Options>");
    ASSERT_TRUE(ReadTownOptionsFile(path, o));
    EXPECT_EQ(o.M1, 250.5);
    EXPECT_EQ(o.P1, 7); // untouched: the element is missing
    // A file that does not exist makes the read return false.
    EXPECT_FALSE(ReadTownOptionsFile(dir.filePath("none.xml"), o));
}

TEST(TownOptions, ReadConvertsEveryKind)
{
    QTemporaryDir dir;
    // p1 uses a point and p2 a comma; 3d holds "True" and mini holds -1.
    const QString path = writeFile(dir, "b.xml",
        "<Options><sprposition>2</sprposition><mapmove>1</mapmove><verndv>5</verndv><verafs>6</verafs>"
        "<p1>10.25</p1><p2>-3,5</p2><m1>100</m1><CC>1</CC><CE>2</CE><CEv>3</CEv><CO>4</CO><CM>5</CM>"
        "<CC2>6</CC2><CS>7</CS><3d>True</3d><mini>-1</mini><AntiAliasing>4</AntiAliasing>"
        "<LastSynk>45000.5</LastSynk><vertrnsp>2</vertrnsp></Options>");
    TOptions o;
    ASSERT_TRUE(ReadTownOptionsFile(path, o));
    EXPECT_EQ(o.SprPosition, 2);
    EXPECT_EQ(o.MapMove, 1);
    EXPECT_EQ(o.VerNdv, 5);
    EXPECT_EQ(o.VerAfs, 6);
    EXPECT_EQ(o.P1, 10.25);
    EXPECT_EQ(o.P2, -3.5);
    EXPECT_EQ(o.CEV, 3);
    EXPECT_EQ(o.CS, 7);
    EXPECT_TRUE(o.View3D);
    // A -1 in mini reads as true.
    EXPECT_TRUE(o.MiniMap);
    EXPECT_EQ(o.AntiAliasing, 4);
    EXPECT_EQ(o.LastSynk, 45000.5);
    EXPECT_EQ(o.VerTrnsp, 0); // written, never read
}

TEST(TownOptions, ConversionErrorEndsTheReadKeepingEarlierValues)
{
    QTemporaryDir dir;
    // Each case gives SprPosition and P1 after the failed read: "x" for p1 stops it after
    // sprposition, "maybe" for 3d stops it after p1, and a cut document or a root other than
    // Options sets nothing at all.
    struct Case { const char* body; int spr; double p1; } cases[] = {
        {"<Options><sprposition>3</sprposition><p1>x</p1><CC>9</CC></Options>", 3, 0},
        {"<Options><sprposition>3</sprposition><p1>1</p1><3d>maybe</3d></Options>", 3, 1},
        {"<Options><sprposition>3", 0, 0},
        {"<Other><sprposition>3</sprposition></Other>", 0, 0},
    };
    for (const auto& c : cases) {
        TOptions o;
        EXPECT_FALSE(ReadTownOptionsFile(writeFile(dir, "c.xml", c.body), o)) << c.body;
        EXPECT_EQ(o.SprPosition, c.spr) << c.body;
        EXPECT_EQ(o.P1, c.p1) << c.body;
        // CC is either after the failure or absent, so it must stay 0 in every case.
        EXPECT_EQ(o.CC, 0) << c.body;
    }
}

TEST(TownOptions, WriteKeepsUnknownElementsAndRoundTrips)
{
    QTemporaryDir dir;
    // The file already holds LastSynk as its first element, and an m1 of 1.
    const QString path = writeFile(dir, "d.xml", "<Options><LastSynk>44000</LastSynk><m1>1</m1></Options>");
    TOptions o;
    o.SprPosition = 1;
    o.VerNdv = 12;
    o.VerTrnsp = 2;
    o.CEV = 0xF2D9BC;
    o.View3D = true;
    o.AntiAliasing = 3;
    // The third argument supplies P1, P2 and M1, so the file's m1 of 1 becomes 350.
    ASSERT_TRUE(WriteTownOptionsFile(path, o, {1234.5, -20.125, 350}));
    const auto doc = platform::xml::Document::load(path);
    ASSERT_TRUE(doc);
    // The LastSynk already in the file stays the first element, and its 44000, not a value from o,
    // reads back below.
    EXPECT_EQ(doc->root.children.front().name, QStringLiteral("LastSynk"));
    // View3D is written as "True", and VerTrnsp as its number.
    EXPECT_EQ(doc->root.childText(u"3d"), QStringLiteral("True"));
    EXPECT_EQ(doc->root.childText(u"vertrnsp"), QStringLiteral("2"));
    TOptions back;
    ASSERT_TRUE(ReadTownOptionsFile(path, back));
    EXPECT_EQ(back.P1, 1234.5);
    EXPECT_EQ(back.P2, -20.125);
    EXPECT_EQ(back.M1, 350);
    EXPECT_EQ(back.CEV, 0xF2D9BC);
    EXPECT_EQ(back.VerNdv, 12);
    EXPECT_EQ(back.LastSynk, 44000);
    EXPECT_TRUE(back.View3D);
}

TEST(TownOptions, WriteInCommaLocaleReadsBack)
{
    QTemporaryDir dir;
    const QLocale before;
    // Under a Russian default locale the writer puts a comma in p1.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const QString path = dir.filePath("e.xml");
    ASSERT_TRUE(WriteTownOptionsFile(path, TOptions{}, {1234567.25, 0.5, 100}));
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    const QByteArray body = f.readAll();
    EXPECT_TRUE(body.contains("<p1>1234567,25</p1>")) << body.toStdString();
    // Reading under the C locale still accepts that comma.
    QLocale::setDefault(QLocale::c());
    TOptions o;
    EXPECT_TRUE(ReadTownOptionsFile(path, o));
    EXPECT_EQ(o.P1, 1234567.25);
    // The earlier default locale is restored so that later tests read numbers as before.
    QLocale::setDefault(before);
}

// A city's file that cannot be written says so, by the city's name, only while
// diagnostics are on: "создании" when there was none, "сохранении" when the
// one there could not be replaced.
TEST(TownOptions, CityFileThatCannotBeWrittenIsReportedWithDiagnostics)
{
    QTemporaryDir dir;
    TTown town;
    town.Name = QStringLiteral("Заречный");
    town.Options = std::make_unique<TOptions>();
    town.Options->Town = QStringLiteral("zarechny");
    TGeovant map;
    town.Map = &map;
    // This folder does not exist, so no file can be created in it.
    const QString missingFolder = dir.filePath(QStringLiteral("gone/"));
    // A folder in the file's place: it exists, but nothing can replace it.
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("zarechny.xml"))));
    const QString made = QStringLiteral("Ошибка при создании файла настроек города: Заречный");
    const QString saved = QStringLiteral("Ошибка при сохранении настроек города: Заречный");

    // The same two failures run with diagnostics off and on; both times two warnings go to the
    // mirvtl.directory log, but messages appear only when on.
    for (const bool diagnostics : {false, true}) {
        SCOPED_TRACE(diagnostics);
        // The rollback restores ShowDiagnostics at the end of each pass.
        const QScopedValueRollback on(ShowDiagnostics, diagnostics);
        MessageRecorder rec;
        LogRecorder log;
        // The missing folder gives the "создании" message, and the folder standing in for
        // zarechny.xml gives the "сохранении" one.
        town.WriteOptionsFile(missingFolder);
        town.WriteOptionsFile(dir.path() + QLatin1Char('/'));
        const std::vector<QString> shown = diagnostics ? std::vector<QString>{made, saved} : std::vector<QString>{};
        EXPECT_EQ(rec.texts(), shown);
        EXPECT_EQ(log.warnings("mirvtl.directory").size(), 2u);
    }

    // A key that would lead outside the folder makes no file either.
    town.Options->Town = QStringLiteral("../zarechny");
    // ShowDiagnostics stays on for the rest of the test.
    const QScopedValueRollback on(ShowDiagnostics, true);
    MessageRecorder rec;
    // A key that yields no path is reported like a file that could not be created.
    town.WriteOptionsFile(dir.path() + QLatin1Char('/'));
    EXPECT_EQ(rec.texts(), (std::vector<QString>{made}));

    // With a folder to write in, nothing is shown and the file is there.
    town.Options->Town = QStringLiteral("ozerskaya");
    MessageRecorder quiet;
    town.WriteOptionsFile(dir.path() + QLatin1Char('/'));
    EXPECT_TRUE(quiet.messages.empty());
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("ozerskaya.xml"))));
}
