// Help files come with city data and modules, unsigned: whatever they hold,
// the reader ends, says the file is damaged or shows its pages, and never
// reads a file of the disk other than the help file itself.
#include "platform/Chm.h"
#include "platform/Cp1251.h"
#include "platform/HelpWindow.h"
#include "platform/Shell.h"
#include "platform/Termination.h"
#include "tests/platform/HelpFilesFixture.h"
#include "tests/support/ChmWriter.h"
#include "tests/support/FolderOpens.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ProcessMemory.h"
#include "tests/support/PngBytes.h"
#include "tests/support/sample/AdvertsUnit.h"
#include "tests/support/sample/SampleRegion.h"
#include "tests/support/sample/TranspDbUnit.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTextFrame>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

// Text of a size that needs several frames and resets of the compressed stream.
QByteArray longText(int paragraphs)
{
    QString body;
    for (int i = 0; i < paragraphs; ++i)
        body += QStringLiteral("<p>Абзац %1: остановки, маршруты и расписание движения по будням.</p>").arg(i);
    return helpPage(QStringLiteral("Длинная"), body);
}

// Whether a reader opens a FIFO while it lives: its end is tried for writing
// without waiting, which succeeds only while a reader holds it, and the
// reader then reads an end of file instead of waiting for ever.
class FifoReaderWatch {
public:
    explicit FifoReaderWatch(const QString& path) : FPath(QFile::encodeName(path))
    {
        FThread = std::thread([this] {
            while (!FStop) {
                const int fd = ::open(FPath.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    FOpened = true;
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    ~FifoReaderWatch()
    {
        FStop = true;
        FThread.join();
    }
    FifoReaderWatch(const FifoReaderWatch&) = delete;
    FifoReaderWatch& operator=(const FifoReaderWatch&) = delete;
    bool opened() const { return FOpened; }

private:
    QByteArray FPath;
    std::atomic<bool> FStop{false};
    std::atomic<bool> FOpened{false};
    std::thread FThread;
};

class HelpFileDamageTest : public HelpFilesFixture {
protected:
    // Opens the file as the program does and lays its page out in full, as
    // it is drawn, so that every picture and style sheet it names is asked for.
    HelpWindow* openAndDraw(const QString& path)
    {
        if (!openDocument(path, QStringLiteral("Справка «Каменск»")))
            return nullptr;
        HelpWindow* w = show(path);
        if (w) {
            w->Browser->document()->adjustSize();
            (void)w->grab();
            // As a screen of twice the density draws it, where Qt would look for larger pictures.
            QImage dense(w->Browser->viewport()->size() * 2, QImage::Format_ARGB32_Premultiplied);
            dense.setDevicePixelRatio(2);
            w->Browser->viewport()->render(&dense);
            QApplication::processEvents();
        }
        return w;
    }
};

} // namespace

TEST_F(HelpFileDamageTest, CompressedFilesReadAsStoredOnesDo)
{
    const QByteArray picture = pngBytes(40, 30, Qt::darkGreen);
    const std::vector<::ChmFile> files = {
        {QStringLiteral("/index.html"), helpPage(QStringLiteral("Первая"), QStringLiteral("<p>Начало</p><img src=\"img/a.png\">")),
         QStringLiteral("Первая")},
        {QStringLiteral("/long.html"), longText(3000), QStringLiteral("Длинная")},
        {QStringLiteral("/img/a.png"), picture},
        {QStringLiteral("/last.html"), helpPage(QStringLiteral("Последняя"), QStringLiteral("<p>Конец</p>")),
         QStringLiteral("Последняя")},
    };
    const QString path = write(QStringLiteral("packed.chm"),
                               writeChm(files, QStringLiteral("Сжатая"), QStringLiteral("/index.html"), {.compressed = true}));
    const std::optional<platform::ChmFile> chm = platform::ChmFile::open(path);
    ASSERT_TRUE(chm);
    EXPECT_EQ(chm->title(), QStringLiteral("Сжатая"));
    EXPECT_EQ(chm->homePage(), QStringLiteral("/index.html"));
    ASSERT_EQ(chm->contents().size(), 3u);
    ASSERT_GT(files[1].data.size(), 3 * 0x10000) << "the long page spans resets of the stream";
    // Out of order, so that decoding goes back as well as on.
    for (const int i : {3, 1, 0, 2, 1})
        EXPECT_EQ(chm->read(files[size_t(i)].path), files[size_t(i)].data) << files[size_t(i)].path.toStdString();
    EXPECT_EQ(chm->read(QStringLiteral("/IMG/A.PNG")), picture) << "names ignore letter case";
    EXPECT_FALSE(chm->read(QStringLiteral("/none.html")));

    HelpWindow* w = openAndDraw(path);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->Browser->toPlainText().contains(QStringLiteral("Начало")));
    const QPixmap shown = qvariant_cast<QPixmap>(
        w->Browser->document()->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("img/a.png"))));
    EXPECT_EQ(shown.size(), QSize(40, 30));
}

TEST_F(HelpFileDamageTest, DamagedTablesAndListingsEndInAMessageOrThePage)
{
    const std::vector<::ChmFile> files = {
        {QStringLiteral("/index.html"), helpPage(QStringLiteral("Справка"), QStringLiteral("<p>Страница справки</p>")),
         QStringLiteral("Справка")},
        {QStringLiteral("/more.html"), longText(2000), QStringLiteral("Ещё")},
    };
    const struct {
        const char* name;
        ChmLayout layout;
        bool opens; // else it is said to be damaged
    } cases[] = {
        // The span information still tells the decoded length.
        {"reset-table-block-0", {.compressed = true, .resetBlockLength = 0}, true},
        {"reset-table-block-huge", {.compressed = true, .resetBlockLength = 0xFFFFFFF0}, true},
        {"windows-per-reset-0", {.compressed = true, .windowsPerReset = 0}, true},
        {"window-2-22", {.compressed = true, .windowFrames = 128}, false},
        {"window-not-power-of-two", {.compressed = true, .windowFrames = 3}, false},
        {"reset-interval-0", {.compressed = true, .resetFrames = 0}, false},
        {"reset-interval-overflows", {.compressed = true, .resetFrames = 0x20000}, false},
        // Without "#SYSTEM" the contents and the home page are looked for in the listing.
        {"listing-loops", {.withSystem = false, .listingLoops = true}, true},
        {"listing-loops-compressed", {.compressed = true, .withSystem = false, .listingLoops = true}, true},
        // Without a reset table the decompressor looks for it chunk by chunk,
        // and two chunks that name each other would keep it looking.
        {"two-chunks-loop-no-reset-table",
         {.compressed = true, .withResetTable = false, .listingChunks = 2, .listingLoops = true},
         true},
        {"two-chunks-loop-no-section-length",
         {.compressed = true, .withResetTable = false, .withSpanInfo = false, .listingChunks = 2, .listingLoops = true},
         false},
        // Past the reset table's one entry the decompressor looks for the span
        // information, which the listing lacks: the contents do not read.
        {"two-chunks-loop-short-reset-table",
         {.compressed = true, .withSpanInfo = false, .listingChunks = 2, .listingLoops = true, .resetTableEntries = 1},
         true},
        // One reset interval of a gigabyte: the home page could be read only
        // by decoding all of it, at every reading.
        {"one-gigabyte-reset-interval", {.compressed = true, .stretchedSection = 1ull << 30}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name) + QStringLiteral(".chm");
        ASSERT_LT(writeChm(files, QStringLiteral("Справка"), QStringLiteral("/index.html"), c.layout).size(), 2 << 20)
            << "a small file";
        const QString path = write(name, writeChm(files, QStringLiteral("Справка"), QStringLiteral("/index.html"), c.layout));
        MessageRecorder messages;
        HelpWindow* w = openAndDraw(path);
        if (c.opens) {
            ASSERT_TRUE(w);
            EXPECT_TRUE(w->Browser->toPlainText().contains(QStringLiteral("Страница справки")))
                << w->Browser->toPlainText().toStdString();
            EXPECT_TRUE(messages.messages.empty());
        } else {
            EXPECT_FALSE(w);
            ASSERT_EQ(messages.messages.size(), 1u);
            EXPECT_EQ(messages.messages[0].text, QStringLiteral("Справка «Каменск» не читается: файл повреждён."));
        }
    }
}

TEST_F(HelpFileDamageTest, APageShowsOnlyWhatItsOwnFileHolds)
{
    QTemporaryDir outside;
    const QString disk = outside.path();
    const QByteArray diskPicture = pngBytes(50, 50, Qt::red);
    for (const char* name : {"pic.png", "bg.png", "style.css"}) {
        QFile f(outside.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(name).endsWith(".css") ? QByteArray("p { color: red; }") : diskPicture);
    }
    const QString fifo = outside.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    const QString url = QUrl::fromLocalFile(disk).toString();
    const QString cases[] = {
        QStringLiteral("<img src=\"%1/pic.png\">").arg(url),
        // The file holds this name, but no picture under it: Qt must not
        // then look for a picture of that name on the disk.
        QStringLiteral("<img src=\"%1/pic.png\">").arg(disk),
        QStringLiteral("<link rel=\"stylesheet\" type=\"text/css\" href=\"%1/style.css\">").arg(url),
        QStringLiteral("<style>@import url(\"%1/style.css\");</style>").arg(url),
        QStringLiteral("<table background=\"%1/bg.png\"><tr><td>ячейка</td></tr></table>").arg(url),
        QStringLiteral("<div style=\"background-image: url(%1/bg.png)\">блок</div>").arg(url),
        QStringLiteral("<img src=\"%1/fifo\">").arg(url),
        QStringLiteral("<img src=\"%1/fifo\">").arg(disk),
        QStringLiteral("<link rel=\"stylesheet\" href=\"%1/fifo\">").arg(url),
        QStringLiteral("<img src=\"file:///dev/zero\">"),
        QStringLiteral("<img src=\"/dev/zero\">"),
        QStringLiteral("<link rel=\"stylesheet\" href=\"file:///dev/zero\">"),
    };
    FolderOpens opens(disk);
    ASSERT_TRUE(opens.ok());
    int n = 0;
    for (const QString& reference : cases) {
        SCOPED_TRACE(reference.toStdString());
        const QString body = QStringLiteral("<p>Своя картинка:</p><img src=\"own.png\"><p>Текст страницы</p>") + reference;
        const QString path = write(QStringLiteral("page%1.chm").arg(++n),
                                   writeChm({{QStringLiteral("/index.html"), helpPage(QStringLiteral("Страница"), body)},
                                             {QStringLiteral("/own.png"), pngBytes(20, 10, Qt::blue)},
                                             {disk + QStringLiteral("/pic.png"), QByteArray("GIF89a, and then nothing")}},
                                            QStringLiteral("Страница"), QStringLiteral("/index.html"), {.compressed = true}));
        const FifoReaderWatch fifoReaders(fifo);
        HelpWindow* w = openAndDraw(path);
        ASSERT_TRUE(w);
        EXPECT_TRUE(w->Browser->toPlainText().contains(QStringLiteral("Текст страницы")));
        EXPECT_EQ(qvariant_cast<QPixmap>(w->Browser->document()->resource(QTextDocument::ImageResource,
                                                                          QUrl(QStringLiteral("own.png"))))
                      .size(),
                  QSize(20, 10));
        EXPECT_EQ(opens.take().files, QStringList()) << "no file beside the help file is opened";
        EXPECT_FALSE(fifoReaders.opened());
    }
}

namespace {

// A folder of the disk beside the help file, watched while a test lives: the
// files it holds, and a FIFO that would block a reader for ever.
class OutsideFolder {
public:
    OutsideFolder()
    {
        EXPECT_TRUE(QDir(FDir.path()).mkdir(QStringLiteral("work")));
        for (const char* name : {"pic.png", "work/s.css", "work/pic.png"}) {
            QFile f(FDir.filePath(QString::fromLatin1(name)));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(pngBytes(50, 50, Qt::red));
        }
        EXPECT_EQ(mkfifo(QFile::encodeName(fifo()).constData(), 0600), 0);
    }
    QString path(const char* name) const { return FDir.filePath(QString::fromLatin1(name)); }
    QString fifo() const { return FDir.filePath(QStringLiteral("fifo")); }
    // The program's working folder, in which a relative name would be looked for.
    QString work() const { return FDir.filePath(QStringLiteral("work")); }

private:
    QTemporaryDir FDir;
};

} // namespace

TEST_F(HelpFileDamageTest, ANameAPageGivesTwoKindsOfThingsIsNeverReadFromTheDisk)
{
    OutsideFolder outside;
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(outside.work()));
    const auto back = qScopeGuard([&] { QDir::setCurrent(previous); });
    const QString names[] = {
        outside.path("pic.png"),
        QStringLiteral("../pic.png"),
        QUrl::fromLocalFile(outside.path("pic.png")).toString(),
        outside.fifo(),
        QUrl::fromLocalFile(outside.fifo()).toString(),
        // The file holds a style sheet of this name, the working folder a picture.
        QStringLiteral("s.css"),
    };
    // Each pair of the kinds a page asks for by name, in both orders.
    const auto sheet = [](const QString& x) { return QStringLiteral("<style>@import url(\"%1\");</style>").arg(x); };
    // Qt takes what follows a link that is not closed as inside it.
    const auto link = [](const QString& x) { return QStringLiteral("<link rel=\"stylesheet\" href=\"%1\"></link>").arg(x); };
    const auto image = [](const QString& x) { return QStringLiteral("<img src=\"%1\">").arg(x); };
    const auto table = [](const QString& x) {
        return QStringLiteral("<table background=\"%1\"><tr><td>ячейка</td></tr></table>").arg(x);
    };
    const auto block = [](const QString& x) {
        return QStringLiteral("<div style=\"background-image: url(%1)\">блок</div>").arg(x);
    };
    const auto page = [](const QString& x) { return QStringLiteral("<a href=\"%1\">ссылка</a>").arg(x); };
    using Kind = std::function<QString(const QString&)>;
    const std::pair<Kind, Kind> pairs[] = {{sheet, image}, {image, sheet}, {link, image}, {table, image},
                                           {image, block}, {sheet, table}, {page, image}};
    FolderOpens opens(outside.path("."));
    FolderOpens workOpens(outside.work());
    ASSERT_TRUE(opens.ok() && workOpens.ok());
    int n = 0;
    for (const QString& x : names)
        for (const auto& [first, second] : pairs) {
            const QString body = QStringLiteral("<p>Текст страницы</p>") + first(x) + second(x);
            SCOPED_TRACE(body.toStdString());
            const QString path = write(
                QStringLiteral("pair%1.chm").arg(++n),
                writeChm({{QStringLiteral("/index.html"), helpPage(QStringLiteral("Страница"), body)},
                          {QStringLiteral("/s.css"), QByteArray("p { color: navy; }")}},
                         QStringLiteral("Страница"), QStringLiteral("/index.html"), {.compressed = true}));
            const FifoReaderWatch fifoReaders(outside.fifo());
            HelpWindow* w = openAndDraw(path);
            ASSERT_TRUE(w);
            EXPECT_TRUE(w->Browser->toPlainText().contains(QStringLiteral("Текст страницы")));
            EXPECT_FALSE(w->Browser->picture(QUrl(x))) << "no picture is served by that name";
            EXPECT_EQ(opens.take().files, QStringList());
            EXPECT_EQ(workOpens.take().files, QStringList());
            EXPECT_FALSE(fifoReaders.opened());
            delete w;
        }
}

