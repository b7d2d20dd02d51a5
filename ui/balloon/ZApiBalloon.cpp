/*
 * Implements the balloon tooltip: TzAPIBalloon holds the properties and an auto-hide timer,
 * TBalloonWindow measures and paints them, and a process-wide record tells when the user last gave
 * input. ShowAt hides any balloon on show, runs BeforeShow, starts the timer in Prepare, lays out
 * and shows the window, then filters application events so that another window showing hides it.
 * Each timer tick compares the last input with ShowTick, so a balloon shown to an idle user waits
 * for input before its time runs. Hide stops the timer, removes the filter and runs AfterClose
 * unless the balloon is being destroyed.
 */
#include "ui/balloon/ZApiBalloon.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyle>
#include <QToolTip>
#include <QWidget>

#include <algorithm>

namespace {

constexpr int Margin = 8;
constexpr int IconSize = 16;
constexpr int CloseSize = 12;
constexpr int StemHeight = 14;
constexpr int StemX = 18;      // the stem's tip, from the window's left edge
constexpr int StemWidth = 16;
constexpr int Radius = 6;
// Prepare raises any TimeOut from 0 up to this value, so 0 or 200 both give a 500 ms interval.
constexpr int MinimumTimeOut = 500;
constexpr int IdleBeforeWaiting = 500; // ms without input: the user is away
// A remaining time shorter than this hides the balloon at once instead of arming a very short
// timer.
constexpr int ShortestRest = 50;

// A function-local static started on first call; all MonotonicMs values count from that moment and
// only compare with each other.
const QElapsedTimer& monotonicClock()
{
    static const QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer;
}

// The application-wide record of the last input.
class TLastInputRecord : public QObject {
public:
    // FLast starts at creation, so before any input Last() is the record's start time. Without an
    // application no filter is installed and the value never changes.
    TLastInputRecord() : FLast(MonotonicMs())
    {
        if (QCoreApplication* app = QCoreApplication::instance()) {
            setParent(app);
            app->installEventFilter(this);
        }
    }
    qint64 Last() const { return FLast; }

protected:
    // Only the listed key, mouse and wheel events stamp the time; the event is always passed on,
    // never consumed.
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
            FLast = MonotonicMs();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, e);
    }

private:
    qint64 FLast;
};

// Only a balloon with a title gets an icon; bNoIcon or an unknown value gives a null pixmap and no
// icon space.
QPixmap titleIcon(TBalloonIconType icon, const QWidget* w)
{
    QStyle::StandardPixmap kind;
    switch (icon) {
    case bInfo:
        kind = QStyle::SP_MessageBoxInformation;
        break;
    case bWarning:
        kind = QStyle::SP_MessageBoxWarning;
        break;
    case bError:
        kind = QStyle::SP_MessageBoxCritical;
        break;
    case bNoIcon:
    default:
        return {};
    }
    return w->style()->standardIcon(kind, nullptr, w).pixmap(IconSize, IconSize);
}

} // namespace

qint64 MonotonicMs() { return monotonicClock().elapsed(); }

qint64 GetLastInputTick()
{
    // Owned by the application; made again should a new application run.
    static QPointer<TLastInputRecord> record;
    // The QPointer turns null when the application deletes its child record, so a later call
    // creates a fresh one.
    if (!record)
        record = new TLastInputRecord;
    return record->Last();
}

