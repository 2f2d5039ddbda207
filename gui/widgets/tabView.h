// ClsTabView: the bottom tab bar that switches between content views, as the operator window's prepare screen
// uses it. Each tab has a ClsTabButtonView (a picture over a small title) and a content view; the buttons
// share the bar's width in proportion to their weights, the selected tab's content fills the view above the
// bar, and a white selection bar slides along the bar's top edge to the selected button. The bar sits above
// the display's bottom safe-area inset. Loop thread only.
#pragma once

#include "core/base/array.h"
#include "gui/graphics/displayFont.h"
#include "gui/graphics/surface.h"
#include "gui/views/view.h"
#include "gui/widgets/pressableView.h"

// Pressable in look only: it has no callback, so it is never clickable, and the tab view takes the clicks.
class ClsTabButtonView : public ClsPressableView<ClsView> {
public:
    ClsTabButtonView();

    // Reads the PNG picture and recolours it to the default text colour, keeping its alpha, then loads the
    // title font. False, leaving the button without picture and title, when the picture cannot be read.
    bool Init(ClsString const& iconFile, ClsString const& title);
    bool Free() { return true; }
    // Only kept: the tab view reads it to place the selection bar.
    void SetSelected(bool selected) { m_bSelected = selected; }
    bool IsSelected() const { return m_bSelected; }
    bool HasPicture() const;
    ClsString const& GetTitle() const { return m_title.GetText(); }

    bool OnDraw(ClsViewDraw& node) override;
    bool OnDraw2(ClsViewDraw& node) override;
    bool OnResize(int width, int height) override;
    // Lights up without a callback.
    bool OnHot() override;

    static int s_text_size;
    // The picture sits s_y_1 above the centre; the title's top s_y_1 + s_y_2 above the bottom.
    static int s_y_1;
    static int s_y_2;

private:
    ClsSurface m_icon;
    ClsDisplayFont m_font;
    ClsFontString m_title;
    bool m_bSelected = false;
};

class ClsTabView : public ClsView {
public:
    struct Tab {
        ClsPointer<ClsTabButtonView> button;
        ClsPointer<ClsView> content;
        double weight = 0;
    };

    ClsTabView() = default;
    ~ClsTabView() override;

    bool Init() { return true; }
    // Lets go of every tab's button and content.
    bool Free();
    // A tab whose picture cannot be read still gets its button, without picture or title.
    bool AddTab(ClsString const& iconFile, ClsString const& title, ClsPointer<ClsView> content, double weight);
    // Shows the tab's content and slides the bar to its button; an index past the last tab shows none.
    bool SelectTab(unsigned long index);

    unsigned long GetTabCount() const { return m_tabs.GetCount(); }
    Tab const& GetTab(unsigned long index) const { return m_tabs[index]; }
    ClsAnimatedValue const& GetBarLeft() const { return m_barLeft; }
    ClsAnimatedValue const& GetBarRight() const { return m_barRight; }
    int GetBottomInset() const { return m_nBottomInset; }

    // Takes the bottom safe-area inset of the display it is shown on.
    bool OnShow(bool shown) override;
    bool OnDraw(ClsViewDraw& node) override;
    bool OnResize(int width, int height) override;
    bool IsClickable(int x, int y) override;
    // Selects the tab under the point, the selected one too; always true.
    bool OnClick(int x, int y) override;

    static int s_height;
    static int s_bar_height;

private:
    // Tab i's left edge and width at the given view width.
    void TabSpan(unsigned long index, int width, int& x, int& w) const;
    // Places every button, and every content when placeContents, at the given size.
    void Layout(int width, int height, bool placeContents);
    void SetBar(int left, int right, int ms);
    // The tab whose button is under the point, or -1.
    long HitTab(int x, int y) const;

    ClsArray<Tab> m_tabs;
    ClsAnimatedValue m_barLeft;
    ClsAnimatedValue m_barRight;
    double m_fTotalWeight = 0;
    int m_nBottomInset = 0;
};

template <> struct ClsRelocatable<ClsTabView::Tab> : std::true_type {
};
