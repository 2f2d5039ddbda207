// ClsPopupMenuView: a small context menu of items and separators, drawn as a rounded panel beside a point of
// another view. Shown, it covers the whole root view as a modal, so it sees every click until one dismisses
// it: a click on an enabled item dismisses the menu and calls that item's handler with the menu as sender
// (the handler reads m_nChosenId), any other click only dismisses it. Loop thread only.
#pragma once

#include "core/base/array.h"
#include "gui/graphics/displayFont.h"
#include "gui/views/view.h"
#include "gui/views/widgetCallback.h"

class ClsPopupMenuView : public ClsView {
public:
    struct Item {
        int id = 0; // the caller's code; 0 for a separator
        ClsString text;
        ClsWidgetCallback callback;
        bool enabled = false;
        bool separator = false;
    };

    // A menu that already holds its own pointer, hidden until Show.
    static ClsPointer<ClsPopupMenuView> Create();
    ClsPopupMenuView();

    // Enabled only when asked and both target and callback are given. True.
    bool AddItem(int id, ClsString const& text, ClsPointer<ClsView> target, ClsViewCallback callback, bool enabled);
    bool AddSeparator();
    void UpdateSize();
    int MenuHeight() const;
    // The index of the choosable item under the point, or -1.
    int ItemAt(int x, int y) const;
    // Opens the panel at the point of the anchor, kept inside the root view; a menu already up moves there.
    // False when nothing was shown.
    bool Show(ClsPointer<ClsView> anchor, int x, int y);
    bool Dismiss();

    int GetMenuX() const { return m_nMenuX; }
    int GetMenuY() const { return m_nMenuY; }
    int GetMenuWidth() const { return m_nMenuWidth; }
    int GetHotItem() const { return m_nHotItem; }

    bool OnDraw(ClsViewDraw& node) override;
    bool OnResize(int width, int height) override;
    bool OnMouseMove(int x, int y) override;
    bool IsClickable(int x, int y) override;
    bool OnClick(int x, int y) override;
    bool OnSetCursor(int x, int y, eCursor& cursor) override;
    bool ModalIsCentered() const override;
    bool ModalShadesParent() const override;
    bool ModalFillsParent() const override;

    static int s_text_size;
    static int s_row_height;
    static int s_separator_height;
    static int s_horizontal_margin;
    static int s_screen_margin;
    static int s_corner;
    static int s_min_width;

    // The id of the item chosen last.
    int m_nChosenId = 0;

private:
    // Keeps the panel of height h inside a root of that size.
    void KeepInside(int rootWidth, int rootHeight, int h);

    ClsDisplayFont m_font;
    ClsArray<Item> m_items;
    int m_nMenuX = 0;
    int m_nMenuY = 0;
    int m_nMenuWidth;
    int m_nHotItem = -1;
};

template <> struct ClsRelocatable<ClsPopupMenuView::Item> : std::true_type {
};
