/*
 * Lays out a widget's shown items in rows. FlowRows computes the rectangles from sizes alone, and
 * TFlowLayout feeds it the size hints of its non-empty items through places. The room comes from
 * itemRoom, which turns the width given to SetRoom into the width left for the items once the
 * parent's frame and the margins are taken off. sizeHint is the bounding box of those rectangles;
 * setGeometry moves them to the inner rectangle's top-left corner.
 */
#include "ui/widgets/FlowLayout.h"

#include <QWidget>

#include <algorithm>
#include <limits>

std::vector<QRect> FlowRows(std::span<const QSize> sizes, int room, int hGap, int vGap)
{
    std::vector<QRect> rects;
    rects.reserve(sizes.size());
    int x = 0, y = 0, rowHeight = 0;
    for (const QSize& size : sizes) {
        // The x > 0 test keeps a row's first item on that row even when it is wider than the room.
        // With room 100, hGap 5 and widths 60 and 50 (both 20 high), the second item would end at
        // 65 + 50 = 115, so it starts a new row at y = 20 + vGap.
        if (x > 0 && x + size.width() > room) {
            x = 0;
            y += rowHeight + vGap;
            rowHeight = 0;
        }
        rects.emplace_back(x, y, std::min(size.width(), room), size.height());
        x += size.width() + hGap;
        rowHeight = std::max(rowHeight, size.height());
    }
    return rects;
}

TFlowLayout::TFlowLayout(QWidget* parent, int hGap, int vGap) : QLayout(parent), hGap_(hGap), vGap_(vGap) {}

TFlowLayout::~TFlowLayout()
{
    // The layout owns its items and deletes them.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void TFlowLayout::SetRoom(int parentWidth)
{
    if (room_ == parentWidth)
        return;
    room_ = parentWidth;
    invalidate();
}

void TFlowLayout::addItem(QLayoutItem* item)
{
    items_.push_back(item);
}

int TFlowLayout::count() const
{
    return int(items_.size());
}

QLayoutItem* TFlowLayout::itemAt(int index) const
{
    return items_.value(index);
}

QLayoutItem* TFlowLayout::takeAt(int index)
{
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

int TFlowLayout::itemRoom() const
{
    if (room_ <= 0)
        return std::numeric_limits<int>::max() / 2;
    const QMargins m = contentsMargins();
    // What the parent's frame takes does not change with its width.
    const QWidget* parent = parentWidget();
    const int frame = parent ? parent->width() - parent->contentsRect().width() : 0;
    // The result is at least 1, so a frame and margins wider than the room still leave a positive
    // width.
    return std::max(1, room_ - frame - m.left() - m.right());
}

std::vector<QRect> TFlowLayout::places(int room, std::vector<QLayoutItem*>* shown) const
{
    std::vector<QSize> sizes;
    for (QLayoutItem* item : items_)
        if (!item->isEmpty()) {
            sizes.push_back(item->sizeHint());
            if (shown)
                shown->push_back(item);
        }
    return FlowRows(sizes, room, hGap_, vGap_);
}

QSize TFlowLayout::sizeHint() const
{
    QRect bounds;
    for (const QRect& r : places(itemRoom(), nullptr))
        bounds |= r;
    const QMargins m = contentsMargins();
    return bounds.size() + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize TFlowLayout::minimumSize() const
{
    // The minimum equals the hint, so the parent is never squeezed below its rows.
    return sizeHint();
}

void TFlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const QRect inner = rect.marginsRemoved(contentsMargins());
    std::vector<QLayoutItem*> shown;
    // The smaller of the set room and the actual inner width is used, so a rectangle narrower than
    // planned wraps into more rows.
    const std::vector<QRect> rects = places(std::min(itemRoom(), std::max(1, inner.width())), &shown);
    // rects and shown come out of places in the same order, so index i pairs an item with its
    // place.
    for (std::size_t i = 0; i < shown.size(); ++i)
        shown[i]->setGeometry(rects[i].translated(inner.topLeft()));
}
