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

QString repeated(const QString& part, qint64 times)
{
    QString out;
    out.reserve(qsizetype(part.size() * times));
    for (qint64 i = 0; i < times; ++i)
        out += part;
    return out;
}

QString words(qint64 characters)
{
    return repeated(QStringLiteral("слово "), characters / 6);
}

using Page = std::function<QString(qint64)>;

// The most the process has held so far, as the kernel tells it.
double peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

const std::vector<std::pair<const char*, Page>>& pages()
{
    static const std::vector<std::pair<const char*, Page>> all = {
        {"NestedTables", [](qint64 n) { return repeated(QStringLiteral("<table border=1><tr><td>"), n) + u'x'; }},
        {"TableTree",
         [](qint64 n) {
             QString cell = QStringLiteral("x");
             for (qint64 d = 0; d < n; ++d)
                 cell = QStringLiteral("<table border=1><tr><td>%1</td><td>%1</td></tr></table>").arg(cell);
             return cell;
         }},
        {"TextInThreeTables", [](qint64 n) { return repeated(QStringLiteral("<table width=\"100%\"><tr><td>"), 3) + words(n); }},
        {"ParagraphsInTwoTables",
         [](qint64 n) { return repeated(QStringLiteral("<table><tr><td>"), 2) + repeated(QStringLiteral("<p>абзац"), n); }},
        {"NestedBlocks", [](qint64 n) { return repeated(QStringLiteral("<div>"), n) + u'x'; }},
        {"NestedInline", [](qint64 n) { return repeated(QStringLiteral("<b>"), n) + u'x'; }},
        {"NestedLists", [](qint64 n) { return repeated(QStringLiteral("<ul><li>"), n) + u'x'; }},
        {"Paragraphs", [](qint64 n) { return repeated(QStringLiteral("<p>абзац"), n); }},
        {"LineBreaks", [](qint64 n) { return repeated(QStringLiteral("строка<br>"), n); }},
        {"OneParagraph", [](qint64 n) { return words(n); }},
        {"Cells",
         [](qint64 n) {
             return QStringLiteral("<table border=1>") + repeated(QStringLiteral("<tr>") + repeated(QStringLiteral("<td>x</td>"), 10), n / 10) + QStringLiteral("</table>");
         }},
        {"ListItems", [](qint64 n) { return QStringLiteral("<ol>") + repeated(QStringLiteral("<li>пункт"), n) + QStringLiteral("</ol>"); }},
        {"WideRow",
         [](qint64 n) {
             return QStringLiteral("<table border=1><tr><td colspan=20480>x</td></tr>") + repeated(QStringLiteral("<tr><td>y</td></tr>"), n) +
                    QStringLiteral("</table>");
         }},
        {"KeptLines", [](qint64 n) { return QStringLiteral("<pre>") + repeated(QStringLiteral("строка\n"), n) + QStringLiteral("</pre>"); }},
        {"KeptLinesInATable",
         [](qint64 n) { return QStringLiteral("<table><tr><td><pre>") + repeated(QStringLiteral("строка\n"), n) + QStringLiteral("</pre></table>"); }},
        {"EveryElementRules",
         [](qint64 n) {
             return QStringLiteral("<style>") + repeated(QStringLiteral("* { color: navy }\n"), n) + QStringLiteral("</style>") +
                    repeated(QStringLiteral("<div>"), 32) + repeated(QStringLiteral("<p>абзац"), 1000);
         }},
        {"PicturesAfterText",
         [](qint64 n) { return words(100000) + repeated(QStringLiteral("<img width=10 height=10>"), n); }},
        {"FloatingPictures",
         [](qint64 n) {
             return repeated(QStringLiteral("<p><img align=left width=10 height=10>x"), n) + QStringLiteral("<p>") +
                    repeated(QStringLiteral("строка<br>"), 5000);
         }},
        {"LongWords", [](qint64 n) { return repeated(QString(n - 1, u'x') + u' ', 400000 / n); }},
        {"WordsOfRuns", [](qint64 n) { return repeated(repeated(QStringLiteral("<b>x</b>y"), n / 2) + u' ', 40000 / n); }},
        {"TextInParagraphs", [](qint64 n) { return repeated(QStringLiteral("<p>") + words(1000), n); }},
        {"NarrowColumn",
         [](qint64 n) {
             return QStringLiteral("<table border=1><tr><td width=1>") + words(n) + QStringLiteral("</td><td>x</td></tr></table>");
         }},
        {"RulesWalkingUp",
         [](qint64 n) {
             return QStringLiteral("<style>") + repeated(QStringLiteral("x * { color: navy }\n"), n) + QStringLiteral("</style>") +
                    repeated(QStringLiteral("<div>"), 32) + repeated(QStringLiteral("<p>абзац"), 1000);
         }},
    };
    return all;
}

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
        qint64 longest = 0;
        QElapsedTimer sinceTick;
        QElapsedTimer quiet;
        QEventLoop wait;
        QTimer tick;
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 gap = sinceTick.restart();
            longest = std::max(longest, gap);
            if (gap > 30)
                quiet.restart();
            else if (quiet.elapsed() > 500)
                wait.quit();
        });
        sinceTick.start();
        quiet.start();
        std::optional<platform::ChmFile> file = platform::ChmFile::open(path);
        if (!file) {
            state.SkipWithError("the help file does not open");
            return;
        }
        platform::HelpWindow window(std::move(*file), path, QStringLiteral("Справка"));
        window.show();
        longest = std::max(longest, sinceTick.restart());
        tick.start();
        wait.exec();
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
        qint64 longest = 0;
        QElapsedTimer sinceTick;
        QElapsedTimer quiet;
        QEventLoop wait;
        QTimer tick;
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 gap = sinceTick.restart();
            longest = std::max(longest, gap);
            if (gap > 30)
                quiet.restart();
            else if (quiet.elapsed() > 500)
                wait.quit();
        });
        sinceTick.start();
        quiet.start();
        QTextBrowser browser;
        browser.resize(800, 600);
        browser.setHtml(html);
        browser.show();
        longest = std::max(longest, sinceTick.restart());
        tick.start();
        wait.exec();
        state.SetIterationTime(double(longest) / 1000);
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
