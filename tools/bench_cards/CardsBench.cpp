// The result cards of the large sample city as the directory panel shows them:
// collapsed cards with their header pictures and least row heights, built
// into the view and laid out, for lists of 200 to 50,000 organisations, and
// one card of such a list opened or closed.
#include "platform/RichView.h"
#include "tools/bench/LargeDirectory.h"
#include "tools/bench/OffscreenMain.h"
#include "ui/RVStyle1.h"
#include "ui/cards/ResultCards.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QScrollBar>

#include <benchmark/benchmark.h>

namespace {

// The city with its whole list of organisations, in the Russian order.
struct LargeCity : LargeDirectory {
    TResults all;
    LargeCity()
    {
        dm.QMain.open();
        all = town.Base->Results;
    }
};

LargeCity& city()
{
    static LargeCity c;
    return c;
}

// The first `n` organisations of the city in a view of the panel's size.
struct ShownList {
    TResults results;
    std::shared_ptr<platform::RichStyleSheet> sheet = MakeRVStyle1();
    platform::RichView view;
    TResultsPage page;
    TCardLook look;

    explicit ShownList(std::size_t n)
    {
        LargeCity& c = city();
        results.assign(c.all.begin(), c.all.begin() + std::ptrdiff_t(std::min(n, c.all.size())));
        view.resize(420, 800);
        view.show();
        view.model().setStyles(sheet);
        page.Caption = QStringLiteral("Все организации");
        page.Now = QDateTime(QDate(2026, 12, 16), QTime(12, 0));
        look = TCardLook::FromOptions(*c.town.Options);
    }
    void show()
    {
        BuildResultsPage(view.model().body, results, page, look, *sheet);
        view.format();
    }
};

void perOrganisation(benchmark::State& state, std::size_t n)
{
    state.counters["organisations"] = double(n);
    state.counters["time_per_organisation"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A new list: the cards built and shown from the top.
void CollapsedCards(benchmark::State& state)
{
    ShownList list(std::size_t(state.range(0)));
    int pictures = 0;
    for (const TResultPtr& r : list.results)
        pictures += r->Main->HeaderPicture ? 1 : 0;
    for (auto _ : state) {
        list.show();
        benchmark::DoNotOptimize(list.view.document()->documentLayout()->documentSize());
    }
    perOrganisation(state, list.results.size());
    state.counters["pictures"] = double(pictures);
}
BENCHMARK(CollapsedCards)->Arg(200)->Arg(1600)->Arg(12800)->Arg(50000)->Unit(benchmark::kMillisecond);

// A click on the head of a card in the middle of the list, scrolled there:
// the card opens with its details, or closes again.
void ToggleCard(benchmark::State& state)
{
    ShownList list(std::size_t(state.range(0)));
    list.show();
    QScrollBar* bar = list.view.verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    TResult& card = *list.results[list.results.size() / 2];
    city().dm.LoadMainDetails(city().town, *card.Main);
    for (auto _ : state) {
        card.Expanded = !card.Expanded;
        const int row = RebuildResultCard(list.view.model().body, list.results, card, list.page, list.look, *list.sheet);
        if (row < 0) {
            state.SkipWithError("the card is not in the list shown");
            break;
        }
        list.view.formatRow(row);
    }
    state.counters["organisations"] = double(list.results.size());
}
BENCHMARK(ToggleCard)->Arg(200)->Arg(1600)->Arg(12800)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RunBenchmarks(argc, argv);
    return 0;
}
