/*
 * Adds key bytes to the text bytes when scrambling and subtracts them when unscrambling, wrapping
 * modulo 256; an empty key leaves the text unchanged.
 */
#include "directory/descriptor/Scrambler.h"

#include <cstdint>

QByteArray ScrambleKey() { return QByteArrayLiteral(MIRVTL_SCRAMBLE_KEY); }

void ScrambleText(QByteArray& text, const QByteArray& key, bool decode)
{
    const qsizetype len = key.size();
    if (len == 0)
        return;
    char* p = text.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The key is read from its second byte on: with a 4-byte key, text bytes 0, 1, 2 and 3 use
        // key bytes 1, 2, 3 and 0.
        const auto k = static_cast<std::uint8_t>(key[(i + 1) % len]);
        auto b = static_cast<std::uint8_t>(p[i]);
        b = decode ? static_cast<std::uint8_t>(b - k) : static_cast<std::uint8_t>(b + k);
        p[i] = static_cast<char>(b);
    }
}
