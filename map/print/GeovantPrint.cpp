// The map's raster layer link and its rendering of any rectangle at any scale
// into a picture, for print.
#include "map/control/Geovant.h"
#include "map/print/HugeBitmap.h"
#include "platform/Log.h"

#include <QIODevice>
#include <QScopeGuard>
#include <QScopedValueRollback>

#include <cmath>
#include <memory>

void TGeovant::SetScanMap(TZybHugeBitmap* value)
{
    if (FScanMap == value)
        return;
    if (FScanMap)
        FScanMap->RemoveMap(this);
    FScanMap = value;
    if (FScanMap)
        FScanMap->AddMap(this);
    NeedRedraw = true;
}

QImage TGeovant::RenderImage(QImage::Format format, double scale, float X1, float Y1, float X2, float Y2)
{
    if (!std::isfinite(scale) || scale <= 0 || !std::isfinite(X1) || !std::isfinite(Y1) || !std::isfinite(X2) ||
        !std::isfinite(Y2)) {
        qCWarning(lcMap) << "render refused: scale" << scale << "rectangle" << X1 << Y1 << X2 << Y2;
        return {};
    }
    const double dx = std::abs(double(X2) - X1);
    const double dy = std::abs(double(Y2) - Y1);
    const double w = std::round(dx * scale / 100);
    const double h = std::round(dy * scale / 100);
    if (!(w >= 1 && h >= 1 && w <= MaxRenderSide && h <= MaxRenderSide && w * h <= double(MaxRenderPixels))) {
        qCWarning(lcMap) << "render refused: a picture of" << w << "x" << h << "pixels";
        return {};
    }
    QImage image(int(w), int(h), format);
    if (image.isNull()) {
        qCWarning(lcMap) << "render refused: no picture of" << w << "x" << h << "pixels in this format";
        return {};
    }
    // Drawn from X1, Y1 whichever way the corners were given; the collection
    // and the frame tests take the rectangle in order.
    const TSingleRect rect{X1, Y1, float(X1 + dx), float(Y1 + dy)};

    // The renderer is handed the window's view and scene again, with its clip,
    // its painter's view and its bound canvas, after the view fields below
    // have been given back.
    TZybMapRenderer& r = *FRenderer;
    const auto restore = qScopeGuard([this, &r, clip = r.Clip(), painterView = r.PainterView(),
                                      bound = r.Draw().Canvas()] {
        PrepareRenderer();
        r.SetClip(clip);
        r.PainterView() = painterView;
        r.Draw().SetCanvas(bound);
    });
    // What handlers and the painter read of the view reads as the render's
    // while it runs, set as fields so that no scale or scroll event fires,
    // and given back on every way out, also when a handler throws.
    const QScopedValueRollback keepScale(FData.Header.Scale, scale);
    const QScopedValueRollback keepX(FData.Header.XWind, X1);
    const QScopedValueRollback keepY(FData.Header.YWind, Y1);
    const QScopedValueRollback keepZoom(FZoom, scale * 0.01);
    const QScopedValueRollback keepSize(FSizeFactor, 1.0f);

    PrepareRenderer();
    TZybMapView view = r.View();
    view.Width = image.width();
    view.Height = image.height();
    r.SetView(view);
    TZybMapScene scene = r.Scene();
    scene.Blink = nullptr;
    r.SetScene(std::move(scene));

    // Lists of the render's own: the window's stay as its last drawing left them.
    const auto lists = std::make_unique<TPlaneLists>();
    const auto lists3D = std::make_unique<TPlaneLists>();
    r.Collect(*lists, true, rect, PlaneCount - 1, *lists3D);
    // Notes pass the frame test here too, unlike in the window.
    const TZybMapList& objects = Objects();
    for (std::vector<int>& list : *lists)
        std::erase_if(list, [&](int i) {
            return i >= 0 && size_t(i) < objects.size() && objects[size_t(i)].Kind == cZametka &&
                   !ObjectInClip(objects, i);
        });

    TCanvas canvas(&image, FScreenPPI);
    r.Background(canvas, {0, 0, image.width(), image.height()});
    r.Draw().SetCanvas(&canvas);
    if (OnPaintBackground)
        OnPaintBackground(canvas, rect.X1, rect.Y1, rect.X2, rect.Y2);
    else
        r.Raster(canvas, rect);
    r.PaintPlanes(canvas, *lists, *lists3D, TZybSecondPass::Framed);
    canvas.End();
    return image;
}

bool TGeovant::RenderToStream(QImage::Format format, QIODevice& stream, double scale, float X1, float Y1, float X2,
                              float Y2)
{
    const QImage image = RenderImage(format, scale, X1, Y1, X2, Y2);
    return !image.isNull() && image.save(&stream, "BMP");
}
