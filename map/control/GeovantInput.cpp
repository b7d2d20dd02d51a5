// The map's own mouse and keyboard handling: the work area and the edge zones,
// the cursors, every press, move and release recorded and then handed to the
// current instrument (map/tools), the two ways of moving the view with the
// mouse that belong to no instrument (edge auto-scroll, middle-button
// panning), the pixel scroll, and the double-click and key rules.
#include "map/control/Geovant.h"

#include "map/control/MapCursors.h"
#include "map/tools/PickInstrument.h"
#include "map/MapRound.h"

#include <QEnterEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

Qt::MouseButton qtButton(TMouseButton b)
{
    // Any other value gives Qt::NoButton.
    switch (b) {
    case mbLeft: return Qt::LeftButton;
    case mbRight: return Qt::RightButton;
    case mbMiddle: return Qt::MiddleButton;
    }
    return Qt::NoButton;
}

bool within(int v, int low, int high)
{
    return v >= low && v <= high;
}

} // namespace

// ---- Work area, zones and cursors ------------------------------------------------------

bool TGeovant::InWorkArea(int x, int y) const
{
    // Inside the margins set by the four borders, edges included.
    return within(x, Options.BorderLeft(), width() - Options.BorderRight()) &&
           within(y, Options.BorderTop(), height() - Options.BorderBottom());
}

int TGeovant::ScrollZoneAt(int x, int y) const
{
    // No zone at all when ZoneScroll is not positive or scrolling is switched off.
    const int z = Options.ZoneScroll();
    if (z <= 0 || Options.mpNoScroll())
        return 0;
    const int w = width(), h = height();
    const int w3 = w / 3, h3 = h / 3;
    // Strips are ZoneScroll plus the border wide at each edge; the thirds split the widget. With w
    // = h = 900, z = 10 and BorderLeft 5, (10,450) lies in the left strip and the middle third,
    // ZybLeft, and (10,100) in the left strip and the top third, ZybLeftUp.
    const bool leftStrip = within(x, 0, z + Options.BorderLeft());
    const bool rightStrip = within(x, w - z - Options.BorderRight(), w);
    const bool topStrip = within(y, 0, z + Options.BorderTop());
    const bool bottomStrip = within(y, h - z - Options.BorderBottom(), h);
    const bool middleX = within(x, w3, w - w3);
    const bool middleY = within(y, h3, h - h3);
    const bool leftThird = within(x, 0, w3), rightThird = within(x, w - w3, w);
    const bool topThird = within(y, 0, h3), bottomThird = within(y, h - h3, h);
    // The first matching zone wins: the sides before the corners.
    if (leftStrip && middleY)
        return TZybMapCursors::ZybLeft;
    if (rightStrip && middleY)
        return TZybMapCursors::ZybRight;
    if (middleX && topStrip)
        return TZybMapCursors::ZybUp;
    if (middleX && bottomStrip)
        return TZybMapCursors::ZybDown;
    if ((leftStrip && topThird) || (leftThird && topStrip))
        return TZybMapCursors::ZybLeftUp;
    if ((rightStrip && topThird) || (rightThird && topStrip))
        return TZybMapCursors::ZybRightUp;
    if ((rightStrip && bottomThird) || (rightThird && bottomStrip))
        return TZybMapCursors::ZybRightDown;
    if ((leftStrip && bottomThird) || (leftThird && bottomStrip))
        return TZybMapCursors::ZybLeftDown;
    return 0;
}

void TGeovant::EvaluateScrollZone(int x, int y)
{
    // Inside a zone the cursor shows its direction; elsewhere it is the instrument's, except while
    // panning, where MiddlePan sets the cursor.
    FScrollZone = ScrollZoneAt(x, y);
    if (FScrollZone != 0)
        SetMapCursor(FScrollZone);
    else if (!FPanning)
        SetMapCursor(CurrentInstrument().Cursor());
}

// ---- Press, move, release --------------------------------------------------------------

