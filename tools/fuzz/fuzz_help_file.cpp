// Feeds arbitrary bytes to the help window as a compiled help file from city
// data or a module: opening it, its title, home page and contents, and every
// page it names (the home page, each line of the contents, each ".htm" and
// ".html" file of its listing) shown in the window with its text zoomed as
// far as the window lets it, laid out, scrolled to its end and painted there,
// and drawn from its top, with its pictures, backgrounds and style sheets,
// must end, in bounded time and memory.
#include "platform/Chm.h"
#include "platform/HelpWindow.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QWheelEvent>

#include <cstdint>
#include <cstdlib>

namespace {

// The pages a user reaches by the contents, and those the file lists.
void collect(const std::vector<platform::ChmTopic>& topics, QStringList& pages)
{
    for (const platform::ChmTopic& t : topics) {
        if (!t.path.isEmpty())
            pages << t.path;
        collect(t.children, pages);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_help_file";
    static char* argv[] = {name, nullptr};
    // Never destroyed: the pointing device the wheel events bring is its
    // child, and would be destroyed after what it is listed in.
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
    static QTemporaryDir root;
    const QString path = root.filePath(QStringLiteral("help.chm"));
    QFile f(path);
    if (!root.isValid() || !f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    f.write(reinterpret_cast<const char*>(data), qint64(size));
    f.close();

    std::optional<platform::ChmFile> chm = platform::ChmFile::open(path);
    if (!chm)
        return 0;
    QStringList pages{chm->homePage()};
    collect(chm->contents(), pages);
    for (const QString& file : chm->files())
        if (file.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive) || file.endsWith(QLatin1String(".html"), Qt::CaseInsensitive))
            pages << file;
    pages.removeDuplicates();

    // The window as the program shows it: laid out, scrolled to the end and
    // drawn there; the page's top drawn as a whole.
    platform::HelpWindow window(std::move(*chm), path, QStringLiteral("Справка"));
    window.resize(640, 480);
    window.show();
    for (int i = 0; i < 20; ++i) {
        QWheelEvent zoom(QPointF(10, 10), QPointF(10, 10), {}, QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(window.Browser->viewport(), &zoom);
    }
    QImage canvas(640, 2000, QImage::Format_ARGB32_Premultiplied);
    for (const QString& page : pages) {
        if (page.isEmpty())
            continue;
        window.Browser->setSource(platform::HelpBrowser::pageUrl(page));
        QScrollBar* down = window.Browser->verticalScrollBar();
        down->setValue(down->maximum());
        (void)window.grab();
        QPainter painter(&canvas);
        window.Browser->document()->drawContents(&painter, QRectF(0, 0, 640, 2000));
    }
    return 0;
}
