// What changed between two draw trees of one window: a display draws a new tree only where its picture can
// differ from the last tree's, so a key that restyles two rows of a list redraws those rows, not the window.
//
// Each view node of a tree is outlined as its area on the window (its bounds within its ancestors') and a
// print of everything its own leaves and its values draw with. Two trees of the same shape are compared area
// by area: where a view's print or area differs, both its old and its new area are redrawn. A node that
// cannot say what it draws (a picture, a video, anything still animating) counts as changed every time; two
// trees of different shapes differ everywhere.
#pragma once

#include "gui/graphics/rect.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

class ClsAnimatedValue;
class ClsColour;
class ClsDraw;
class ClsString;

// A running FNV-1a hash of the values a node draws with.
class ClsDrawPrint {
public:
    template <typename Value> void Mix(Value const& value)
    {
        static_assert(std::is_trivially_copyable_v<Value>, "values are mixed by their bytes");
        unsigned char bytes[sizeof(Value)];
        std::memcpy(bytes, &value, sizeof(Value));
        MixBytes(bytes, sizeof(Value));
    }
    void MixBytes(void const* data, size_t size);
    void Mix(ClsString const& text);
    // False, mixing nothing, while the value or colour still animates: where it will be is not what it draws.
    bool Mix(ClsAnimatedValue const& value);
    bool Mix(ClsColour const& colour);
    uint64_t Value() const { return m_nHash; }

private:
    uint64_t m_nHash = 1469598103934665603ull;
};

// One view node on the window.
struct ClsDrawArea {
    ClsRect area; // window coordinates, within its ancestors' bounds; empty when none of it shows
    uint64_t print = 0;
    bool known = true; // false: counts as changed
};

// The view nodes of a tree in drawing order, parents before their children. The root is a view node at the
// window's corner.
std::vector<ClsDrawArea> OutlineTree(ClsDraw& root);
// The part of window whose picture may differ between the trees outlined: empty when none, the window when
// their shapes differ.
ClsRect TreeDamage(
    std::vector<ClsDrawArea> const& before, std::vector<ClsDrawArea> const& after, ClsRect const& window);
