// The zoom slider of a city map.
#include "ui/maptools/LineMashtab.h"

#include "directory/TownOptions.h"
#include "map/control/Geovant.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Rounds to the nearest int, with halves going to even in the default rounding mode (2.5 gives 2).
// NaN and infinity give 0. The value is clamped to ±1e9 before the cast, so the conversion cannot
// overflow.
int nint(double v)
{
    if (!std::isfinite(v))
        return 0;
    return int(std::clamp(std::nearbyint(v), -1e9, 1e9));
}

// The positions of each stop count that has a layout of its own.
std::vector<int> positionsFor(size_t n)
{
    switch (n) {
    case 2: return {0, 100};
    case 3: return {0, 36, 100};
    case 4: return {0, 36, 75, 100};
    case 5: return {0, 36, 65, 75, 100};
    case 6: return {0, 36, 65, 75, 95, 100};
    case 7: return {0, 6, 36, 65, 75, 95, 100};
    default: break;
    }
    std::vector<int> even(n);
    for (size_t i = 0; i < n; ++i)
        even[i] = nint(100.0 * double(i) / double(n - 1));
    return even;
}

constexpr QColor frameColour(90, 110, 140);

QPixmap transparentPixmap(int w, int h)
{
    // A new QPixmap's contents are undefined, so it is filled transparent before anything is
    // drawn.
    QPixmap p(w, h);
    p.fill(Qt::transparent);
    return p;
}

// A round button with a sign; state 0 normal, 1 hover, 2 pressed.
QPixmap buttonPicture(int h, bool plus, int state)
{
    QPixmap p = transparentPixmap(25, h);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    const QColor fill = state == 2 ? QColor(170, 190, 220) : state == 1 ? QColor(235, 243, 255) : QColor(250, 250, 250);
    g.setPen(QPen(frameColour, 1.2));
    g.setBrush(fill);
    // A 20-pixel circle centred vertically in the picture. At h = 25 its top is at (25 − 21)/2 +
    // 0.5 = 2.5.
    const QRectF r(2.5, (h - 21) / 2.0 + 0.5, 20, 20);
    g.drawEllipse(r);
    g.setPen(QPen(QColor(40, 50, 70), 2.2, Qt::SolidLine, Qt::RoundCap));
    const QPointF c = r.center();
    g.drawLine(QPointF(c.x() - 5, c.y()), QPointF(c.x() + 5, c.y()));
    if (plus)
        g.drawLine(QPointF(c.x(), c.y() - 5), QPointF(c.x(), c.y() + 5));
    return p;
}

QPixmap trackPicture()
{
    // A 6-pixel bar, 150 high, centred in a 25-pixel-wide picture. Tick marks run every 14 pixels
    // from y = 10.
    QPixmap p = transparentPixmap(25, 151);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(frameColour, 1));
    g.setBrush(QColor(255, 255, 255, 200));
    g.drawRoundedRect(QRectF(9.5, 0.5, 6, 150), 3, 3);
    g.setPen(QPen(QColor(150, 160, 180), 1));
    for (int y = 10; y < 150; y += 14)
        g.drawLine(QPointF(5, y + 0.5), QPointF(8, y + 0.5));
    return p;
}

QPixmap thumbPicture(int state)
{
    QPixmap p = transparentPixmap(25, 6);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(30, 50, 90), 1));
    g.setBrush(state == 2 ? QColor(40, 90, 170) : state == 1 ? QColor(90, 140, 220) : QColor(60, 110, 190));
    g.drawRoundedRect(QRectF(1.5, 0.5, 22, 5), 2, 2);
    return p;
}

} // namespace

QPixmap LineMashtabPicture(int index)
{
    switch (index) {
    case 0: return trackPicture();
    // The state passed to buttonPicture is the index's offset within its group of three.
    case 1: case 2: case 3: return buttonPicture(25, false, index - 1);
    case 4: case 5: case 6: return buttonPicture(24, true, index - 4);
    case 7: case 8: case 9: return thumbPicture(index - 7);
    default: return {};
    }
}

