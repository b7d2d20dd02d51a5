/*
 * Tests the help window and the CHM reader under it. The fixture writes help files to disk, and
 * the tests open them either through openDocument, which hands the file to the desktop first and
 * counts that in Desktop.Opened, or directly through show, which returns the window for a path.
 * The window tests drive HelpWindow through its Browser, its Contents tree and its Back and Home
 * actions. They then check the current page, the caption, the messages a MessageRecorder caught
 * and the zoom. The ChmFile tests call open, read, insidePath, decodeText and parseContents
 * directly, without a window.
 */
#include "platform/Chm.h"
#include "platform/Cp1251.h"
#include "platform/HelpWindow.h"
#include "platform/Shell.h"
#include "tests/platform/HelpFilesFixture.h"
#include "tests/support/ChmWriter.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/sample/AdvertsUnit.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidget>
#include <QWheelEvent>
#include <QWindow>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Adds to the help-file fixture a way to follow a link by its visible text, as a user's click
// would.
class HelpWindowTest : public HelpFilesFixture {
protected:
    // Clicks the link whose text is `text` in the shown page.
    void clickLink(HelpWindow& w, const QString& text)
    {
        // find selects the first occurrence of the text in the whole document, so the text used
        // must be unique on the page; a null cursor means it is absent.
        QTextCursor at = w.Browser->document()->find(text);
        // An ASSERT inside a void helper returns only from the helper, so a missing link fails the
        // test but the calling test body still runs on.
        ASSERT_FALSE(at.isNull()) << text.toStdString();
        // Moving one character into the match puts the point inside the link's text rather than on
        // its left edge, where the click could land on the character before it.
        at.setPosition(at.selectionStart() + 1);
        // cursorRect is given in viewport coordinates, which is why the click below goes to the
        // viewport and not to the browser widget.
        const QPoint point = w.Browser->cursorRect(at).center();
        QTest::mouseClick(w.Browser->viewport(), Qt::LeftButton, {}, point);
    }
};

} // namespace

TEST_F(HelpWindowTest, TheSampleHelpFileOpensOnItsHomePageAndFollowsItsLinks)
{
    // write puts the bytes at a file of that name and returns its path; the same path is then
    // opened twice below.
    const QString path = write(QStringLiteral("tmp1.chm"), sample::cityHelpFile(QStringLiteral("Каменск")));
    // The second argument is the name the user knows the document by, used in messages and as a
    // caption when the file has none.
    ASSERT_TRUE(openDocument(path, QStringLiteral("Справка «Каменск»")));
    ASSERT_EQ(Desktop.Opened.size(), 1) << "the desktop is asked first";
    // show returns the window for the path, or null when the file cannot be read, hence the assert
    // before any use.
    HelpWindow* w = show(path);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Справка: Каменск"));
    EXPECT_EQ(w->currentPage(), QStringLiteral("/index.html"));
    const QString home = w->Browser->toPlainText();
    EXPECT_TRUE(home.contains(QStringLiteral("Справочник организаций и карта города Каменск."))) << home.toStdString();
    // The emblem is read from inside the file.
    const QVariant emblem = w->Browser->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("images/emblem.png")));
    // loadResource resolves the relative name against the shown page inside the file; a width over
    // 16 pixels shows that picture data from the file was decoded.
    EXPECT_GT(qvariant_cast<QPixmap>(emblem).width(), 16) << "the emblem, not the stand-in of a missing picture";
    // The contents list the pages.
    ASSERT_EQ(w->Contents->topLevelItemCount(), 4);
    EXPECT_EQ(w->Contents->topLevelItem(1)->text(0), QStringLiteral("Поиск организаций"));
    EXPECT_TRUE(w->Contents->isVisibleTo(w));

    clickLink(*w, QStringLiteral("Поиск организаций"));
    EXPECT_EQ(w->currentPage(), QStringLiteral("/poisk.html"));
    EXPECT_TRUE(w->Browser->toPlainText().contains(QStringLiteral("На вкладке «Поиск» введите слово")));
    // The contents tree follows navigation: after a link is clicked, its line becomes the current
    // item.
    ASSERT_TRUE(w->Contents->currentItem());
    EXPECT_EQ(w->Contents->currentItem()->text(0).toStdString(), "Поиск организаций");
    EXPECT_TRUE(w->BackAction->isEnabled());
    // Following a link inside the file leaves the desktop's count at the single opening from
    // openDocument.
    EXPECT_TRUE(Desktop.Opened.size() == 1) << "a page of the file never leaves the window";

    clickLink(*w, QStringLiteral("К содержанию"));
    EXPECT_EQ(w->currentPage(), QStringLiteral("/index.html"));
    // History runs index, poisk, index here, so one step back lands on poisk rather than on the
    // first page.
    w->BackAction->trigger();
    EXPECT_EQ(w->currentPage(), QStringLiteral("/poisk.html"));
    // A line of the contents opens its page.
    emit w->Contents->itemClicked(w->Contents->topLevelItem(2), 0);
    EXPECT_EQ(w->currentPage(), QStringLiteral("/karta.html"));
    w->HomeAction->trigger();
    EXPECT_EQ(w->currentPage(), QStringLiteral("/index.html"));
}

