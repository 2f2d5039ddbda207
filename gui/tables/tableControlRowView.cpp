/*
 * Pairs a label drawn at the row's left with a child control laid out in the room the label
 * leaves, or at a fixed width at the right. Each control is a member added as a non-owning child,
 * and its changes reach the table through ReportChange, from the edit row's OnTextChanged and from
 * OnChanged for the toggle and slider callbacks. Label or control width changes call Relayout,
 * which runs the row's own OnResize at its current size.
 */
#include "gui/tables/tableControlRowView.h"

#include "core/base/directories.h"
#include "gui/graphics/draw.h"
#include "gui/graphics/textDraw.h"
#include "gui/tables/tableTextRowView.h"
#include "gui/tables/tableViewBase.h"

// Defaults; setStyles later sets the toggle's s_gap_y to 8 and the slider's s_margin_y to 9.
int ClsTableEditRowView::s_gap_x = 15;
int ClsTableEditRowView::s_gap_y = 10;
int ClsTableToggleRowView::s_gap_x = 15;
int ClsTableToggleRowView::s_gap_y = 10;
int ClsTableSliderRowView::s_margin_x = 15;
int ClsTableSliderRowView::s_gap_x = 7;
int ClsTableSliderRowView::s_margin_y = 10;

namespace {

// Top of the label text within the row.
int const labelTop = 15;

} // namespace

ClsTableLabelRowView::ClsTableLabelRowView()
{
    (void)m_labelFont.Init(g_directoryResource + ClsView::s_font_name, s_text_size);
    m_label.setFont(m_labelFont);
}

void ClsTableLabelRowView::SetLabel(ClsString const& text)
{
    m_label = text;
    SetChanged(true);
}

void ClsTableLabelRowView::DrawLabel(ClsViewDraw& node, int x)
{
    ClsTableRowView::OnDraw(node);
    node.Add(new ClsFontDraw(m_labelFont, m_label.GetText(), AtOnce(x), labelTop, LabelColour(), AtOnce(255), 0, 0));
}

void ClsTableLabelRowView::SetText(ClsString const& text)
{
    SetLabel(text);
    // Only a row laid out around its label needs its control moved when the label's width changes.
    if (m_nControlWidth == 0)
        Relayout();
}

void ClsTableLabelRowView::SetControlWidth(int width)
{
    m_nControlWidth = width;
    Relayout();
}

bool ClsTableLabelRowView::OnChanged(ClsPointer<ClsView>)
{
    return ReportChange();
}

void ClsTableLabelRowView::Relayout()
{
    OnResize(FinalWidth(*this), FinalHeight(*this));
}

ClsTableEditRowView::ClsTableEditRowView()
    : m_icon(ClsTableTextRowView::s_icon_size, ClsTableTextRowView::s_icon_size_2)
{
    (void)m_editor.Init();
    m_editor.SetTarget(ClsPointer<ClsEditViewTarget>(GetThis()));
    // Non-owning because the editor is a member of this row.
    AddChild(ClsPointer<ClsView>::NotOwning(&m_editor));
}

void ClsTableEditRowView::SetEditText(ClsString const& text)
{
    m_editor.SetText(text);
}

void ClsTableEditRowView::SetHintText(ClsString const& text)
{
    m_editor.SetHint(text);
}

void ClsTableEditRowView::SetCanEdit(bool canEdit)
{
    m_editor.SetCanEdit(canEdit);
}

bool ClsTableEditRowView::SetChangeTime(int ms)
{
    m_editor.SetChangeTime(ms);
    return true;
}

bool ClsTableEditRowView::SetIcon(int id)
{
    m_icon.Set(id, false);
    SetChanged(true);
    return true;
}

bool ClsTableEditRowView::hasFocus() const
{
    // True only while this row's editor is the global focus view.
    return ClsFocusView::s_pFocus.Get() == &m_editor;
}

bool ClsTableEditRowView::setFocus()
{
    return m_editor.SetFocus();
}

bool ClsTableEditRowView::OnTextChanged()
{
    return ReportChange();
}

bool ClsTableEditRowView::OnSelectionChanged()
{
    // Selection changes are not reported to the table.
    return true;
}

bool ClsTableEditRowView::OnDraw(ClsViewDraw& node)
{
    DrawLabel(node, s_gap_x);
    m_icon.Draw(node, FinalWidth(*this), FinalHeight(*this), LabelColour());
    return true;
}