// The balloon's window: a frameless tooltip shaped as a rounded box with a stem.
class TBalloonWindow : public QWidget {
public:
    // Parented to the owner's top-level window; the flags make it a frameless tooltip that takes
    // no focus.
    TBalloonWindow(TzAPIBalloon& balloon, QWidget* owner)
        : QWidget(owner ? owner->window() : nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
          FBalloon(balloon)
    {
        setObjectName(QStringLiteral("zAPIBalloon"));
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFocusPolicy(Qt::NoFocus);
    }

    // The look of the balloon's properties, its stem at the screen point.
    void Arrange(QPoint tip)
    {
        const QFontMetrics text(FBalloon.Font);
        QFont bold = FBalloon.Font;
        bold.setBold(true);
        const QFontMetrics heading(bold);
        // A MaxTipWidth of 0 or less wraps at 10000 pixels, in effect never.
        const int wrap = FBalloon.MaxTipWidth > 0 ? FBalloon.MaxTipWidth : 10000;
        // "&" is printed as written: no mnemonics.
        FText = text.boundingRect(QRect(0, 0, wrap, 10000), Qt::TextWordWrap, FBalloon.Prompt.join(u'\n')).size();
        FIcon = FBalloon.Title.isEmpty() ? QPixmap() : titleIcon(FBalloon.BalloonIcon, this);
        const int iconWidth = FIcon.isNull() ? 0 : IconSize + 4;
        FTitleHeight = FBalloon.Title.isEmpty() ? 0 : std::max(heading.height(), IconSize) + 4;
        const int titleWidth = FBalloon.Title.isEmpty() ? 0 : iconWidth + heading.horizontalAdvance(FBalloon.Title);
        // The widest of the text, the title with the close box and a 6-pixel gap, and the stem
        // span (34), plus both margins: text 200 and title 100 give max(200, 118, 34) + 16 = 216.
        const int bodyWidth = std::max({FText.width(), titleWidth + CloseSize + 6, StemX + StemWidth}) + 2 * Margin;
        const int bodyHeight = FTitleHeight + FText.height() + 2 * Margin;
        // Above the point when the screen has room there, else below it.
        const QScreen* screen = QGuiApplication::screenAt(tip);
        // With no screen at the tip, a 4000-pixel square around it stands in for the screen's free
        // area.
        const QRect area = screen ? screen->availableGeometry() : QRect(tip - QPoint(2000, 2000), QSize(4000, 4000));
        // Below when the box and stem would cross the area's top: tip y 50, body height 60, stem
        // 14 gives 50 − 74 < 0, so below.
        FBelow = tip.y() - bodyHeight - StemHeight < area.top();
        FBody = QRect(0, FBelow ? StemHeight : 0, bodyWidth, bodyHeight);
        // One extra pixel each way so the outline's right and bottom edge are not cut off.
        resize(bodyWidth + 1, bodyHeight + StemHeight + 1);
        // The mask clips the window to the rounded box and stem, so corners and the stem's sides
        // are not drawn as rectangles.
        setMask(QRegion(shape().toFillPolygon().toPolygon()));
        // Placed so the stem's tip, StemX from the left edge, lands on the point; above the point,
        // the window's bottom touches it.
        move(tip.x() - StemX, FBelow ? tip.y() : tip.y() - height());
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(QColor(0x64, 0x64, 0x64));
        p.setBrush(FBalloon.BackGroundColor);
        p.drawPath(shape());
        int y = FBody.top() + Margin;
        const int x = FBody.left() + Margin;
        if (!FBalloon.Title.isEmpty()) {
            int tx = x;
            if (!FIcon.isNull()) {
                // The icon is centred in the title line without its 4-pixel gap.
                p.drawPixmap(tx, y + (FTitleHeight - 4 - IconSize) / 2, FIcon);
                tx += IconSize + 4;
            }
            QFont bold = FBalloon.Font;
            bold.setBold(true);
            p.setFont(bold);
            p.setPen(FBalloon.FontColor);
            p.drawText(QRect(tx, y, FBody.right() - tx, FTitleHeight - 4), Qt::AlignVCenter | Qt::AlignLeft,
                       FBalloon.Title);
            y += FTitleHeight;
        }
        // The close box.
        const QRect close(FBody.right() - Margin - CloseSize + 4, FBody.top() + 5, CloseSize, CloseSize);
        p.setPen(QPen(QColor(0x50, 0x50, 0x50), 1.5));
        p.drawLine(close.topLeft() + QPoint(3, 3), close.bottomRight() - QPoint(3, 3));
        p.drawLine(close.topRight() + QPoint(-3, 3), close.bottomLeft() + QPoint(3, -3));
        p.setFont(FBalloon.Font);
        p.setPen(FBalloon.FontColor);
        p.drawText(QRect(QPoint(x, y), FText), Qt::TextWordWrap, FBalloon.Prompt.join(u'\n'));
    }

    // Other buttons are accepted too, so no click reaches the windows under the balloon.
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            FBalloon.windowClicked();
        e->accept();
    }

private:
    QPainterPath shape() const
    {
        QPainterPath body;
        body.addRoundedRect(QRectF(FBody), Radius, Radius);
        QPainterPath stem;
        // The stem triangle reaches 2 pixels into the body so the united outline has no seam.
        if (FBelow)
            stem.addPolygon(QPolygonF({QPointF(StemX, 0), QPointF(StemX, FBody.top() + 2),
                                       QPointF(StemX + StemWidth, FBody.top() + 2)}));
        else
            stem.addPolygon(QPolygonF({QPointF(StemX, FBody.bottom() - 2), QPointF(StemX + StemWidth, FBody.bottom() - 2),
                                       QPointF(StemX, FBody.bottom() + StemHeight)}));
        return body.united(stem);
    }

