// The map of a view printed on an A4 page at 300 dpi (2480 x 3508 pixels)
// through the renderer, beside the screen's redraw of the same view at the
// same scale on a window of the same pixel count, on the generated city of
// 300,000 objects drawn smoothed as the program draws its cities; and the
// whole page laid out and written as a PDF at 300 dpi.
#include "platform/RichPrint.h"
#include "tools/bench/LargeCity.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QTemporaryDir>

namespace {

TGeovant* gCity = nullptr;

constexpr int PageWidth = 2480, PageHeight = 3508;
// The screen's view: 800 pixels across at this scale, in the middle of the town.
constexpr double ViewScale = 150;

struct Area {
    double Scale;
    float X1, Y1, X2, Y2;
};

Area pageArea(const TGeovant& m)
{
    const double w = 800 * 100.0 / ViewScale;
    const double h = w * PageHeight / PageWidth;
    const float x = float((m.MapMinX() + m.MapMaxX()) / 2 - w / 2);
    const float y = float((m.MapMinY() + m.MapMaxY()) / 2 - h / 2);
    return {ViewScale * PageWidth / 800, x, y, float(x + w), float(y + h)};
}

void loadCity(TGeovant& m)
{
    LoadLargeCity(m, true);
    m.Options.SetUseGDIPlus(true);
    m.Options.SetAntiAliasing(zybSmoothingModeAntiAlias);
}

void BM_RenderA4At300Dpi(benchmark::State& state)
{
    TGeovant& m = *gCity;
    const Area a = pageArea(m);
    for (auto _ : state) {
        const QImage page = m.RenderImage(QImage::Format_RGB32, a.Scale, a.X1, a.Y1, a.X2, a.Y2);
        benchmark::DoNotOptimize(page.constBits());
        if (page.size() != QSize(PageWidth, PageHeight))
            state.SkipWithError("the render has not the page's size");
    }
    state.counters["Mpx"] = PageWidth * PageHeight / 1e6;
}
BENCHMARK(BM_RenderA4At300Dpi)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ScreenRedrawSamePixels(benchmark::State& state)
{
    TGeovant& m = *gCity;
    const Area a = pageArea(m);
    m.resize(PageWidth, PageHeight);
    m.SetScale(a.Scale);
    m.SetXWind(a.X1);
    m.SetYWind(a.Y1);
    for (auto _ : state) {
        m.NeedRedraw = true;
        m.Redraw();
        benchmark::DoNotOptimize(m.Picture().constBits());
    }
    m.resize(800, 600);
    state.counters["Mpx"] = PageWidth * PageHeight / 1e6;
}
BENCHMARK(BM_ScreenRedrawSamePixels)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PrintA4PageAsPdf(benchmark::State& state)
{
    TGeovant& m = *gCity;
    const Area a = pageArea(m);
    QTemporaryDir dir;
    platform::RichPrintLayout layout;
    QPrinter printer(QPrinter::HighResolution);
    printer.setResolution(300);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("page.pdf")));
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    for (auto _ : state) {
        platform::RichDocument body;
        body.body.addPicture(m.RenderImage(QImage::Format_RGB32, a.Scale, a.X1, a.Y1, a.X2, a.Y2));
        layout.setBody(std::move(body));
        layout.format(printer.pageLayout());
        if (!layout.print(printer, 1, 1))
            state.SkipWithError("the PDF did not start");
    }
}
BENCHMARK(BM_PrintA4PageAsPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return RunWithLargeCity(argc, argv, gCity, loadCity);
}
