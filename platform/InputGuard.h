#pragma once
// Keeps input meant for another window from reaching a window that came by itself.
#include <QElapsedTimer>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSet>

class QTimer;
class QWidget;
class QWindow;

namespace platform {

// Holds back the keys and clicks meant for `window` (and its children) that
// were made for another window: from the moment the window comes under the
// pointer, or gets the keyboard from another program while the pointer is
// elsewhere, until the pointer moves over it or `holdMs` passed. With
// `fromDrawing`, everything is also held back until `holdMs` after the window
// was first drawn. A key or button pressed while held stays held back, its
// repeats and release included, until it is let go.
class InputGuard : public QObject {
public:
    InputGuard(QWidget& window, int holdMs, bool fromDrawing = false);
    // Off, nothing more is held back (the user asked for the window); what is
    // held already stays so until it is let go.
    void setHolding(bool on);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool inWindow(QObject* o) const;
    bool held() const;
    bool pointerOver() const;
    void beginHold(const QPointF& pointer);
    void focusChanged(QWindow* now);
    bool filterKey(QEvent* e);
    bool filterButton(QEvent* e);

    QPointer<QObject> FWindow;  // compared only in the filter: a watched object may be half destroyed
    QPointer<QWidget> FWidget;  // the same, used outside the filter
    int FHoldMs;
    bool FHolding = true;
    bool FFromDrawing;
    bool FDrawn = false;
    bool FArmed = false;
    QTimer* FArmTimer;
    QPointer<QWindow> FFocus;   // the window of this program that has the keyboard
    QElapsedTimer FHeldSince;   // invalid: nothing held
    QPointF FHeldAt;            // where the pointer was then
    QSet<int> FHeldKeys;
    Qt::MouseButtons FHeldButtons;
};

} // namespace platform
