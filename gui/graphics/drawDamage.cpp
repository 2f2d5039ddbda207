/*
 * Outlines draw trees into per-view areas and prints, and compares two such outlines. Outline
 * walks view nodes depth first and appends each view's slot before visiting its descendants, so
 * entries of two trees of the same shape line up index by index. The print is filled in after the
 * children have been walked. Leaves mix their type's hash and then their values, while a child
 * view mixes only a marker because it has its own entry.
 */
#include "gui/graphics/drawDamage.h"

#include "core/base/string2.h"
#include "gui/graphics/animatedValue.h"
#include "gui/graphics/colour.h"
#include "gui/graphics/draw.h"

#include <typeinfo>

void ClsDrawPrint::MixBytes(void const* data, size_t size)
{
    auto const* bytes = static_cast<unsigned char const*>(data);
    // FNV-1a step: xor in the byte, then multiply by the 64-bit FNV prime, wrapping modulo 2^64.
    for (size_t i = 0; i < size; i++)
        m_nHash = (m_nHash ^ bytes[i]) * 1099511628211ull;
}

void ClsDrawPrint::Mix(ClsString const& text)
{
    size_t const length = text.Length();
    // Mixing the length first keeps adjacent strings apart, so "ab" then "c" prints differently
    // from "a" then "bc".
    Mix(length);
    if (length > 0)
        MixBytes(static_cast<char const*>(text), length);
}

bool ClsDrawPrint::Mix(ClsAnimatedValue const& value)
{
    if (!value.IsFinished())
        return false;
    Mix(value.CurrentValue());
    return true;
}

bool ClsDrawPrint::Mix(ClsColour const& colour)
{
    if (colour.IsAnimating())
        return false;
    Mix(colourRGB(colour));
    return true;
}

namespace {

// A child view's place among its parent's leaves, and each leaf's kind, are part of the parent's print.
constexpr unsigned char s_nChildView = 1;

void Outline(ClsViewDraw& node, int originX, int originY, ClsRect const& within, std::vector<ClsDrawArea>& areas)
{
    int x, y, width, height;
    node.Size(x, y, width, height);
    x += originX;
    y += originY;
    ClsRect area(x, y, x + width, y + height);
    if (width <= 0 || height <= 0 || !area.Intersection(within))
        area.Clear();
    size_t const index = areas.size();
    // The slot is pushed before the recursion so that a parent's index precedes its children's;
    // its print and known flag are written once the children are done.
    areas.push_back(ClsDrawArea { area, 0, true });
    ClsDrawPrint print;
    bool known = node.Fingerprint(print);
    for (ClsDraw* child : node.GetChildren()) {
        if (auto* view = dynamic_cast<ClsViewDraw*>(child)) {
            print.Mix(s_nChildView);
            Outline(*view, x, y, area, areas);
        } else {
            print.Mix(typeid(*child).hash_code());
            // Fingerprint is called before the && so that every leaf is still mixed after an
            // earlier leaf has answered false.
            known = child->Fingerprint(print) && known;
        }
    }
    areas[index].print = print.Value();
    areas[index].known = known;
}

} // namespace

std::vector<ClsDrawArea> OutlineTree(ClsDraw& root)
{
    std::vector<ClsDrawArea> areas;
    if (auto* view = dynamic_cast<ClsViewDraw*>(&root)) {
        int x, y, width, height;
        view->Size(x, y, width, height);
        Outline(*view, 0, 0, ClsRect(x, y, x + width, y + height), areas);
    } else {
        areas.push_back(ClsDrawArea { ClsRect(), 0, false });
    }
    return areas;
}

ClsRect TreeDamage(std::vector<ClsDrawArea> const& before, std::vector<ClsDrawArea> const& after, ClsRect const& window)
{
    // A different count means a different shape. An empty outline has nothing to compare. Both
    // cases redraw the whole window.
    if (before.size() != after.size() || before.empty())
        return window;
    ClsRect damage;
    for (size_t i = 0; i < after.size(); i++) {
        ClsDrawArea const& old = before[i];
        ClsDrawArea const& now = after[i];
        if (old.known && now.known && old.print == now.print && old.area == now.area)
            continue;
        // Both areas are taken, so whatever a view moved away from is drawn again as well as where
        // it now is.
        damage.Union(old.area);
        damage.Union(now.area);
    }
    // The damage is limited to the window; it is empty when nothing changed or when the change
    // lies wholly outside the window.
    if (damage.IsEmpty() || !damage.Intersection(window))
        return ClsRect();
    return damage;
}