TEST_F(HelpFileDamageTest, APictureOfAKindThatNamesFilesIsNotDecoded)
{
    OutsideFolder outside;
    // Picture kinds a desktop's image plugins may read, which reach other files.
    const QByteArray svg = QStringLiteral("<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\" "
                                          "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"60\" height=\"60\">"
                                          "<image x=\"0\" y=\"0\" width=\"50\" height=\"50\" xlink:href=\"%1\"/>"
                                          "<image x=\"0\" y=\"0\" width=\"50\" height=\"50\" xlink:href=\"%2\"/></svg>")
                               .arg(outside.path("pic.png"), outside.fifo())
                               .toUtf8();
    const QString path = write(QStringLiteral("svg.chm"),
                               writeChm({{QStringLiteral("/index.html"),
                                          helpPage(QStringLiteral("Страница"),
                                                   QStringLiteral("<p>Текст страницы</p><img src=\"pic.svg\">"
                                                                  "<img src=\"pic.png\"><img src=\"data:image/svg+xml;"
                                                                  "base64,%1\">")
                                                       .arg(QString::fromLatin1(svg.toBase64())))},
                                         {QStringLiteral("/pic.svg"), svg},
                                         // An SVG under a raster picture's name is no picture either.
                                         {QStringLiteral("/pic.png"), svg}},
                                        QStringLiteral("Страница"), QStringLiteral("/index.html"), {.compressed = true}));
    FolderOpens opens(outside.path("."));
    ASSERT_TRUE(opens.ok());
    const FifoReaderWatch fifoReaders(outside.fifo());
    HelpWindow* w = openAndDraw(path);
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->Browser->picture(QUrl(QStringLiteral("pic.svg"))));
    EXPECT_FALSE(w->Browser->picture(QUrl(QStringLiteral("pic.png"))));
    EXPECT_EQ(opens.take().files, QStringList());
    EXPECT_FALSE(fifoReaders.opened());
}

