#include "platform/InputGuard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

namespace platform {

InputGuard::InputGuard(QWidget& window, int delayMs) : FWindow(&window), FDelayMs(delayMs)
{
    // Keys go to the window's focus widget, clicks to the child under the mouse.
    qApp->installEventFilter(this);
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

bool InputGuard::eventFilter(QObject* watched, QEvent* e)
{
    switch (e->type()) {
    case QEvent::Paint:
        if (!FDrawn && inWindow(watched)) {
            FDrawn = true;
            QTimer::singleShot(FDelayMs, this, [this] { FArmed = true; });
        }
        return false;
    case QEvent::ShortcutOverride:
        // Accepted, so that no mnemonic of a button acts on a key held back.
        if (!FArmed && inWindow(watched)) {
            e->accept();
            return true;
        }
        return false;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        if (!inWindow(watched))
            return false;
        const auto* key = static_cast<QKeyEvent*>(e);
        if (!FArmed) {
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
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return !FArmed && inWindow(watched);
    default: return false;
    }
}

} // namespace platform
