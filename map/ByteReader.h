#pragma once
// A bounds-checked little-endian reader over bytes in memory. A fixed part is
// taken whole or not at all; values are decoded field by field from it.
#include <QByteArrayView>

#include <bit>
#include <cstdint>

class TZybByteReader {
public:
    explicit TZybByteReader(QByteArrayView data) : FData(reinterpret_cast<const uint8_t*>(data.data())), FSize(data.size()) {}

    qsizetype Left() const { return FSize - FPos; }
    qsizetype Pos() const { return FPos; }
    bool AtEnd() const { return FPos >= FSize; }
    void SkipToEnd() { FPos = FSize; }

    // The next n bytes, or null (and the position unchanged) when fewer are left.
    const uint8_t* Take(qsizetype n)
    {
        if (n < 0 || n > FSize - FPos)
            return nullptr;
        const uint8_t* p = FData + FPos;
        FPos += n;
        return p;
    }
    // The next n bytes without moving, or null.
    const uint8_t* Peek(qsizetype n) const { return n >= 0 && n <= FSize - FPos ? FData + FPos : nullptr; }

private:
    const uint8_t* FData;
    qsizetype FSize;
    qsizetype FPos = 0;
};

// Field decoders over a fixed part that was taken whole.
inline uint32_t zybU32(const uint8_t* b)
{
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}
inline int32_t zybI32(const uint8_t* b) { return std::bit_cast<int32_t>(zybU32(b)); }
inline int16_t zybI16(const uint8_t* b) { return std::bit_cast<int16_t>(uint16_t(b[0] | b[1] << 8)); }
inline float zybF32(const uint8_t* b) { return std::bit_cast<float>(zybU32(b)); }
inline double zybF64(const uint8_t* b)
{
    return std::bit_cast<double>(uint64_t(zybU32(b)) | uint64_t(zybU32(b + 4)) << 32);
}
