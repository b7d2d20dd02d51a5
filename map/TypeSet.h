#pragma once
// One bit per object type code 0..512000, all set at first. The map keeps two:
// the type filter and the hit-type set. A code outside the range has no bit and
// is never in the set: the filter hides such objects and the hit test skips them.
#include <cstdint>
#include <vector>

class TZybTypeSet {
public:
    static constexpr int MaxCode = 512000;
    static constexpr int Words = 32002; // 16-bit words, as the stored form has them

    TZybTypeSet() : FWords(Words, 0xFFFF) {}

    static bool InRange(int code) { return code >= 0 && code <= MaxCode; }
    bool Test(int code) const
    {
        return InRange(code) && (FWords[size_t(code) >> 4] & (1u << (code & 15))) != 0;
    }
    // Codes outside the range are ignored.
    void Set(int code, bool on)
    {
        if (!InRange(code))
            return;
        uint16_t& w = FWords[size_t(code) >> 4];
        const auto bit = uint16_t(1u << (code & 15));
        w = on ? uint16_t(w | bit) : uint16_t(w & ~bit);
    }
    void Fill(bool on) { FWords.assign(Words, on ? 0xFFFF : 0); }

private:
    std::vector<uint16_t> FWords;
};
