#pragma once
// Memory for the blocks of one loaded map (shapes, addresses, extra blocks),
// taken in a few large chunks and given back only when the arena ends.
//
// The map reader hands out each block as a shared_ptr that aliases the
// arena's own: every holder of a block (the listed record, the edit buffer, a
// copy in another list) keeps the whole arena alive, so no block is ever read
// after it was freed, and a load makes no allocation per object. What the
// arena holds is never destroyed one by one: it takes only blocks that need
// no destructor, and point sequences that keep every point they grow to in
// the same arena (TZybPoints).
//
// Chunks of several megabytes are aligned and advised for huge pages, so a
// first load faults its memory in a few large pages instead of thousands of
// small ones. Used from the GUI thread only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

class TZybMapArena {
public:
    // The first chunk takes `expectedBytes` (what the stream still holds
    // bounds what its blocks need); later chunks double.
    explicit TZybMapArena(size_t expectedBytes = 0);
    TZybMapArena(const TZybMapArena&) = delete;
    TZybMapArena& operator=(const TZybMapArena&) = delete;

    // Room for `bytes` at a multiple of `align` (a power of two up to 16).
    void* Allocate(size_t bytes, size_t align)
    {
        const size_t pad = (align - reinterpret_cast<uintptr_t>(FNext)) & (align - 1);
        if (!FNext || pad > size_t(FEnd - FNext) || bytes > size_t(FEnd - FNext) - pad)
            return AllocateInNewChunk(bytes);
        std::byte* p = FNext + pad;
        FNext = p + bytes;
        FUsed += pad + bytes;
        return p;
    }

    template <class T, class... A>
    T* New(A&&... args)
    {
        static_assert(std::is_trivially_destructible_v<T>, "the arena never runs destructors");
        return ::new (Allocate(sizeof(T), alignof(T))) T(std::forward<A>(args)...);
    }

    // Bytes handed out and bytes the chunks hold.
    size_t Used() const { return FUsed; }
    size_t Reserved() const { return FReserved; }

private:
    struct TChunkFree {
        std::align_val_t Align;
        void operator()(std::byte* p) const { ::operator delete[](p, Align); }
    };
    using TChunk = std::unique_ptr<std::byte[], TChunkFree>;

    void* AllocateInNewChunk(size_t bytes);

    std::vector<TChunk> FChunks;
    std::byte* FNext = nullptr;
    std::byte* FEnd = nullptr;
    size_t FNextChunk;
    size_t FUsed = 0;
    size_t FReserved = 0;
};

// Advises the whole huge pages inside [data, data + bytes) for memory about to
// be filled for the first time (a large list's reserved buffer); a hint the
// system may ignore, and nothing for less than a few huge pages.
void AdviseHugePages(void* data, size_t bytes);
