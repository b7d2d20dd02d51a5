// A city whose databases are damaged opened in the main window. A page whose
// cells a torn write zeroed reads as valid rows to SQLite, so the lists would
// come out short without a word: each file is checked before its first list
// is shown, once for each version of it, and a damaged one is told at its
// first use and at each action after, never listed. info.db that does not
// open as the city's database is told at the click on the city, whatever the
// diagnostics switch says. The user's own user.db is checked at every
// opening, never written into when damaged, and its last copy found whole
// comes back on the user's word.
#include "directory/ErrorMessages.h"
#include "directory/UserDatabase.h"
#include "platform/Db.h"
#include "platform/Paths.h"
#include "tests/support/DamagedDatabase.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/OpenUrlRecorder.h"
#include "tests/ui/SampleWindowFixture.h"
#include "ui/banners/Banners.h"
#include "ui/bookmarks/BookmarksTab.h"
#include "ui/directorypanel/DirectoryPanel.h"
#include "ui/events/AfishaForm.h"
#include "ui/events/EventsGuide.h"
#include "ui/maptools/ToolPanel.h"
#include "ui/realestate/RealEstateView.h"
#include "ui/search/SearchPanel.h"
#include "ui/towns/TownTabs.h"
#include "ui/widgets/PlaceholderEdit.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QListWidget>
#include <QMenu>
#include <QTabWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const QString Damaged = QStringLiteral("файл info.db повреждён. Переустановите программу.");

// One city of the sample whose databases each test damages in its own way,
// opened in a window of its own with the user's cache folder.
class DamagedCity : public SampleWindowTest {
protected:
    static void SetUpTestSuite()
    {
        SampleWindowTest::SetUpTestSuite();
        intact = std::make_unique<QHash<QString, QByteArray>>();
        for (const char* name : {"info.db", "transp.db", "ndv.db", "afisha.db", "user.db"}) {
            QFile file(cityFile(QLatin1String(name)));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
            intact->insert(QLatin1String(name), file.readAll());
        }
    }
    static void TearDownTestSuite()
    {
        SampleWindowTest::TearDownTestSuite();
        intact.reset();
    }

    void SetUp() override
    {
        for (auto it = intact->cbegin(); it != intact->cend(); ++it)
            restoreIntact(it.key());
        for (const QString& kept : {UserCopyPath(folder()), DamagedUserPath(folder())})
            QFile::remove(kept);
        SampleWindowTest::SetUp();
        dm.World.CacheFolder = cache.path();
        previousFolder = platform::programFolder();
        platform::setProgramFolder(programs->path());
    }
    void TearDown() override
    {
        platform::setProgramFolder(previousFolder);
        SampleWindowTest::TearDown();
    }

    static const sample::SampleCity& city() { return region->cities.at(1); }
    static QString folder() { return QDir(programs->path()).filePath(city().folder); }
    static QString cityFile(const QString& name) { return QDir(folder()).filePath(name); }
    static QString infoDb() { return cityFile(QStringLiteral("info.db")); }
    // The shipped file back as it was: a new version of it.
    static void restoreIntact(const QString& name = QStringLiteral("info.db"))
    {
        QFile file(cityFile(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(intact->value(name)), intact->value(name).size());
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
    // The checks of the city's file `name` the log tells of.
    static int checks(const LogRecorder& log, const QString& name = QStringLiteral("info.db"))
    {
        int n = 0;
        for (const LoggedLine& line : log.lines)
            n += line.text.contains(QStringLiteral("checked in")) && line.text.contains(u'/' + name + u'"') ? 1 : 0;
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

    static inline std::unique_ptr<QHash<QString, QByteArray>> intact;
    QTemporaryDir cache;
    QString previousFolder;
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
        // The rubric tab says why it lists none; the banner shows no card.
        EXPECT_EQ(town().Base->TopicsFailure, QStringLiteral("Рубрики не читаются: ") + Damaged);
        messages.messages.clear();
        window->Banners->BannerImageClick();
        EXPECT_EQ(said(messages), (QStringLiteral("Организация не показана: ") + Damaged).toStdString());
        EXPECT_EQ(found(), 0u);
        closeTab();
    }
    // The same file made whole again is a new version: it lists everything.
    EXPECT_EQ(intactCount(), all);
}

// A shipped file is checked once for each version of it: a city opened again
// on the same file is not checked again, a file written since is, also when
// the writer kept its size and put its time back. The user's own file is
// checked at every opening.
TEST_F(DamagedCity, CheckedOncePerVersionOfTheFile)
{
    LogRecorder log;
    ASSERT_TRUE(open());
    for (const char* name : {"info.db", "transp.db", "ndv.db", "afisha.db", "user.db"})
        EXPECT_EQ(checks(log, QLatin1String(name)), 1) << name;
    // The keyword index stands for the check passed.
    ASSERT_TRUE(town().Keywords);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !town().Keywords->Building(); }, 60000));
    ASSERT_TRUE(town().Keywords->Ready());
    closeTab();
    ASSERT_TRUE(open());
    for (const char* name : {"info.db", "transp.db", "ndv.db", "afisha.db"})
        EXPECT_EQ(checks(log, QLatin1String(name)), 1) << name;
    EXPECT_EQ(checks(log, QStringLiteral("user.db")), 2);
    closeTab();

    // Damaged in place: the same size, the same inode, the time put back.
    const QDateTime modified = QFileInfo(infoDb()).lastModified();
    ASSERT_TRUE(DamageLeafPages(infoDb(), QStringLiteral("Main"), TPageDamage::ZeroedCells, 1, 2));
    {
        QFile file(infoDb());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    ASSERT_EQ(QFileInfo(infoDb()).size(), intact->value(QStringLiteral("info.db")).size());
    MessageRecorder messages;
    open();
    EXPECT_EQ(checks(log), 2);
    EXPECT_EQ(said(messages), (QStringLiteral("Рубрика автозагрузка не открылась: ") + Damaged).toStdString());
}

