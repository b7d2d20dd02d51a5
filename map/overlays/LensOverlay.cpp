/*
 * Draws the lens band as a dotted XOR rectangle, only while the lens instrument is current and
 * dragging a band.
 */
#include "map/overlays/LensOverlay.h"

#include "map/control/Geovant.h"
#include "map/tools/LensInstrument.h"

#include <QPainter>

void TLensOverlay::DrawLensFrame(QImage& screen)
{
    const auto* lens = dynamic_cast<const TLensInstrument*>(&Map.CurrentInstrument());
    if (!lens || !lens->Banding())
        return;
    // The corners may come in any order; normalizing makes width and height positive.
    const QRectF band = QRectF(WindowPoint(lens->BandStart()), WindowPoint(lens->BandEnd())).normalized();
    QPainter p(&screen);
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setPen(QPen(Qt::white, std::max(Map.Options.WidthRectLinza(), 0), Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(band);
}