TEST_F(HelpWindowTest, WebLinksGoToTheDesktopAndAMissingPageIsSaidSo)
{
    // Four kinds of link: a web address, a mail address, an ms-its link that names another file,
    // and a relative link to a page the file lacks.
    const QString body = QStringLiteral("<p><a href=\"http://example.org/a\">Сайт</a> <a href=\"mailto:info@example.org\">Почта</a> "
                                        "<a href=\"ms-its:other.chm::/part/two.html\">Вторая</a> "
                                        "<a href=\"nowhere.html\">Пропавшая</a></p>");
    // Only the home page and /part/two.html are written, so nowhere.html resolves to a path with
    // no page behind it.
    const QString path = write(QStringLiteral("links.chm"),
                               writeStoredChm({{QStringLiteral("/index.html"), helpPage(QStringLiteral("Первая"), body)},
                                               {QStringLiteral("/part/two.html"),
                                                helpPage(QStringLiteral("Вторая"), QStringLiteral("<p>Страница два</p>"))}},
                                              QStringLiteral("Ссылки"), QStringLiteral("/index.html")));
    // The recorder is created before the clicks so it catches the messages they raise.
    MessageRecorder messages;
    HelpWindow* w = show(path);
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->Contents->isVisibleTo(w)) << "one titled page needs no contents";
    clickLink(*w, QStringLiteral("Сайт"));
    clickLink(*w, QStringLiteral("Почта"));
    // Both the http and the mailto link are handed to the desktop in click order, and the window's
    // page stays put.
    ASSERT_EQ(Desktop.Opened.size(), 2);
    EXPECT_EQ(Desktop.Opened[0], QUrl(QStringLiteral("http://example.org/a")));
    EXPECT_EQ(Desktop.Opened[1].scheme(), QStringLiteral("mailto"));
    // The desktop took neither: the user was told both addresses.
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_TRUE(messages.messages[0].text.contains(QStringLiteral("http://example.org/a")));
    EXPECT_TRUE(messages.messages[1].text.contains(QStringLiteral("info@example.org")));
    EXPECT_EQ(w->currentPage(), QStringLiteral("/index.html"));

    // The ms-its link names other.chm, yet it opens /part/two.html of this file, because
    // insidePath keeps only the part after '::'.
    clickLink(*w, QStringLiteral("Вторая"));
    EXPECT_EQ(w->currentPage(), QStringLiteral("/part/two.html"));
    EXPECT_TRUE(w->Browser->toPlainText().contains(QStringLiteral("Страница два")));
    w->BackAction->trigger();
    // Going back first puts the home page, which holds the remaining link, in the browser again.
    clickLink(*w, QStringLiteral("Пропавшая"));
    // The message names the resolved path, with the leading slash added to the relative link.
    EXPECT_TRUE(w->Browser->toPlainText().contains(QStringLiteral("Страница «/nowhere.html» не найдена в файле справки.")));
}

