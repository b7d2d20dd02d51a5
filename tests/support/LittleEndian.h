#pragma once
// Appending little-endian integers to a byte array, for the writers of the
// binary fixtures.
#include <QByteArray>
#include <QtEndian>

#include <concepts>

template <std::integral T>
void putLittleEndian(QByteArray& out, T v)
{
    char b[sizeof(T)];
    qToLittleEndian(v, b);
    out.append(b, qsizetype(sizeof(T)));
}

inline void put16(QByteArray& out, quint16 v) { putLittleEndian(out, v); }
inline void put32(QByteArray& out, quint32 v) { putLittleEndian(out, v); }
inline void put64(QByteArray& out, quint64 v) { putLittleEndian(out, v); }
