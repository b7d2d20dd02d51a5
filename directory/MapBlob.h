#pragma once
// The city map as the Town table stores it: the map stream cut into blocks of
// equal size, stored out of order behind an order table, each block XOR-ed with
// a fixed 10-byte table.
//
// Layout (little-endian, signed 32-bit integers): 5 bytes not interpreted, the
// block count N, 5 bytes not interpreted, the block size S, then per output
// block 1 byte not interpreted and its stored block number (taken mod 1000,
// counted from 1), then the N stored blocks of S bytes.
#include <QByteArray>
#include <QByteArrayView>

#include <functional>

// The 10-byte table of the shipped data (a build setting). Never logged.
QByteArray MapBlobTable();

struct TMapBlobStream {
    QByteArray Stream;     // the blocks unscrambled so far, in output order
    bool Complete = false; // false: the header or a block number is damaged
};

// Unscrambles `blob`. The header must give N >= 0 and S > 0 with every block
// inside the blob, and every block number must name one of the N blocks; a
// damaged blob gives the blocks before the damage.
TMapBlobStream UnscrambleMapBlob(QByteArrayView blob, const QByteArray& table = MapBlobTable());

// Where the map stream lies inside a blob unscrambled in place.
struct TMapBlobSpan {
    qsizetype Offset = 0;
    qsizetype Size = 0;
    bool Complete = false; // as TMapBlobStream
};

// Unscrambles `blob` in its own buffer, with the same result as
// UnscrambleMapBlob: the stream is blob.mid(Offset, Size). Where the order
// table names every block once the blocks are put in order where they lie,
// which spares a second buffer as large as the map; otherwise (a block used
// twice, a damaged table) `blob` is replaced by the unscrambled stream.
TMapBlobSpan UnscrambleMapBlobInPlace(QByteArray& blob, const QByteArray& table = MapBlobTable());

// Loading a city's map from its blob: a damaged blob reports diagnostic 15 and
// the part unscrambled still goes to `load`; `load` (the map control's stream
// reader) failing reports 16. True when both went well.
bool LoadMapFromBlob(QByteArrayView blob, const std::function<bool(QByteArrayView stream)>& load);
// The same on a blob of its own, unscrambled in place.
bool LoadMapFromBlob(QByteArray&& blob, const std::function<bool(QByteArrayView stream)>& load);
