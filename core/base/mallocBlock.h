// ClsMallocPtr<T>: a block from malloc held by a std::unique_ptr that gives it back with free. For the blocks
// that pass between the program and C libraries, or through interfaces that hand over malloc'd memory by
// contract (a whole file's contents, message bodies).
#pragma once

#include <cstdlib>
#include <memory>

struct ClsFreeBlock {
    void operator()(void* block) const { free(block); }
};

template <typename T> using ClsMallocPtr = std::unique_ptr<T, ClsFreeBlock>;
