/*
 * Runs the popup menu. AddItem and AddSeparator append to m_items and widen the panel through
 * UpdateSize. Show turns the anchor's point into root coordinates, places the panel there and
 * pushes the view as a modal on the root. From then on, hover, click, cursor and drawing all walk
 * the same list top to bottom, with separators taking s_separator_height and rows s_row_height.
 * ItemAt is the one hit test they share, so a separator or disabled row never lights up, never
 * fires and always shows the arrow.
 */
#include "gui/widgets/popupMenuView.h"

#include "core/base/directories.h"
#include "gui/graphics/shapeDraw.h"
#include "gui/graphics/textDraw.h"

#include <algorithm>

int ClsPopupMenuView::s_text_size = 14;
int ClsPopupMenuView::s_row_height = 32;
int ClsPopupMenuView::s_separator_height = 9;
int ClsPopupMenuView::s_horizontal_margin = 12;
int ClsPopupMenuView::s_screen_margin = 4;
int ClsPopupMenuView::s_corner = 5;
int ClsPopupMenuView::s_min_width = 120;

namespace {
constexpr float kDisabledDarker = 0.4f;
} // namespace

ClsPointer<ClsPopupMenuView> ClsPopupMenuView::Create()
{
    return ClsPointer<ClsPopupMenuView>(new ClsPopupMenuView);
}

ClsPopupMenuView::ClsPopupMenuView()
    : m_nMenuWidth(s_min_width)
{
    m_font.Init(g_directoryResource + s_font_name, s_text_size);
}

bool ClsPopupMenuView::AddItem(
    int id, ClsString const& text, ClsPointer<ClsView> target, ClsViewCallback callback, bool enabled)
{
    Item item;
    item.id = id;
    item.text = text;
    item.callback.Set(target, callback);
    // An item that lacks a target or a callback could never fire, so it stays disabled even when
    // enabled was asked for: it is drawn dimmed and ItemAt skips it.
    item.enabled = enabled && target && callback;
    m_items.Add(item);
    UpdateSize();
    return true;
}

bool ClsPopupMenuView::AddSeparator()
{
    Item item;
    item.separator = true;
    m_items.Add(item);
    UpdateSize();
    return true;
}

void ClsPopupMenuView::UpdateSize()
{
    // The width is recomputed from scratch: the minimum, widened to the widest row text plus a
    // margin on each side; separators add no width. Example: a 150-pixel text with margins of 12
    // gives 174, above the minimum of 120.
    m_nMenuWidth = s_min_width;
    for (Item const& item : m_items)
        if (!item.separator)
            m_nMenuWidth = std::max(m_nMenuWidth, m_font.Width(item.text) + 2 * s_horizontal_margin);
}

int ClsPopupMenuView::MenuHeight() const
{
    int height = 0;
    for (Item const& item : m_items)
        height += item.separator ? s_separator_height : s_row_height;
    return height;
}

int ClsPopupMenuView::ItemAt(int x, int y) const
{
    // Points outside the panel are misses. Inside it, rows are walked from the top until the first
    // whose bottom lies below y. Example: a 32 row and then a 9 separator; a point 40 below the
    // top falls in the separator (bottom 41), giving -1.
    if (x < m_nMenuX || x >= m_nMenuX + m_nMenuWidth || y < m_nMenuY || y >= m_nMenuY + MenuHeight())
        return -1;
    int top = m_nMenuY;
    for (size_t i = 0; i < m_items.GetCount(); ++i) {
        Item const& item = m_items[i];
        int const bottom = top + (item.separator ? s_separator_height : s_row_height);
        if (y < bottom)
            return item.separator || !item.enabled ? -1 : int(i);
        top = bottom;
    }
    return -1;
}

void ClsPopupMenuView::KeepInside(int rootWidth, int rootHeight, int h)
{
    // Keeps s_screen_margin from every edge. The inner max lets the left or top margin win when
    // the root is smaller than the panel. Example: root 300, width 120, margin 4 gives at most x
    // 176.
    m_nMenuX = std::max(m_nMenuX, s_screen_margin);
    m_nMenuY = std::max(m_nMenuY, s_screen_margin);
    m_nMenuX = std::min(m_nMenuX, std::max(rootWidth - (m_nMenuWidth + s_screen_margin), s_screen_margin));
    m_nMenuY = std::min(m_nMenuY, std::max(rootHeight - (h + s_screen_margin), s_screen_margin));
}