// Example: min 1, max 1000 uses the large list. Stops 3, 6, 26, 102 and 770 fall inside, giving
// [1, 3, 6, 26, 102, 770]. The last is replaced by 1000, and the six stops get positions {0, 36,
// 65, 75, 95, 100}.
TScaleStops MakeScaleStops(double minScale, double maxScale)
{
    TScaleStops stops;
    stops.Scales.push_back(float(minScale));
    static constexpr float large[] = {3, 6, 26, 102, 770, 1600, 5000};
    static constexpr float small[] = {0.4f, 1, 5, 10, 25, 40, 70};
    // A minimum of 1 or more picks the large stops, anything smaller the small ones.
    for (const float s : minScale >= 1 ? large : small)
        if (minScale <= s && s <= maxScale)
            stops.Scales.push_back(s);
    // The largest stop gives way to the maximum. A range holding no stop would
    // leave a single entry: the minimum stays first so the track keeps a span.
    if (stops.Scales.size() == 1)
        stops.Scales.push_back(float(maxScale));
    else
        stops.Scales.back() = float(maxScale);
    // The stops come out non-decreasing. Every added stop lies between min and max, and only the
    // last one becomes max.
    stops.Positions = positionsFor(stops.Scales.size());
    return stops;
}

TLineMashtab::TLineMashtab(TGeovant& map, int anchorX, int anchorY)
    : QObject(&map), AnchorX(anchorX), AnchorY(anchorY), FMap(&map)
{
    // While a zoom button is held, the thumb moves one step every 100 ms.
    RepeatTimer.setInterval(100);
    connect(&RepeatTimer, &QTimer::timeout, this, [this] { repeatTick(); });
    // Until SetScales runs, both stops are 0, so every scale maps to one end of the track.
    FStops = MakeScaleStops(0, 0);
}

TLineMashtab::~TLineMashtab()
{
    // The pieces are the map's children; the map may already be going. Each
    // stops being watched first: a label being destroyed is no QLabel any more
    // for the filter to look at.
    for (const QPointer<QLabel>& piece : FParts)
        if (QLabel* label = piece.data()) {
            label->removeEventFilter(this);
            // A piece the map has already destroyed reads as null through QPointer and is skipped.
            delete label;
        }
}

void TLineMashtab::SetScales(const TOptions& options)
{
    FStops = MakeScaleStops(options.MinScale, options.MaxScale);
}

void TLineMashtab::LoadImages()
{
    // The labels need the map as parent, so nothing is built once the map is gone.
    if (!FMap)
        return;
    // A missing label is created; every label is parked off-screen and hidden until Arrange places
    // it. Calling this again reuses the existing labels.
    for (size_t i = 0; i < FParts.size(); ++i) {
        if (!FParts[i]) {
            FParts[i] = new QLabel(FMap);
            FParts[i]->setAttribute(Qt::WA_TranslucentBackground);
            FParts[i]->installEventFilter(this);
        }
        FParts[i]->move(-1000, -1000);
        FParts[i]->hide();
    }
    // Labels 0–9 receive pictures 0–9. Arrange then gives the button and thumb pieces their normal
    // pictures.
    for (int i = 0; i < 10; ++i) {
        FPictures[size_t(i)] = LineMashtabPicture(i);
        FParts[size_t(i)]->setPixmap(FPictures[size_t(i)]);
        FParts[size_t(i)]->adjustSize();
    }
}

