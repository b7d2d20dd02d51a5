#pragma once
// A balloon tooltip shown at a screen point: a title with its icon, text
// lines, a stem pointing at the point and a close box. It never takes the
// focus or activates. A click on it fires OnClick and hides it; otherwise it
// hides itself a time after the user's last input, or when another window of
// the program shows (it would stand over that window too).
#include <QColor>
#include <QFont>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class QWidget;
class TBalloonWindow;

enum TBalloonIconType { bNoIcon, bInfo, bWarning, bError };

// Milliseconds of a monotonic clock that never goes back.
qint64 MonotonicMs();
// When the user last pressed or released a key or a mouse button, moved the
// mouse or turned the wheel in this program, on the MonotonicMs clock; the time
// the record started before any input. Starts the record on first use.
qint64 GetLastInputTick();

class TzAPIBalloon : public QObject {
public:
    // The balloon's window is a tooltip of `owner`'s window, so that it can be
    // placed wherever that window is.
    explicit TzAPIBalloon(QWidget* owner);
    ~TzAPIBalloon() override;

    QColor BackGroundColor;   // the tooltip background by default
    TBalloonIconType BalloonIcon = bInfo;
    int TimeOut = 5000;       // ms; below 0 no auto-hide; 0..500 count as 500
    QString Title;            // no title line when empty
    QStringList Prompt;
    QFont Font;               // the tooltip font
    QColor FontColor;         // the text colour
    int MaxTipWidth = -1;     // pixels; -1 no limit
    std::function<void()> BeforeShow;
    std::function<void()> AfterShow;
    std::function<void()> AfterClose; // not while the balloon is destroyed
    std::function<void()> OnClick;
    // The clocks of the auto-hide; tests put their own.
    std::function<qint64()> Now = MonotonicMs;
    std::function<qint64()> LastInput = GetLastInputTick;

    bool Visible() const { return FVisible; }
    qint64 ShowTick = 0;
    bool WaitForInput = false;

    // Hides, prepares and shows the balloon with its stem at a screen point.
    void ShowAt(int X, int Y);
    void Hide();
    // The properties go into the window; the auto-hide starts.
    void Prepare();
    // What the balloon's window shows (for tests and the look).
    QWidget* Window() const;
    // One tick of the auto-hide timer.
    void AutoHideTick();
    const QTimer& Timer() const { return FTimer; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    friend class TBalloonWindow;
    void windowClicked();

    QPointer<TBalloonWindow> FWindow;
    QTimer FTimer;
    bool FVisible = false;
    bool FDestroying = false;
};