TEST_F(HelpFileDamageTest, APictureIsDecodedOnceAPageHoweverItIsNamedAndAPageDecodesABoundedAmount)
{
    QString body = QStringLiteral("<p>Текст страницы</p>");
    for (int i = 0; i < 40; ++i)
        body += QStringLiteral("<img src=\"big.png%1%2\">").arg(QChar(i % 2 ? u'#' : u'?')).arg(i);
    body += QStringLiteral("<img src=\"./img/../big.png\"><img src=\"BIG.PNG\">"
                           "<img src=\"other.png\"><img src=\"third.png\"><img src=\"small.png\">");
    // Three pictures of 16 million pixels: the same bytes, stored three times.
    const QByteArray large = pngBytes(4000, 4000, Qt::darkGreen);
    const QString path = write(QStringLiteral("big.chm"),
                               writeChm({{QStringLiteral("/index.html"), helpPage(QStringLiteral("Страница"), body)},
                                         {QStringLiteral("/big.png"), large},
                                         {QStringLiteral("/other.png"), large},
                                         {QStringLiteral("/third.png"), large},
                                         {QStringLiteral("/small.png"), pngBytes(30, 20, Qt::yellow)}},
                                        QStringLiteral("Страница"), QStringLiteral("/index.html")));
    HelpWindow* w = openAndDraw(path);
    ASSERT_TRUE(w);
    HelpBrowser& b = *w->Browser;
    const std::optional<QPixmap> big = b.picture(QUrl(QStringLiteral("big.png")));
    ASSERT_TRUE(big);
    EXPECT_EQ(big->size(), QSize(4000, 4000));
    for (const char* name : {"big.png?7", "big.png#8", "./img/../big.png", "BIG.PNG"}) {
        const std::optional<QPixmap> same = b.picture(QUrl(QString::fromLatin1(name)));
        ASSERT_TRUE(same) << name;
        EXPECT_EQ(same->cacheKey(), big->cacheKey()) << name << ": one picture under every name";
    }
    // Two large pictures fill what a page may decode; the third is a stand-in,
    // and a small one still shows.
    EXPECT_TRUE(b.picture(QUrl(QStringLiteral("other.png"))));
    EXPECT_FALSE(b.picture(QUrl(QStringLiteral("third.png"))));
    EXPECT_TRUE(b.picture(QUrl(QStringLiteral("small.png"))));
}

