#include "core/formats/nodePool.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <sanitizer/asan_interface.h>
#include <utility>

namespace {

constexpr size_t s_chunkBytes = 64 * 1024;
// A block larger than this gets a chunk of its own, so that a long text does not leave most of a shared chunk
// unused behind it.
constexpr size_t s_largestShared = s_chunkBytes / 8;
// Part of a chunk's count of live blocks while a thread still cuts from it, so that the blocks cut so far can all
// be released without freeing the chunk under the thread.
constexpr size_t s_beingCut = size_t(1) << 62;
// Emptied chunks a thread keeps for its next trees (2 MB, a background index of a thousand tiles or a few thousand
// records) instead of handing them back to the heap and asking for them again. Trees up to that size then cost
// the heap nothing, and the heap does not regroup all its small free blocks, as it does whenever a block this
// large is asked for or given back.
constexpr size_t s_spareChunks = 32;

struct Chunk {
    std::atomic<size_t> live;
    size_t bytes; // the whole chunk, this header included
};

// Before every block: where to give it back.
struct Header {
    Chunk* chunk;
};

static_assert(sizeof(Chunk) % ClsNodePool::s_alignment == 0 && sizeof(Header) == ClsNodePool::s_alignment);

// A thread's part of the pool. It needs no destructor, so blocks released by the destructors of other
// thread-local objects, after ThreadExit below has run, still find it.
struct ThreadShare {
    // The chunk being cut, and how many blocks were cut from it.
    Chunk* cutting;
    char* next;
    char* end;
    size_t cut;
    // Releases counted here before they reach their chunk: a tree goes back node after node, nearly always into
    // the chunk of the node before, and one atomic subtraction per run of them costs far less than one per node.
    Chunk* releasing;
    size_t released;
    Chunk* spares[s_spareChunks];
    size_t spareCount;
    bool exited; // from then on chunks go straight back to the heap
};

thread_local ThreadShare t_share;

size_t RoundUp(size_t bytes)
{
    return (bytes + ClsNodePool::s_alignment - 1) & ~(ClsNodePool::s_alignment - 1);
}

Chunk* NewChunk(size_t bytes, size_t live)
{
    void* memory = malloc(bytes);
    if (!memory)
        return nullptr;
    auto* chunk = new (memory) Chunk { { live }, bytes };
    ASAN_POISON_MEMORY_REGION(chunk + 1, bytes - sizeof(Chunk));
    return chunk;
}

void FreeChunk(Chunk* chunk)
{
    ASAN_UNPOISON_MEMORY_REGION(chunk, chunk->bytes);
    chunk->~Chunk();
    free(chunk);
}

// A chunk whose last block came back, on the thread that gave it back.
void Emptied(Chunk* chunk)
{
    ThreadShare& share = t_share;
    if (chunk->bytes != s_chunkBytes || share.exited || share.spareCount == s_spareChunks) {
        FreeChunk(chunk);
        return;
    }
    ASAN_POISON_MEMORY_REGION(chunk + 1, chunk->bytes - sizeof(Chunk));
    share.spares[share.spareCount++] = chunk;
}

void DropLive(Chunk* chunk, size_t count)
{
    // The thread that takes the count to zero frees the chunk; acquire makes the other threads' last writes to
    // its blocks happen before that.
    if (chunk->live.fetch_sub(count, std::memory_order_acq_rel) == count)
        Emptied(chunk);
}

void CountReleases(ThreadShare& share)
{
    if (share.releasing)
        DropLive(std::exchange(share.releasing, nullptr), std::exchange(share.released, 0));
}

// From here on the chunk lives exactly as long as the blocks cut from it that are not released yet.
void Retire(ThreadShare& share)
{
    if (share.cutting)
        DropLive(std::exchange(share.cutting, nullptr), s_beingCut - share.cut);
    share.next = share.end = nullptr;
    share.cut = 0;
}

// Hands what the thread holds of the pool back when it ends.
struct ThreadExit {
    ~ThreadExit()
    {
        ThreadShare& share = t_share;
        CountReleases(share);
        Retire(share);
        share.exited = true;
        while (share.spareCount > 0)
            FreeChunk(share.spares[--share.spareCount]);
    }
};

thread_local ThreadExit t_exit;

bool StartChunk(ThreadShare& share)
{
    // Taking the address makes sure the thread's exit hands its share back.
    static_cast<void>(&t_exit);
    Retire(share);
    Chunk* chunk;
    if (share.spareCount > 0) {
        chunk = share.spares[--share.spareCount];
        chunk->live.store(s_beingCut, std::memory_order_relaxed);
    } else {
        chunk = NewChunk(s_chunkBytes, s_beingCut);
        if (!chunk)
            return false;
    }
    share.cutting = chunk;
    share.next = reinterpret_cast<char*>(chunk + 1);
    share.end = reinterpret_cast<char*>(chunk) + s_chunkBytes;
    return true;
}

// Writes the header at the start of the space and hands out the block behind it.
void* CutBlock(char* space, size_t blockBytes, Chunk* chunk)
{
    ASAN_UNPOISON_MEMORY_REGION(space, sizeof(Header) + blockBytes);
    auto* header = reinterpret_cast<Header*>(space);
    header->chunk = chunk;
    // The header stays poisoned between uses: it is the red zone between a block and the one before it.
    ASAN_POISON_MEMORY_REGION(header, sizeof(Header));
    return header + 1;
}

} // namespace

