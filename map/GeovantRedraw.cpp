// Rebuilding the back buffer and showing it.
#include "map/Geovant.h"

#include <QPainter>

// Returns at once while updates are off or a rebuild is running, so a handler that calls Redraw
// from inside cannot recurse; the guard clears FRebuilding on every exit, early return or
// exception.
void TGeovant::Redraw()
{
    if (!FUpdatesEnabled || FRebuilding)
        return;
    FRebuilding = true;
    struct Guard {
        bool& b;
        ~Guard() { b = false; }
    } guard{FRebuilding};

    const int w = std::max(width(), 1);
    const int h = std::max(height(), 1);
    // A buffer that already matches the widget size (at least 1x1) is kept unless NeedRedraw asks
    // for a rebuild.
    if (!NeedRedraw && Picture().width() == w && Picture().height() == h)
        return;
    SetBufferSize(w, h);

    TCanvas& canvas = BufferCanvas();
    canvas.Brush.Color = FBackgroundColor;
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Bitmap = Options.Texture() && Grass.width() > 0 ? Grass : QImage();
    canvas.FillRect({0, 0, w, h});
    canvas.Brush.Bitmap = QImage();
    FDraw->SetCanvas(&canvas);
    if (OnBeforeRisovan)
        OnBeforeRisovan(canvas);
    FSizeFactor = 1.0f;
    if (OnAfterRisovan)
        OnAfterRisovan(canvas);
    NeedRedraw = false;
}

void TGeovant::Paint(QPainter& window)
{
    if (Picture().width() != width() || Picture().height() != height()) {
        NeedRedraw = true;
        Redraw();
    }
    if (!OnBeforePaint || !FUpdatesEnabled) {
        window.drawImage(QPoint(0, 0), Picture());
        return;
    }
    // OnBeforePaint draws on a copy, so the back buffer stays as Redraw left it.
    QImage screen = Picture().copy();
    OnBeforePaint(screen);
    window.drawImage(QPoint(0, 0), screen);
}
