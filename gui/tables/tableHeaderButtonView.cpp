/*
 * Adds a text button and keyed icon buttons to a section header, placed from its right edge and a
 * fixed distance above its bottom. The button is a member that shows once SetButton adds it. Icons
 * are created per key and kept in m_icons in ascending key order, and both are placed again on
 * every resize.
 */
#include "gui/tables/tableHeaderButtonView.h"

#include "gui/tables/tableViewBase.h"

#include <algorithm>

int ClsTableHeaderButtonView::s_button_height = 28;
int ClsTableHeaderButtonView::s_icon_size = 34;
int ClsTableHeaderButtonView::s_gap = 14;
int ClsTableHeaderButtonView::s_right_gap = 18;

ClsTableHeaderButtonView::ClsTableHeaderButtonView(bool bold, ClsString const& iconFontName)
    : ClsTableHeaderFooterView(true, bold)
    , m_iconFontName(iconFontName.IsEmpty() ? ClsView::s_bold_font_name : iconFontName)
{
    (void)m_button.Init();
    m_button.SetColour(ClsView::s_main_colour);
    m_button.SetTextColour(ClsView::s_text_colour);
}

ClsTableHeaderButtonView::~ClsTableHeaderButtonView()
{
    // The button is a member, so it leaves through a non-owning pointer.
    RemoveChild(ClsPointer<ClsView>::NotOwning(&m_button));
    for (IconEntry& entry : m_icons)
        RemoveChild(entry.icon);
    m_icons.RemoveAll();
}

void ClsTableHeaderButtonView::PlaceButton(int width, int height)
{
    // The button ends s_right_gap from the right edge, with its bottom s_gap above the header's.
    // For example, width 400, an 80-pixel button and height 60 give x 302 and y 18.
    PlaceAtOnce(m_button, width - (FinalWidth(m_button) + s_right_gap), height - (s_button_height + s_gap));
}

void ClsTableHeaderButtonView::SetButton(ClsString const& title, ClsPointer<ClsView> target, ClsViewCallback callback)
{
    AddChild(ClsPointer<ClsView>::NotOwning(&m_button));
    m_button.SetTitle(title);
    m_button.SetCallback(target, callback);
    m_button.SetWidthToFit(s_button_height);
    PlaceButton(FinalWidth(*this), FinalHeight(*this));
}

void ClsTableHeaderButtonView::SetIcon(int glyph, ClsPointer<ClsView> target, ClsViewCallback callback, int key)
{
    key = std::max(0, key);
    ClsList<IconEntry>::Node* before = nullptr;
    // The walk stops at the first larger key, so inserting before it keeps the keys ascending; an
    // equal key is updated in place.
    for (ClsList<IconEntry>::Node* node = m_icons.GetHead(); node; node = node->next) {
        if (node->data.key == key) {
            node->data.icon->SetIcon(glyph);
            node->data.icon->SetCallback(target, callback);
            return;
        }
        if (node->data.key > key) {
            before = node;
            break;
        }
    }
    ClsPointer<ClsIconView> icon(new ClsIconView);
    (void)icon->Init(m_iconFontName);
    icon->ClearBackground();
    icon->SetIcon(glyph);
    icon->SetCallback(target, callback);
    SizeAtOnce(*icon, s_icon_size, s_icon_size);
    AddChild(icon);
    // A null node puts the entry at the end.
    (void)m_icons.InsertBefore(before, IconEntry { key, icon });
    PositionIcons(FinalWidth(*this), FinalHeight(*this));
}

void ClsTableHeaderButtonView::PositionIcons(int width, int height)
{
    for (IconEntry& entry : m_icons)
        PlaceAtOnce(*entry.icon, width - s_right_gap - (entry.key + 1) * FinalWidth(*entry.icon),
            height - (s_button_height + s_gap));
}

bool ClsTableHeaderButtonView::OnResize(int width, int height)
{
    bool const result = ClsTableHeaderFooterView::OnResize(width, height);
    PlaceButton(width, height);
    PositionIcons(width, height);
    return result;
}
