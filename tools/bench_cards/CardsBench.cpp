// The result cards of the large sample city as the directory panel shows them:
// collapsed cards with their header pictures and least row heights, built
// into the view and laid out, for lists of 200 to 12,800 organisations.
#include "directory/DataModule.h"
#include "platform/RichView.h"
#include "tests/support/sample/InfoDbUnit.h"
#include "tests/support/sample/SampleStreets.h"
#include "tools/bench/OffscreenMain.h"
#include "ui/RVStyle1.h"
#include "ui/cards/ResultCards.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

struct LargeCity {
    QTemporaryDir dir;
    TDataModule1 dm;
    TTown town;
    TResults all;

    LargeCity()
    {
        const sample::SampleRegion region = sample::planRegion(sample::SampleSize::Large, 1);
        const sample::SampleCity& city = region.cities.at(1);
        QString error;
        if (!sample::InfoDbUnit().writeCity(region, city, dir.path(), &error))
            std::fprintf(stderr, "%s\n", qPrintable(error));
        town.Folder = dir.path();
        town.Base = std::make_unique<TBase>();
        town.History = std::make_unique<THistory>();
        town.Options = std::make_unique<TOptions>();
        dm.ConnectInfo(town);
        town.Base->LoadWorkTimes(dm.ADOConnection1);
        dm.QMain.open();
        all = town.Base->Results;
    }
};

LargeCity& city()
{
    static LargeCity c;
    return c;
}

void CollapsedCards(benchmark::State& state)
{
    LargeCity& c = city();
    const auto n = std::min<std::size_t>(std::size_t(state.range(0)), c.all.size());
    const TResults results(c.all.begin(), c.all.begin() + std::ptrdiff_t(n));
    const auto sheet = MakeRVStyle1();
    platform::RichView view;
    view.resize(420, 800);
    view.show();
    view.model().setStyles(sheet);
    TResultsPage page;
    page.Caption = QStringLiteral("Все организации");
    page.Now = QDateTime(QDate(2026, 12, 16), QTime(12, 0));
    const TCardLook look = TCardLook::FromOptions(*c.town.Options);
    int pictures = 0;
    for (const TMainPtr& m : results)
        pictures += m->HeaderPicture ? 1 : 0;
    for (auto _ : state) {
        BuildResultsPage(view.model().body, results, page, look, *sheet);
        view.format();
        benchmark::DoNotOptimize(view.document()->documentLayout()->documentSize());
    }
    state.counters["organisations"] = double(n);
    state.counters["pictures"] = double(pictures);
    state.counters["per_organisation_us"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(CollapsedCards)->Arg(200)->Arg(1600)->Arg(12800)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RunBenchmarks(argc, argv);
    return 0;
}
namespace {
void Phases(benchmark::State& state)
{
    LargeCity& c = city();
    const auto n = std::min<std::size_t>(std::size_t(state.range(0)), c.all.size());
    const TResults results(c.all.begin(), c.all.begin() + std::ptrdiff_t(n));
    const auto sheet = MakeRVStyle1();
    TResultsPage page;
    page.Now = QDateTime(QDate(2026, 12, 16), QTime(12, 0));
    const TCardLook look = TCardLook::FromOptions(*c.town.Options);
    platform::RichView view;
    view.resize(420, 800);
    view.show();
    view.model().setStyles(sheet);
    for (auto _ : state) {
        QElapsedTimer t; t.start();
        BuildResultsPage(view.model().body, results, page, look, *sheet);
        const qint64 a = t.nsecsElapsed();
        platform::RichDocument copy = view.model();
        const qint64 b = t.nsecsElapsed();
        view.format();
        const qint64 d = t.nsecsElapsed();
        std::fprintf(stderr, "n=%zu build %.1f ms copy %.1f ms format %.1f ms\n", n, a/1e6, (b-a)/1e6, (d-b)/1e6);
    }
}
BENCHMARK(Phases)->Arg(50000)->Iterations(10);
}