bool ClsPopupMenuView::Show(ClsPointer<ClsView> anchor, int x, int y)
{
    if (!anchor || m_items.IsEmpty())
        return false;
    ClsPointer<ClsView> const root = anchor->GetRoot();
    if (!root)
        return false;
    // The point becomes root-relative, since the view is sized to the whole root.
    anchor->LocalToRoot(x, y);
    // A menu already up is taken down first, so Show on an open menu moves it.
    if (GetParent())
        Dismiss();
    int const rootWidth = ClampedInt(root->GetWidth().FinalValue());
    int const rootHeight = ClampedInt(root->GetHeight().FinalValue());
    // The view spans the root, so every click anywhere reaches OnClick.
    PlaceAtOnce(*this, 0, 0, rootWidth, rootHeight);
    UpdateSize();
    // Never wider than the root less both margins, and never below zero on a tiny root.
    m_nMenuWidth = std::min(m_nMenuWidth, std::max(rootWidth - 2 * s_screen_margin, 0));
    int const h = MenuHeight();
    m_nMenuX = x;
    m_nMenuY = y;
    // Past the right edge the panel slides left to end one margin short. Past the bottom it opens
    // upward, ending at the point. Example: root height 600, y 560, height 105: 669 > 600, so the
    // top becomes 455.
    if (rootWidth < m_nMenuX + m_nMenuWidth + s_screen_margin)
        m_nMenuX = rootWidth - (m_nMenuWidth + s_screen_margin);
    if (rootHeight < m_nMenuY + h + s_screen_margin)
        m_nMenuY = y - h;
    KeepInside(rootWidth, rootHeight, h);
    // Clears any stale highlight, and the chosen id reads 0 until a choice is made.
    m_nHotItem = -1;
    m_nChosenId = 0;
    root->PushModal(GetThis());
    SetChanged(true);
    return true;
}

bool ClsPopupMenuView::Dismiss()
{
    // A menu with no parent is not up, which counts as dismissed. Otherwise the parent is marked
    // changed so the area under the panel redraws.
    ClsPointer<ClsView> const parent = GetParent();
    if (!parent)
        return true;
    parent->SetChanged(true);
    return parent->RemoveModal(GetThis());
}

bool ClsPopupMenuView::OnResize(int width, int height)
{
    // A resized root only re-clamps the panel inside it.
    KeepInside(width, height, MenuHeight());
    return true;
}

bool ClsPopupMenuView::OnMouseMove(int x, int y)
{
    int const hot = ItemAt(x, y);
    // Redraws only when the row under the pointer changes.
    if (hot != m_nHotItem) {
        m_nHotItem = hot;
        SetChanged(true);
    }
    return true;
}

bool ClsPopupMenuView::IsClickable(int, int)
{
    return true;
}

bool ClsPopupMenuView::OnClick(int x, int y)
{
    int const index = ItemAt(x, y);
    if (index < 0) {
        Dismiss();
        return true;
    }
    // A copy of the item, so the call below reads nothing from m_items after Dismiss.
    Item const item = m_items[size_t(index)];
    m_nChosenId = item.id;
    // Dismissing may drop the modal list's reference, the last one when the creator let go.
    ClsPointer<ClsView> const self = GetThis().Counted();
    Dismiss();
    // The menu itself is the sender, so the handler reads m_nChosenId from it.
    item.callback.Call(self);
    return true;
}

bool ClsPopupMenuView::OnSetCursor(int x, int y, eCursor& cursor)
{
    cursor = ItemAt(x, y) >= 0 ? cursorPointingHand : cursorArrow;
    return true;
}

bool ClsPopupMenuView::ModalIsCentered() const
{
    // Show sized and placed the view itself, so the host neither centres it nor shades the parent.
    return false;
}

bool ClsPopupMenuView::ModalShadesParent() const
{
    return false;
}

bool ClsPopupMenuView::ModalFillsParent() const
{
    return false;
}

bool ClsPopupMenuView::OnDraw(ClsViewDraw& node)
{
    ClsAnimatedValue const opaque = AtOnce(255);
    int const height = MenuHeight();
    node.Add(new ClsRoundedRectDraw(AtOnce(m_nMenuX), AtOnce(m_nMenuY), AtOnce(m_nMenuX + m_nMenuWidth),
        AtOnce(m_nMenuY + height), s_modal_background_colour, opaque, WidgetCorner(s_corner), 0));
    // Walks the same row heights as ItemAt, so the highlight and text line up with what a click
    // hits.
    int top = m_nMenuY;
    for (size_t i = 0; i < m_items.GetCount(); ++i) {
        Item const& item = m_items[i];
        if (item.separator) {
            node.Add(new ClsHLineDraw(top + s_separator_height / 2, m_nMenuX + s_horizontal_margin,
                m_nMenuX + m_nMenuWidth - s_horizontal_margin, s_text_colour, 64));
            top += s_separator_height;
            continue;
        }
        if (int(i) == m_nHotItem)
            node.Add(new ClsRectDraw(
                AtOnce(m_nMenuX), top, AtOnce(m_nMenuX + m_nMenuWidth), top + s_row_height, s_main_colour, AtOnce(96)));
        ClsColour const colour = item.enabled ? s_text_colour : s_text_colour.darker(kDisabledDarker, 0);
        // Text sits centred in its row. Example: (32 - 14) / 2 puts it 9 pixels below the row's
        // top.
        node.Add(new ClsFontDraw(m_font, item.text, AtOnce(m_nMenuX + s_horizontal_margin),
            top + (s_row_height - s_text_size) / 2, colour, opaque, 0, 0));
        top += s_row_height;
    }
    return false;
}
