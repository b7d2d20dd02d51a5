/*
 * Implements the storage of TZybPoints. Every growing call goes through regrow, which takes room
 * from the sequence's arena when FArena is set and from std::allocator otherwise. release frees
 * only heap blocks, so arena blocks are never given back. Moves and swaps steal buffers only
 * between two heap sequences; when an arena takes part, the points are copied, so each side keeps
 * its storage kind.
 */
#include "map/MapPoints.h"

#include "map/MapArena.h"

#include <memory>
#include <new>
#include <stdexcept>

// Trivially copyable also means a trivial destructor, which is why release and regrow free blocks
// without destroying the points.
static_assert(std::is_trivially_copyable_v<TZybMapPoint>, "points are moved as bytes");

TZybPoints* TZybPoints::InArena(TZybMapArena& arena, size_t n)
{
    if (n > max_size())
        throw std::length_error("TZybPoints");
    static_assert(sizeof(TZybPoints) % alignof(TZybMapPoint) == 0);
    void* room = arena.Allocate(sizeof(TZybPoints) + n * sizeof(TZybMapPoint), alignof(TZybPoints));
    auto* points = ::new (room) TZybPoints;
    points->FArena = &arena;
    auto* first = reinterpret_cast<TZybMapPoint*>(static_cast<std::byte*>(room) + sizeof(TZybPoints));
    std::uninitialized_value_construct_n(first, n);
    points->FData = first;
    // Capacity is exactly n, so the first growth takes a new arena block and leaves this one in
    // the arena.
    points->FSize = points->FCapacity = uint32_t(n);
    return points;
}

// The new sequence has no arena, so it always ends up on the heap. A heap source is left empty by
// swapping with this object's null fields.
TZybPoints::TZybPoints(TZybPoints&& other)
{
    if (other.FArena) {
        // Arena points belong to the arena's holders: the new sequence takes a copy.
        assign(other.begin(), other.end());
        other.clear();
        return;
    }
    std::swap(FData, other.FData);
    std::swap(FSize, other.FSize);
    std::swap(FCapacity, other.FCapacity);
}

TZybPoints& TZybPoints::operator=(const TZybPoints& other)
{
    if (this != &other)
        assign(other.begin(), other.end());
    return *this;
}

TZybPoints& TZybPoints::operator=(TZybPoints&& other)
{
    if (this == &other)
        return *this;
    // If either side lives in an arena, copying keeps this sequence's storage kind; the source is
    // only emptied and keeps its room.
    if (FArena || other.FArena) {
        assign(other.begin(), other.end());
        other.clear();
        return *this;
    }
    release();
    FData = std::exchange(other.FData, nullptr);
    FSize = std::exchange(other.FSize, 0);
    FCapacity = std::exchange(other.FCapacity, 0);
    return *this;
}

TZybPoints& TZybPoints::operator=(std::initializer_list<TZybMapPoint> points)
{
    assign(points.begin(), points.end());
    return *this;
}

// FArena stays set, so later growth still draws from the arena.
void TZybPoints::release()
{
    if (!FArena && FData)
        std::allocator<TZybMapPoint>().deallocate(FData, FCapacity);
    FData = nullptr;
    FSize = FCapacity = 0;
}

void TZybPoints::regrow(size_t n, size_t keep)
{
    if (n > max_size())
        throw std::length_error("TZybPoints");
    TZybMapPoint* fresh = FArena ? static_cast<TZybMapPoint*>(FArena->Allocate(n * sizeof(TZybMapPoint), alignof(TZybMapPoint)))
                                 : std::allocator<TZybMapPoint>().allocate(n);
    std::uninitialized_copy_n(FData, keep, fresh);
    if (!FArena && FData)
        std::allocator<TZybMapPoint>().deallocate(FData, FCapacity);
    FData = fresh;
    FCapacity = uint32_t(n);
}

TZybMapPoint* TZybPoints::grownEnd(size_t n)
{
    const size_t need = size_t(FSize) + n;
    // With 5 points in room for 5, adding 1 regrows to max(6, 10, 4) = 10. An empty sequence
    // starts at 4, and a total above max_size throws in regrow.
    if (need > FCapacity)
        regrow(std::max({need, size_t(FCapacity) * 2, size_t(4)}), FSize);
    TZybMapPoint* at = FData + FSize;
    FSize = uint32_t(need);
    return at;
}

void TZybPoints::openGap(size_t at, size_t n)
{
    // Example: 5 points, at 2, n 3. The tail of 3 is taken before grownEnd changes FSize; points
    // 2..4 then move to 5..7, copied backwards because the ranges overlap.
    const size_t tail = FSize - at;
    grownEnd(n);
    std::copy_backward(FData + at, FData + at + tail, FData + at + tail + n);
}

TZybMapPoint& TZybPoints::at(size_t i)
{
    if (i >= FSize)
        throw std::out_of_range("TZybPoints::at");
    return FData[i];
}

const TZybMapPoint& TZybPoints::at(size_t i) const
{
    if (i >= FSize)
        throw std::out_of_range("TZybPoints::at");
    return FData[i];
}

void TZybPoints::reserve(size_t n)
{
    if (n > FCapacity)
        regrow(n, FSize);
}

void TZybPoints::resize(size_t n, const TZybMapPoint& value)
{
    // The value is copied before grownEnd can reallocate, since it may lie in this sequence.
    const TZybMapPoint fill = value;
    if (n > FSize) {
        const size_t old = FSize;
        std::fill_n(grownEnd(n - old), n - old, fill);
    }
    FSize = uint32_t(n);
}

void TZybPoints::assign(size_t n, const TZybMapPoint& value)
{
    const TZybMapPoint fill = value;
    if (n > FCapacity)
        regrow(n, 0);
    std::fill_n(FData, n, fill);
    FSize = uint32_t(n);
}

TZybPoints::iterator TZybPoints::insert(const_iterator pos, size_t n, const TZybMapPoint& p)
{
    const TZybMapPoint value = p;
    const size_t at = size_t(pos - begin());
    openGap(at, n);
    std::fill_n(FData + at, n, value);
    return FData + at;
}

TZybPoints::iterator TZybPoints::erase(const_iterator first, const_iterator last)
{
    const size_t from = size_t(first - begin()), to = size_t(last - begin());
    // Erasing [1, 3) from 5 points copies points 3..4 to 1..2 and leaves a size of 3.
    std::copy(FData + to, FData + FSize, FData + from);
    FSize -= uint32_t(to - from);
    return FData + from;
}

void TZybPoints::swap(TZybPoints& other)
{
    if (this == &other)
        return;
    if (!FArena && !other.FArena) {
        std::swap(FData, other.FData);
        std::swap(FSize, other.FSize);
        std::swap(FCapacity, other.FCapacity);
        return;
    }
    // With an arena involved, the exchange runs through a heap copy and two copy assignments, and
    // each side keeps its own storage.
    TZybPoints mine(begin(), end());
    *this = other;
    other = mine;
}
