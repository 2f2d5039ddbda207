// Saving the process-wide widget statics (the style values of widgets and table rows, the theme, the modal host, the
// resources folder) so that a test may change them, the start-up style included, and leave the defaults to the next:
// each Save... returns an object that writes the copies back when it goes. Tests of widgets, tables and screens hold
// one.
#pragma once

#include "core/base/directories.h"
#include "gui/tables/tableControlRowView.h"
#include "gui/views/view.h"
#include "gui/widgets/buttonIconTextView.h"
#include "gui/widgets/buttonView.h"
#include "gui/widgets/iconView.h"
#include "gui/widgets/popupMenuView.h"
#include "gui/widgets/sliderView.h"
#include "gui/widgets/spinnerView.h"
#include "gui/widgets/toggleView.h"

#include <memory>
#include <tuple>

// Copies of the statics given, written back when it goes.
template <typename... Values> class SavedStatics {
public:
    explicit SavedStatics(Values&... values)
        : m_references(values...)
        , m_copies(values...)
    {
    }
    ~SavedStatics() { m_references = m_copies; }
    SavedStatics(SavedStatics const&) = delete;
    SavedStatics& operator=(SavedStatics const&) = delete;

private:
    std::tuple<Values&...> m_references;
    std::tuple<Values...> m_copies;
};

template <typename... Values> auto SaveStatics(Values&... values)
{
    return std::make_unique<SavedStatics<Values...>>(values...);
}

inline auto SaveWidgetStatics()
{
    using B = ClsButtonView;
    using I = ClsButtonIconTextView;
    return SaveStatics(B::s_use_bold_text, B::s_text_size, B::s_icon_size, B::s_corner, B::s_gap, B::s_icon_gap,
        B::s_use_uppercase, B::s_vertical_adjustment, B::s_icon_vertical_adjustment, B::s_stroke, B::s_icon_font_name,
        I::s_use_bold_text, I::s_text_size, I::s_corner, I::s_gap, I::s_selected_width, I::s_use_uppercase,
        I::s_disabled_background_darker, I::s_disabled_text_darker, I::s_vertical_adjustment, I::s_stroke,
        ClsIconView::s_corner, ClsView::s_main_colour, ClsView::s_text_colour, ClsView::s_background_colour,
        ClsView::s_modal_background_colour, ClsView::s_font_name, ClsView::s_bold_font_name,
        ClsView::s_use_rounded_corners, ClsView::s_pDefaultModal, g_directoryResource);
}

inline auto SaveControlStatics()
{
    using S = ClsSliderView;
    using T = ClsToggleView;
    using P = ClsPopupMenuView;
    return SaveStatics(S::s_corner, S::s_rail_gap, S::s_rail_height, S::s_rail_corner, S::s_slider_gap,
        S::s_default_slider_size, S::s_slider_corner, S::s_slider_darker, T::s_text_size, T::s_gap,
        T::s_background_darker, T::s_corner, T::s_corner_2, ClsSpinnerView::s_radius, ClsSpinnerView::s_size,
        ClsSpinnerView::s_speed, ClsSpinnerView::s_count, P::s_text_size, P::s_row_height, P::s_separator_height,
        P::s_horizontal_margin, P::s_screen_margin, P::s_corner, P::s_min_width, ClsTableToggleRowView::s_gap_y,
        ClsTableSliderRowView::s_margin_y);
}
