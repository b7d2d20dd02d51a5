#pragma once
// Windows code page 1251, the single-byte encoding of the map streams, info.dat,
// the scrambled user id and exported CSV. Every byte round-trips: 0x98, which has
// no character in the code page, maps to U+0098 as Windows maps it.
#include <QByteArray>
#include <QString>
#include <string_view>

namespace platform {

QString fromCp1251(const QByteArray& bytes);
QString fromCp1251(std::string_view bytes);
// Characters the code page cannot hold become '?'.
QByteArray toCp1251(const QString& text);
char16_t cp1251ToUnicode(unsigned char byte);
// The text as it fits into `bytes` bytes of the code page: characters it
// cannot hold become '?', and what lies beyond is cut off.
QString cp1251Left(const QString& text, int bytes);
// Returns false when the character has no byte in the code page.
bool unicodeToCp1251(char16_t ch, unsigned char& byte);

} // namespace platform
