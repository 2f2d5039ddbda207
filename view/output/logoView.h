// ClsLogoView: the product logo ("logo.png" of the resources folder) scaled to the view. The output window's
// root view shows it in a corner while nothing is presented; the welcome pane and the sign-in screen use it
// too, sizing it by width through GetHeightFromWidth. Loop thread only.
#pragma once

#include "gui/graphics/surface.h"
#include "gui/views/view.h"

class ClsLogoView : public ClsView {
public:
    ClsLogoView() = default;
    ~ClsLogoView() override = default;

    // Loads the picture; a missing or unreadable file leaves the view with nothing to show. The flag has no
    // effect. True.
    bool Init(bool flag);
    bool Free() { return true; }

    // The size that keeps the picture's proportions, truncated; 0 while there is no picture.
    int GetHeightFromWidth(int width) const;
    int GetWidthFromHeight(int height) const;

    // The copy drawn: the picture at the view's size, made at the first draw after a resize.
    ClsSurface const& GetScaled() const { return m_scaled; }

    // Drops the scaled copy, so the next draw scales again.
    bool OnResize(int width, int height) override;
    // Scales the picture to the view once after each resize and draws that copy.
    bool OnDraw(ClsViewDraw& node) override;

private:
    int LogoWidth() const;
    int LogoHeight() const;

    ClsSurface m_logo; // as loaded
    ClsSurface m_scaled; // at the view's size and the display's scale; empty until drawn after a resize
};
