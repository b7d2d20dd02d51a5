/*
 * Draws the middle-button pan sign centred on the press position while a pan runs. With guide
 * lines on, it then draws dotted columns and rows, labelled with their map coordinates in the
 * system font.
 */
#include "map/overlays/GuidesOverlay.h"

#include "map/control/Geovant.h"
#include "map/render/Canvas.h"
#include "map/MapColor.h"
#include "map/MapRound.h"

#include <QLocale>
#include <QPainter>

void TGuidesOverlay::DrawGuides(QImage& screen)
{
    QPainter p(&screen);
    if (Map.Panning()) {
        const QImage& sign = Map.ScrollSign();
        p.drawImage(Map.PressPos() - QPoint(sign.width() / 2, sign.height() / 2), sign);
    }
    if (!Map.Options.mpGuideLines())
        return;
    const QColor colour = ToQColor(Map.GuideColor());
    p.setPen(QPen(colour, 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    RegisterMapFontSubstitutes();
    QFont font(Map.Options.FontSystem());
    // Converts a 7-point font to pixels: at 96 pixels per inch, 7 * 96 / 72 = 9.33 rounds to 9,
    // and the size is never below 1.
    font.setPixelSize(std::max(1, MapRound(7 * double(Map.ScreenPixelsPerInch()) / 72)));
    p.setFont(font);
    // The user's own way of writing numbers: group separators, two decimals.
    const QLocale locale;
    // Gives map units per pixel; a label reads its pixel offset times this plus the window's
    // origin, so with SafeScale 200 a column at x = 40 shows XWind + 20.
    const double perPixel = 100.0 / Map.SafeScale();
    const int w = screen.width(), h = screen.height();
    const int sx = Map.GuideStepX(), sy = Map.GuideStepY();
    const auto label = [&](int x, int y, double value) {
        p.drawText(QRect(x, y, w, h), Qt::AlignLeft | Qt::AlignTop, locale.toString(value, 'f', 2));
    };
    // Columns start at i = 0, so one lies on the left edge.
    if (sx > 0)
        for (int i = 0; i <= w / sx; ++i) {
            const int x = i * sx;
            p.drawLine(x, 0, x, h);
            if (sx > UnlabelledStep)
                label(x + 2, 1, x * perPixel + Map.XWind());
        }
    // Rows start at r = 1, so no row lies on the top edge, where the column labels sit.
    if (sy > 0)
        for (int r = 1; r <= h / sy; ++r) {
            const int y = r * sy;
            p.drawLine(0, y, w, y);
            if (sy > UnlabelledStep)
                label(2, y + 2, y * perPixel + Map.YWind());
        }
}
