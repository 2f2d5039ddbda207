// Memory for the nodes and texts of parse trees: ClsXml nodes, and the members and string values of ClsJson.
// Blocks are cut one after another from 64 KB chunks, so a tree of thousands of nodes costs the heap one call per
// chunk instead of one per node, and lies in memory in the order it was read, the order printing, comparing and
// loading walk it again.
//
// A block is never handed out twice: a chunk goes back to the heap when the last block cut from it is released.
// A block that outlives the rest of its tree therefore keeps its whole chunk; the trees here are read, used and
// dropped (or copied out into records), which makes that a fair price.
//
// Any thread may take blocks, each cutting from a chunk of its own without a lock, and any thread may release a
// block, whichever thread took it. Under AddressSanitizer released blocks, the headers between blocks and the part
// of a chunk not yet cut are poisoned, so using a node after its tree let go of it, releasing it twice or writing
// past its end stops the program with a report.
#pragma once

#include "core/base/relocatable.h"
#include "core/base/string2.h"

#include <cstddef>
#include <new>

class ClsNodePool {
public:
    // Blocks are aligned to this; a type stored in one must not need more.
    static constexpr size_t s_alignment = 8;

    // A block of at least bytes bytes, null when the heap is exhausted.
    static void* Allocate(size_t bytes);
    // Gives back a block Allocate handed out, with the size it was asked for. Null is ignored.
    static void Release(void* block, size_t bytes);
};

// The class-level allocation functions of a type whose objects live in the pool: `new` and `delete` of such a
// type, and of types derived from it, take and give back pooled blocks.
class ClsPooled {
public:
    // Throws std::bad_alloc when the heap is exhausted, as the global operator new would.
    static void* operator new(size_t bytes);
    static void* operator new(size_t bytes, std::nothrow_t const&) noexcept { return ClsNodePool::Allocate(bytes); }
    static void operator delete(void* block, size_t bytes) noexcept { ClsNodePool::Release(block, bytes); }
};

// A text in one pooled block (its length, its bytes and a terminator): the string value of a ClsJson. Like a
// ClsString it may hold no text at all, which reads as the empty text but is kept apart from an empty one through
// copies, since a ClsString made from it shows the difference (Split gives no piece for no text).
class ClsPooledText {
public:
    ClsPooledText() = default;
    // Exactly length bytes; null bytes give no text.
    ClsPooledText(char const* bytes, size_t length) { Assign(bytes, length); }
    // As ClsString's: a null pointer or an empty text gives no text.
    explicit ClsPooledText(char const* text);
    // No text when the string has no buffer, as a copy of the string would have none.
    explicit ClsPooledText(ClsString const& text);
    ClsPooledText(ClsPooledText const& other);
    ClsPooledText(ClsPooledText&& other) noexcept
        : m_pBlock(other.m_pBlock)
    {
        other.m_pBlock = nullptr;
    }
    ~ClsPooledText() { Free(); }
    ClsPooledText& operator=(ClsPooledText const& other);
    ClsPooledText& operator=(ClsPooledText&& other) noexcept;

    // On failure to allocate the text is left without any.
    void Assign(char const* bytes, size_t length);
    void Free();

    bool HasText() const { return m_pBlock != nullptr; }
    operator char const*() const { return m_pBlock ? m_pBlock->bytes : ""; }
    size_t Length() const { return m_pBlock ? m_pBlock->length : 0; }
    ClsString ToString() const { return m_pBlock ? ClsString(m_pBlock->bytes, m_pBlock->length) : ClsString(); }

    // Byte equality; no text equals the empty text, as with ClsString.
    bool operator==(ClsPooledText const& other) const;
    // Declared so that a comparison with a literal compares bytes, not the pointers the conversion would give.
    bool operator==(char const* text) const;

private:
    struct Block {
        size_t length;
        char bytes[1]; // length bytes and the terminator
    };
    static size_t BlockBytes(size_t length) { return offsetof(Block, bytes) + length + 1; }

    Block* m_pBlock = nullptr; // owned
};

template <> struct ClsRelocatable<ClsPooledText> : std::true_type {
};