TEST_F(HelpWindowTest, AFileWrittenAnewIsReadAgainInTheWindowShowingIt)
{
    // Builds a one-page file whose only paragraph is the given text, so the two versions differ in
    // content alone.
    const auto file = [](const QString& text) {
        return writeStoredChm({{QStringLiteral("/index.html"), helpPage(QStringLiteral("Телепрограмма"), text)}},
                              QStringLiteral("Телепрограмма"), QStringLiteral("/index.html"));
    };
    const QString path = write(QStringLiteral("tv.chm"), file(QStringLiteral("<p>Понедельник</p>")));
    HelpWindow* first = show(path);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->Browser->toPlainText().contains(QStringLiteral("Понедельник")));
    // The old file is removed so that the second write leaves a new file at the same path.
    QFile::remove(path);
    write(QStringLiteral("tv.chm"), file(QStringLiteral("<p>Вторник</p>")));
    // show for a path already shown returns that same window rather than a new one, and it
    // re-reads the file.
    EXPECT_EQ(show(path), first);
    EXPECT_TRUE(first->Browser->toPlainText().contains(QStringLiteral("Вторник")));
    // Reloading clears the history, so Back has nothing to return to.
    EXPECT_FALSE(first->BackAction->isEnabled());
}

TEST_F(HelpWindowTest, AHelpFileOpenedFromAModalWindowIsNotBlockedByIt)
{
    const QString path = write(QStringLiteral("modal.chm"),
                               writeStoredChm({{QStringLiteral("/index.html"), helpPage(QStringLiteral("П"), QStringLiteral("<p>Текст</p>"))}},
                                              QStringLiteral("П"), QStringLiteral("/index.html")));
    // The dialog runs its own event loop in exec, so the zero-delay timer fires while the dialog
    // is modal.
    QDialog guide;
    // A QPointer becomes null if the window is destroyed, so the assert below also catches a
    // window closed along with the dialog.
    QPointer<HelpWindow> shown;
    QTimer::singleShot(0, &guide, [&] {
        shown = show(path);
        // Rejecting ends exec so the test goes on once the window has been shown.
        guide.reject();
    });
    guide.exec();
    ASSERT_TRUE(shown);
    ASSERT_TRUE(shown->windowHandle());
    // The help window's transient parent is the modal dialog's window, which is how it stays
    // usable over it.
    EXPECT_EQ(shown->windowHandle()->transientParent(), guide.windowHandle());
}

TEST_F(HelpWindowTest, ADocumentNoViewerTakesIsToldToTheUser)
{
    MessageRecorder messages;
    // A short file that only begins like a PDF; the fixture's desktop has no viewer for it.
    const QString pdf = write(QStringLiteral("tmp7.pdf"), QByteArray("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<<>>\nendobj\n"));
    EXPECT_FALSE(openDocument(pdf, QStringLiteral("Статья «Аптека на Садовой»")));
    // The bytes start with the CHM signature but hold nothing more, so the built-in reader cannot
    // read the file either.
    const QString damaged = write(QStringLiteral("tmp8.chm"), QByteArray("ITSF but nothing more"));
    EXPECT_FALSE(openDocument(damaged, QStringLiteral("Справка «Каменск»")));
    // Each document went to the desktop first, so the count is 2 although neither opened.
    EXPECT_EQ(Desktop.Opened.size(), 2);
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_EQ(messages.messages[0].text, QStringLiteral("На компьютере не найдена программа для просмотра документов PDF. "
                                                        "Установите её, чтобы открыть этот документ."));
    // Named as the user knows it, not as the copy the program wrote.
    EXPECT_EQ(messages.messages[1].text, QStringLiteral("Справка «Каменск» не читается: файл повреждён."));
}

