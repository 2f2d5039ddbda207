// ClsToggleView: a segmented control whose segments share the view's width in proportion to their texts; a
// click selects a segment and the selection slides there. The toggle rows use it with its two segments "On"
// and "Off"; the owner reads m_value after the callback. Loop thread only.
#pragma once

#include "core/base/array.h"
#include "gui/graphics/colour.h"
#include "gui/graphics/displayFont.h"
#include "gui/views/view.h"
#include "gui/views/widgetCallback.h"

class ClsToggleView : public ClsView {
public:
    struct Item {
        ClsFontString text;
        ClsColour colour; // the selection's, while this segment is selected
        ClsColour textColour; // the text's, while selected
    };

    ClsToggleView() = default;

    // Loads the font and makes the segments "On" and "Off", with "Off" selected. True.
    bool Init();
    bool Free() { return true; }
    bool SetCallback(ClsPointer<ClsView> target, ClsViewCallback callback);
    bool SetValue(unsigned long value);
    // Grows the segments to reach n when needed.
    bool SetItem(unsigned long n, ClsString const& text, ClsColour const& colour);
    // New segments are empty.
    bool SetCount(unsigned long count);
    bool Rescale(bool animate);

    ClsAnimatedValue const& GetHighlightLeft() const { return m_highlightLeft; }
    ClsAnimatedValue const& GetHighlightRight() const { return m_highlightRight; }
    size_t GetCount() const { return m_items.GetCount(); }
    Item const& GetItem(size_t index) const { return m_items[index]; }
    // A segment's share of the width.
    double SegmentWidth(size_t index) const;

    bool OnDraw(ClsViewDraw& node) override;
    bool OnResize(int width, int height) override;
    bool IsClickable(int x, int y) override;
    // Selects the segment under x and calls the callback, also for the segment already selected; a click past
    // the last segment does nothing.
    bool OnClick(int x, int y) override;

    static int s_text_size;
    static int s_gap;
    static float s_background_darker;
    static int s_corner;
    static int s_corner_2;

    // The selected segment; owners read it after the callback.
    unsigned long m_value = 0;

private:
    double TextTotal() const;

    ClsArray<Item> m_items;
    ClsAnimatedValue m_highlightLeft;
    ClsAnimatedValue m_highlightRight;
    double m_scale = 0;
    ClsDisplayFont m_font;
    ClsWidgetCallback m_callback;
};

// Its parts move bytewise as they are: no part points into the item.
template <> struct ClsRelocatable<ClsToggleView::Item> : std::true_type {
};
