#pragma once
// Grid index over the map plane: a fixed grid of square cells, each listing the
// indexes of the top-level objects whose frame touches it. The redraw asks it for
// the objects near the window instead of walking the whole object list.
//
// The index does not own the objects. It reads them through a TZybIndexSource:
// the count of the object list and the frame of one object, as four corners in
// double precision. The map binds the source once to its object list; that is the
// one place where the record's own frame type is converted, for example
//
//   TZybMapIndex index({[this] { return objectCount(); },
//                       [this](int i) { return frameOf(object(i)); }});
//
// where frameOf copies the record's four Single corners into a TZybFrame.
//
// Bound to an entry source as well, the index keeps a compact copy of what
// the redraw tests every candidate against (TZybIndexEntry), one per listed
// object, taken whenever it reads the object: a query's candidates are then
// judged from one small array instead of the large records. Beside the
// entries it keeps each one's size (IndexEntrySize) and size rule in two
// arrays of their own, so that a walk over every listed object, which leaves
// most of them out for their size, reads 9 bytes of each before its entry.
#include "map/Geometry.h"

#include <QScopeGuard>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

struct TZybIndexPoint {
    double X = 0;
    double Y = 0;
};

// The four corners of an object's frame (P1..P4 of the record). Only their
// extremes matter to the index, so any corner order works.
struct TZybFrame {
    std::array<TZybIndexPoint, 4> P{};

    // The frame of an axis-aligned box in the record's order: (minX, minY),
    // (maxX, minY), (maxX, maxY), (minX, maxY).
    static TZybFrame FromBox(double minX, double minY, double maxX, double maxY);
};

// Which size an entry is held to: the larger side of its frame (between
// corners 1 and 3), its pen width, or none (the caller has a rule of its own).
enum class TZybSizeRule : std::uint8_t { Frame, Pen, None };

// A listed object as the redraw's collection sees it: its frame corners as
// stored, its kind, type code, plane, pen width and size rule.
struct TZybIndexEntry {
    std::array<TSinglePoint, 4> Frame{};
    float PenWidth = 0;
    std::int32_t TypeCode = 0;
    std::int32_t Plane = 0;
    std::uint8_t Kind = 0;
    TZybSizeRule Rule = TZybSizeRule::Frame;
    bool operator==(const TZybIndexEntry&) const = default;
};

// The size an entry's rule measures, in map units and double precision, so
// that `Size * zoom` is the very product a test of the frame or the pen
// would compute: NaN when a side is NaN, which fails every limit.
double IndexEntrySize(const TZybIndexEntry& e);

struct TZybIndexSource {
    std::function<int()> Count;
    std::function<TZybFrame(int)> Frame;
    // Optional: with it the index keeps Entries().
    std::function<TZybIndexEntry(int)> Entry;
};

// A rectangle of cells, bounds included.
struct TZybCellRect {
    int Left = 0;
    int Top = 0;
    int Right = -1;
    int Bottom = -1;

    bool operator==(const TZybCellRect&) const = default;
};

class TZybMapIndex {
public:
    static constexpr int WorldSize = 128000;      // the grid spans ±WorldSize/2 map units
    static constexpr int DefaultCellSize = 1000;
    static constexpr int MinIndexSize = 100;      // limits of the map's IndexSize
    static constexpr int MaxIndexSize = 64000;
    static constexpr int BulkDeleteLimit = 100;   // more deletions than this: rebuild once instead

    explicit TZybMapIndex(TZybIndexSource source = {});
    // The grid can be large; it is moved, never copied by accident.
    TZybMapIndex(const TZybMapIndex&) = delete;
    TZybMapIndex& operator=(const TZybMapIndex&) = delete;
    TZybMapIndex(TZybMapIndex&&) = default;
    TZybMapIndex& operator=(TZybMapIndex&&) = default;

    // The object list to index; the index keeps its state and is not rebuilt.
    void SetSource(TZybIndexSource source);

    bool Active() const { return FActive; }
    // Switching on rebuilds from the source; switching off empties the grid.
    void SetActive(bool value);

    int CellWidth() const { return FCellWidth; }
    int CellHeight() const { return FCellHeight; }
    int ColumnCount() const { return FColumns; }
    int RowCount() const { return FRows; }

    // Re-sizes the grid and rebuilds it. Sizes outside 1..WorldSize/2 have no
    // usable grid and are refused (the current size stays). Returns true when the
    // grid changed.
    bool SetCellSize(int width, int height);
    // The map's IndexSize: rounded down to a multiple of 100 and applied to both
    // directions; values outside MinIndexSize..MaxIndexSize are refused and the
    // current size stays. Returns true when the grid changed.
    bool SetIndexSize(int value);

    // Empties every cell and the query result.
    void Clear();
    // Clears, then, when active, adds every object of the source in list order.
    void Rebuild();

    // Cell of a map coordinate, limited to the grid. Far and non-finite values fall
    // into the border cells (NaN into the first one).
    int CellColumn(double x) const;
    int CellRow(double y) const;
    // The cells an object frame touches, limited to the grid.
    TZybCellRect ObjectCellRect(const TZybFrame& frame) const;
    // The cells of object `index` of the source; false when inactive or the index
    // is not in the list.
    bool CellRectOf(int index, TZybCellRect& rect) const;