// A file that does not open as the city's database, SQLite's word or not:
// the city does not open, and the user is told why, with the diagnostics off
// as they are by default.
TEST_F(DamagedCity, AFileThatIsNoCityDatabaseIsToldAtTheClick)
{
    const struct Case {
        const char* what;
        std::function<bool()> damage;
    } cases[] = {
        {"the header zeroed", [] { return DamageHeader(infoDb()); }},
        {"0 bytes", [] { return QFile(infoDb()).resize(0); }},
        {"no Town table",
         [] {
             platform::DbConnection db;
             db.open(infoDb(), platform::DbMode::ReadWrite);
             db.execScript(QStringLiteral("DROP TABLE Town;"));
             return true;
         }},
    };
    ASSERT_FALSE(ShowDiagnostics);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restoreIntact();
        ASSERT_TRUE(c.damage());
        MessageRecorder messages;
        EXPECT_FALSE(open());
        EXPECT_EQ(said(messages), (QStringLiteral("Не удалось открыть «%1»: ").arg(city().name) + Damaged).toStdString());
        EXPECT_FALSE(town().Loaded);
    }
}

// Damage written after the city's check ended is found before the next list.
TEST_F(DamagedCity, AFileDamagedWhileItsCityIsOpenIsCheckedAgain)
{
    ASSERT_TRUE(open());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !town().Keywords->Building(); }, 60000));
    search(QStringLiteral("о"));
    const std::size_t shown = found();
    ASSERT_GT(shown, 100u);
    ASSERT_TRUE(DamageLeafPages(infoDb(), QStringLiteral("Main"), TPageDamage::ZeroedCells, 1, 2));
    MessageRecorder messages;
    search(QStringLiteral("а"));
    EXPECT_EQ(said(messages), (QStringLiteral("Поиск не выполнен: ") + Damaged).toStdString());
    // The list read while the file was whole stays.
    EXPECT_EQ(found(), shown);
}

// A city of the load list that does not open hands its place to the next; the
// city menu offers them all when none opens.
TEST_F(DamagedCity, ACityOfTheLoadListThatCannotOpenHandsOnToTheNext)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QString next = region->cities.at(2).name;
    TLoadList list;
    list.Entries = {{city().name, true, false}, {next, false, true}};
    ASSERT_TRUE(QFile(infoDb()).resize(0));
    {
        MessageRecorder messages;
        OpenLoadList(list, WorldTownOpeners(dm.World));
        EXPECT_EQ(said(messages), (QStringLiteral("Не удалось открыть «%1»: ").arg(city().name) + Damaged).toStdString());
        ASSERT_TRUE(dm.World.CurrentTown());
        EXPECT_EQ(dm.World.CurrentTown()->Name, next);
        EXPECT_TRUE(dm.World.CurrentTown()->Loaded);
        passSplash(*dm.World.CurrentTown());
    }
    TLoadList alone;
    alone.Entries = {{city().name, true, false}};
    dm.World.Window->SetTownsEnabled(false);
    MessageRecorder messages;
    OpenLoadList(alone, WorldTownOpeners(dm.World));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->Towns->TownMenu->isVisible(); }, 5000));
    EXPECT_TRUE(window->isEnabled());
    window->Towns->TownMenu->hide();
}

