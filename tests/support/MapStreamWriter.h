#pragma once
// Writes map streams of every version the reader accepts, for fixtures and the
// sample data. The programs themselves never write this format.
#include "map/MapStore.h"

#include <QByteArray>

#include <vector>

// A whole map as the writer takes it.
struct TZybMapContent {
    TZybMapHeader Header;
    std::vector<TZybDictEntry> Streets;
    std::vector<TZybDictEntry> Towns; // written from version 9 on
    TZybMapList Objects;
};

// The header of `version` with the object, street and town counts given.
QByteArray WriteMapHeader(const TZybMapHeader& header, int version, qint32 objectCount, qint32 streetCount,
                          qint32 townCount);
// One record of `version` with its address, extra block and shape; a group
// with all its children. Texts and notes get the Size of their block.
void AppendMapObject(QByteArray& out, const TZYBMapObjectMem& object, int version);
// Header, dictionaries and every object; the counts come from the lists.
QByteArray WriteMapStream(const TZybMapContent& map, int version);

// Little-endian field writers, for tests that build damaged streams.
void PutI32(QByteArray& out, qint32 v);
void PutI16(QByteArray& out, qint16 v);
void PutF32(QByteArray& out, float v);
void PutF64(QByteArray& out, double v);
// A ShortString[capacity]: length byte, code page 1251 bytes, zero padding.
void PutShortString(QByteArray& out, const QString& text, int capacity);
// Overwrites 4 bytes at offset.
void PatchI32(QByteArray& data, qsizetype offset, qint32 v);
