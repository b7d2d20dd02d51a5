// Help pages of each costly kind, at sizes about the bounds the help window
// keeps (tables nested in tables, deep nesting, paragraphs, line breaks,
// cells, one long list, rows filled up to a wide one, white space kept,
// style rules tried on every element, text in layout tables and in a narrow
// column, pictures after text, floating pictures, long words): each opened
// in the window as the program opens it, and the window watched until its
// layout is done. The time is the longest the window's thread went without
// an event; "shown" is 1 for a page shown, 0 for one that got its message.
// BM_QtPage gives each page to Qt with no bounds, to weigh the measure by.
#include "platform/Chm.h"
#include "platform/Cp1251.h"
#include "platform/HelpWindow.h"
#include "platform/HtmlCost.h"
#include "tests/support/ChmWriter.h"
#include "tests/support/ProcessMemory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <optional>

namespace {

QString words(qint64 characters)
{
    return QStringLiteral("слово ").repeated(characters / 6);
}

using Page = std::function<QString(qint64)>;

const std::vector<std::pair<const char*, Page>>& pages()
{
    static const std::vector<std::pair<const char*, Page>> all = {
        {"NestedTables", [](qint64 n) { return QStringLiteral("<table border=1><tr><td>").repeated(n) + u'x'; }},
        {"TableTree",
         [](qint64 n) {
             QString cell = QStringLiteral("x");
             for (qint64 d = 0; d < n; ++d)
                 cell = QStringLiteral("<table border=1><tr><td>%1</td><td>%1</td></tr></table>").arg(cell);
             return cell;
         }},
        {"TextInThreeTables", [](qint64 n) { return QStringLiteral("<table width=\"100%\"><tr><td>").repeated(3) + words(n); }},
        {"ParagraphsInTwoTables",
         [](qint64 n) { return QStringLiteral("<table><tr><td>").repeated(2) + QStringLiteral("<p>абзац").repeated(n); }},
        {"NestedBlocks", [](qint64 n) { return QStringLiteral("<div>").repeated(n) + u'x'; }},
        {"NestedInline", [](qint64 n) { return QStringLiteral("<b>").repeated(n) + u'x'; }},
        {"NestedLists", [](qint64 n) { return QStringLiteral("<ul><li>").repeated(n) + u'x'; }},
        {"Paragraphs", [](qint64 n) { return QStringLiteral("<p>абзац").repeated(n); }},
        {"LineBreaks", [](qint64 n) { return QStringLiteral("строка<br>").repeated(n); }},
        {"OneParagraph", [](qint64 n) { return words(n); }},
        {"Cells",
         [](qint64 n) {
             const QString row = QStringLiteral("<tr>") + QStringLiteral("<td>x</td>").repeated(10);
             return QStringLiteral("<table border=1>") + row.repeated(n / 10) + QStringLiteral("</table>");
         }},
        {"ListItems", [](qint64 n) { return QStringLiteral("<ol>") + QStringLiteral("<li>пункт").repeated(n) + QStringLiteral("</ol>"); }},
        {"WideRow",
         [](qint64 n) {
             return QStringLiteral("<table border=1><tr><td colspan=20480>x</td></tr>") + QStringLiteral("<tr><td>y</td></tr>").repeated(n) +
                    QStringLiteral("</table>");
         }},
        {"KeptLines", [](qint64 n) { return QStringLiteral("<pre>") + QStringLiteral("строка\n").repeated(n) + QStringLiteral("</pre>"); }},
        {"KeptLinesInATable",
         [](qint64 n) { return QStringLiteral("<table><tr><td><pre>") + QStringLiteral("строка\n").repeated(n) + QStringLiteral("</pre></table>"); }},
        {"EveryElementRules",
         [](qint64 n) {
             return QStringLiteral("<style>") + QStringLiteral("* { color: navy }\n").repeated(n) + QStringLiteral("</style>") +
                    QStringLiteral("<div>").repeated(32) + QStringLiteral("<p>абзац").repeated(1000);
         }},
        {"PicturesAfterText",
         [](qint64 n) { return words(100000) + QStringLiteral("<img width=10 height=10>").repeated(n); }},
        {"FloatingPictures",
         [](qint64 n) {
             return QStringLiteral("<p><img align=left width=10 height=10>x").repeated(n) + QStringLiteral("<p>") +
                    QStringLiteral("строка<br>").repeated(5000);
         }},
        {"LongWords", [](qint64 n) { return (QString(n - 1, u'x') + u' ').repeated(400000 / n); }},
        {"WordsOfRuns", [](qint64 n) { return (QStringLiteral("<b>x</b>y").repeated(n / 2) + u' ').repeated(40000 / n); }},
        {"TextInParagraphs", [](qint64 n) { return (QStringLiteral("<p>") + words(1000)).repeated(n); }},
        {"NarrowColumn",
         [](qint64 n) {
             return QStringLiteral("<table border=1><tr><td width=1>") + words(n) + QStringLiteral("</td><td>x</td></tr></table>");
         }},
        {"RulesWalkingUp",
         [](qint64 n) {
             return QStringLiteral("<style>") + QStringLiteral("x * { color: navy }\n").repeated(n) + QStringLiteral("</style>") +
                    QStringLiteral("<div>").repeated(32) + QStringLiteral("<p>абзац").repeated(1000);
         }},
    };
    return all;
}

// Made before a window is: `longestStop`, once the window shows, waits until
// its layout is done (half a second without a stop) and tells the longest
// the thread went without an event since the watch was made, in milliseconds.
class StopWatch {
public:
    StopWatch()
    {
        FTick.setInterval(5);
        QObject::connect(&FTick, &QTimer::timeout, [this] {
            const qint64 gap = FSinceTick.restart();
            FLongest = std::max(FLongest, gap);
            if (gap > 30)
                FQuiet.restart();
            else if (FQuiet.elapsed() > 500)
                FWait.quit();
        });
        FSinceTick.start();
        FQuiet.start();
    }