    // When active, adds object `index` (its current frame) to every cell it touches.
    void AddObject(int index);
    // Adds `value` to one cell (numbers limited to the grid); a cell holds a value once.
    void AddToCell(int column, int row, int value);
    // Removes the first occurrence of `value` from one cell (numbers limited).
    void RemoveFromCell(int column, int row, int value);
    // When active, removes `value` from every cell of `rect` (limited to the grid).
    // Pass the range the object was added with.
    void RemoveObject(const TZybCellRect& rect, int value);

    // Keeping the index current. Each does nothing while inactive.
    // An object whose record changed: `oldFrame` is the frame it was indexed with.
    void MoveObject(int index, const TZybFrame& oldFrame);
    // Object `index` left the list; `frame` is the frame it had.
    void DeleteObject(int index, const TZybFrame& frame);
    // An object was inserted into the list at `index`.
    void InsertObject(int index);
    // Every stored index >= from goes down by one / up by one.
    void ShiftDown(int from);
    void ShiftUp(int from);

    // The objects of the cells around a map rectangle (widened by one cell on every
    // side), ascending, each object once. Empty while inactive. The reference
    // stays valid until the next call that changes the index.
    const std::vector<int>& Query(double x1, double y1, double x2, double y2);
    const std::vector<int>& Result() const { return FResult; }
    // Whether a Query of the rectangle would return every listed object: its
    // cells take in every cell and wide object that holds one, and (with an
    // entry source) every listed object was read. The caller may then walk
    // the list without a query.
    bool CoversAll(double x1, double y1, double x2, double y2) const;
    int ResultCount() const { return static_cast<int>(FResult.size()); }

    // While active with an entry source: the entry of every object read so
    // far, by list index (as many as the list holds while the index is kept
    // current). Empty otherwise.
    const std::vector<TZybIndexEntry>& Entries() const { return FEntries; }
    // IndexEntrySize and the rule of each entry, by list index, as many as Entries().
    const std::vector<double>& EntrySizes() const { return FSizes; }
    const std::vector<TZybSizeRule>& EntryRules() const { return FRules; }

    // What one cell holds, in insertion order (objects stored as wide are not in cells).
    std::vector<int> CellEntries(int column, int row) const;

    // A bulk operation that deletes more than BulkDeleteLimit objects switches the
    // index off while the returned guard lives; the guard restores the previous
    // state, which rebuilds the index once from the list as it is then.
    [[nodiscard]] auto BeginBulkDeletion(int deletions)
    {
        const bool restore = deletions > BulkDeleteLimit && Active();
        if (restore)
            SetActive(false);
        return qScopeGuard([this, restore] {
            if (restore)
                SetActive(true);
        });
    }

private:
    // Cells live in one pool; a cell owns the slab [Offset, Offset + Capacity).
    // A cell that outgrows its slab moves to the end of the pool; the pool is
    // compacted when the abandoned slabs outweigh the live entries.
    struct Cell {
        std::uint32_t Offset = 0;
        std::uint32_t Count = 0;
        std::uint32_t Capacity = 0;
    };
    // Objects that touch very many cells are kept once with their cell range, so
    // a damaged frame cannot make the grid explode.
    struct Wide {
        int Value;
        TZybCellRect Rect;
    };
    static constexpr long long WideCellLimit = 256;
    static constexpr std::uint32_t PoolLimit = 0x7fffffffu;

    long long RawCell(double v, int cellSize, int cells) const;
    TZybCellRect LimitRect(TZybCellRect r) const;
    static long long Area(const TZybCellRect& r);
    Cell& CellAt(int column, int row) { return FCells[static_cast<std::size_t>(column) * FRows + row]; }
    const Cell& CellAt(int column, int row) const { return FCells[static_cast<std::size_t>(column) * FRows + row]; }
    void Append(Cell& cell, int value);
    void AddWide(int value, const TZybCellRect& rect);
    void Compact();
    void BuildAll();
    // Orders the query result, whose cell runs start at FRuns.
    void MergeRuns();
    int SourceCount() const;
    // Takes the entry of object `index` from the source.
    void StoreEntry(int index);
    // Sets the entry at `at` with its size and rule.
    void PutEntry(std::size_t at, const TZybIndexEntry& e);
    // The cells a query of the rectangle reads, widened by one on every side.
    TZybCellRect QueryCells(double x1, double y1, double x2, double y2) const;
    void Occupy(const TZybCellRect& r);

    TZybIndexSource FSource;
    bool FActive = false;
    int FCellWidth = 0;
    int FCellHeight = 0;
    int FColumns = 0;
    int FRows = 0;
    std::vector<Cell> FCells;
    std::vector<std::int32_t> FPool;
    std::size_t FGarbage = 0;
    // No value stored in the cells or the wide objects is above this.
    int FTop = -1;
    std::vector<Wide> FWide;
    std::vector<int> FResult;
    std::vector<std::uint64_t> FBits;
    std::vector<std::size_t> FRuns;
    std::vector<int> FScratch;
    std::vector<TZybIndexEntry> FEntries;
    std::vector<double> FSizes;
    std::vector<TZybSizeRule> FRules;
    // Every cell and wide range that was given an object since the last
    // Clear (it never shrinks before then).
    TZybCellRect FOccupied;
};
