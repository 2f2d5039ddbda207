// Which element types ClsArray may move with memmove. Moving bytes is only sound for types whose objects
// do not point into themselves; g++ cannot tell, so each such class of ours opts in beside its declaration:
//     template <> struct ClsRelocatable<ClsString> : std::true_type {};
#pragma once

#include <type_traits>

template <typename T>
struct ClsRelocatable : std::is_trivially_copyable<T> {};

template <typename T>
inline constexpr bool ClsRelocatableV = ClsRelocatable<T>::value;
