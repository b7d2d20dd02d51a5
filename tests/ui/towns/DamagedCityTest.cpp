// A city whose info.db is damaged opened in the main window. A page whose
// cells a torn write zeroed reads as valid rows to SQLite, so the lists would
// come out short without a word: the file is checked before the first list is
// shown, once for each version of it, and a damaged one is told at opening and
// at each search, never listed. A file SQLite does not take for a database at
// all is told at the click on the city, whatever the diagnostics switch says.
#include "directory/ErrorMessages.h"
#include "tests/support/DamagedDatabase.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/MessageRecorder.h"
#include "tests/ui/SampleWindowFixture.h"
#include "ui/search/SearchPanel.h"
#include "ui/widgets/PlaceholderEdit.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

const QString Damaged = QStringLiteral("файл info.db повреждён. Переустановите программу.");

// One city of the sample whose info.db each test damages in its own way,
// opened in a window of its own with the user's cache folder.
class DamagedCity : public SampleWindowTest {
protected:
    static void SetUpTestSuite()
    {
        SampleWindowTest::SetUpTestSuite();
        QFile file(infoDb());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        intact = std::make_unique<QByteArray>(file.readAll());
    }
    static void TearDownTestSuite()
    {
        SampleWindowTest::TearDownTestSuite();
        intact.reset();
    }

    void SetUp() override
    {
        restoreIntact();
        SampleWindowTest::SetUp();
        dm.World.CacheFolder = cache.path();
    }

    static const sample::SampleCity& city() { return region->cities.at(1); }
    static QString infoDb() { return QDir(programs->path()).filePath(city().folder + QStringLiteral("/info.db")); }
    // The shipped file back as it was: a new version of it.
    static void restoreIntact()
    {
        QFile file(infoDb());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(*intact), intact->size());
    }
    // The city opened by the user: its splash passed, the search tab open.
    bool open()
    {
        const bool opened = dm.World.LoadTown(city().name, false);
        passSplash(town());
        if (opened && window->Tools->sToolPanel->isHidden())
            window->Tools->ToolButtonClick();
        return opened;
    }
    void closeTab() { window->Towns->spcTownsCloseBtnClick(window->PageIndex(town().TabSheet)); }
    // "Найти" with `keyword` in the keyword box.
    void search(const QString& keyword)
    {
        // The boxes are the window's: the text is typed anew for the city.
        window->Search->sEMegaFind->enterRule();
        window->Search->sEMegaFind->clear();
        window->Search->sEMegaFind->setText(keyword);
        window->Search->sBFind->click();
    }
    TTown& town() { return *dm.World.Town(dm.World.FindTown(city().name)); }
    std::size_t found() { return town().Base ? town().Base->Results.size() : 0; }
    // The messages shown, one a line.
    static std::string said(const MessageRecorder& messages)
    {
        const std::vector<QString> texts = messages.texts();
        return QStringList(texts.begin(), texts.end()).join(u'\n').toStdString();
    }
    // The checks of info.db the log tells of.
    static int checks(const LogRecorder& log)
    {
        int n = 0;
        for (const LoggedLine& line : log.lines)
            n += line.text.contains(QStringLiteral("checked in")) ? 1 : 0;
        return n;
    }
    // Organisations of the intact city that hold "о", as one search of it finds them.
    std::size_t intactCount()
    {
        restoreIntact();
        MessageRecorder messages;
        EXPECT_TRUE(open());
        search(QStringLiteral("о"));
        const std::size_t n = found();
        closeTab();
        EXPECT_EQ(said(messages), "");
        return n;
    }

    static inline std::unique_ptr<QByteArray> intact;
    QTemporaryDir cache;
};

