/*
 * Implements the map control's option set. Each setter stores its value, some after clamping or
 * cutting it, and most then call Changed, which forwards to OnChange only while notification is on
 * and a callback is bound. Colours are kept as TColor integers and turned into QColor by the local
 * helpers. FarPoints3D and HouseNumberBoxSize derive drawing values from the stored options; the
 * second keeps its last measurement in a mutable cache keyed by face, point size and resolution.
 */
#include "map/MapOptions.h"

#include <QColor>
#include <QFontMetricsF>

#include <cmath>
#include <numbers>

namespace {

constexpr int kFontNameLength = 255;

// Reads a TColor: the low byte is red, the next green and the third blue, and the top byte is
// dropped.
QColor fromTColor(qint32 c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// Builds a TColor in the same byte order, so rgb(20, 200, 20) gives 20 | 200 << 8 | 20 << 16.
constexpr qint32 rgb(int r, int g, int b)
{
    return r | (g << 8) | (b << 16);
}

} // namespace

// Options not named here keep the defaults given with their declarations; FMeasureColor stays a
// TColor, while the pens and brushes hold QColor.
TZybMapOptions::TZybMapOptions()
    : FFontSystem(QStringLiteral("Arial Cyr"))
    , FFontSystem1(QStringLiteral("Times New Roman Cyr"))
    , FRectPen(fromTColor(0x00FF00), 1, Qt::SolidLine)
    , FRectBrush(fromTColor(0x2FB900), Qt::SolidPattern)
    , FMeasureColor(rgb(20, 200, 20))
    , FSelectRegionPen(fromTColor(0xFFE000), 1, Qt::SolidLine)
    , FSelectRegionBrush(fromTColor(0xFF8000), Qt::SolidPattern)
{
}

void TZybMapOptions::Changed()
{
    // An empty OnChange is skipped, so the options work before the control binds it.
    if (FNotify && OnChange)
        OnChange();
}

void TZybMapOptions::SetmpEdit(bool v)
{
    FmpEdit = v;
    Changed();
}

void TZybMapOptions::SetmpGrid(bool v)
{
    FmpGrid = v;
    Changed();
}

void TZybMapOptions::SetmpGuideLines(bool v)
{
    FmpGuideLines = v;
    Changed();
}

void TZybMapOptions::SetmpNumberDom(bool v)
{
    FmpNumberDom = v;
    Changed();
}

void TZybMapOptions::SetmpNumberDomSizeFont(int v)
{
    FmpNumberDomSizeFont = v < 6 ? 6 : v;
    Changed();
}

void TZybMapOptions::SetmpNumberDomFill(bool v)
{
    FmpNumberDomFill = v;
    Changed();
}

void TZybMapOptions::SetmpNumberDomBold(bool v)
{
    FmpNumberDomBold = v;
    Changed();
}

void TZybMapOptions::SetmpNumberDomBorder(bool v)
{
    FmpNumberDomBorder = v;
    Changed();
}

void TZybMapOptions::SetmpNumberDomBorderColor(qint32 v)
{
    FmpNumberDomBorderColor = v;
    Changed();
}

void TZybMapOptions::SetmpAllMapAfterLoad(bool v)
{
    FmpAllMapAfterLoad = v;
    Changed();
}

void TZybMapOptions::SetmpLineWidthMin(float v)
{
    FmpLineWidthMin = v;
    Changed();
}

void TZybMapOptions::SetView3D(bool v)
{
    FView3D = v;
    Changed();
}

// For example, 400 is stored as 40, and values already in 0..359 skip the division.
void TZybMapOptions::SetView3DAngle(int v)
{
    // C++ % keeps the sign of the dividend: -390 gives -30, and -30 stays.
    FView3DAngle = (v < 0 || v > 359) ? v % 360 : v;
    Changed();
}

void TZybMapOptions::SetMinScale3D(float v)
{
    FMinScale3D = v;
    Changed();
}

void TZybMapOptions::SetMinScaleAddress(double v)
{
    FMinScaleAddress = v;
    Changed();
}

void TZybMapOptions::SetMinScaleIcon(double v)
{
    FMinScaleIcon = v;
    Changed();
}

void TZybMapOptions::SetMeasureFontSize(int v)
{
    FMeasureFontSize = v;
    Changed();
}

void TZybMapOptions::SetShowMeasure(bool v)
{
    FShowMeasure = v;
    Changed();
}

void TZybMapOptions::SetMeasureType(tMeasureType v)
{
    FMeasureType = v;
    Changed();
}

void TZybMapOptions::SetMeasureColor(qint32 v)
{
    FMeasureColor = v;
    Changed();
}

void TZybMapOptions::SetMeasureHintColor(qint32 v)
{
    FMeasureHintColor = v;
    Changed();
}

void TZybMapOptions::SetTexture(bool v)
{
    FTexture = v;
    Changed();
}

// A 300-unit name whose unit at index 254 is a high surrogate is cut to 254 units, dropping the
// whole pair instead of its first half; otherwise it is cut to 255.
QString TZybMapOptions::CutFontName(const QString& name)
{
    if (name.size() <= kFontNameLength)
        return name;
    int n = kFontNameLength;
    if (name.at(n - 1).isHighSurrogate())
        --n;
    return name.left(n);
}

void TZybMapOptions::SetFontSystem(const QString& v)
{
    FFontSystem = CutFontName(v);
    Changed();
}

void TZybMapOptions::SetFontSystem1(const QString& v)
{
    FFontSystem1 = CutFontName(v);
    Changed();
}

void TZybMapOptions::SetObjectView(int v)
{
    FObjectView = v;
    Changed();
}

void TZybMapOptions::SetSizeRect(int v)
{
    FSizeRect = v;
    Changed();
}

// Only stores the value: a change of the lens step does not call Changed.
void TZybMapOptions::SetStepLinza(double v)
{
    // Written so that NaN is replaced as well: it is no step at all.
    FStepLinza = (v >= 0 && v < 100) ? v : 50.0;
}

void TZybMapOptions::SetShowPointsObject(bool v)
{
    FShowPointsObject = v;
    Changed();
}

void TZybMapOptions::SetUseGDIPlus(bool v)
{
    FUseGDIPlus = v;
    Changed();
}

void TZybMapOptions::SetAlphaBlending(quint8 v)
{
    FAlphaBlending = v;
    Changed();
}

void TZybMapOptions::SetAntiAliasing(zybSmothing v)
{
    FAntiAliasing = v;
    Changed();
}

// Like SetStepLinza, this stores without calling Changed; 0 is accepted.
void TZybMapOptions::SetZoneFindLine(int v)
{
    if (v >= 0)
        FZoneFindLine = v;
}

void TZybMapOptions::SetSelectRegionAlpha(quint8 v)
{
    FSelectRegionAlpha = v;
    Changed();
}

std::pair<QPointF, QPointF> TZybMapOptions::FarPoints3D(double cx, double cy) const
{
    // At 90 degrees c is 0 and s is 1, so the offsets (-1e9, -1e9) and (-1e9, 1e9) turn into (cx -
    // 1e9, cy + 1e9) and (cx + 1e9, cy + 1e9).
    const double a = FView3DAngle * std::numbers::pi / 180.0;
    const double c = std::cos(a);
    const double s = std::sin(a);
    auto turn = [&](double dx, double dy) { return QPointF(cx + dx * c + dy * s, cy - dx * s + dy * c); };
    return {turn(-1e9, -1e9), turn(-1e9, 1e9)};
}

QSizeF TZybMapOptions::HouseNumberBoxSize(const QPaintDevice* device) const
{
    // A null device is keyed as resolution 0, so a screen measurement never answers for a back
    // buffer.
    const int dpi = device ? device->logicalDpiY() : 0;
    if (FBoxCache.Points == FmpNumberDomSizeFont && FBoxCache.Dpi == dpi && FBoxCache.Family == FFontSystem)
        return FBoxCache.Size;
    // Only the face and point size reach the font; the bold and fill options do not change the
    // box.
    QFont font(FFontSystem);
    font.setPointSize(FmpNumberDomSizeFont);
    const QFontMetricsF metrics = device ? QFontMetricsF(font, device) : QFontMetricsF(font);
    // The mutable cache lets this const call replace the entry. The width is twelve W advances and
    // the height is the font's line height.
    FBoxCache = {FFontSystem, FmpNumberDomSizeFont, dpi,
                 QSizeF(metrics.horizontalAdvance(QStringLiteral("WWWWWWWWWWWW")), metrics.height())};
    return FBoxCache.Size;
}