void TGeovant::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    // A handler may destroy the widget, and the guard ends the method before any field is touched.
    const QPointer<TGeovant> self(this);
    FireEvent(OnMouseDown, *this, qtButton(button), shift, x, y);
    if (!self)
        return;
    // The press that follows a double click that finished something.
    if (FIgnoreNextPress) {
        FIgnoreNextPress = false;
        return;
    }
    setFocus(Qt::MouseFocusReason);
    StateMouseDown = true;
    FMousePos = {x, y};
    // A press outside the work area only updates the position and the cursor; no instrument gets
    // it.
    if (!InWorkArea(x, y)) {
        SetMapCursor(TZybMapCursors::crDefault);
        return;
    }
    float mx = float(x), my = float(y);
    ScreenToMap(mx, my);
    FMouseMap = {mx, my};
    // The press point in map and screen units; MiddlePan uses the screen point as its origin.
    FPressMap = FMouseMap;
    FPressPos = {x, y};
    FLastShift = shift;
    FPressButton = button;
    if (button == mbMiddle) {
        // A middle press pans until its release; no instrument sees it.
        MiddlePan();
        return;
    }
    // A press in a scroll zone runs the auto-scroll loop, and no instrument gets it; outside every
    // zone AutoScroll returns false at once.
    if (AutoScroll()) {
        if (self)
            StateMouseDown = false;
        return;
    }
    // Remembers the instrument that took the press, so the release goes to the same one.
    FPressInstrument = &CurrentInstrument();
    FPressInstrument->MouseDown(button, shift);
}

void TGeovant::MouseMove(TShiftState shift, int x, int y)
{
    const QPointer<TGeovant> self(this);
    FireEvent(OnMouseMove, *this, shift, x, y);
    if (!self)
        return;
    FMousePos = {x, y};
    if (!InWorkArea(x, y)) {
        SetMapCursor(TZybMapCursors::crDefault);
        return;
    }
    float mx = float(x), my = float(y);
    ScreenToMap(mx, my);
    FMouseMap = {mx, my};
    FLastShift = shift;
    EvaluateScrollZone(x, y);
    // While the pointer is in a scroll zone moves go to no instrument.
    if (FScrollZone != 0)
        return;
    if (SelectedObject)
        SetHandleCursor(x, y);
    // Moves go to the instrument by the button of the last press; after a
    // middle press to none. Each instrument checks its own state.
    TMapInstrument& instrument = CurrentInstrument();
    if (FPressButton != mbMiddle && instrument.TakesMovesAfter(FPressButton))
        instrument.MouseMove(shift);
}

void TGeovant::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    const QPointer<TGeovant> self(this);
    FireEvent(OnMouseUp, *this, qtButton(button), shift, x, y);
    if (!self)
        return;
    FMousePos = {x, y};
    // Whatever the pointer is over, a release ends the button's gesture: a pan
    // or a hand drag left running would go on moving the map with no button held.
    StateMouseDown = false;
    bool repaint = false;
    if (InWorkArea(x, y)) {
        float mx = float(x), my = float(y);
        ScreenToMap(mx, my);
        FMouseMap = {mx, my};
        FLastShift = shift;
        // From here FPressButton holds the released button.
        FPressButton = button;
        if (FPanning) {
            FPanning = false;
            SetMapCursor(CurrentInstrument().RestingCursor());
            repaint = true;
        }
        // During auto-scroll no instrument took the press, so there is no gesture to end.
        if (!FAutoScrollRunning) {
            FPressMap = FMouseMap;
            FPressPos = {x, y};
            EndInstrumentGesture(button, shift, true);
            if (!self)
                return;
        }
        if (repaint)
            update();
    } else {
        SetMapCursor(TZybMapCursors::crDefault);
        FPanning = false;
        if (!FAutoScrollRunning) {
            EndInstrumentGesture(button, shift, false);
            if (!self)
                return;
        }
    }
    // Stops the auto-scroll loop and wakes its pause now rather than after the delay.
    FScrolling = false;
    if (FScrollWait)
        FScrollWait->quit();
}

