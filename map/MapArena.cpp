#include "map/MapArena.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace {

constexpr size_t kHugePage = size_t(2) << 20;
// Below this a chunk is plain heap memory: a small map would otherwise hold
// whole huge pages for a few objects.
constexpr size_t kHugeChunk = 4 * kHugePage;
constexpr size_t kSmallestChunk = size_t(64) << 10;

size_t roundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }

} // namespace

void AdviseHugePages(void* data, size_t bytes)
{
#ifdef MADV_HUGEPAGE
    if (bytes < kHugeChunk)
        return;
    const auto begin = reinterpret_cast<uintptr_t>(data);
    const uintptr_t first = roundUp(begin, kHugePage);
    const uintptr_t last = (begin + bytes) / kHugePage * kHugePage;
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

TZybMapArena::TZybMapArena(size_t expectedBytes) : FNextChunk(std::max(expectedBytes, kSmallestChunk)) {}

void* TZybMapArena::AllocateInNewChunk(size_t bytes)
{
    if (bytes > SIZE_MAX / 4)
        throw std::bad_alloc();
    size_t size = std::max(bytes, FNextChunk);
    const bool huge = size >= kHugeChunk;
    size = roundUp(size, huge ? kHugePage : 64);
    const std::align_val_t chunkAlign{huge ? kHugePage : alignof(std::max_align_t)};
    FChunks.push_back(TChunk(static_cast<std::byte*>(::operator new[](size, chunkAlign)), TChunkFree{chunkAlign}));
    std::byte* p = FChunks.back().get();
    if (huge)
        AdviseHugePages(p, size);
    FEnd = p + size;
    FReserved += size;
    // Doubling stops at a gigabyte a chunk.
    FNextChunk = std::min(size * 2, std::max(size, size_t(1) << 30));
    // A chunk starts at an alignment no block exceeds.
    FNext = p + bytes;
    FUsed += bytes;
    return p;
}