// What the user gets from one of the city's other databases: the actions of
// its first use, and the lists they gave.
struct DatabaseUse {
    QString file;
    QString table;
    std::function<void()> use;
    std::function<QString()> listed;
    std::vector<QString> told; // what a damaged file says, one message per action
};

TEST_F(DamagedCity, EachOfItsOtherDatabasesDamagedIsToldAtItsFirstUse)
{
    OpenUrlRecorder opened;
    TfAfisha& guide = *window->Events->fAfisha;
    const QString reinstall = QStringLiteral("файл %1 повреждён. Переустановите программу.");
    const DatabaseUse transport{
        QStringLiteral("transp.db"), QStringLiteral("stations"),
        [this] { window->Directory->spcNavigate->setCurrentWidget(window->Directory->stsTransp); },
        [this] {
            const TTown& t = town();
            return t.Transport && t.TransportFailure.isEmpty()
                ? QStringLiteral("%1 routes, %2 stops").arg(t.Transport->Routes.size()).arg(t.Transport->Stations.size())
                : QString();
        },
        {QStringLiteral("Транспорт не открылся: ") + reinstall.arg(QStringLiteral("transp.db"))}};
    const DatabaseUse realEstate{
        QStringLiteral("ndv.db"), QStringLiteral("nedv"),
        [this] {
            // The button shows the page, or hides it when it is up.
            TToolPanel& tools = *window->Tools;
            if (tools.ToolPanelShown() && tools.sPageControl1->currentWidget() == tools.sTabSheet3)
                QTest::mouseClick(tools.NedvBtn, Qt::LeftButton);
            QTest::mouseClick(tools.NedvBtn, Qt::LeftButton);
            window->RealEstate->ShowAllNedv();
        },
        [this] {
            const TBase& b = *town().Base;
            return b.NedvOffers.empty() ? QString()
                                        : QStringLiteral("%1 types, %2 districts, %3 agencies, %4 offers")
                                              .arg(b.NedvTypes.size())
                                              .arg(b.NedvAreas.size())
                                              .arg(b.NedvAgents.size())
                                              .arg(b.NedvOffers.size());
        },
        {QStringLiteral("Недвижимость не открылась: ") + reinstall.arg(QStringLiteral("ndv.db")),
         QStringLiteral("Недвижимость не открылась: ") + reinstall.arg(QStringLiteral("ndv.db"))}};
    const auto guideUse = [&](const QString& table) {
        return DatabaseUse{
            QStringLiteral("afisha.db"), table,
            [&] {
                opened.Opened.clear();
                guide.Afisha.Measures.clear();
                if (guide.FormShow())
                    guide.close();
                window->Directory->nTV->trigger();
            },
            [&] {
                return guide.Afisha.Measures.empty()
                    ? QString()
                    : QStringLiteral("%1 events, %2 programmes").arg(guide.Afisha.Measures.size()).arg(opened.Opened.size());
            },
            {QStringLiteral("Афиша не читается: ") + reinstall.arg(QStringLiteral("afisha.db")),
             QStringLiteral("Телепрограмма не открылась: ") + reinstall.arg(QStringLiteral("afisha.db"))}};
    };
    const std::vector<DatabaseUse> uses{transport, realEstate, guideUse(QStringLiteral("measure")),
                                        guideUse(QStringLiteral("tv"))};
    const TPageDamage kinds[] = {TPageDamage::ZeroedPage, TPageDamage::TornSector, TPageDamage::Garbage,
                                 TPageDamage::ZeroedCells};
    for (const DatabaseUse& u : uses) {
        // What the intact file gives.
        restoreIntact(u.file);
        QString whole;
        {
            MessageRecorder messages;
            ASSERT_TRUE(open());
            u.use();
            whole = u.listed();
            EXPECT_EQ(said(messages), "") << u.file.toStdString();
            closeTab();
        }
        ASSERT_FALSE(whole.isEmpty()) << u.file.toStdString();
        for (const TPageDamage kind : kinds) {
            SCOPED_TRACE(testing::Message() << u.file.toStdString() << " " << u.table.toStdString() << " damage "
                                            << int(kind));
            restoreIntact(u.file);
            // The second leaf when the table has one, else its only page.
            ASSERT_TRUE(DamageLeafPages(cityFile(u.file), u.table, kind, 1, 1) ||
                        DamageLeafPages(cityFile(u.file), u.table, kind, 0, 1));
            MessageRecorder messages;
            ASSERT_TRUE(open());
            u.use();
            // Told in the user's words, nothing listed; or listed whole.
            if (messages.messages.empty()) {
                EXPECT_EQ(u.listed().toStdString(), whole.toStdString());
            } else {
                EXPECT_EQ(said(messages), QStringList(u.told.begin(), u.told.end()).join(u'\n').toStdString());
                EXPECT_EQ(u.listed().toStdString(), "");
            }
            closeTab();
        }
        restoreIntact(u.file);
    }
}

