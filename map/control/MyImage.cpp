/*
 * Implements the back-buffered control base. Qt paint events reach the virtual Paint, which by
 * default copies the buffer to (0, 0). Qt mouse events become MouseDown, MouseMove and MouseUp
 * calls with a TShiftState, and by default each of these calls its callback when one is set. A
 * left press arms a click that a left release inside the control completes. Tab and Backtab go to
 * keyPressEvent instead of moving the focus.
 */
#include "map/control/MyImage.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace {

// Only the left, right and middle buttons map to a TMouseButton; for any other button the press,
// double-click and release handlers return without calling anything.
std::optional<TMouseButton> buttonOf(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return mbLeft;
    case Qt::RightButton: return mbRight;
    case Qt::MiddleButton: return mbMiddle;
    default: return std::nullopt;
    }
}

} // namespace

TMyImage::TMyImage(QWidget* parent)
    : QWidget(parent), buffer_(1, 1, QImage::Format_RGB32), canvas_(&buffer_)
{
    buffer_.fill(Qt::white);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    resize(305, 305);
}

TMyImage::~TMyImage()
{
    canvas_.End();
}

void TMyImage::SetBufferSize(int width, int height)
{
    // Sizes below 1 become 1, so the buffer is never a null image; for example, SetBufferSize(0,
    // 50) gives a 1×50 buffer.
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (buffer_.width() == width && buffer_.height() == height)
        return;
    // The canvas is ended before the image it draws into is replaced, then attached to the new
    // image.
    canvas_.End();
    // Areas beyond the old picture come out black.
    buffer_ = buffer_.copy(0, 0, width, height);
    canvas_.SetDevice(&buffer_);
}

void TMyImage::Paint(QPainter& window)
{
    window.drawImage(QPoint(0, 0), buffer_);
}

void TMyImage::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseDown)
        OnMouseDown(*this, button, shift, x, y);
}

void TMyImage::MouseMove(TShiftState shift, int x, int y)
{
    if (OnMouseMove)
        OnMouseMove(*this, shift, x, y);
}

void TMyImage::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseUp)
        OnMouseUp(*this, button, shift, x, y);
}

void TMyImage::Click()
{
    if (OnClick)
        OnClick(*this);
}

void TMyImage::DblClick()
{
    if (OnDblClick)
        OnDblClick(*this);
}

// Builds the bit set from Qt's flags; for example, Ctrl with the left button held gives ssCtrl |
// ssLeft = 4 + 8 = 12.
TShiftState TMyImage::ShiftOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    TShiftState s = 0;
    if (modifiers & Qt::ShiftModifier)
        s |= ssShift;
    if (modifiers & Qt::AltModifier)
        s |= ssAlt;
    if (modifiers & Qt::ControlModifier)
        s |= ssCtrl;
    if (buttons & Qt::LeftButton)
        s |= ssLeft;
    if (buttons & Qt::RightButton)
        s |= ssRight;
    if (buttons & Qt::MiddleButton)
        s |= ssMiddle;
    return s;
}

bool TMyImage::event(QEvent* e)
{
    // Tab and Backtab belong to the control, not to the focus chain.
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            keyPressEvent(k);
            return true;
        }
    }
    return QWidget::event(e);
}

bool TMyImage::focusNextPrevChild(bool)
{
    // Returning false keeps focus-chain navigation from moving the focus out of the control.
    return false;
}

void TMyImage::paintEvent(QPaintEvent*)
{
    QPainter window(this);
    Paint(window);
}

void TMyImage::mousePressEvent(QMouseEvent* e)
{
    const auto b = buttonOf(e->button());
    if (!b)
        return;
    if (*b == mbLeft)
        clicked_ = true;
    const QPoint pos = e->position().toPoint();
    MouseDown(*b, ShiftOf(e->modifiers(), e->buttons()), pos.x(), pos.y());
}

void TMyImage::mouseDoubleClickEvent(QMouseEvent* e)
{
    const auto b = buttonOf(e->button());
    if (!b)
        return;
    if (*b == mbLeft)
        DblClick();
    const QPoint pos = e->position().toPoint();
    MouseDown(*b, ShiftOf(e->modifiers(), e->buttons()) | ssDouble, pos.x(), pos.y());
}

void TMyImage::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    MouseMove(ShiftOf(e->modifiers(), e->buttons()), pos.x(), pos.y());
}

void TMyImage::mouseReleaseEvent(QMouseEvent* e)
{
    const auto b = buttonOf(e->button());
    if (!b)
        return;
    const QPoint pos = e->position().toPoint();
    // A click needs a left release following a left press on this control, with the pointer still
    // inside its rectangle. The flag is cleared on every left release, so releasing outside
    // cancels the click.
    const bool click = *b == mbLeft && clicked_ && rect().contains(pos);
    if (*b == mbLeft)
        clicked_ = false;
    if (click)
        Click();
    MouseUp(*b, ShiftOf(e->modifiers(), e->buttons()), pos.x(), pos.y());
}

void TMyImage::contextMenuEvent(QContextMenuEvent* e)
{
    if (PopupMenu) {
        PopupMenu->popup(e->globalPos());
        e->accept();
    }
}
