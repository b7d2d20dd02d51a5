#pragma once
// The small caches of pens, brushes and fonts that the drawing back end keeps:
// 25 entries, the last hit checked first, and the least used entry (the first
// one on a tie) replaced when a new key arrives in a full cache. A key is the
// byte image of the values an object is built from; the hash only narrows the
// search, the whole key decides.
#include "map/Geometry.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>

#include <bit>
#include <cstring>
#include <cstdint>
#include <vector>

// Builds the byte image of a cache key, little-endian, in place: keys are made
// for every object drawn, so short ones never touch the heap.
class TCacheKey {
public:
    TCacheKey& Int32(int32_t v)
    {
        const auto u = std::bit_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i)
            bytes_.append(char((u >> (8 * i)) & 0xFF));
        return *this;
    }
    TCacheKey& Int64(int64_t v)
    {
        const auto u = std::bit_cast<uint64_t>(v);
        for (int i = 0; i < 8; ++i)
            bytes_.append(char((u >> (8 * i)) & 0xFF));
        return *this;
    }
    TCacheKey& Byte(uint8_t v)
    {
        bytes_.append(char(v));
        return *this;
    }
    // The length and the UTF-16 code units.
    TCacheKey& Text(QStringView s)
    {
        Int32(int32_t(s.size()));
        for (const QChar c : s) {
            const char16_t u = c.unicode();
            bytes_.append(char(u & 0xFF));
            bytes_.append(char(u >> 8));
        }
        return *this;
    }
    using TBytes = QVarLengthArray<char, 96>;
    const TBytes& Bytes() const { return bytes_; }

private:
    TBytes bytes_;
};

template <typename T>
class TDrawCache {
public:
    static constexpr int Capacity = 25;

    TDrawCache() { entries_.reserve(Capacity); }

    // The cached object for the key, or nullptr; a hit counts as a use.
    T* Find(const TCacheKey& key)
    {
        const TCacheKey::TBytes& k = key.Bytes();
        const uint32_t h = HashBytes(k.constData(), size_t(k.size()));
        if (lastHit_ >= 0 && matches(entries_[size_t(lastHit_)], h, k))
            return hit(lastHit_);
        for (size_t i = 0; i < entries_.size(); ++i)
            if (matches(entries_[i], h, k))
                return hit(int(i));
        return nullptr;
    }

    // Stores a new object for a key that Find did not know.
    T& Insert(const TCacheKey& key, T value)
    {
        const TCacheKey::TBytes& k = key.Bytes();
        Entry e{HashBytes(k.constData(), size_t(k.size())), 0, QByteArray(k.constData(), k.size()), std::move(value)};
        if (entries_.size() < size_t(Capacity)) {
            entries_.push_back(std::move(e));
            lastHit_ = int(entries_.size()) - 1;
        } else {
            size_t victim = 0;
            for (size_t i = 1; i < entries_.size(); ++i)
                if (entries_[i].Uses < entries_[victim].Uses)
                    victim = i;
            entries_[victim] = std::move(e);
            lastHit_ = int(victim);
        }
        return entries_[size_t(lastHit_)].Value;
    }

    void Clear()
    {
        entries_.clear();
        lastHit_ = -1;
    }

    int Count() const { return int(entries_.size()); }
    int LastHit() const { return lastHit_; }

private:
    struct Entry {
        uint32_t Hash;
        int32_t Uses;
        QByteArray Key;
        T Value;
    };

    static bool matches(const Entry& e, uint32_t h, const TCacheKey::TBytes& k)
    {
        return e.Hash == h && e.Key.size() == k.size() && std::memcmp(e.Key.constData(), k.constData(), size_t(k.size())) == 0;
    }

    T* hit(int i)
    {
        Entry& e = entries_[size_t(i)];
        if (e.Uses < INT32_MAX)
            ++e.Uses;
        lastHit_ = i;
        return &e.Value;
    }

    std::vector<Entry> entries_;
    int lastHit_ = -1;
};