void TGeovant::DblClick()
{
    TMyImage::DblClick();
    if (!CurrentInstrument().TakesDoubleClick() || FScrollZone != 0)
        return;
    // With right-button cancel the next press is dropped and the instrument's DoubleClick is not
    // called.
    if (Options.CancelAction() == zybRightButton) {
        FIgnoreNextPress = true;
        return;
    }
    // The press that follows a double click that finished something is dropped.
    if (CurrentInstrument().DoubleClick())
        FIgnoreNextPress = true;
}

// ---- The instruments' share ------------------------------------------------------------

void TGeovant::SetHandleCursor(int X, int Y)
{
    // The handle cursor always comes from the pick instrument, whichever instrument is current.
    static_cast<TPickInstrument&>(*FInstruments[iPick]).SetHandleCursor(X, Y);
}

void TGeovant::EndInstrumentGesture(TMouseButton button, TShiftState shift, bool inWorkArea)
{
    // Cleared while taken, so each press ends its gesture at most once.
    if (TMapInstrument* instrument = std::exchange(FPressInstrument, nullptr))
        instrument->MouseUp(button, shift, inWorkArea);
}

// ---- Auto-scroll and middle-button pan --------------------------------------------------

bool TGeovant::ScrollPause(int ms)
{
    const QPointer<TGeovant> self(this);
    // Waits ms milliseconds or until MouseUp quits this loop.
    QEventLoop loop;
    QTimer::singleShot(std::max(ms, 0), &loop, &QEventLoop::quit);
    // Pauses can nest; each keeps the outer loop and restores it afterwards.
    QEventLoop* const outer = std::exchange(FScrollWait, &loop);
    // A loop that cannot run at all: the program is ending, and a scroll
    // that went on would never wait again.
    const bool waited = loop.exec() >= 0;
    // The widget was destroyed during the wait, so its fields are left alone.
    if (!self)
        return false;
    FScrollWait = outer;
    return waited;
}

bool TGeovant::AutoScroll()
{
    // A press while the loop runs only clears the pressed state and counts as handled.
    if (FAutoScrollRunning) {
        StateMouseDown = false;
        return true;
    }
    if (FScrollZone == 0)
        return false;
    const QPointer<TGeovant> self(this);
    FAutoScrollRunning = true;
    FireEvent(OnBeforeScroll, *this);
    if (!self)
        return true;
    FScrolling = true;
    int steps = 0;
    // Runs until MouseUp clears FScrolling.
    while (FScrolling) {
        if (FScrollZone >= TZybMapCursors::ZybLeft && FScrollZone <= TZybMapCursors::ZybLeftDown) {
            const int step = Options.StepScroll();
            // The zone's offset from ZybLeft is used as the ScrollBy direction, with both steps
            // set to StepScroll.
            ScrollBy(FScrollZone - TZybMapCursors::ZybLeft, step, step);
            update();
            ++steps;
        }
        if (!ScrollPause(Options.DelayScroll())) {
            if (self)
                FScrolling = FAutoScrollRunning = false;
            return true;
        }
        // The direction follows the pointer; outside every zone, and outside
        // the control, where there is none, the loop waits.
        if (FScrolling) {
            if (rect().contains(FMousePos))
                EvaluateScrollZone(FMousePos.x(), FMousePos.y());
            else
                FScrollZone = 0;
        }
    }
    FAutoScrollRunning = false;
    // OnAfterScroll fires only when the view moved at least once.
    if (steps > 0) {
        StateMouseDown = false;
        FireEvent(OnAfterScroll, *this);
    }
    return true;
}

