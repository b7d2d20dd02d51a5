// Articles and the help file of a generated sample city, written and opened
// through a recording file layer, and the export of a result list.
#include "directory/DataModule.h"
#include "directory/articles/Articles.h"
#include "platform/Cp1251.h"
#include "platform/Db.h"
#include "tests/support/HelpHomePage.h"
#include "tests/support/MessageRecorder.h"
#include "tests/ui/SampleWindowFixture.h"
#include "ui/MainWindow.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class Articles : public SampleWindowTest {
protected:
    void SetUp() override
    {
        SampleWindowTest::SetUp();
        TArticleFiles& f = window->Articles->Files;
        f.Exists = [this](const QString& p) { return files.contains(p); };
        f.Remove = [this](const QString& p) {
            if (viewerHolds)
                return false;
            files.remove(p);
            return true;
        };
        f.Write = [this](const QString& p, const QByteArray& b) {
            files.insert(p, b);
            return true;
        };
        f.Open = [this](const QString& p, const QString& name) {
            opened << p;
            names << name;
            return true;
        };
        town = &openCity(region->cities[1].name);
        opened.clear(); // the autoload list may have opened one
    }
    // An organisation of the city with an article, listed alone.
    TMain& withArticle()
    {
        const int id = dm.ADOConnection1
                           .query(QStringLiteral("SELECT Id FROM Main WHERE File LIKE 'statya%' ORDER BY Id LIMIT 1"))
                           .field(QStringLiteral("Id"))
                           .asInt();
        EXPECT_TRUE(town->Base->SelectMain(id));
        opened.clear();
        names.clear();
        return *town->Base->Results.front()->Main;
    }

    TTown* town = nullptr;
    QHash<QString, QByteArray> files;
    QStringList opened;
    QStringList names; // as the viewer's messages name what it opens
    bool viewerHolds = false;
};

// The page a viewer opens the help file on, in the code page the page declares,
// with the contents listing it.
QString renderedHomePage(const QByteArray& file)
{
    const std::optional<HelpHomePage> home = helpHomePageOf(file);
    if (!home)
        return {};
    EXPECT_TRUE(home->listed);
    EXPECT_TRUE(home->bytes.contains("charset=windows-1251"));
    return home->text;
}

TEST_F(Articles, AnArticleIsWrittenFreshOrReopenedWhileTheViewerHoldsIt)
{
    TMain& m = withArticle();
    window->Articles->ShowArticle(*town, m);
    ASSERT_EQ(opened.size(), 1);
    const QString path = opened[0];
    EXPECT_TRUE(path.endsWith(QStringLiteral("/tmp%1.chm").arg(m.Id)));
    EXPECT_TRUE(path.contains(QLatin1Char('/') + town->Options->Town + QLatin1Char('/')));
    EXPECT_TRUE(renderedHomePage(files.value(path)).contains(QStringLiteral("<h1>%1</h1>").arg(m.Title.toHtmlEscaped())));
    EXPECT_EQ(town->Base->TempFiles, QStringList{path});

    // Written again from the database when the viewer let go of it...
    files[path] = "old";
    window->Articles->ShowArticle(*town, m);
    EXPECT_TRUE(files.value(path).startsWith("ITSF"));
    // ...and opened as it is while the viewer holds it.
    files[path] = "held";
    viewerHolds = true;
    window->Articles->ShowArticle(*town, m);
    EXPECT_EQ(files.value(path), QByteArray("held"));
    EXPECT_EQ(opened.size(), 3);
    EXPECT_EQ(town->Base->TempFiles.size(), 1);
}

// A name with quotes of its own is quoted as Russian typography does.
TEST_F(Articles, AnArticleIsNamedWithItsQuotesNested)
{
    TMain& m = withArticle();
    m.Title = QStringLiteral("Клуб «Малахит»");
    window->Articles->ShowArticle(*town, m);
    EXPECT_EQ(names.value(0), QStringLiteral("Статья «Клуб „Малахит“»"));
}