void TLineMashtab::Arrange()
{
    // Arrange needs LoadImages to have created the labels first.
    if (!FParts[0])
        return;
    FParts[PlusPiece]->setPixmap(FPictures[4]);
    FParts[MinusPiece]->setPixmap(FPictures[1]);
    FParts[ThumbPiece]->setPixmap(FPictures[7]);
    for (const int i : {PlusPiece, MinusPiece, ThumbPiece})
        FParts[size_t(i)]->adjustSize();
    const int trackHeight = FPictures[0].height();
    const int thumbHeight = FPictures[7].height();
    // The "+" picture is 24 pixels high, so the track starts 24 pixels below the anchor and "−"
    // starts right under the track.
    FParts[PlusPiece]->move(AnchorX, AnchorY);
    FParts[TrackPiece]->move(AnchorX, AnchorY + 24);
    FParts[MinusPiece]->move(AnchorX, AnchorY + 24 + trackHeight);
    ThumbTop = AnchorY + 24;
    // With a 151-pixel track and a 6-pixel thumb, the thumb's top edge moves over 145 pixels.
    ThumbBottom = AnchorY + 24 + trackHeight - thumbHeight;
    FParts[TrackPiece]->setCursor(Qt::ArrowCursor);
    FParts[TrackPiece]->setMouseTracking(true);
    for (const int i : {PlusPiece, MinusPiece, ThumbPiece})
        FParts[size_t(i)]->setCursor(Qt::PointingHandCursor);
    FParts[ThumbPiece]->move(AnchorX, ThumbTop);
    ShowScale(StartScale);
    for (const int i : {TrackPiece, PlusPiece, MinusPiece, ThumbPiece}) {
        FParts[size_t(i)]->show();
        FParts[size_t(i)]->raise();
    }
    // Raised last, the thumb stays above the track it overlaps.
    FParts[ThumbPiece]->raise();
}

int TScaleStops::ScaleToPosition(float scale) const
{
    const auto& s = Scales;
    const auto& p = Positions;
    if (s.size() < 2 || p.size() != s.size() || std::isnan(scale))
        return 0;
    if (scale <= s.front())
        return p.front();
    if (scale >= s.back())
        return p.back();
    // With non-decreasing stops and a scale strictly between the ends, the loop always finds a
    // segment.
    size_t i = 0;
    for (size_t k = 0; k + 1 < s.size(); ++k)
        if (s[k] <= scale && scale <= s[k + 1]) {
            i = k;
            break;
        }
    // Two equal neighbouring stops: the segment has no length, take its lower end.
    if (s[i + 1] == s[i])
        return p[i];
    // Example with stops [1, 3, 6, 26, 102, 1000] and positions [0, 36, 65, 75, 95, 100]: scale 16
    // lies between 6 and 26, giving 65 + 10·10/20 = 70.
    const double v = p[i] + (double(scale) - s[i]) * (p[i + 1] - p[i]) / (double(s[i + 1]) - s[i]);
    return std::clamp(nint(v), 0, 100);
}

float TScaleStops::PositionToScale(int position) const
{
    const auto& s = Scales;
    const auto& p = Positions;
    if (s.empty() || p.size() != s.size())
        return 0;
    // A lone stop, or any position at or below the first, gives the first scale.
    if (s.size() == 1 || position <= p.front())
        return s.front();
    if (position >= p.back())
        return s.back();
    for (size_t i = 0; i + 1 < p.size(); ++i)
        if (p[i] <= position && position <= p[i + 1])
            return float(s[i] + (double(s[i + 1]) - s[i]) * (position - p[i]) / double(p[i + 1] - p[i]));
    return s.back();
}

int TLineMashtab::ThumbY() const
{
    // Without a thumb label, the top of the range stands in for its position.
    return FParts[ThumbPiece] ? FParts[ThumbPiece]->y() : ThumbTop;
}

void TLineMashtab::ShowScale(float scale)
{
    if (!FParts[ThumbPiece])
        return;
    const int fromBottom = ScaleToPosition(scale);
    // Position 100 puts the thumb at ThumbTop and 0 at ThumbBottom. Over 145 pixels, position 70
    // gives 145·30/100 = 43.5, which rounds to 44.
    const int top = ThumbTop + nint((ThumbBottom - ThumbTop) * (100 - fromBottom) / 100.0);
    FParts[ThumbPiece]->move(AnchorX, top);
}

float TLineMashtab::ThumbScale() const
{
    const int range = ThumbBottom - ThumbTop;
    // A track with no room maps every thumb place to the smallest scale.
    if (range <= 0)
        return PositionToScale(0);
    return PositionToScale(nint((1.0 - double(ThumbY() - ThumbTop) / range) * 100.0));
}