    qint64 longestStop()
    {
        FLongest = std::max(FLongest, FSinceTick.restart());
        FTick.start();
        FWait.exec();
        return FLongest;
    }

private:
    qint64 FLongest = 0;
    QElapsedTimer FSinceTick;
    QElapsedTimer FQuiet;
    QEventLoop FWait;
    QTimer FTick;
};

void BM_HelpPage(benchmark::State& state, const Page& page)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.chm"));
    {
        const QString html = QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                                            "charset=windows-1251\"><title>Страница</title></head><body>%1</body></html>")
                                 .arg(page(state.range(0)));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) ||
            f.write(writeChm({{QStringLiteral("/index.html"), platform::toCp1251(html)}}, QStringLiteral("Страница"),
                             QStringLiteral("/index.html"))) <= 0) {
            state.SkipWithError("the help file is not written");
            return;
        }
    }
    bool shown = false;
    for (auto _ : state) {
        StopWatch watch;
        std::optional<platform::ChmFile> file = platform::ChmFile::open(path);
        if (!file) {
            state.SkipWithError("the help file does not open");
            return;
        }
        platform::HelpWindow window(std::move(*file), path, QStringLiteral("Справка"));
        window.show();
        const qint64 longest = watch.longestStop();
        shown = !window.Browser->toPlainText().contains(QStringLiteral("не может быть показана"));
        state.SetIterationTime(double(longest) / 1000);
    }
    state.counters["shown"] = shown ? 1 : 0;
    state.counters["peak_mb"] = peakMegabytes();
}

// The same page given straight to a text browser, bounds or none: what Qt
// spends on it, beside what the window's measure expects it to cost (the
// "parse" and "layout" counters, in milliseconds).
void BM_QtPage(benchmark::State& state, const Page& page)
{
    const QString html = QStringLiteral("<html><body>%1</body></html>").arg(page(state.range(0)));
    const platform::HtmlCost parse = platform::measureHtml(html, {1e12, 1ll << 40, 1 << 30});
    const platform::LayoutCost layout = [&] {
        QTextDocument trial;
        trial.setHtml(html);
        return platform::measureLayout(trial);
    }();
    for (auto _ : state) {
        StopWatch watch;
        QTextBrowser browser;
        browser.resize(800, 600);
        browser.setHtml(html);
        browser.show();
        state.SetIterationTime(double(watch.longestStop()) / 1000);
    }
    state.counters["parse"] = parse.micros / 1000;
    state.counters["layout"] = layout.micros / 1000;
}

void registerPages()
{
    const std::map<std::string, std::vector<qint64>> sizes = {
        {"NestedTables", {8, 10, 11}},
        {"TableTree", {6, 8, 9}},
        {"TextInThreeTables", {100000, 220000, 280000}},
        {"ParagraphsInTwoTables", {8000, 18000, 24000}},
        {"NestedBlocks", {256, 512}},
        {"NestedInline", {256, 512}},
        {"NestedLists", {128, 256}},
        {"Paragraphs", {15000, 30000, 40000}},
        {"LineBreaks", {15000, 30000, 40000}},
        {"OneParagraph", {200000, 400000, 600000}},
        {"Cells", {10000, 20000, 26000}},
        {"ListItems", {2000, 2800, 3500}},
        {"WideRow", {0, 1, 2}},
        {"KeptLines", {15000, 30000, 40000}},
        {"KeptLinesInATable", {10000, 28000, 40000}},
        {"EveryElementRules", {20, 40, 60}},
        {"RulesWalkingUp", {2, 3, 5}},
        {"NarrowColumn", {200000, 400000, 600000}},
        {"PicturesAfterText", {30, 50, 80}},
        {"FloatingPictures", {200, 600, 900}},
        {"LongWords", {2000, 8000, 14000}},
        {"WordsOfRuns", {1000, 5000, 9000}},
        {"TextInParagraphs", {250, 400, 600}},
    };
    for (const auto& [name, page] : pages()) {
        auto* b = benchmark::RegisterBenchmark((std::string("BM_HelpPage/") + name).c_str(), BM_HelpPage, page);
        for (const qint64 n : sizes.at(name))
            b->Arg(n);
        b->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
        auto* q = benchmark::RegisterBenchmark((std::string("BM_QtPage/") + name).c_str(), BM_QtPage, page);
        for (const qint64 n : sizes.at(name))
            q->Arg(n);
        q->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerPages();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