    TzAPIBalloon& FBalloon;
    QRect FBody;
    QSize FText;
    QPixmap FIcon;
    int FTitleHeight = 0;
    bool FBelow = false;
};

// Colours and font start from the tooltip palette; the window is created here and deleted in the
// destructor.
TzAPIBalloon::TzAPIBalloon(QWidget* owner)
    : BackGroundColor(QToolTip::palette().color(QPalette::ToolTipBase)), Font(QToolTip::font()),
      FontColor(QToolTip::palette().color(QPalette::ToolTipText)), FWindow(new TBalloonWindow(*this, owner))
{
    // Repeating, so AutoHideTick can return and let the timer fire again or rearm it with a new
    // interval.
    FTimer.setSingleShot(false);
    connect(&FTimer, &QTimer::timeout, this, &TzAPIBalloon::AutoHideTick);
    // The record of the last input starts before the first balloon shows.
    GetLastInputTick();
}

TzAPIBalloon::~TzAPIBalloon()
{
    // Set before Hide, so AfterClose is not run while the balloon is destroyed.
    FDestroying = true;
    FTimer.stop();
    Hide();
    delete FWindow.data();
}

QWidget* TzAPIBalloon::Window() const { return FWindow.data(); }

void TzAPIBalloon::ShowAt(int X, int Y)
{
    // Hiding first runs the previous showing's AfterClose before this showing's BeforeShow.
    Hide();
    if (BeforeShow)
        BeforeShow();
    Prepare();
    if (FWindow) {
        FWindow->Arrange(QPoint(X, Y));
        FWindow->show();
        FWindow->raise();
        FVisible = true;
        // The application filter is installed only while visible; Hide removes it.
        qApp->installEventFilter(this);
    }
    if (AfterShow)
        AfterShow();
}

void TzAPIBalloon::Hide()
{
    // Hide on a hidden balloon does nothing, so AfterClose runs once per showing.
    if (!FVisible)
        return;
    FTimer.stop();
    FVisible = false;
    if (qApp)
        qApp->removeEventFilter(this);
    if (FWindow)
        FWindow->hide();
    if (!FDestroying && AfterClose)
        AfterClose();
}

void TzAPIBalloon::Prepare()
{
    Hide();
    // A negative TimeOut leaves no timer: the balloon stays until clicked, replaced or hidden by
    // another window.
    if (TimeOut < 0) {
        FTimer.stop();
    } else {
        FTimer.setInterval(std::max(TimeOut, MinimumTimeOut));
        FTimer.start();
    }
    ShowTick = Now();
    // With no input during the 500 ms before showing, the user counts as away: input at 2000 ms
    // before ShowTick sets WaitForInput.
    WaitForInput = ShowTick - LastInput() > IdleBeforeWaiting;
}

void TzAPIBalloon::AutoHideTick()
{
    // While waiting, a tick before any input after ShowTick changes nothing and the timer fires
    // again an interval later.
    const qint64 last = LastInput();
    if (WaitForInput && last < ShowTick)
        return; // an idle user has not seen it yet
    if (WaitForInput) {
        WaitForInput = false;
        const qint64 interval = FTimer.interval();
        // The time left of an interval counted from the first input: interval 5000 and input 1200
        // ms ago leave 3800, so the timer restarts with 3800 and the next tick hides.
        const qint64 remaining = interval + last - Now();
        // Shown to the user's first input: it goes TimeOut after that input.
        if (remaining >= interval)
            return;
        if (remaining >= ShortestRest) {
            FTimer.setInterval(int(remaining));
            return;
        }
    }
    // Reached on a tick without waiting, or when less than ShortestRest is left.
    Hide();
}

bool TzAPIBalloon::eventFilter(QObject* watched, QEvent* e)
{
    // Show events of other top-level windows, except popups and tooltips, hide the balloon; its
    // own window is skipped.
    if (e->type() == QEvent::Show && watched != FWindow.data() && watched->isWidgetType()) {
        const auto* w = static_cast<QWidget*>(watched);
        // Menus and drop-down lists stand above the balloon themselves.
        const Qt::WindowType type = w->windowType();
        if (w->isWindow() && type != Qt::Popup && type != Qt::ToolTip)
            Hide();
    }
    return QObject::eventFilter(watched, e);
}

void TzAPIBalloon::windowClicked()
{
    // A click on an already hidden balloon fires nothing; OnClick runs before Hide, while
    // Visible() is still true.
    if (!FVisible)
        return;
    if (OnClick)
        OnClick();
    Hide();
}