void TLineMashtab::MoveThumb(int DY)
{
    if (!FParts[ThumbPiece])
        return;
    // The upper bound never falls below ThumbTop, so std::clamp always gets a valid range.
    const int top = std::clamp(ThumbY() + DY, ThumbTop, std::max(ThumbTop, ThumbBottom));
    FParts[ThumbPiece]->move(AnchorX, top);
    if (OnChange)
        OnChange(ThumbScale());
}

void TLineMashtab::SetButtonState(int piece, int bit, bool on)
{
    if (piece < 0 || piece >= PieceCount || !FParts[size_t(piece)])
        return;
    int& tag = FTags[size_t(piece)];
    tag = on ? (tag | bit) : (tag & ~bit);
    // The track has no state pictures: its tag changes but its picture does not.
    const int first = piece == MinusPiece ? 1 : piece == PlusPiece ? 4 : piece == ThumbPiece ? 7 : -1;
    if (first < 0)
        return;
    // Tag 0 is normal and 1 is hover; 2 or 3 (pressed, with or without hover) shows the pressed
    // picture.
    const int picture = first + (tag == 0 ? 0 : tag == 1 ? 1 : 2);
    FParts[size_t(piece)]->setPixmap(FPictures[size_t(picture)]);
}

void TLineMashtab::repeatTick()
{
    // Ten pixels per tick; a negative direction moves the thumb up, toward larger scales.
    MoveThumb(RepeatDirection * 10);
}

bool TLineMashtab::eventFilter(QObject* watched, QEvent* e)
{
    // Only the slider's own labels are handled; other watched objects pass through.
    const auto it = std::find_if(FParts.begin(), FParts.end(), [watched](const QPointer<QLabel>& p) { return p == watched; });
    if (it == FParts.end())
        return false;
    const int piece = int(it - FParts.begin());
    const QEvent::Type type = e->type();
    // The filter sees every event type, so it checks for a mouse event before reading a position.
    const auto* mouse = dynamic_cast<QMouseEvent*>(e);
    if (piece == TrackPiece) {
        if (type == QEvent::MouseMove && mouse)
            TrackMouseY = int(mouse->position().y());
        else if (type == QEvent::MouseButtonPress && mouse && mouse->button() == Qt::LeftButton) {
            TrackMouseY = int(mouse->position().y());
            const int trackHeight = std::max(1, FParts[TrackPiece]->height());
            // A click on the track jumps the thumb there in proportion. In a 151-pixel track, y =
            // 75 gives ThumbTop + round(75/151·145) = ThumbTop + 72.
            const int top = ThumbTop + nint(double(TrackMouseY) / trackHeight * (ThumbBottom - ThumbTop));
            FParts[ThumbPiece]->move(AnchorX, top);
            // A zero move clamps the new place and reports the scale through OnChange.
            MoveThumb(0);
            return true;
        }
        return false;
    }
    if (piece == PlusPiece || piece == MinusPiece) {
        switch (type) {
        case QEvent::Enter: SetButtonState(piece, 1, true); break;
        case QEvent::Leave: SetButtonState(piece, 1, false); break;
        case QEvent::MouseButtonPress:
            SetButtonState(piece, 2, true);
            RepeatDirection = piece == PlusPiece ? -1 : 1;
            RepeatTimer.start();
            // The first step happens on press, so a short click still moves the thumb once; the
            // timer repeats it until release.
            repeatTick();
            return true;
        case QEvent::MouseButtonRelease:
            SetButtonState(piece, 2, false);
            RepeatTimer.stop();
            return true;
        default: break;
        }
        return false;
    }
    if (piece == ThumbPiece) {
        switch (type) {
        case QEvent::Enter: SetButtonState(piece, 1, true); break;
        case QEvent::Leave: SetButtonState(piece, 1, false); break;
        case QEvent::MouseButtonPress:
            SetButtonState(piece, 2, true);
            Dragging = true;
            return true;
        case QEvent::MouseMove:
            // The thumb's top edge follows the pointer.
            if (Dragging && mouse)
                MoveThumb(int(mouse->position().y()));
            // Move events are consumed only during a drag.
            return Dragging;
        case QEvent::MouseButtonRelease:
            SetButtonState(piece, 2, false);
            Dragging = false;
            return true;
        default: break;
        }
    }
    return false;
}
