#pragma once
// The points of a shape: a contiguous sequence with the interface of a
// std::vector of points.
//
// A sequence the map reader lays out lives in the map's arena with its points
// right behind it, and whatever it grows to later is taken from the same
// arena, so it never owns heap memory and the arena needs no destructor for
// it. Every other sequence, and every copy or move of any sequence, owns its
// points on the heap.
#include "map/Geometry.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <vector>

class TZybMapArena;

// A point of a shape in map units: X then Y, Y growing downwards.
using TZybMapPoint = TSinglePoint;

class TZybPoints {
public:
    using value_type = TZybMapPoint;
    using size_type = size_t;
    using difference_type = std::ptrdiff_t;
    using reference = TZybMapPoint&;
    using const_reference = const TZybMapPoint&;
    using pointer = TZybMapPoint*;
    using const_pointer = const TZybMapPoint*;
    using iterator = TZybMapPoint*;
    using const_iterator = const TZybMapPoint*;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    TZybPoints() = default;
    explicit TZybPoints(size_t n) { resize(n); }
    TZybPoints(size_t n, const TZybMapPoint& value) { assign(n, value); }
    TZybPoints(std::initializer_list<TZybMapPoint> points) { assign(points.begin(), points.end()); }
    template <std::forward_iterator It>
    TZybPoints(It first, It last)
    {
        assign(first, last);
    }
    // Shapes are built from plain vectors of points all over the map code.
    TZybPoints(const std::vector<TZybMapPoint>& points) { assign(points.begin(), points.end()); }
    TZybPoints(const TZybPoints& other) { assign(other.begin(), other.end()); }
    TZybPoints(TZybPoints&& other);
    TZybPoints& operator=(const TZybPoints& other);
    TZybPoints& operator=(TZybPoints&& other);
    TZybPoints& operator=(std::initializer_list<TZybMapPoint> points);
    ~TZybPoints() { release(); }

    operator std::vector<TZybMapPoint>() const { return {begin(), end()}; }

    // n points set to zero in the arena, the points right behind the sequence.
    static TZybPoints* InArena(TZybMapArena& arena, size_t n);

    size_t size() const { return FSize; }
    bool empty() const { return FSize == 0; }
    size_t capacity() const { return FCapacity; }
    static constexpr size_t max_size() { return UINT32_MAX; }
    TZybMapPoint* data() { return FData; }
    const TZybMapPoint* data() const { return FData; }

    iterator begin() { return FData; }
    iterator end() { return FData + FSize; }
    const_iterator begin() const { return FData; }
    const_iterator end() const { return FData + FSize; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    reverse_iterator rbegin() { return reverse_iterator(end()); }
    reverse_iterator rend() { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

    TZybMapPoint& operator[](size_t i) { return FData[i]; }
    const TZybMapPoint& operator[](size_t i) const { return FData[i]; }
    TZybMapPoint& at(size_t i);
    const TZybMapPoint& at(size_t i) const;
    TZybMapPoint& front() { return FData[0]; }
    const TZybMapPoint& front() const { return FData[0]; }
    TZybMapPoint& back() { return FData[FSize - 1]; }
    const TZybMapPoint& back() const { return FData[FSize - 1]; }

    void reserve(size_t n);
    void shrink_to_fit() {}
    void clear() { FSize = 0; }
    void resize(size_t n) { resize(n, TZybMapPoint{}); }
    void resize(size_t n, const TZybMapPoint& value);
    void assign(size_t n, const TZybMapPoint& value);
    template <std::forward_iterator It>
    void assign(It first, It last)
    {
        const size_t n = size_t(std::distance(first, last));
        if (n > FCapacity)
            regrow(n, 0);
        std::copy(first, last, FData);
        FSize = uint32_t(n);
    }
    void assign(std::initializer_list<TZybMapPoint> points) { assign(points.begin(), points.end()); }

    void push_back(const TZybMapPoint& p)
    {
        // A copy first: p may lie in this very sequence.
        const TZybMapPoint value = p;
        *grownEnd(1) = value;
    }
    template <class... A>
    TZybMapPoint& emplace_back(A&&... args)
    {
        const TZybMapPoint p(std::forward<A>(args)...);
        return *grownEnd(1) = p;
    }
    void pop_back() { --FSize; }
    iterator insert(const_iterator pos, const TZybMapPoint& p) { return insert(pos, size_t(1), p); }
    iterator insert(const_iterator pos, size_t n, const TZybMapPoint& p);
    template <std::forward_iterator It>
    iterator insert(const_iterator pos, It first, It last)
    {
        // A copy first: the range may lie in this very sequence.
        const TZybPoints points(first, last);
        const size_t at = size_t(pos - begin());
        openGap(at, points.size());
        std::copy(points.begin(), points.end(), FData + at);
        return FData + at;
    }
    iterator insert(const_iterator pos, std::initializer_list<TZybMapPoint> points)
    {
        return insert(pos, points.begin(), points.end());
    }
    iterator erase(const_iterator pos) { return erase(pos, pos + 1); }
    iterator erase(const_iterator first, const_iterator last);
    void swap(TZybPoints& other);
    friend void swap(TZybPoints& a, TZybPoints& b) { a.swap(b); }

    friend bool operator==(const TZybPoints& a, const TZybPoints& b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    // Room for at least `n` points, the first `keep` of them kept.
    void regrow(size_t n, size_t keep);
    // Frees heap points; arena points stay with their arena.
    void release();
    // Size grows by n; returns where the new points go.
    TZybMapPoint* grownEnd(size_t n);
    // Points from `at` on move n places up; the gap is left as it was.
    void openGap(size_t at, size_t n);

    TZybMapPoint* FData = nullptr;
    uint32_t FSize = 0;
    uint32_t FCapacity = 0;
    TZybMapArena* FArena = nullptr; // set for a sequence that lives in an arena
};
