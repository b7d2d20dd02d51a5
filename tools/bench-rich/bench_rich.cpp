// A full rebuild of a result list: every toggle of a card renders the whole
// model into a new document and lays it out once.
#include "platform/RichRender.h"
#include "ui/MarkupWriters.h"
#include "ui/RVStyle1.h"
#include "tools/bench/OffscreenMain.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>

#include <benchmark/benchmark.h>

using namespace platform;

namespace {

// Builds a result list as one document: a title line, then a one-column table with a row per card
// holding an empty marker, an icon and a name, and, for open cards, a nested table with a
// description, a topic link and a two-row address table. Each benchmark builds this document once,
// outside its timed loop, so the loop measures only rendering and, in BM_RebuildCards, layout.
RichDocument cardList(const std::shared_ptr<RichStyleSheet>& sheet, int cards, bool open)
{
    QImage icon(14, 14, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::darkGreen);
    RichDocument doc(sheet);
    doc.body.addText(QStringLiteral("Поиск: окна"), RVText::LastCaption, RVPara::Title);
    RichTable list(1);
    list.tag = 100;
    list.borderWidth = 1;
    list.horizontalRules = Qt::gray;
    for (int i = 0; i < cards; ++i) {
        RichContent& c = list.cell(list.addRow(), 0).content;
        c.addEmpty(RVText::Heading, RVPara::Title, i, QStringLiteral("empty"));
        c.addIcon(icon, 10, kRichContinue, i);
        c.addText(QStringLiteral("Организация номер %1").arg(i), RVText::Heading, kRichContinue, i);
        // Closed cards stop after the header line, so comparing Args {50,0} with {50,1} isolates
        // the cost of the nested tables.
        if (!open)
            continue;
        RichTable inner(1, 2);
        inner.tag = 200;
        AddMarkupText(QStringLiteral("Пластиковые окна <b>под ключ</b>, <i>замер бесплатно</i>.\r\nС 2001 года."),
                      inner.cell(0, 0).content, *sheet);
        RichContent& d = inner.cell(1, 0).content;
        d.addLink(QStringLiteral("Окна"), RVText::Topics, 0, QString(), RVPara::Topics);
        RichTable addr(2, 2);
        addr.tag = 400;
        for (int r = 0; r < 2; ++r) {
            // The two percent widths add up to 100, giving the icon column a sliver and the
            // address column the rest.
            addr.cell(r, 0).width = RichLength::percent(2);
            addr.cell(r, 1).width = RichLength::percent(98);
            addr.cell(r, 0).content.addIcon(icon, 9, RVPara::NormalText);
            RichContent& a = addr.cell(r, 1).content;
            a.addLink(QStringLiteral("ул. Ленина, %1").arg(r + 1), RVText::Addr, r, QString(), RVPara::Address);
            a.addIcon(icon, 2, RVPara::Phone);
            a.addText(QStringLiteral(" 210-45-67 "), RVText::Phone);
        }
        // Each inner table is filled completely before it is moved into its parent, and the
        // moved-from local is not touched again.
        d.addTable(std::move(addr));
        d.addEmpty(RVText::Spacer, RVPara::NormalText);
        c.addTable(std::move(inner));
    }
    doc.body.addTable(std::move(list));
    return doc;
}

void BM_RebuildCards(benchmark::State& state)
{
    const auto sheet = MakeRVStyle1();
    // range(0) is the card count, and any nonzero range(1) opens every card.
    const RichDocument doc = cardList(sheet, int(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        RichRendering r = renderRichDocument(doc, 420);
        // The width matches the 420 given to rendering, and reading documentSize inside the loop
        // keeps the layout as part of the timed work.
        r.document->setTextWidth(420);
        benchmark::DoNotOptimize(r.document->documentLayout()->documentSize());
    }
    // Items count cards: 300 cards over 10 iterations report 3000 items.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// The rendering alone, without the layout.
void BM_RenderCards(benchmark::State& state)
{
    const auto sheet = MakeRVStyle1();
    const RichDocument doc = cardList(sheet, int(state.range(0)), true);
    for (auto _ : state)
        benchmark::DoNotOptimize(renderRichDocument(doc, 420).document->characterCount());
}
BENCHMARK(BM_RenderCards)->Arg(50)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_RebuildCards)->Args({50, 0})->Args({50, 1})->Args({300, 0})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // This is set before QApplication exists so that no display is needed; unlike
    // RunOffscreenBenchmarks, it replaces any platform already chosen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RunBenchmarks(argc, argv);
    return 0;
}