bool ClsTableEditRowView::OnResize(int width, int height)
{
    int const label = GetLabelWidth();
    // The label gets a gap before and after it only when it has text. Example: 400 wide, 100-wide
    // label, no icon gives left 30, the field at 130 and 255 wide, ending 15 short of the right.
    int const left = s_gap_x + (GetText().IsEmpty() ? 0 : s_gap_x);
    int const icon = m_icon.IsSet() ? ClsTableTextRowView::s_gap + ClsTableTextRowView::s_icon_size : 0;
    PlaceAtOnce(m_editor, left + label, s_gap_y);
    // An icon's gap and size come off the right of the field.
    SizeAtOnce(m_editor, width - (left + s_gap_x + label + icon), height - 2 * s_gap_y);
    return false;
}

ClsTableToggleRowView::ClsTableToggleRowView()
{
    (void)m_toggle.Init();
    m_toggle.SetCallback(GetThis(), ViewCallback(&ClsTableLabelRowView::OnChanged));
    AddChild(ClsPointer<ClsView>::NotOwning(&m_toggle));
}

void ClsTableToggleRowView::SetItem(unsigned long index, ClsString const& text, ClsColour const& colour)
{
    m_toggle.SetItem(index, text, colour);
}

void ClsTableToggleRowView::SetValue(unsigned long value)
{
    m_toggle.SetValue(value);
}

void ClsTableToggleRowView::SetCount(unsigned long count)
{
    m_toggle.SetCount(count);
}

bool ClsTableToggleRowView::OnDraw(ClsViewDraw& node)
{
    DrawLabel(node, s_gap_x);
    return true;
}

bool ClsTableToggleRowView::OnResize(int width, int height)
{
    // A set toggle width right-aligns the toggle one gap from the right edge.
    int x = width - (GetControlWidth() + s_gap_x);
    int toggleWidth = GetControlWidth();
    if (GetControlWidth() == 0) {
        int const label = GetLabelWidth();
        // Without a width the toggle fills from after the label to a gap from the right: 400 wide
        // with a 100-wide label gives x 130 and width 255; with no label, x 15 and width 370.
        x = label < 1 ? s_gap_x : label + 2 * s_gap_x;
        toggleWidth = label < 1 ? width - 2 * s_gap_x : width - label - 3 * s_gap_x;
    }
    PlaceAtOnce(m_toggle, x, s_gap_y);
    SizeAtOnce(m_toggle, toggleWidth, height - 2 * s_gap_y);
    return false;
}

ClsTableSliderRowView::ClsTableSliderRowView()
{
    (void)m_slider.Init();
    m_slider.SetCallback(GetThis(), ViewCallback(&ClsTableLabelRowView::OnChanged));
    AddChild(ClsPointer<ClsView>::NotOwning(&m_slider));
}

void ClsTableSliderRowView::SetValue(double value)
{
    m_slider.SetValue(value, false);
}

void ClsTableSliderRowView::ClearValue()
{
    m_slider.ClearValue();
}

void ClsTableSliderRowView::SetRange(double minimum, double maximum)
{
    m_slider.SetRange(minimum, maximum);
}

bool ClsTableSliderRowView::SetEndView(ClsPointer<ClsView> view)
{
    // Setting the same view again changes nothing.
    if (view.Get() == m_pEndView.Get())
        return true;
    // The old end view leaves the children before the new one, or none, takes its place.
    if (m_pEndView)
        RemoveChild(m_pEndView);
    m_pEndView = view;
    SetChanged(true);
    if (!view)
        return true;
    AddChild(view);
    // Right-aligned one margin from the row's edge and centred vertically.
    PlaceAtOnce(
        *view, FinalWidth(*this) - (FinalWidth(*view) + s_margin_x), (FinalHeight(*this) - FinalHeight(*view)) / 2);
    return true;
}

bool ClsTableSliderRowView::OnDraw(ClsViewDraw& node)
{
    DrawLabel(node, s_margin_x);
    return true;
}

bool ClsTableSliderRowView::OnResize(int width, int height)
{
    // The end view takes the right margin and the slider ends a gap before it. Example: 400 wide,
    // 100-wide label, 50-wide end view puts the end view at 335 and the slider from 130 to 328,
    // 198 wide.
    int right = width - s_margin_x;
    if (m_pEndView) {
        int const x = right - FinalWidth(*m_pEndView);
        PlaceAtOnce(*m_pEndView, x, (height - FinalHeight(*m_pEndView)) / 2);
        right = x - s_gap_x;
    }
    // A set slider width keeps the slider against the right end; otherwise it fills what the label
    // and both margins leave.
    int const sliderWidth = GetControlWidth() ? GetControlWidth() : right - (GetLabelWidth() + 2 * s_margin_x);
    PlaceAtOnce(m_slider, right - sliderWidth, s_margin_y);
    SizeAtOnce(m_slider, sliderWidth, height - 2 * s_margin_y);
    return false;
}
