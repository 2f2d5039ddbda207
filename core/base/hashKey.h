// The hash that places a key in a ClsMap bucket. It decides the order in which maps are visited, and so
// the member order of every JSON object the program writes: it must never change.
#pragma once

#include <cstdint>
#include <type_traits>

// Integer keys (ids, temporary negative ids) hash to their own value read as unsigned 64-bit.
// Other key types specialise this beside their own declaration (ClsString in core/base/string2.h).
template <typename K> uint64_t HashKey(K const& key)
{
    static_assert(std::is_integral_v<K> || std::is_enum_v<K>, "HashKey needs a specialisation for this key type");
    return static_cast<uint64_t>(key);
}
