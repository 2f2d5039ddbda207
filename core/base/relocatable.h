// Which element types ClsArray may move with memmove. Moving bytes is only sound for types whose objects
// do not point into themselves; g++ cannot tell, so each such class of ours opts in beside its declaration:
//     template <> struct ClsRelocatable<ClsString> : std::true_type {};
#pragma once

#include <cstring>
#include <type_traits>

template <typename T> struct ClsRelocatable : std::is_trivially_copyable<T> {
};

template <typename T> inline constexpr bool ClsRelocatableV = ClsRelocatable<T>::value;

// Exchanges two objects bytewise: the move of the containers, which have none of their own. Sound for exactly
// the types the trait vouches for, since neither object points into itself.
template <typename T> void SwapRelocatable(T& a, T& b)
{
    static_assert(ClsRelocatableV<T>, "only relocatable types may be exchanged bytewise");
    alignas(T) unsigned char held[sizeof(T)];
    memcpy(held, static_cast<void*>(&a), sizeof(T));
    memcpy(static_cast<void*>(&a), static_cast<void*>(&b), sizeof(T));
    memcpy(static_cast<void*>(&b), held, sizeof(T));
}