TEST_F(HelpWindowTest, TheCaptionIsTheFilesTitleOrWhatTheUserOpened)
{
    // One page serves every file below, so only the stored title differs from file to file.
    const std::vector<::ChmFile> page = {{QStringLiteral("/index.html"), helpPage(QStringLiteral("П"), QStringLiteral("<p>Текст</p>"))}};
    // Compilers write letters outside the file's code page as character
    // references; a title that names itself a help file is not named so twice.
    const struct {
        const char* title;
        const char* caption;
    } titles[] = {
        {"&#1057;&#1087;&#1088;&#1072;&#1074;&#1082;&#1072; &amp; &#x41A;&#x43E;", "Справка & Ко"},
        {"&#1040;&#1087;&#1090;&#1077;&#1082;&#1072; &amp; &#x41A;&#x43E;", "Аптека & Ко — Справка"},
        {"Городская справка", "Городская справка"},
        {"Справочник города", "Справочник города — Справка"},
    };
    // Each file gets its own name, refs1.chm to refs4.chm, because show for an existing path
    // reuses that window.
    int n = 0;
    for (const auto& t : titles) {
        HelpWindow* titled = show(write(QStringLiteral("refs%1.chm").arg(++n),
                                        writeStoredChm(page, QString::fromUtf8(t.title), QStringLiteral("/index.html"))));
        ASSERT_TRUE(titled);
        EXPECT_EQ(titled->windowTitle(), QString::fromUtf8(t.caption)) << t.title;
    }
    // withSystem = false writes the file without the section that holds its title, so the caption
    // falls back to the name passed to show.
    HelpWindow* untitled = show(write(QStringLiteral("tmp3.chm"), writeChm(page, QString(), QStringLiteral("/index.html"),
                                                                           {.withSystem = false})),
                                QStringLiteral("Статья «Аптека на Садовой»"));
    ASSERT_TRUE(untitled);
    EXPECT_EQ(untitled->windowTitle(), QStringLiteral("Статья «Аптека на Садовой»"));
}

