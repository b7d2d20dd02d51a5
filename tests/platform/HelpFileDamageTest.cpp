// Help files come with city data and modules, unsigned: whatever they hold,
// the reader ends, says the file is damaged or shows its pages, and never
// reads a file of the disk other than the help file itself.
#include "platform/Chm.h"
#include "platform/Cp1251.h"
#include "platform/HelpWindow.h"
#include "platform/Shell.h"
#include "tests/platform/HelpFilesFixture.h"
#include "tests/support/ChmWriter.h"
#include "tests/support/FolderOpens.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/PngBytes.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <fcntl.h>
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
        if (!openDocument(path))
            return nullptr;
        HelpWindow* w = show(path);
        if (w) {
            w->Browser->document()->adjustSize();
            (void)w->grab();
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name) + QStringLiteral(".chm");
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
            EXPECT_EQ(messages.messages[0].text, QStringLiteral("Файл справки %1 не читается: он повреждён.").arg(name));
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
