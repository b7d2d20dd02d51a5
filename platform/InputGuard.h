#pragma once
// Keeps input made before a window could be seen from reaching it.
#include <QElapsedTimer>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSet>

class QTimer;
class QWidget;
class QWindow;

namespace platform {

// Holds back the keys and clicks meant for `window` (and its children) until
// `delayMs` after it was first drawn, so that a key typed for another window
// answers nothing here. Later on it holds back, for `delayMs` again, the keys
// that come after the window got the keyboard (a window manager gives it one
// when the window above goes away), and the clicks made where the pointer was
// when the window came under it, before the pointer moved. A key or button
// pressed while held stays held back, its repeats and release included, until
// it is let go.
class InputGuard : public QObject {
public:
    // What a click held back means for the keys. A window that takes the
    // keyboard itself (a message in front) leaves them to the delay; for one
    // that does not, the click may have given it the keyboard (the platform
    // does so on any press), so the keys wait for a click the window takes.
    enum class HeldClick { KeysFollowDelay, KeysAwaitClick };

    InputGuard(QWidget& window, int delayMs, HeldClick heldClick = HeldClick::KeysFollowDelay);
    // Holds back everything again until `delayMs` after the window's next
    // drawing; what is held back stays so.
    void rearm();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool inWindow(QObject* o) const;
    bool keysHeld() const;
    bool clicksHeld() const;
    bool filterKey(QEvent* e);
    bool filterButton(QEvent* e);

    QPointer<QObject> FWindow; // compared only, so never cast
    QPointer<QWindow> FHandle; // the window's own, which sees every pointer move
    int FDelayMs;
    HeldClick FHeldClick;
    bool FDrawn = false;
    bool FArmed = false;
    QTimer* FArmTimer;
    QElapsedTimer FActivated;  // since the window last got the keyboard
    QElapsedTimer FPointerCame; // since the window last came under the pointer
    QPointF FPointerAt;         // where it was then
    bool FPointerMoved = true;
    bool FKeysAwaitClick = false; // a click was held back: so may the keyboard have come
    QSet<int> FHeldKeys;
    Qt::MouseButtons FHeldButtons;
};

} // namespace platform