void* ClsNodePool::Allocate(size_t bytes)
{
    // At least one alignment unit, so that a released block always has a byte whose poisoning can be seen.
    size_t blockBytes = RoundUp(bytes ? bytes : 1);
    ThreadShare& share = t_share;
    // Once the thread's share has been handed back, a chunk it began to cut would never be retired.
    if (blockBytes > s_largestShared || share.exited) {
        Chunk* chunk = NewChunk(sizeof(Chunk) + sizeof(Header) + blockBytes, 1);
        return chunk ? CutBlock(reinterpret_cast<char*>(chunk + 1), blockBytes, chunk) : nullptr;
    }
    size_t spaceBytes = sizeof(Header) + blockBytes;
    if (static_cast<size_t>(share.end - share.next) < spaceBytes && !StartChunk(share))
        return nullptr;
    char* space = share.next;
    share.next += spaceBytes;
    share.cut++;
    return CutBlock(space, blockBytes, share.cutting);
}

void ClsNodePool::Release(void* block, size_t bytes)
{
    if (!block)
        return;
#if defined(__SANITIZE_ADDRESS__) || defined(ADDRESS_SANITIZER)
    // A block released before is poisoned: this read makes AddressSanitizer report the second release where it
    // happens, instead of the chunk being freed early.
    static_cast<void>(*static_cast<char const volatile*>(block));
#endif
    auto* header = static_cast<Header*>(block) - 1;
    ASAN_UNPOISON_MEMORY_REGION(header, sizeof(Header));
    Chunk* chunk = header->chunk;
    ASAN_POISON_MEMORY_REGION(header, sizeof(Header) + RoundUp(bytes ? bytes : 1));
    ThreadShare& share = t_share;
    if (chunk == share.releasing) {
        share.released++;
        return;
    }
    // A block with a chunk of its own goes back at once: that chunk may be large.
    if (chunk->bytes != s_chunkBytes || share.exited) {
        DropLive(chunk, 1);
        return;
    }
    CountReleases(share);
    static_cast<void>(&t_exit);
    share.releasing = chunk;
    share.released = 1;
}

void* ClsPooled::operator new(size_t bytes)
{
    if (void* block = ClsNodePool::Allocate(bytes))
        return block;
    throw std::bad_alloc();
}

ClsPooledText::ClsPooledText(char const* text)
{
    if (text && *text)
        Assign(text, strlen(text));
}

ClsPooledText::ClsPooledText(ClsString const& text)
{
    // Only a string without a buffer counts no piece at all, even with no separator to split at.
    if (text.Count(nullptr) > 0)
        Assign(text, text.Length());
}

ClsPooledText::ClsPooledText(ClsPooledText const& other)
{
    if (other.m_pBlock)
        Assign(other.m_pBlock->bytes, other.m_pBlock->length);
}

ClsPooledText& ClsPooledText::operator=(ClsPooledText const& other)
{
    if (this != &other) {
        if (other.m_pBlock)
            Assign(other.m_pBlock->bytes, other.m_pBlock->length);
        else
            Free();
    }
    return *this;
}

ClsPooledText& ClsPooledText::operator=(ClsPooledText&& other) noexcept
{
    std::swap(m_pBlock, other.m_pBlock);
    return *this;
}

void ClsPooledText::Assign(char const* bytes, size_t length)
{
    Block* block = nullptr;
    if (bytes) {
        block = static_cast<Block*>(ClsNodePool::Allocate(BlockBytes(length)));
        if (block) {
            block->length = length;
            memcpy(block->bytes, bytes, length);
            block->bytes[length] = 0;
        }
    }
    Free();
    m_pBlock = block;
}

void ClsPooledText::Free()
{
    if (m_pBlock)
        ClsNodePool::Release(m_pBlock, BlockBytes(m_pBlock->length));
    m_pBlock = nullptr;
}

bool ClsPooledText::operator==(ClsPooledText const& other) const
{
    size_t length = Length();
    return length == other.Length() && memcmp(static_cast<char const*>(*this), other, length) == 0;
}

bool ClsPooledText::operator==(char const* text) const
{
    return strcmp(*this, text ? text : "") == 0;
}
