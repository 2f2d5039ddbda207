// ClsButtonIconTextView: a focusable button that shows an icon beside its title, draws itself darker while it
// has no callback, and can be selected, which rings it in its text colour and stops its hover highlight. Part
// of the widget set with its style values; loop thread only.
#pragma once

#include "gui/graphics/colour.h"
#include "gui/graphics/displayFont.h"
#include "gui/widgets/pressableView.h"

class ClsButtonIconTextView : public ClsPressableView<ClsFocusView> {
public:
    ClsButtonIconTextView();

    // The title font as ClsButtonView's with this class's style, the icon font from the file at iconSize.
    bool Init(ClsString const& iconFontFile, int iconSize);
    bool SetColour(ClsColour const& colour);
    bool SetTextColour(ClsColour const& colour);
    bool SetTitle(ClsString const& title);
    // The glyph and its offset from the centred place.
    bool SetIcon(int codePoint, int dx, int dy);
    bool SetIconSize(int size);
    bool SetCallback(ClsPointer<ClsView> target, ClsViewCallback callback);
    bool SetSelected(bool selected);
    // Used from the next colour or callback change on.
    void SetDisabledDarker(float amount) { m_fDisabledDarker = amount; }
    void SetDisabledTextDarker(float amount) { m_fDisabledTextDarker = amount; }
    int MinWidth() const;
    bool SetWidthToFit(int height);
    // Flashes the highlight and calls the callback; true when not enabled.
    bool Activate();

    ClsAnimatedValue const& GetSelectedLevel() const { return m_selectedLevel; }
    ClsColour const& GetShownColour() const { return m_shownColour; }
    ClsColour const& GetShownTextColour() const { return m_shownTextColour; }

    bool OnDraw(ClsViewDraw& node) override;
    bool OnDraw2(ClsViewDraw& node) override;
    bool OnResize(int width, int height) override;
    // As every pressable view's, but not while selected.
    bool OnHot() override;
    // Return presses the button; Tab and Shift+Tab move the focus on. A click does not take the focus.
    bool OnKey(eKey key, bool shift, bool control) override;

    static bool s_use_bold_text;
    static int s_text_size;
    static int s_corner;
    static int s_gap;
    // The width of the selection ring.
    static int s_selected_width;
    static bool s_use_uppercase;
    static float s_disabled_background_darker;
    static float s_disabled_text_darker;
    static int s_vertical_adjustment;
    static int s_stroke;

private:
    // The shown colours head for the set ones while enabled, else for their darker forms.
    void ShowColours(int ms);

    ClsDisplayFont m_textFont;
    ClsDisplayFont m_iconFont;
    ClsFontString m_title;
    ClsFontString m_icon;
    int m_nIconX = 0;
    int m_nIconY = 0;
    ClsColour m_colour;
    ClsColour m_textColour;
    ClsColour m_shownColour;
    ClsColour m_shownTextColour;
    ClsAnimatedValue m_selectedLevel; // 0 not selected, 255 selected
    float m_fDisabledDarker;
    float m_fDisabledTextDarker;
};
