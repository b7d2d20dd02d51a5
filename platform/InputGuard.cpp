#include "platform/InputGuard.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace platform {

InputGuard::InputGuard(QWidget& window, int delayMs, HeldClick heldClick)
    : FWindow(&window), FDelayMs(delayMs), FHeldClick(heldClick), FArmTimer(new QTimer(this))
{
    FArmTimer->setSingleShot(true);
    connect(FArmTimer, &QTimer::timeout, this, [this] { FArmed = true; });
    // Keys go to the window's focus widget, clicks to the child under the mouse.
    qApp->installEventFilter(this);
}

void InputGuard::rearm()
{
    FArmTimer->stop();
    FDrawn = false;
    FArmed = false;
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

bool InputGuard::keysHeld() const
{
    return !FArmed || FKeysAwaitClick || (FActivated.isValid() && FActivated.elapsed() < FDelayMs);
}

bool InputGuard::clicksHeld() const
{
    return !FArmed || (!FPointerMoved && FPointerCame.isValid() && FPointerCame.elapsed() < FDelayMs);
}

bool InputGuard::filterKey(QEvent* e)
{
    const auto* key = static_cast<QKeyEvent*>(e);
    if (keysHeld()) {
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
        const bool held = FHeldButtons.testFlag(button);
        FHeldButtons.setFlag(button, false);
        return held || !FArmed;
    }
    if (clicksHeld() || FHeldButtons.testFlag(button)) {
        FHeldButtons.setFlag(button);
        FKeysAwaitClick = FHeldClick == HeldClick::KeysAwaitClick;
        return true;
    }
    FKeysAwaitClick = false;
    return false;
}

bool InputGuard::eventFilter(QObject* watched, QEvent* e)
{
    switch (e->type()) {
    case QEvent::Paint:
        if (!FDrawn && inWindow(watched)) {
            FDrawn = true;
            if (auto* widget = qobject_cast<QWidget*>(watched))
                FHandle = widget->window()->windowHandle();
            FArmTimer->start(FDelayMs);
        }
        return false;
    case QEvent::WindowActivate:
        if (watched == FWindow)
            FActivated.start();
        return false;
    case QEvent::Enter:
        if (watched == FWindow) {
            FPointerCame.start();
            // Not every Enter sent carries its place.
            const auto* enter = dynamic_cast<const QEnterEvent*>(e);
            FPointerAt = enter ? enter->globalPosition() : QPointF(QCursor::pos());
            FPointerMoved = false;
        }
        return false;
    case QEvent::MouseMove:
        // A move the pointer really made: some systems report one where it stands.
        if (!FPointerMoved && (watched == FHandle || inWindow(watched))
            && (static_cast<QMouseEvent*>(e)->globalPosition() - FPointerAt).manhattanLength() > 2)
            FPointerMoved = true;
        return false;
    case QEvent::ShortcutOverride:
        // Accepted, so that no mnemonic of a button acts on a key held back.
        if (inWindow(watched) && (keysHeld() || FHeldKeys.contains(static_cast<QKeyEvent*>(e)->key()))) {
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