TEST_F(HelpFileDamageTest, ABackgroundThatIsNotServedIsNone)
{
    OutsideFolder outside;
    const QString url = QUrl::fromLocalFile(outside.path("pic.png")).toString();
    const QString path = write(
        QStringLiteral("background.chm"),
        writeChm({{QStringLiteral("/index.html"),
                   helpPage(QStringLiteral("Страница"),
                            QStringLiteral("<p>Текст страницы</p><table background=\"own.png\"><tr><td>своя</td></tr></table>"))},
                  {QStringLiteral("/outside.html"),
                   platform::toCp1251(QStringLiteral("<html><body background=\"%1\"><p>Чужой фон</p></body></html>").arg(url))},
                  {QStringLiteral("/own.png"), pngBytes(8, 8, Qt::cyan)}},
                 QStringLiteral("Страница"), QStringLiteral("/index.html")));
    HelpWindow* w = openAndDraw(path);
    ASSERT_TRUE(w);
    const QList<QTextFrame*> frames = w->Browser->document()->rootFrame()->childFrames();
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(frames[0]->frameFormat().background().style(), Qt::TexturePattern) << "a background the file holds shows";
    w->Browser->setSource(HelpBrowser::pageUrl(QStringLiteral("/outside.html")));
    EXPECT_TRUE(w->Browser->toPlainText().contains(QStringLiteral("Чужой фон")));
    EXPECT_EQ(w->Browser->document()->rootFrame()->frameFormat().background().style(), Qt::NoBrush);
}

