// ClsEmptyView: the welcome pane the live screen shows while its playing list is empty. For now it shows the
// product logo alone, placed where the pane puts it for a signed-in operator: the sign-in, sign-up and
// feedback buttons come with the account screens. The live screen owns it by value. Loop thread only.
#pragma once

#include "gui/views/view.h"
#include "view/output/logoView.h"

class ClsEmptyView : public ClsView {
public:
    ClsEmptyView() = default;
    // The logo is a member the tree must not keep a link to.
    ~ClsEmptyView() override;

    // Loads the logo and adds it. True.
    bool Init();
    bool Free();

    ClsLogoView const& GetLogo() const { return m_logo; }

    // The window's background over the whole pane.
    bool OnDraw(ClsViewDraw& node) override;
    // The logo 180 wide, centred across and, with the room its buttons would take, down the pane. True.
    bool OnResize(int width, int height) override;

private:
    ClsLogoView m_logo;
};