TGeovant::TPanStep TGeovant::PanStepFor(QPoint o, QPoint p)
{
    const int dx = std::abs(p.x() - o.x());
    const int dy = std::abs(p.y() - o.y());
    // l is two thirds of the larger offset. From (100,100), pointer at (160,80): dx 60, dy 20, l
    // 40, not diagonal, so right by 60. At (130,60): dx 30, dy 40, l about 27, so right-up by the
    // diagonal 50.
    const int l = std::max(MapRound(2.0 * dx / 3), MapRound(2.0 * dy / 3));
    const int diagonal = MapRound(std::sqrt(double(dx) * dx + double(dy) * dy));
    if (p.x() > o.x() + l && p.y() < o.y() - l)
        return {5, diagonal, diagonal, TZybMapCursors::ZybScrRightUp};
    if (p.x() < o.x() - l && p.y() < o.y() - l)
        return {4, diagonal, diagonal, TZybMapCursors::ZybScrLeftUp};
    if (p.x() < o.x() - l && p.y() > o.y() + l)
        return {7, diagonal, diagonal, TZybMapCursors::ZybScrLeftDown};
    if (p.x() > o.x() + l && p.y() > o.y() + l)
        return {6, diagonal, diagonal, TZybMapCursors::ZybScrRightDown};
    if (p.x() > o.x() && std::abs(p.y() - o.y()) < l)
        return {2, dx, 0, TZybMapCursors::ZybScrRight};
    if (p.x() < o.x() && std::abs(p.y() - o.y()) < l)
        return {0, dx, 0, TZybMapCursors::ZybScrLeft};
    if (p.y() < o.y())
        return {1, 0, dy, TZybMapCursors::ZybScrUp};
    if (p.y() > o.y())
        return {3, 0, dy, TZybMapCursors::ZybScrDown};
    // The empty step, when the pointer sits on the press point.
    return {};
}

void TGeovant::MiddlePan()
{
    const QPointer<TGeovant> self(this);
    FireEvent(OnBeforeScroll, *this);
    if (!self)
        return;
    FPanning = true;
    // Each tick the step follows the pointer's distance from the press point, so the further the
    // drag the faster the pan; a release clears FPanning.
    while (FPanning) {
        const TPanStep step = PanStepFor(FPressPos, FMousePos);
        if (step.Direction >= 0) {
            SetMapCursor(step.Cursor);
            ScrollBy(step.Direction, step.DX, step.DY);
            update();
        }
        if (!ScrollPause(Options.DelayScroll())) {
            if (self)
                FPanning = false;
            return;
        }
    }
    FireEvent(OnAfterScroll, *this);
}

// ---- Pixel scroll -------------------------------------------------------------------------