namespace {

QByteArray onePage(const QString& body, const std::vector<::ChmFile>& more = {})
{
    std::vector<::ChmFile> files{{QStringLiteral("/index.html"), helpPage(QStringLiteral("Страница"), body)}};
    files.insert(files.end(), more.begin(), more.end());
    return writeChm(files, QStringLiteral("Страница"), QStringLiteral("/index.html"));
}

// A help file whose contents list `topics` lines, one page for all of them.
QByteArray longContents(int topics)
{
    const QString line = QStringLiteral("<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"Раздел справки\">"
                                        "<param name=\"Local\" value=\"index.html\"></OBJECT>\n");
    const QByteArray contents =
        platform::toCp1251(QStringLiteral("<HTML><BODY><UL>\n") + line.repeated(topics) + QStringLiteral("</UL></BODY></HTML>"));
    // Without "#SYSTEM" the contents are the first ".hhc" the listing names,
    // which lists by name: this one before the writer's own.
    return writeChm({{QStringLiteral("/index.html"), helpPage(QStringLiteral("Страница"), QStringLiteral("<p>Текст</p>"))},
                     {QStringLiteral("/a.hhc"), contents}},
                    QStringLiteral("Страница"), QStringLiteral("/index.html"), {.withSystem = false});
}

// A help file of one of the kinds that cost Qt far more than their bytes,
// and what its window must show of it.
struct CostlyFile {
    const char* name;
    std::function<QByteArray()> file;
    // Done on the shown window first (a click on a link).
    std::function<void(HelpWindow&)> act;
    std::function<bool(HelpWindow&)> showsAsItMust;
};

const char TooComplex[] = "Страница «/index.html» не может быть показана: она слишком велика или сложна.";

bool saysTooComplex(HelpWindow& w)
{
    return w.Browser->toPlainText() == QString::fromUtf8(TooComplex);
}

// In a process of its own: the file is opened as the program opens it, its
// window watched while it shows and lays its page out, and SIGTERM sent
// while it does. The process takes less than 300 MB, and neither the
// window's thread nor SIGTERM waits for seconds: laid out as they stand,
// such files keep the thread busy from a second and a half to for ever; as
// the window shows them, a quarter of a second at most on a desktop
// machine, so that a slow one has room here (what a page just short of the
// bounds costs is bench_help_page's to tell).
constexpr qint64 MaxStopMs = 3000;
int showCostly(const CostlyFile& c, const QString& path)
{
    alarm(60); // a window that never shows fails the row instead of hanging it
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(c.file()) <= 0)
            return 2;
    }
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    clear.close();
    platform::endEventLoopsOnTerm();
    const auto before = qint64(peakMegabytes());

    using Clock = std::chrono::steady_clock;
    qint64 longest = 0;
    QElapsedTimer sinceTick;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] { longest = std::max(longest, sinceTick.restart()); });
    const Clock::time_point start = Clock::now();
    std::atomic<Clock::time_point> termSent{};
    std::thread term([&] {
        std::this_thread::sleep_until(start + std::chrono::milliseconds(400));
        termSent = Clock::now();
        ::kill(::getpid(), SIGTERM);
    });
    sinceTick.start();
    tick.start();
    platform::openDocument(path, QStringLiteral("Справка «Каменск»"));
    HelpWindow* w = nullptr;
    for (QWidget* shown : QApplication::topLevelWidgets())
        w = w ? w : qobject_cast<HelpWindow*>(shown);
    if (w && c.act)
        c.act(*w);
    longest = std::max(longest, sinceTick.restart());
    QEventLoop wait;
    wait.exec();
    const Clock::time_point ended = Clock::now();
    term.join();
    longest = std::max(longest, sinceTick.restart());
    const auto termMs = std::chrono::duration_cast<std::chrono::milliseconds>(ended - termSent.load()).count();
    const auto peak = qint64(peakMegabytes());
    const bool shows = w && c.showsAsItMust(*w);
    std::fprintf(stderr, "%s: longest stop %lld ms, SIGTERM acted on after %lld ms, peak %lld MB (%lld before), shown as it must: %d\n",
                 c.name, qint64(longest), qint64(termMs), peak, before, int(shows));
    if (w && !shows) {
        const int lines = w->Contents->topLevelItemCount();
        std::fprintf(stderr, "shown: %s; %d lines of contents, the last: %s\n", qPrintable(w->Browser->toPlainText().left(200)),
                     lines, lines ? qPrintable(w->Contents->topLevelItem(lines - 1)->text(0)) : "");
    }
    return shows && longest < MaxStopMs && termMs < MaxStopMs && peak < 300 ? EXIT_SUCCESS : EXIT_FAILURE;
}

} // namespace