// Ctrl and the wheel enlarge a page's text up to twice its size, and a long
// page less: no further than its lines stay within what Qt lays out.
TEST_F(HelpWindowTest, ZoomingStopsBeforeAPageGrowsTooTall)
{
    QString text;
    // 6000 paragraphs make the second page long enough for its zoom to be held below the general
    // maximum.
    for (int i = 0; i < 6000; ++i)
        text += QStringLiteral("<p>Абзац справки о том, как найти организацию по её названию, адресу или телефону.</p>");
    const std::vector<::ChmFile> files = {
        {QStringLiteral("/index.html"), helpPage(QStringLiteral("П"), QStringLiteral("<p>Текст</p><p><a href=\"long.html\">Далее</a></p>")),
         QStringLiteral("Начало")},
        {QStringLiteral("/long.html"), helpPage(QStringLiteral("Д"), text), QStringLiteral("Длинная")}};
    HelpWindow* w = show(write(QStringLiteral("zoom.chm"), writeChm(files, QStringLiteral("П"), QStringLiteral("/index.html"))));
    ASSERT_TRUE(w);
    // The starting size is read from the browser's font, and every later check is relative to it.
    const double start = w->Browser->font().pointSizeF();
    // Each notch is one 120-unit wheel step with Ctrl held, sent straight to the viewport that
    // handles the wheel.
    const auto wheel = [w](int notches) {
        for (int i = 0; i < std::abs(notches); ++i) {
            QWheelEvent e(QPointF(10, 10), QPointF(10, 10), {}, QPoint(0, notches > 0 ? 120 : -120), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(w->Browser->viewport(), &e);
        }
    };
    // A hundred notches would overshoot, but the size stops at twice the start.
    wheel(100);
    EXPECT_DOUBLE_EQ(w->Browser->font().pointSizeF(), 2 * start);
    // Each notch down takes off one point: with a start of 10, the size goes from 20 to 17.
    wheel(-3);
    EXPECT_DOUBLE_EQ(w->Browser->font().pointSizeF(), 2 * start - 3);
    // The long page shows smaller, and grows no further than it may.
    emit w->Contents->itemClicked(w->Contents->topLevelItem(1), 0);
    ASSERT_EQ(w->currentPage(), QStringLiteral("/long.html"));
    // The size chosen for the long page lies below the zoom in force before and above the starting
    // size.
    const double allowed = w->Browser->font().pointSizeF();
    EXPECT_LT(allowed, 2 * start - 3);
    EXPECT_GT(allowed, start);
    // Zooming in on the long page cannot pass the size it was given on opening.
    wheel(100);
    EXPECT_DOUBLE_EQ(w->Browser->font().pointSizeF(), allowed);
    // Zooming far out still leaves a size above zero.
    wheel(-100);
    EXPECT_GT(w->Browser->font().pointSizeF(), 0);
}

TEST(ChmFile, ReadsItsTitleHomePageAndNestedContents)
{
    // The temporary directory and the file in it are removed when the test ends.
    QTemporaryDir dir;
    const QString path = dir.filePath("nested.chm");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The home page named, /missing.html, is not among the stored pages.
        f.write(writeStoredChm({{QStringLiteral("/a.html"), helpPage("A", "<p>A</p>"), QStringLiteral("Первая")},
                                {QStringLiteral("/b.html"), helpPage("B", "<p>B</p>"), QStringLiteral("Вторая")}},
                               QStringLiteral("Файл"), QStringLiteral("/missing.html")));
    }
    // open returns an empty optional when the file cannot be read, as the missing none.chm shows
    // at the end.
    const std::optional<platform::ChmFile> chm = platform::ChmFile::open(path);
    ASSERT_TRUE(chm);
    EXPECT_EQ(chm->title(), QStringLiteral("Файл"));
    // A home page that is not in the file gives way to the first page the contents name.
    EXPECT_EQ(chm->homePage(), QStringLiteral("/a.html"));
    ASSERT_EQ(chm->contents().size(), 2u);
    EXPECT_EQ(chm->contents()[1].name, QStringLiteral("Вторая"));
    EXPECT_EQ(chm->contents()[1].path, QStringLiteral("/b.html"));
    // Page names are matched without regard to letter case.
    EXPECT_EQ(chm->read(QStringLiteral("/B.HTML")), chm->read(QStringLiteral("/b.html"))) << "names ignore letter case";
    // A page that is not in the file reads as empty.
    EXPECT_FALSE(chm->read(QStringLiteral("/c.html")));
    EXPECT_FALSE(platform::ChmFile::open(dir.filePath("none.chm")));
}

