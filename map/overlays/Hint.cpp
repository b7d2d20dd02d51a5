/*
 * Keeps the application's hint balloons and draws them with the hint font and colours. DrawAll
 * lays out every balloon again before drawing it, and Layout stores the lines, their sizes and the
 * pixel box in the balloon, so the box follows the current scroll and scale.
 */
#include "map/overlays/Hint.h"

#include "map/control/Geovant.h"
#include "map/MapRound.h"

#include <algorithm>

TZybHint::TZybHint(TGeovant& map) : FMap(map)
{
    FFont.Name = QStringLiteral("Arial");
    // Size 10 in points at the screen's resolution.
    FFont.Height = -MulDiv(10, map.ScreenPixelsPerInch(), 72);
    FFont.Color = clBlack;
    FFont.Style = 0;
}

int TZybHint::Add(TZybMapHintMemory balloon)
{
    FBalloons.push_back(std::move(balloon));
    // Indices are positions in the list, so a Delete moves every later balloon's index down by
    // one.
    return Count() - 1;
}

void TZybHint::Delete(int Index)
{
    if (Index < 0 || Index >= Count())
        return;
    FBalloons.erase(FBalloons.begin() + Index);
}

void TZybHint::Layout(TCanvas& canvas, TZybMapHintMemory& b)
{
    QString text = b.Text;
    // A carriage return and line feed together count as one break; a lone line feed breaks
    // nothing.
    text.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    b.Lines = text.split(QLatin1Char('\r'));
    // A trailing break adds no empty line: "a\rb\r" gives two lines, and empty text gives none,
    // leaving a box of zero size.
    if (b.Lines.last().isEmpty())
        b.Lines.removeLast();
    canvas.Font = FFont;
    b.Sizes.clear();
    int w = 0, h = 0;
    for (const QString& line : b.Lines) {
        const QSize s = canvas.TextExtent(line);
        b.Sizes.push_back(s);
        w = std::max(w, s.width());
        h += s.height();
    }
    float x = b.X, y = b.Y;
    FMap.MapToScreen(x, y);
    b.Anchor = {MapRound(x), MapRound(y)};
    b.Box.Left = b.Anchor.X - 15;
    b.Box.Bottom = b.Anchor.Y + b.Offset;
    b.Box.Right = b.Box.Left + w;
    b.Box.Top = b.Box.Bottom - h;
    b.Radius = {5, 5};
}

void TZybHint::DrawBalloon(TCanvas& canvas, TZybMapHintMemory& b)
{
    Layout(canvas, b);
    canvas.Brush = TBrush{BackgroundColor, bsSolid, {}};
    canvas.Pen = TPen{BorderColor};
    // The triangle has its apex on the anchor and a base 10 pixels wide on the box's bottom edge.
    const std::array<TPoint, 3> triangle{b.Anchor, TPoint{b.Anchor.X - 5, b.Box.Bottom},
                                         TPoint{b.Anchor.X + 5, b.Box.Bottom}};
    canvas.Polygon(triangle);
    // The rounded box is drawn straight with the painter, using the canvas's pen and brush; a
    // canvas with no painter gets no box.
    if (QPainter* p = canvas.Painter()) {
        const auto state = SavedState(*p);
        canvas.ApplyGdiState(*p);
        p->setPen(canvas.GdiPen());
        p->setBrush(canvas.GdiBrush());
        p->drawRoundedRect(QRect(b.Box.Left, b.Box.Top, b.Box.Width(), b.Box.Height()), b.Radius.width(),
                           b.Radius.height());
    }
    // Filling the triangle again without a pen covers the box border across its base, so pointer
    // and box read as one shape.
    canvas.Pen.Style = psClear;
    canvas.Polygon(triangle);
    // A clear brush leaves the box colour behind the letters; the lines are stacked downward by
    // their own measured heights.
    canvas.Brush.Style = bsClear;
    int y = b.Box.Top;
    for (size_t i = 0; i < size_t(b.Lines.size()); ++i) {
        canvas.TextOut(b.Box.Left, y, b.Lines[qsizetype(i)]);
        y += b.Sizes[i].height();
    }
}

void TZybHint::DrawAll(TCanvas& canvas)
{
    for (TZybMapHintMemory& b : FBalloons)
        DrawBalloon(canvas, b);
}