TEST_F(HelpFileDamageTest, APageThatWouldCostTheWindowFarMoreThanItIsWorthIsNotLaidOut)
{
    const QByteArray picture = pngBytes(40, 30, Qt::darkGreen);
    const CostlyFile files[] = {
        {"20 nested tables", [] { return onePage(QStringLiteral("<table><tr><td>").repeated(20) + QStringLiteral("ячейка")); }, {},
         saysTooComplex},
        {"30 nested tables", [] { return onePage(QStringLiteral("<table><tr><td>").repeated(30) + QStringLiteral("ячейка")); }, {},
         saysTooComplex},
        {"10,000 nested blocks", [] { return onePage(QStringLiteral("<div>").repeated(10000) + QStringLiteral("текст")); }, {},
         saysTooComplex},
        {"50,000 nested inline elements", [] { return onePage(QStringLiteral("<b>").repeated(50000) + QStringLiteral("текст")); }, {},
         saysTooComplex},
        {"a 4 MB page of paragraphs", [] { return onePage(QStringLiteral("<p>x").repeated(1 << 20)); }, {},
         saysTooComplex},
        {"100,000 cells",
         [] {
             const QString row = QStringLiteral("<tr>") + QStringLiteral("<td>x</td>").repeated(10) + QStringLiteral("</tr>");
             return onePage(QStringLiteral("<table>") + row.repeated(10000) + QStringLiteral("</table>"));
         },
         {}, saysTooComplex},
        {"a page 40 million pixels tall",
         [] { return onePage(QStringLiteral("<p style=\"margin-top: 10000px\">x").repeated(4000)); }, {}, saysTooComplex},
        {"500,000 contents entries", [] { return longContents(500000); }, {},
         [](HelpWindow& w) {
             const int n = w.Contents->topLevelItemCount();
             return n == platform::ChmFile::MaxContentsTopics + 1 &&
                    w.Contents->topLevelItem(n - 1)->text(0) ==
                        QStringLiteral("Содержание показано не целиком: в нём больше 20") + QChar(0xA0) +
                            QStringLiteral("000 строк.") &&
                    w.Browser->toPlainText() == QStringLiteral("Текст");
         }},
        {"a link to a picture of the file",
         [picture] {
             return onePage(QStringLiteral("<p><a href=\"img/a.png\">Рисунок</a></p>"), {{QStringLiteral("/img/a.png"), picture}});
         },
         [](HelpWindow& w) {
             QTextCursor at = w.Browser->document()->find(QStringLiteral("Рисунок"));
             at.setPosition(at.selectionStart() + 1);
             QTest::mouseClick(w.Browser->viewport(), Qt::LeftButton, {}, w.Browser->cursorRect(at).center());
         },
         [](HelpWindow& w) {
             const std::optional<QPixmap> shown = w.Browser->picture(QUrl(QStringLiteral("chm:/img/a.png")));
             return w.currentPage() == QStringLiteral("/img/a.png") && !w.Browser->toPlainText().contains(QStringLiteral("PNG")) &&
                    shown && shown->size() == QSize(40, 30);
         }},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const CostlyFile& c : files) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(std::exit(showCostly(c, Dir.filePath(QStringLiteral("costly.chm")))),
                    ::testing::ExitedWithCode(EXIT_SUCCESS), "");
    }
}

