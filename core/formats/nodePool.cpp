#include "core/formats/nodePool.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <sanitizer/asan_interface.h>

namespace {

constexpr size_t s_chunkBytes = 64 * 1024;
// A block larger than this gets a chunk of its own, so that a long text does not leave most of a shared chunk
// unused behind it.
constexpr size_t s_largestShared = s_chunkBytes / 8;
// Part of a chunk's count of live blocks while a thread still cuts from it, so that the blocks cut so far can all
// be released without freeing the chunk under the thread.
constexpr size_t s_beingCut = size_t(1) << 62;

struct Chunk {
    std::atomic<size_t> live;
    size_t bytes; // the whole chunk, this header included
};

// Before every block: where to give it back.
struct Header {
    Chunk* chunk;
};

static_assert(sizeof(Chunk) % ClsNodePool::s_alignment == 0 && sizeof(Header) == ClsNodePool::s_alignment);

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

void DropLive(Chunk* chunk, size_t count)
{
    // The thread that takes the count to zero frees the chunk; acquire makes the other threads' last writes to
    // its blocks happen before that.
    if (chunk->live.fetch_sub(count, std::memory_order_acq_rel) == count)
        FreeChunk(chunk);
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

// The chunk a thread cuts its blocks from.
class Cutter {
public:
    ~Cutter() { Retire(); }

    void* Cut(size_t blockBytes)
    {
        size_t spaceBytes = sizeof(Header) + blockBytes;
        if (static_cast<size_t>(m_pEnd - m_pNext) < spaceBytes && !Start())
            return nullptr;
        char* space = m_pNext;
        m_pNext += spaceBytes;
        m_nCut++;
        return CutBlock(space, blockBytes, m_pChunk);
    }

private:
    bool Start()
    {
        Retire();
        m_pChunk = NewChunk(s_chunkBytes, s_beingCut);
        if (!m_pChunk)
            return false;
        m_pNext = reinterpret_cast<char*>(m_pChunk + 1);
        m_pEnd = reinterpret_cast<char*>(m_pChunk) + s_chunkBytes;
        return true;
    }

    // From here on the chunk lives exactly as long as the blocks cut from it that are not released yet.
    void Retire()
    {
        if (m_pChunk)
            DropLive(m_pChunk, s_beingCut - m_nCut);
        m_pChunk = nullptr;
        m_pNext = m_pEnd = nullptr;
        m_nCut = 0;
    }

    Chunk* m_pChunk = nullptr;
    char* m_pNext = nullptr;
    char* m_pEnd = nullptr;
    size_t m_nCut = 0;
};

thread_local Cutter t_cutter;

} // namespace

void* ClsNodePool::Allocate(size_t bytes)
{
    // At least one alignment unit, so that a released block always has a byte whose poisoning can be seen.
    size_t blockBytes = RoundUp(bytes ? bytes : 1);
    if (blockBytes > s_largestShared) {
        Chunk* chunk = NewChunk(sizeof(Chunk) + sizeof(Header) + blockBytes, 1);
        return chunk ? CutBlock(reinterpret_cast<char*>(chunk + 1), blockBytes, chunk) : nullptr;
    }
    return t_cutter.Cut(blockBytes);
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
    DropLive(chunk, 1);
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
