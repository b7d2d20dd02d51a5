/*
 * Builds the map's two tool windows and works out where they stand over the map. The windows only
 * hold their widgets and report a user's close through OnCloseQuery or OnClose. Placement is plain
 * rectangle arithmetic: MiniMapPlace and MeasureResultPlace build an ordered list of candidate
 * places and LeastCoveringPlace picks the first clear one, else a free spot nearest the first
 * candidate, else the candidate that covers least.
 */
#include "ui/maptools/ToolWindows.h"

#include "map/control/MiniPreview.h"
#include "platform/Dialogs.h"
#include "ui/widgets/FormControls.h"
#include "ui/widgets/Placement.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <vector>

namespace {

// A sunken, centred value field; the measurement window makes two, at 12 and 15 points.
QLabel* valueLabel(QWidget* parent, const char* name, int pointSize)
{
    QLabel* l = formcontrols::label(parent, QStringLiteral("0 м"), name);
    l->setFont(QFont(QStringLiteral("Arial"), pointSize));
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

constexpr int kGap = 5;

// The area's corners for a window of `size`, kGap inside: bottom right,
// bottom left, top left, top right.
std::array<QRect, 4> corners(const QRect& area, const QSize& size)
{
    // The right and bottom edges use right() + 1: for an area 0..999 wide, a width of 200 gives x
    // 795, so the window ends at 994 and leaves exactly 5 pixels.
    const int left = area.left() + kGap, right = area.right() + 1 - kGap - size.width();
    const int top = area.top() + kGap, bottom = area.bottom() + 1 - kGap - size.height();
    return {QRect(QPoint(right, bottom), size), QRect(QPoint(left, bottom), size), QRect(QPoint(left, top), size),
            QRect(QPoint(right, top), size)};
}

// Empty intersections add 0; where obstacles overlap each other, the shared part is counted once
// for each.
qint64 coveredArea(const QRect& place, std::span<const QRect> obstacles)
{
    qint64 covered = 0;
    for (const QRect& o : obstacles) {
        const QRect over = place.intersected(o);
        covered += qint64(over.width()) * over.height();
    }
    return covered;
}

} // namespace

TfMeasureResult::TfMeasureResult(QWidget* owner) : QWidget(owner, Qt::Tool)
{
    setObjectName(QStringLiteral("fMeasureResult"));
    setWindowTitle(QStringLiteral("Результат измерений"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 6, 6, 6);
    lSumm = valueLabel(this, "lSumm", 12);
    lLast = valueLabel(this, "lLast", 15);
    grid->addWidget(formcontrols::label(this, QStringLiteral("Всего:")), 0, 0);
    grid->addWidget(lSumm, 0, 1);
    grid->addWidget(formcontrols::label(this, QStringLiteral("Длина \nсегмента:")), 1, 0);
    grid->addWidget(lLast, 1, 1);
    grid->setColumnStretch(1, 1);
    // At least 184 pixels wide, or the title's width when wider.
    resize(std::max(184, platform::captionWidth(windowTitle())), 86);
}

void TfMeasureResult::closeEvent(QCloseEvent* e)
{
    if (OnCloseQuery)
        OnCloseQuery();
    QWidget::closeEvent(e);
}

TfMinimap::TfMinimap(QWidget* owner) : QWidget(owner, Qt::Tool)
{
    setObjectName(QStringLiteral("fMinimap"));
    const QString title = QStringLiteral("Общий вид");
    setWindowTitle(title);
    // 200 of 255 opacity, so the map shows faintly through the mini map.
    setWindowOpacity(200.0 / 255.0);
    setMinimumSize(120, 120);
    setMaximumSize(400, 400);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    SmallPreView = new TSmallPreView(this);
    SmallPreView->setObjectName(QStringLiteral("SmallPreView"));
    SmallPreView->SetObjectView(1);
    lay->addWidget(SmallPreView);
    // The width is 172 or the title's width, held within the 120 to 400 limits set above.
    resize(std::clamp(std::max(172, platform::captionWidth(title)), minimumWidth(), maximumWidth()), 199);
}

void TfMinimap::closeEvent(QCloseEvent* e)
{
    if (OnClose)
        OnClose();
    QWidget::closeEvent(e);
}

QRect LeastCoveringPlace(const QRect& area, std::span<const QRect> places, std::span<const QRect> obstacles)
{
    // No candidates give an empty rectangle.
    if (places.empty())
        return {};
    // The first candidate wholly inside the area with no overlap wins, so the order of `places` is
    // the order of preference.
    for (const QRect& place : places)
        if (area.contains(place) && coveredArea(place, obstacles) == 0)
            return place;

    const QRect& first = places.front();
    std::vector<QRect> kept;
    for (const QRect& o : obstacles)
        kept.push_back(o.adjusted(-kGap, -kGap, kGap, kGap));
    std::optional<QRect> nearest;
    const auto distance = [&first](const QRect& r) { return (r.topLeft() - first.topLeft()).manhattanLength(); };
    // Rooms smaller than the window are skipped; in each other room the window is moved inside by
    // InsideOf, and the nearest by Manhattan distance wins: first at (100,50), place at (130,20),
    // distance 60.
    for (const QRect& room : FreeRects(area.adjusted(kGap, kGap, -kGap, -kGap), kept)) {
        if (room.width() < first.width() || room.height() < first.height())
            continue;
        const QRect place = InsideOf(room, first);
        if (!nearest || distance(place) < distance(*nearest))
            nearest = place;
    }
    if (nearest)
        return *nearest;

    // Among candidates inside the area, the least-covering wins, an earlier one on ties; with none
    // inside, the first is moved into the area.
    std::optional<QRect> least;
    for (const QRect& place : places)
        if (area.contains(place) && (!least || coveredArea(place, obstacles) < coveredArea(*least, obstacles)))
            least = place;
    return least ? *least : InsideOf(area, first);
}

QRect MiniMapPlace(const QRect& area, const QSize& size, const QRect& slider, int top, std::span<const QRect> obstacles,
                   std::optional<QPoint> remembered)
{
    // A remembered place ignores the obstacles and is only moved into the area.
    if (remembered)
        return InsideOf(area, QRect(*remembered, size));
    // The left candidate ends kGap before the slider's left edge; the right one starts kGap after
    // its right edge (left plus width).
    std::vector<QRect> places{QRect(QPoint(slider.left() - kGap - size.width(), top), size),
                              QRect(QPoint(slider.left() + slider.width() + kGap, top), size)};
    for (const QRect& corner : corners(area, size))
        places.push_back(corner);
    return LeastCoveringPlace(area, places, obstacles);
}

QRect MeasureResultPlace(const QRect& area, const QSize& size, const QRect& miniMap, std::span<const QRect> obstacles)
{
    // The measurement window's order: beside the mini map, then under and over it, each kGap away,
    // then the corners.
    std::vector<QRect> places{QRect(QPoint(miniMap.left() - kGap - size.width(), miniMap.top()), size),
                              QRect(QPoint(miniMap.left() + miniMap.width() + kGap, miniMap.top()), size),
                              QRect(QPoint(miniMap.left(), miniMap.top() + miniMap.height() + kGap), size),
                              QRect(QPoint(miniMap.left(), miniMap.top() - kGap - size.height()), size)};
    for (const QRect& corner : corners(area, size))
        places.push_back(corner);
    return LeastCoveringPlace(area, places, obstacles);
}