// What real help files hold shows as it is: the sample's help and
// timetable, a page of a few hundred kilobytes laid out in tables with a
// style sheet, floating pictures, a long list and a table of data, and
// contents of thousands of lines.
TEST_F(HelpFileDamageTest, PagesAndContentsOfTheSizesRealFilesHaveShowWhole)
{
    const auto shownWhole = [](HelpWindow& w) {
        const QString text = w.Browser->toPlainText();
        return !text.contains(QStringLiteral("не может быть показана")) && !text.contains(QStringLiteral("повреждена"));
    };

    HelpWindow* help = show(write(QStringLiteral("help.chm"), sample::cityHelpFile(QStringLiteral("Каменск"))));
    ASSERT_TRUE(help);
    for (int i = 0; i < help->Contents->topLevelItemCount(); ++i) {
        emit help->Contents->itemClicked(help->Contents->topLevelItem(i), 0);
        EXPECT_TRUE(shownWhole(*help)) << help->currentPage().toStdString();
    }

    const sample::SampleRegion region = sample::planRegion(sample::SampleSize::Small, 1);
    HelpWindow* timetable = show(write(QStringLiteral("timetable.chm"), sample::sampleTimetable(region, region.cities.back())));
    ASSERT_TRUE(timetable);
    EXPECT_TRUE(shownWhole(*timetable));
    EXPECT_FALSE(timetable->Browser->document()->rootFrame()->childFrames().isEmpty()) << "its table";

    QString sheet;
    for (int i = 0; i < 40; ++i)
        sheet += QStringLiteral(".part%1 { margin-left: %1px; color: #336699 }\n").arg(i);
    sheet += QStringLiteral(".noprint { display: none }\np { margin: 4px 0 }\np.note { color: #800000 }\n");
    QString body = QStringLiteral("<table width=\"100%\"><tr><td width=\"20%\">Разделы</td><td><table width=\"100%\"><tr><td>");
    for (int i = 0; i < 2000; ++i)
        body += QStringLiteral("<p class=\"part%1\">Абзац %2 справки о том, как найти организацию по её названию, <b>адресу</b> "
                               "или телефону: <a href=\"page%2.html\">подробнее</a>.</p>\n")
                    .arg(i % 40)
                    .arg(i);
    for (int i = 0; i < 20; ++i)
        body += QStringLiteral("<p><img src=\"img/a.png\" align=\"left\" width=\"40\" height=\"30\">Рисунок %1</p>").arg(i);
    body += QStringLiteral("<ul>") + QStringLiteral("<li>Пункт списка</li>").repeated(300) + QStringLiteral("</ul>");
    body += QStringLiteral("<table border=\"1\">") +
            (QStringLiteral("<tr>") + QStringLiteral("<td>ячейка</td>").repeated(5) + QStringLiteral("</tr>")).repeated(200) +
            QStringLiteral("</table><p class=\"note\">Последний абзац.</p></td></tr></table></td></tr></table>");
    const QByteArray page = platform::toCp1251(
        QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">"
                       "<title>Страница</title><link rel=\"stylesheet\" type=\"text/css\" href=\"style.css\"></head><body>%1</body></html>")
            .arg(body));
    EXPECT_GT(page.size(), 300 * 1024);
    HelpWindow* big = show(write(QStringLiteral("big.chm"),
                                 writeChm({{QStringLiteral("/index.html"), page},
                                           {QStringLiteral("/style.css"), sheet.toUtf8()},
                                           {QStringLiteral("/img/a.png"), pngBytes(40, 30, Qt::darkGreen)}},
                                          QStringLiteral("Страница"), QStringLiteral("/index.html"))));
    ASSERT_TRUE(big);
    EXPECT_TRUE(shownWhole(*big));
    const QTextCursor last = big->Browser->document()->find(QStringLiteral("Последний абзац."));
    ASSERT_FALSE(last.isNull());
    EXPECT_EQ(last.charFormat().foreground().color(), QColor(0x80, 0, 0)) << "its style sheet";

    HelpWindow* contents = show(write(QStringLiteral("contents.chm"), longContents(5000)));
    ASSERT_TRUE(contents);
    EXPECT_EQ(contents->Contents->topLevelItemCount(), 5000);
}