// The user's comments, bookmarks and rubrics, value for value.
std::map<QString, std::vector<std::vector<platform::DbValue>>> userRows(const QString& path)
{
    std::map<QString, std::vector<std::vector<platform::DbValue>>> rows;
    platform::DbConnection db;
    db.open(path, platform::DbMode::Read);
    for (const char* table : {"additional", "uJumps", "mapbookmarks", "usertopics"}) {
        const platform::DbDataset set = db.query(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table));
        auto& out = rows[QLatin1String(table)];
        for (int r = 0; r < set.recordCount(); ++r) {
            out.emplace_back();
            for (int c = 0; c < set.columnCount(); ++c)
                out.back().push_back(set.row(r).field(c).value());
        }
    }
    return rows;
}

TEST_F(DamagedCity, ADamagedUserDbIsNeverWrittenIntoAndItsLastWholeCopyComesBack)
{
    const QString user = cityFile(QStringLiteral("user.db"));
    // Checked whole at the opening, and copied.
    ASSERT_TRUE(open());
    closeTab();
    const auto before = userRows(user);
    ASSERT_EQ(userRows(UserCopyPath(folder())), before);
    for (const auto& [table, rows] : before)
        ASSERT_FALSE(rows.empty()) << table.toStdString();
    const QString question = QStringLiteral("Файл user.db города «%1» повреждён").arg(city().name);

    // Not brought back: the damaged file is read by nothing and written by nothing.
    ASSERT_TRUE(DamageLeafPages(user, QStringLiteral("additional"), TPageDamage::ZeroedCells, 0, 1));
    QFile damaged(user);
    ASSERT_TRUE(damaged.open(QIODevice::ReadOnly));
    const QByteArray damagedBytes = damaged.readAll();
    damaged.close();
    {
        MessageRecorder messages;
        ASSERT_TRUE(open());
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_TRUE(messages.messages[0].text.startsWith(question)) << said(messages);
        // The bookmark list says why it is empty.
        ASSERT_EQ(window->MapBookmarks->lbMapBookmark->count(), 1);
        EXPECT_EQ(window->MapBookmarks->lbMapBookmark->item(0)->text().toStdString(),
                  "Закладки не читаются: файл user.db повреждён.");
        window->MapBookmarks->AddBookmark();
        EXPECT_EQ(messages.texts().back(), QStringLiteral("Закладка не сохранена: файл user.db повреждён."));
        EXPECT_FALSE(dm.ADOUserConnection.isOpen());
        closeTab();
    }
    ASSERT_TRUE(damaged.open(QIODevice::ReadOnly));
    EXPECT_EQ(damaged.readAll(), damagedBytes);
    damaged.close();
    EXPECT_EQ(userRows(UserCopyPath(folder())), before);

    // Brought back, for every kind of damage to each of the user's lists.
    const TPageDamage kinds[] = {TPageDamage::ZeroedPage, TPageDamage::TornSector, TPageDamage::Garbage,
                                 TPageDamage::ZeroedCells};
    for (const char* table : {"additional", "mapbookmarks", "usertopics"})
        for (const TPageDamage kind : kinds) {
            SCOPED_TRACE(testing::Message() << table << " damage " << int(kind));
            restoreIntact(QStringLiteral("user.db"));
            ASSERT_TRUE(DamageLeafPages(user, QLatin1String(table), kind, 0, 1));
            MessageRecorder messages;
            messages.answer = true;
            ASSERT_TRUE(open());
            EXPECT_EQ(userRows(user), before);
            EXPECT_EQ(dm.TblAdditional.recordCount(), int(before.at(QStringLiteral("additional")).size()));
            EXPECT_EQ(dm.TblMapBookmark.recordCount(), int(before.at(QStringLiteral("mapbookmarks")).size()));
            EXPECT_EQ(dm.TblUserTopic.recordCount(), int(before.at(QStringLiteral("usertopics")).size()));
            if (!messages.messages.empty()) {
                EXPECT_EQ(messages.messages.size(), 1u) << said(messages);
                EXPECT_TRUE(messages.messages[0].text.startsWith(question)) << said(messages);
                EXPECT_TRUE(QFileInfo::exists(DamagedUserPath(folder())));
            }
            closeTab();
        }
}

} // namespace
