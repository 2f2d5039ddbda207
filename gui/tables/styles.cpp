/*
 * Writes the static style fields of the base view, the widgets and two table row kinds from fixed
 * values and one base hue.
 */
#include "gui/tables/styles.h"

#include "gui/tables/tableControlRowView.h"
#include "gui/views/view.h"
#include "gui/widgets/buttonIconTextView.h"
#include "gui/widgets/buttonView.h"
#include "gui/widgets/sliderView.h"
#include "gui/widgets/toggleView.h"

void setStyles()
{
    // Every screen colour is built from this one hue with different second and third components.
    constexpr float hue = 220;
    ClsView::s_main_colour = ClsColour(hue, 0.7f, 1.0f);
    ClsView::s_text_colour = ClsColour(hue, 0.0f, 1.0f);
    ClsView::s_background_colour = ClsColour(hue, 0.1f, 0.1f);
    ClsView::s_modal_background_colour = ClsColour(hue, 0.1f, 0.3f);
    ClsView::s_font_name = "inter-regular.ttf";
    ClsView::s_bold_font_name = "inter-bold.ttf";
    // Widget styles first, then the row spacings, which replace the defaults in
    // tableControlRowView.cpp (toggle gap 10 to 8, slider margin 10 to 9).
    setWidgetStyles();
    ClsTableToggleRowView::s_gap_y = 8;
    ClsTableSliderRowView::s_margin_y = 9;
}

void setWidgetStyles()
{
    ClsButtonView::s_corner = 20;
    ClsButtonView::s_text_size = 16;
    ClsButtonView::s_use_bold_text = false;
    ClsButtonView::s_use_uppercase = false;
    ClsButtonView::s_vertical_adjustment = -2;
    ClsButtonView::s_gap = 12;

    ClsButtonIconTextView::s_corner = 20;
    ClsButtonIconTextView::s_text_size = 16;
    ClsButtonIconTextView::s_use_bold_text = false;
    ClsButtonIconTextView::s_use_uppercase = false;
    ClsButtonIconTextView::s_vertical_adjustment = -4;

    ClsToggleView::s_corner = 20;
    ClsToggleView::s_corner_2 = 20;
    ClsSliderView::s_corner = 20;
    ClsSliderView::s_slider_corner = 20;
    // Reads s_slider_gap as it stands at this call, since this function does not set it.
    ClsSliderView::s_default_slider_size = ClsSliderView::s_slider_gap * 2 + 22;
    ClsSliderView::s_rail_gap = 7;
    ClsSliderView::s_rail_corner = 10;
}