TEST_F(DamagedCity, DamageSqliteReadsOnIsToldNotListedShort)
{
    const std::size_t all = intactCount();
    ASSERT_GT(all, 100u);
    const struct Case {
        const char* what;
        std::function<bool()> damage;
    } cases[] = {
        {"the one page of Streets, a torn sector",
         [] { return DamageLeafPages(infoDb(), QStringLiteral("Streets"), TPageDamage::TornSector, 0, 1); }},
        {"the one page of Streets, its cells zeroed",
         [] { return DamageLeafPages(infoDb(), QStringLiteral("Streets"), TPageDamage::ZeroedCells, 0, 1); }},
        {"two leaf pages of Adr, their cells zeroed",
         [] { return DamageLeafPages(infoDb(), QStringLiteral("Adr"), TPageDamage::ZeroedCells, 1, 2); }},
        {"two leaf pages of Adr, torn sectors",
         [] { return DamageLeafPages(infoDb(), QStringLiteral("Adr"), TPageDamage::TornSector, 1, 2); }},
        {"two leaf pages of Main, their cells zeroed",
         [] { return DamageLeafPages(infoDb(), QStringLiteral("Main"), TPageDamage::ZeroedCells, 1, 2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restoreIntact();
        ASSERT_TRUE(c.damage());
        MessageRecorder messages;
        open();
        // Told at opening, above the splash, in place of the autoload list.
        EXPECT_EQ(said(messages), (QStringLiteral("Рубрика автозагрузка не открылась: ") + Damaged).toStdString());
        EXPECT_EQ(found(), 0u);
        // Each search says so once, and no short list is shown.
        search(QStringLiteral("о"));
        EXPECT_EQ(found(), 0u) << "of " << all;
        search(QStringLiteral("аптека"));
        EXPECT_EQ(said(messages), (QStringList{QStringLiteral("Рубрика автозагрузка не открылась: ") + Damaged,
                                               QStringLiteral("Поиск не выполнен: ") + Damaged,
                                               QStringLiteral("Поиск не выполнен: ") + Damaged}
                                       .join(u'\n')
                                       .toStdString()));
        EXPECT_EQ(found(), 0u);
        closeTab();
    }
    // The same file made whole again is a new version: it lists everything.
    EXPECT_EQ(intactCount(), all);
}

// The file is checked once for each version of it: a city opened again on the
// same file is not checked again, a file written since is, also when the
// writer kept its size and put its time back.
TEST_F(DamagedCity, CheckedOncePerVersionOfTheFile)
{
    LogRecorder log;
    ASSERT_TRUE(open());
    EXPECT_EQ(checks(log), 1);
    // The keyword index stands for the check passed.
    ASSERT_TRUE(town().Keywords);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !town().Keywords->Building(); }, 60000));
    ASSERT_TRUE(town().Keywords->Ready());
    closeTab();
    ASSERT_TRUE(open());
    EXPECT_EQ(checks(log), 1);
    closeTab();

    // Damaged in place: the same size, the same inode, the time put back.
    const QDateTime modified = QFileInfo(infoDb()).lastModified();
    ASSERT_TRUE(DamageLeafPages(infoDb(), QStringLiteral("Main"), TPageDamage::ZeroedCells, 1, 2));
    {
        QFile file(infoDb());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    ASSERT_EQ(QFileInfo(infoDb()).size(), intact->size());
    MessageRecorder messages;
    open();
    EXPECT_EQ(checks(log), 2);
    EXPECT_EQ(said(messages), (QStringLiteral("Рубрика автозагрузка не открылась: ") + Damaged).toStdString());
}

// A header SQLite does not take for a database's: the city does not open, and
// the user is told why, with the diagnostics off as they are by default.
TEST_F(DamagedCity, AFileThatIsNoDatabaseIsToldAtTheClick)
{
    ASSERT_TRUE(DamageHeader(infoDb()));
    ASSERT_FALSE(ShowDiagnostics);
    MessageRecorder messages;
    EXPECT_FALSE(open());
    EXPECT_EQ(said(messages), (QStringLiteral("Не удалось открыть «%1»: ").arg(city().name) + Damaged).toStdString());
    EXPECT_FALSE(town().Loaded);
}

} // namespace
