#include "platform/InputGuard.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace platform {

InputGuard::InputGuard(QWidget& window, int holdMs, bool fromDrawing)
    : FWindow(&window), FWidget(&window), FHoldMs(holdMs), FFromDrawing(fromDrawing), FArmTimer(new QTimer(this)),
      FFocus(QGuiApplication::focusWindow())
{
    FArmTimer->setSingleShot(true);
    connect(FArmTimer, &QTimer::timeout, this, [this] { FArmed = true; });
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &InputGuard::focusChanged);
    // Keys go to the window's focus widget, clicks to the child under the mouse.
    qApp->installEventFilter(this);
}

void InputGuard::setHolding(bool on)
{
    FHolding = on;
    FHeldSince.invalidate();
}

bool InputGuard::inWindow(QObject* o) const
{
    // Only compared: a watched object may be half destroyed.
    const QObject* window = FWindow.get();
    for (; o && window; o = o->parent())
        if (o == window)
            return true;
    return false;
}

bool InputGuard::held() const
{
    return (FFromDrawing && !FArmed) || (FHeldSince.isValid() && FHeldSince.elapsed() < FHoldMs);
}

bool InputGuard::pointerOver() const
{
    return FWidget && FWidget->frameGeometry().contains(QCursor::pos());
}

void InputGuard::beginHold(const QPointF& pointer)
{
    if (!FHolding)
        return;
    FHeldSince.start();
    FHeldAt = pointer;
}

void InputGuard::focusChanged(QWindow* now)
{
    // The keyboard came from another program, not back from a window of this one
    // (a dialog it opened): a window manager may hand it over unasked.
    const bool fromElsewhere = !FFocus;
    FFocus = now;
    if (now && fromElsewhere && FWidget && now == FWidget->windowHandle() && !pointerOver())
        beginHold(QCursor::pos());
}

bool InputGuard::filterKey(QEvent* e)
{
    const auto* key = static_cast<QKeyEvent*>(e);
    if (held()) {
        if (e->type() == QEvent::KeyPress)
            FHeldKeys.insert(key->key());
        else if (!key->isAutoRepeat())
            FHeldKeys.remove(key->key());
        return true;
    }
    if (!FHeldKeys.contains(key->key()))
        return false;
    if (e->type() == QEvent::KeyRelease && !key->isAutoRepeat())
        FHeldKeys.remove(key->key());
    return key->isAutoRepeat() || e->type() == QEvent::KeyRelease;
}

bool InputGuard::filterButton(QEvent* e)
{
    const Qt::MouseButton button = static_cast<QMouseEvent*>(e)->button();
    if (e->type() == QEvent::MouseButtonRelease) {
        const bool wasHeld = FHeldButtons.testFlag(button);
        FHeldButtons.setFlag(button, false);
        return wasHeld || held();
    }
    if (held() || FHeldButtons.testFlag(button)) {
        FHeldButtons.setFlag(button);
        return true;
    }
    return false;
}

bool InputGuard::eventFilter(QObject* watched, QEvent* e)
{
    switch (e->type()) {
    case QEvent::Paint:
        if (FFromDrawing && !FDrawn && inWindow(watched)) {
            FDrawn = true;
            FArmTimer->start(FHoldMs);
        }
        return false;
    case QEvent::Enter:
        if (watched == FWindow) {
            // Not every Enter sent carries its place.
            const auto* enter = dynamic_cast<const QEnterEvent*>(e);
            beginHold(enter ? enter->globalPosition() : QPointF(QCursor::pos()));
        }
        return false;
    case QEvent::MouseMove:
        // A move the pointer really made over the window: some systems report one
        // where it stands. The window's own handle sees every move over it.
        if (FHeldSince.isValid() && (inWindow(watched) || (FWidget && watched == FWidget->windowHandle()))
            && (static_cast<QMouseEvent*>(e)->globalPosition() - FHeldAt).manhattanLength() > 2)
            FHeldSince.invalidate();
        return false;
    case QEvent::ShortcutOverride:
        // Accepted, so that no mnemonic of a button acts on a key held back.
        if (inWindow(watched) && (held() || FHeldKeys.contains(static_cast<QKeyEvent*>(e)->key()))) {
            e->accept();
            return true;
        }
        return false;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return inWindow(watched) && filterKey(e);
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return inWindow(watched) && filterButton(e);
    default: return false;
    }
}

} // namespace platform
