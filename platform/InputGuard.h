#pragma once
// Keeps input made before a window could be seen from reaching it.
#include <QObject>
#include <QPointer>
#include <QSet>

class QWidget;

namespace platform {

// Holds back the keys and clicks meant for `window` (and its children) until
// `delayMs` after it was first drawn, so that a key typed for another window
// answers nothing here. A key pressed before stays held back, its repeats
// included, until it is let go.
class InputGuard : public QObject {
public:
    InputGuard(QWidget& window, int delayMs);
    bool armed() const { return FArmed; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool inWindow(QObject* o) const;

    QPointer<QObject> FWindow; // compared only, so never cast
    int FDelayMs;
    bool FDrawn = false;
    bool FArmed = false;
    QSet<int> FHeldKeys;
};

} // namespace platform