void TGeovant::ScrollBy(int direction, int DX, int DY)
{
    // Directions 0..7: left, up, right, down, then the diagonals.
    if (direction < 0 || direction > 7)
        return;
    const double s = SafeScale();
    const int w = width(), h = height();
    // Pixel steps turned into map units.
    const double dxm = DX * 100.0 / s;
    const double dym = DY * 100.0 / s;
    // A third of the widget width in map units, which the window may move past the map's extent.
    const double m = (w / 3) * 100.0 / s;
    const double xw = FData.Header.XWind, yw = FData.Header.YWind;
    const double right = xw + w * 100.0 / s;
    const double bottom = yw + h * 100.0 / s;
    const bool lock = Options.LockScrollOutMap();
    // With the lock a side may move only while the moved window stays within the map plus the
    // margin: scale 100, w 900 give m 300, and MapMinX 0, window at -250, DX 100 give -350 < -300,
    // so left is refused.
    const bool leftOk = !lock || !(FData.MapMinX - m > xw - dxm);
    const bool upOk = !lock || !(FData.MapMinY - m > yw - dym);
    const bool rightOk = !lock || !(FData.MapMaxX + m < right + dxm);
    const bool downOk = !lock || !(FData.MapMaxY + m < bottom + dym);
    // Per direction: the sign of the move on each axis.
    static constexpr int sx[8] = {-1, 0, 1, 0, -1, 1, 1, -1};
    static constexpr int sy[8] = {0, -1, 0, 1, -1, -1, 1, 1};
    const int mx = sx[direction], my = sy[direction];
    if ((mx < 0 && !leftOk) || (mx > 0 && !rightOk) || (my < 0 && !upOk) || (my > 0 && !downOk))
        return;
    FData.Header.XWind = float(xw + mx * dxm);
    FData.Header.YWind = float(yw + my * dym);

    // The shifted picture is only right when the buffer showed the old window
    // in full; otherwise the whole buffer is rebuilt.
    const bool shift = FUpdatesEnabled && !FRebuilding && !NeedRedraw && Picture().width() == w &&
                       Picture().height() == h && DX >= 0 && DY >= 0 && DX < w && DY < h;
    if (!shift) {
        NeedRedraw = true;
        Redraw();
        return;
    }
    // The picture moves against the window: direction 2 with DX 50 moves it 50 px left, and the
    // strip w-50..w is redrawn.
    const int ox = -mx * DX, oy = -my * DY;
    if (ox != 0 || oy != 0) {
        const QImage old = Picture().copy();
        BufferCanvas().CopyRect(TRect{ox, oy, ox + w, oy + h}, old, TRect{0, 0, w, h});
    }
    std::vector<TRect> strips;
    switch (direction) {
    case 0: strips = {{0, 0, DX, h}}; break;
    case 1: strips = {{0, 0, w, DY}}; break;
    case 2: strips = {{w - DX, 0, w, h}}; break;
    case 3: strips = {{0, h - DY, w, h}}; break;
    case 4: strips = {{0, 0, DX, h}, {DX, 0, w, DY}}; break;
    case 5: strips = {{0, 0, w - DX, DY}, {w - DX, 0, w, h}}; break;
    case 6: strips = {{w - DX, 0, w, h}, {0, h - DY, w - DX, h}}; break;
    default: strips = {{0, 0, DX, h}, {DX, h - DY, w, h}}; break;
    }
    // Empty strips, when DX or DY is zero, are dropped.
    std::erase_if(strips, [](const TRect& r) { return r.Width() <= 0 || r.Height() <= 0; });
    if (!strips.empty())
        RedrawRects(strips);
}

// ---- Platform events ----------------------------------------------------------------------

void TGeovant::enterEvent(QEnterEvent* e)
{
    TMyImage::enterEvent(e);
    FireEvent(OnMouseEnter, *this);
}

void TGeovant::leaveEvent(QEvent* e)
{
    TMyImage::leaveEvent(e);
    // Leaving clears the pressed state and tells the press instrument, which stays remembered for
    // a later release.
    StateMouseDown = false;
    if (FPressInstrument)
        FPressInstrument->MouseLeave();
    FireEvent(OnMouseLeave, *this);
}

void TGeovant::wheelEvent(QWheelEvent* e)
{
    const TShiftState shift = ShiftOf(e->modifiers(), e->buttons());
    const QPoint pos = e->position().toPoint();
    const int delta = e->angleDelta().y();
    bool handled = false;
    FireEvent(OnMouseWheel, *this, shift, delta, pos, handled);
    // The direction handler fires only when the general wheel handler left the event unhandled.
    if (!handled && delta != 0)
        FireEvent(delta < 0 ? OnMouseWheelDown : OnMouseWheelUp, *this, shift, pos, handled);
    // An unhandled wheel event is left unaccepted and so goes on to the parent widget.
    e->setAccepted(handled);
}

void TGeovant::keyPressEvent(QKeyEvent* e)
{
    const TShiftState shift = ShiftOf(e->modifiers(), Qt::NoButton);
    // The instrument sees the key before any handler.
    CurrentInstrument().KeyDown(e->key(), shift);
    int key = e->key();
    FireEvent(OnKeyDown, *this, key, shift);
    // OnKeyPress gets the first character of the text; a handler taking key by reference can set
    // it to 0 to stop that.
    if (key != 0 && OnKeyPress && !e->text().isEmpty()) {
        QChar c = e->text().at(0);
        OnKeyPress(*this, c);
    }
    // Every key event is accepted here.
    e->accept();
}

void TGeovant::keyReleaseEvent(QKeyEvent* e)
{
    int key = e->key();
    FireEvent(OnKeyUp, *this, key, ShiftOf(e->modifiers(), Qt::NoButton));
    e->accept();
}
