// ClsPressableView: what the views a pointer presses share (the buttons, the icon, the tab buttons). A hot
// level, the alpha of a highlight that fades in while the pointer is over an enabled view and out when it
// leaves; the callback whose presence enables the view (target and handler set, the target alive); and the
// press, which flashes the highlight and calls the callback with the view as sender. A class that differs
// (the icon presses without a flash, the tab button lights up without a callback) overrides that one virtual.
// A template over the view base, since the buttons take the keyboard focus and the icon and the tab buttons
// do not; both forms are compiled once, in pressableView.cpp. Loop thread only.
#pragma once

#include "gui/graphics/animatedValue.h"
#include "gui/views/focusView.h"
#include "gui/views/view.h"
#include "gui/views/widgetCallback.h"

class ClsViewDraw;

template <typename Base> class ClsPressableView : public Base {
public:
    bool IsEnabled() const { return m_callback.IsSet(); }
    ClsAnimatedValue const& GetHotLevel() const { return m_hotLevel; }

    // Enabled: the highlight fades in. True.
    bool OnHot() override;
    // The highlight fades out, also when the target went while the pointer was over the view, so none is left
    // behind; on a view no longer shown it goes at once. True.
    bool OnCool() override;
    // Taken off the screen, the view keeps no highlight for wherever it shows next.
    bool OnShow(bool shown) override;
    // Whether enabled.
    bool IsClickable(int x, int y) override;
    // Press and its result.
    bool OnClick(int x, int y) override;

protected:
    // hoverLevel: the highlight's alpha while the pointer is over the view, 0-255.
    explicit ClsPressableView(int hoverLevel);

    // Takes the pair; a null callback fades the highlight out. Whether the pair changed; the view is then
    // marked changed.
    bool ChangeCallback(ClsPointer<ClsView> target, ClsViewCallback callback);
    // Fades the highlight in and marks the view changed.
    void Highlight();
    // The highlight drops to 0 and, while the pointer is over the view, fades back in, so the press shows.
    void Flash();
    // Enabled: Flash, then CallBack and its result. True when not enabled.
    bool Press();
    // Calls the callback with a counted copy of the view as sender; its result, or true when not enabled.
    bool CallBack() const;
    // The hot level as of now, for a highlight node to copy with its running fade. The view's own value is
    // advanced so the fades that ended are dropped: nothing else advances it, and every hover adds two.
    ClsAnimatedValue const& CurrentHotLevel();
    // The buttons' highlight: a rounded rectangle over the whole view in the default text colour, with the
    // hot level as alpha. Whether the level still moves.
    bool AddHighlight(ClsViewDraw& node, int corner);

    ClsAnimatedValue m_hotLevel; // 0 to the hover level
    ClsWidgetCallback m_callback;

private:
    int m_nHoverLevel;
};

extern template class ClsPressableView<ClsView>;
extern template class ClsPressableView<ClsFocusView>;
