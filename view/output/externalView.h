// ClsExternalView: the root view of the output window, on the projector or television. It holds the output
// view shrunk about its centre by a zoom factor, so that a screen that crops its edges still shows everything
// (black bars fill the margin), and the product logo in the lower-left corner, which the player fades in
// while nothing is presented. As a display view it carries the window's wishes (shown, monitor, full screen)
// to the output display. The application core owns it by value. Loop thread only.
#pragma once

#include "gui/views/displayView.h"
#include "view/output/logoView.h"
#include "view/output/outputView.h"

class ClsExternalView : public ClsDisplayView {
public:
    static constexpr int kLogoWidth = 200;
    static constexpr int kLogoInset = 15;
    static constexpr int kLogoFadeMs = 1000;

    // The latest made is the one the settings screens reach through GetSingleton.
    ClsExternalView();
    // The children go with it; the tree's links to them are dropped first. Gives up the singleton's place when
    // it holds it.
    ~ClsExternalView() override;

    // The output window's root, held by the application core; null before it is made and after it went.
    static ClsExternalView* GetSingleton() { return s_pSingleton; }

    // Initialises the output view as the external one, loads the logo and lays both out, the logo above the
    // output; the zoom comes from the setting "zoom" (1 when missing). Once, after the database opened. True.
    bool Init();
    bool Free() { return true; }

    // Fades the logo in (show) or out over a second. True.
    bool ShowLogo(bool show);
    // False for a zoom below 0, above 1, not a number or equal to the current one; otherwise lays the
    // children out again.
    bool setZoom(double zoom);
    double GetZoom() const { return m_dZoom; }

    ClsOutputView& GetOutput() { return m_output; }
    ClsLogoView& GetLogo() { return m_logo; }

    bool OnResize(int width, int height) override;
    // The bars beneath the output view, in the margin the zoom leaves.
    bool OnDraw(ClsViewDraw& node) override;

private:
    ClsOutputView m_output;
    ClsLogoView m_logo;
    double m_dZoom = 1.0;

    // Held, not owned: the view itself, from construction to its end.
    static ClsExternalView* s_pSingleton;
};