TEST(ChmFile, LinksBecomePathsInsideTheFile)
{
    // Link, the page it is on, and the expected path. Backslashes become slashes, '..' past the
    // root stops at '/', the ms-its and mk:@MSITStore forms keep what follows '::', percent
    // escapes are decoded, a bare anchor stays on its page, and an empty link gives an empty path.
    const struct {
        const char* link;
        const char* from;
        const char* path;
    } cases[] = {
        {"page.html", "/index.html", "/page.html"},
        {"sub\\c.htm", "/a/index.html", "/a/sub/c.htm"},
        {"../up.html#part", "/a/b/x.html", "/a/up.html#part"},
        {"../../../../top.html", "/a/x.html", "/top.html"},
        {"ms-its:other.chm::/part/two.html", "/index.html", "/part/two.html"},
        {"mk:@MSITStore:C:\\help.chm::/b.htm", "/index.html", "/b.htm"},
        {"%D1%81%D1%82%D1%80.html", "/", "/стр.html"},
        {"#anchor", "/a.html", "/a.html#anchor"},
        {"", "/a.html", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::ChmFile::insidePath(QString::fromUtf8(c.link), QString::fromUtf8(c.from)), QString::fromUtf8(c.path))
            << c.link;
}

TEST(ChmFile, PagesReadInTheCharsetTheyDeclare)
{
    // windows-1251 bytes declared by a meta charset decode back to the same text.
    EXPECT_EQ(platform::ChmFile::decodeText(toCp1251(QStringLiteral("<meta charset=windows-1251><p>Карта</p>"))),
              QStringLiteral("<meta charset=windows-1251><p>Карта</p>"));
    // A charset given inside a content attribute is honoured as well.
    EXPECT_EQ(platform::ChmFile::decodeText(QStringLiteral("<meta content=\"text/html; charset=utf-8\"><p>Карта</p>").toUtf8()),
              QStringLiteral("<meta content=\"text/html; charset=utf-8\"><p>Карта</p>"));
    // A UTF-8 byte-order mark is taken as the encoding and dropped from the result.
    EXPECT_EQ(platform::ChmFile::decodeText(QByteArray("\xEF\xBB\xBF") + QStringLiteral("Ёж").toUtf8()), QStringLiteral("Ёж"));
    // Bytes with no declaration and no mark are read here as windows-1251.
    EXPECT_EQ(platform::ChmFile::decodeText(toCp1251(QStringLiteral("без объявления"))), QStringLiteral("без объявления"));
}

TEST(ChmFile, ContentsNestAsTheirListsDo)
{
    // Builds one sitemap entry with a Name and a Local parameter, as a compiled contents file
    // holds them.
    const auto topic = [](const char* name, const char* local) {
        return QStringLiteral("<LI> <OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"%1\">"
                              "<param name=\"Local\" value=\"%2\"></OBJECT>\n")
            .arg(QString::fromUtf8(name), QString::fromUtf8(local));
    };
    // The leading site-properties object carries no Name, and it yields no entry, which is why
    // only two top-level entries are expected.
    const QString html = QStringLiteral("<HTML><BODY><OBJECT type=\"text/site properties\"><param name=\"ImageType\" "
                                        "value=\"Folder\"></OBJECT><UL>") +
                         topic("Введение", "intro.htm") + QStringLiteral("<UL>") + topic("Поиск &amp; рубрики", "a\\search.htm") +
                         topic("Карта", "map.htm#top") + QStringLiteral("</UL>") + topic("Контакты", "") +
                         QStringLiteral("</UL></BODY></HTML>");
    // The inner list attaches its entries as children of the entry before it, Введение.
    const std::vector<ChmTopic> contents = platform::ChmFile::parseContents(html);
    ASSERT_EQ(contents.size(), 2u);
    EXPECT_EQ(contents[0].name, QStringLiteral("Введение"));
    EXPECT_EQ(contents[0].path, QStringLiteral("/intro.htm"));
    ASSERT_EQ(contents[0].children.size(), 2u);
    // Entities in names are decoded, backslashes in paths become slashes, and a leading slash is
    // added.
    EXPECT_EQ(contents[0].children[0].name, QStringLiteral("Поиск & рубрики"));
    EXPECT_EQ(contents[0].children[0].path, QStringLiteral("/a/search.htm"));
    EXPECT_EQ(contents[0].children[1].path, QStringLiteral("/map.htm#top"));
    EXPECT_EQ(contents[1].name, QStringLiteral("Контакты"));
    // An entry with an empty Local keeps its name and has an empty path.
    EXPECT_TRUE(contents[1].path.isEmpty());

    // Lists nested past any sense, and lists closed that never opened, are laid out flat.
    QString deep;
    // 500 lists open one inside another, each holding an entry.
    for (int i = 0; i < 500; ++i)
        deep += QStringLiteral("<UL>") + topic("Уровень", "x.htm");
    // Only a non-empty result is required for the deep nesting followed by extra closing tags.
    const std::vector<ChmTopic> flat = platform::ChmFile::parseContents(deep + QStringLiteral("</UL></UL></UL>") + topic("Ещё", "y.htm"));
    ASSERT_FALSE(flat.empty());
    // Closing tags with no list open do not drop the entry that follows them.
    EXPECT_TRUE(platform::ChmFile::parseContents(QStringLiteral("</UL></UL>") + topic("Один", "o.htm")).size() == 1u);
}