TEST_F(Articles, ANamedButEmptyArticleIsReportedAndNoFileIsLeft)
{
    TMain m;
    m.Id = 424242;
    m.FileName = QStringLiteral("statya.chm");
    {
        platform::DbConnection info;
        info.open(dm.ADOConnection1.path(), platform::DbMode::ReadWrite);
        info.exec(QStringLiteral("INSERT INTO Main (Id, Title, File, fileB) VALUES (424242, 'Пусто', 'statya.chm', x'')"));
    }
    MessageRecorder messages;
    window->Articles->ShowArticle(*town, m);
    EXPECT_EQ(messages.texts(), std::vector<QString>{QStringLiteral("Не найдена статья. Сообщите разработчикам.")});
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(files.isEmpty());
    // No such row, or no file name: nothing.
    m.Id = 424243;
    window->Articles->ShowArticle(*town, m);
    m.FileName.clear();
    window->Articles->ShowArticle(*town, m);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(messages.messages.size(), 1u);
}

TEST_F(Articles, ThePdfReportKeepsItsKind)
{
    EXPECT_TRUE(ArticleTempPath(QStringLiteral("gorod"), 7, QStringLiteral("Otchet.PDF")).endsWith("/gorod/tmp7.pdf"));
    // A key that would leave the folder stays inside it.
    const QString path = ArticleTempPath(QStringLiteral("../x"), 7, QString());
    EXPECT_FALSE(path.isEmpty());
    EXPECT_FALSE(path.contains(QStringLiteral("..")));
}

TEST_F(Articles, TheHelpButtonOpensTheCityHelpFileOnceWritten)
{
    ASSERT_GT(town->Options->Help, 0);
    window->MapTools->sSpeedButton8->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(renderedHomePage(files.value(opened[0])).contains(QStringLiteral("Справка: ") + town->Name));
    files[opened[0]] = "as written";
    window->MapTools->sSpeedButton8->click();
    EXPECT_EQ(files.value(opened[0]), QByteArray("as written"));
    EXPECT_EQ(opened.size(), 2);
    town->Options->Help = 0;
    window->MapTools->sSpeedButton8->click();
    EXPECT_EQ(opened.size(), 2);
}

TEST(ResultsCsv, OneLinePerAddressInTheWindowsCodePage)
{
    auto m = std::make_shared<TMain>();
    m->Title = QStringLiteral("Кафе «Уют»; бар");
    m->TopicNames = {QStringLiteral("Кафе"), QStringLiteral("Бары")};
    TAdr a;
    a.Street = QStringLiteral("ул. Ленина");
    a.Number = QStringLiteral("5");
    a.Phones = {{QStringLiteral("22-33-44"), QStringLiteral("т"), {}}};
    TAdr b = a;
    b.Number = QStringLiteral("7а");
    b.Phones.push_back({QStringLiteral("8 900 111-22-33"), QStringLiteral("м"), {}});
    m->Addresses = {a, b};
    auto none = std::make_shared<TMain>();
    none->Title = QStringLiteral("Без адреса");
    const QByteArray csv = ResultsCsv({MakeResult(m), MakeResult(none)}, QStringLiteral("Сосновск"));
    EXPECT_EQ(platform::fromCp1251(csv),
              QStringLiteral("\"Кафе «Уют»; бар\";Сосновск;ул. Ленина, 5;22-33-44;Кафе, Бары, \r\n"
                             "\"Кафе «Уют»; бар\";Сосновск;ул. Ленина, 7а;22-33-44, 8 900 111-22-33, ;Кафе, Бары, \r\n"));
    EXPECT_EQ(csv.at(0), '"');
    EXPECT_EQ(static_cast<unsigned char>(csv.at(1)), 0xCAu); // "К" in Windows-1251

    QTemporaryDir dir;
    EXPECT_TRUE(SaveResultsCsv({MakeResult(m)}, QStringLiteral("Сосновск"), dir.filePath(QStringLiteral("a.csv"))));
    // A folder in place of the file: refused, nothing half-written.
    EXPECT_FALSE(SaveResultsCsv({MakeResult(m)}, QStringLiteral("Сосновск"), dir.path()));
    const QString target = DefaultCsvPath(QStringLiteral("../Сосновск"));
    EXPECT_TRUE(target.endsWith(QStringLiteral("Сосновск.csv")));
    EXPECT_FALSE(target.contains(QStringLiteral("..")));
}

} // namespace
