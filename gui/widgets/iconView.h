// ClsIconView: one glyph of an icon font, as tall as the view, optionally on a coloured square; clickable
// through the widget callback, with a white highlight while the pointer is over it. Loop thread only.
#pragma once

#include "gui/graphics/colour.h"
#include "gui/graphics/displayFont.h"
#include "gui/widgets/pressableView.h"

class ClsIconView : public ClsPressableView<ClsView> {
public:
    ClsIconView();

    // Loads the icon font from the resources folder at 20 pixels until the view is sized. True.
    bool Init(ClsString const& fontFile);
    bool SetIcon(int codePoint);
    // The glyph's code point; 0 before SetIcon.
    unsigned long GetIcon() const;
    bool SetForeground(ClsColour const& colour);
    // Also shows the square again.
    bool SetBackground(ClsColour const& colour);
    // Drops the square; the glyph takes the square's colour.
    bool ClearBackground();
    bool SetCallback(ClsPointer<ClsView> target, ClsViewCallback callback);
    bool Free() { return true; }

    bool OnDraw(ClsViewDraw& node) override;
    bool OnDraw2(ClsViewDraw& node) override;
    // The glyph follows the view's height.
    bool OnResize(int width, int height) override;
    // Calls the callback without a flash.
    bool OnClick(int x, int y) override;

    static int s_corner;

private:
    void AddGlyph(ClsViewDraw& node, ClsColour const& colour, ClsAnimatedValue const& alpha) const;

    ClsDisplayFont m_iconFont;
    ClsColour m_foreground;
    ClsColour m_background;
    bool m_bHasBackground = true;
    ClsFontString m_icon;
};
