#pragma once
// Appending integers to a byte array little-endian, as the fixture writers of
// binary formats do.
#include <QByteArray>
#include <QtEndian>

#include <concepts>

template <std::integral T>
void appendLittleEndian(QByteArray& out, T value)
{
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    out.append(bytes, qsizetype(sizeof(T)));
}
