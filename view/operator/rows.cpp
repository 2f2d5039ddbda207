/*
 * Builds the operator screens' rows: each factory makes a new row through NewRow with its tag and
 * text, then sets the parts of its kind. Toggles and sliders share one builder for the plain and
 * the settings-bound kinds, so a settings row differs only in being bound and then shown its
 * stored value. The settings rows' change handlers store the control's value into their setting
 * before passing the change to the base class, and only while bound, that is, while the setting
 * has a key. LinkRow and LinkedRecord carry a list index in a row's user data.
 */
#include "view/operator/rows.h"

namespace {

ClsPointer<ClsTableHeaderFooterView> Caption(bool header, ClsString const& text)
{
    ClsPointer<ClsTableHeaderFooterView> caption(new ClsTableHeaderFooterView(header, false));
    // An empty text leaves the caption without text, so headers and footers alike come out plain.
    if (text.HasContent())
        caption->SetText(text);
    return caption;
}

// A toggle row of the kind with its segments, none selected yet.
template <typename Row>
ClsPointer<Row> NewToggle(int tag, ClsString const& label, int width, std::initializer_list<RowSegment> segments)
{
    ClsPointer<Row> row = NewRow<Row>(tag, label);
    row->SetToggleWidth(width);
    // The count comes first; the items then fill indices 0 to size-1 in the order of the list.
    row->SetCount(segments.size());
    unsigned long index = 0;
    for (RowSegment const& segment : segments)
        row->SetItem(index++, segment.text, segment.standsOut ? ClsView::s_main_colour : MutedColour());
    return row;
}

// A slider row of the kind over its range, its value not set yet.
template <typename Row>
ClsPointer<Row> NewSlider(int tag, ClsString const& label, double minimum, double maximum, int width)
{
    ClsPointer<Row> row = NewRow<Row>(tag, label);
    // A width of 0 leaves the slider at the width the row already had.
    if (width)
        row->SetSliderWidth(width);
    row->SetRange(minimum, maximum);
    return row;
}

} // namespace

ClsPointer<ClsTableHeaderFooterView> HeaderRow(ClsString const& text)
{
    return Caption(true, text);
}

ClsPointer<ClsTableHeaderFooterView> FooterRow(ClsString const& text)
{
    return Caption(false, text);
}

ClsPointer<ClsTableTextRowView> ParagraphRow(ClsString const& text, int width)
{
    ClsPointer<ClsTableTextRowView> row = NewRow<ClsTableTextRowView>(0, text);
    row->SetWidth(width);
    return row;
}

ClsPointer<ClsTableButtonRowView> ButtonRow(int tag, ClsString const& text, ClsColour const& colour, bool selectable)
{
    ClsPointer<ClsTableButtonRowView> row = NewRow<ClsTableButtonRowView>(tag, text);
    row->SetColour(colour);
    // A row is made selectable only when asked; otherwise it keeps its kind's default.
    if (selectable)
        row->SetSelectable(true);
    return row;
}

ClsPointer<ClsTableEditRowView> FieldRow(int tag, ClsString const& label, ClsString const& text, bool canEdit)
{
    ClsPointer<ClsTableEditRowView> row = NewRow<ClsTableEditRowView>(tag, label);
    row->SetEditText(text);
    // With canEdit false the field only shows the text.
    row->SetCanEdit(canEdit);
    return row;
}

ClsColour MutedColour()
{
    float hue, saturation, brightness;
    // Only the hue of the theme colour is kept. Saturation and brightness become 0.1 and 0.5, so
    // every theme gives a greyed colour of the same brightness.
    ClsView::s_main_colour.getHSB(hue, saturation, brightness);
    return ClsColour(hue, 0.1f, 0.5f);
}

ClsPointer<ClsTableToggleRowView> ToggleRow(
    int tag, ClsString const& label, int width, std::initializer_list<RowSegment> segments, unsigned long value)
{
    ClsPointer<ClsTableToggleRowView> row = NewToggle<ClsTableToggleRowView>(tag, label, width, segments);
    row->SetValue(value);
    return row;
}

ClsPointer<ClsTableSliderRowView> SliderRow(
    int tag, ClsString const& label, double minimum, double maximum, double value, int width)
{
    ClsPointer<ClsTableSliderRowView> row = NewSlider<ClsTableSliderRowView>(tag, label, minimum, maximum, width);
    row->SetValue(value);
    return row;
}

ClsPointer<ClsTableGenericRowView> ViewRow(int tag, ClsPointer<ClsView> const& view, bool selectable)
{
    ClsPointer<ClsTableGenericRowView> row(new ClsTableGenericRowView);
    row->m_nTag = tag;
    if (selectable)
        row->SetSelectable(true);
    row->SetView(view, false);
    return row;
}

ClsPointer<ClsTableGenericRowView> ColourRow(
    int tag, ClsColour const& colour, int width, int height, ClsColourViewTarget* target)
{
    ClsPointer<ClsColourView> picker(new ClsColourView);
    picker->Init();
    // The picker is sized here because ViewRow shows a view at its own size.
    SizeAtOnce(*picker, width, height);
    picker->SetColour(colour);
    picker->SetTarget(target);
    return ViewRow(tag, picker);
}

ClsColour RowColour(ClsTableRowView const* row)
{
    // A null row, a row that is not a generic row, or a generic row holding some other view all
    // give a blank ClsColour().
    auto const* generic = dynamic_cast<ClsTableGenericRowView const*>(row);
    auto const* picker = generic ? dynamic_cast<ClsColourView const*>(generic->GetView().Get()) : nullptr;
    return picker ? picker->GetColour() : ClsColour();
}

void ClsSettingToggleRowView::Bind(ClsSetting<long> const& setting, long first)
{
    m_setting = setting;
    m_nFirst = first;
}

void ClsSettingToggleRowView::ShowStored()
{
    // While unbound (no key), nothing is read and the selection stays as it is.
    if (!m_setting.key)
        return;
    long const stored = m_setting.Get();
    // The stored value maps to segment stored - first. With first 1 and three segments, stored 3
    // selects segment 2, while stored 0 or 4 selects none (~0UL). Testing stored >= first before
    // subtracting keeps the unsigned difference from wrapping.
    bool const shown = stored >= m_nFirst && static_cast<unsigned long>(stored - m_nFirst) < GetToggle().GetCount();
    SetValue(shown ? static_cast<unsigned long>(stored - m_nFirst) : ~0UL);
}

bool ClsSettingToggleRowView::OnChanged(ClsPointer<ClsView> sender)
{
    // Segment i is stored as first + i before the base class passes the change on, so the table's
    // handler already finds the new value stored.
    if (m_setting.key)
        m_setting.Set(m_nFirst + long(GetValue()));
    return ClsTableToggleRowView::OnChanged(sender);
}

ClsPointer<ClsSettingToggleRowView> SettingToggle(int tag, ClsString const& label, int width,
    std::initializer_list<RowSegment> segments, ClsSetting<long> const& setting, long first)
{
    ClsPointer<ClsSettingToggleRowView> row = NewToggle<ClsSettingToggleRowView>(tag, label, width, segments);
    // The row is bound before ShowStored, which would do nothing while unbound.
    row->Bind(setting, first);
    row->ShowStored();
    return row;
}

bool ClsSettingSliderRowView::OnChanged(ClsPointer<ClsView> sender)
{
    if (m_setting.key)
        m_setting.Set(GetValue());
    return ClsTableSliderRowView::OnChanged(sender);
}

ClsPointer<ClsSettingSliderRowView> SettingSlider(
    int tag, ClsString const& label, double minimum, double maximum, ClsSetting<double> const& setting, int width)
{
    ClsPointer<ClsSettingSliderRowView> row = NewSlider<ClsSettingSliderRowView>(tag, label, minimum, maximum, width);
    row->Bind(setting);
    // Unlike the toggle, the stored value is set directly, with no check against the range here.
    row->SetValue(setting.Get());
    return row;
}

bool ClsSettingFieldRowView::OnTextChanged()
{
    // Each change stores the whole current text before the base class is told.
    if (m_setting.key)
        m_setting.Set(GetEditText());
    return ClsTableEditRowView::OnTextChanged();
}

ClsPointer<ClsSettingFieldRowView> SettingField(int tag, ClsString const& label, ClsSetting<ClsString> const& setting)
{
    ClsPointer<ClsSettingFieldRowView> row = NewRow<ClsSettingFieldRowView>(tag, label);
    row->Bind(setting);
    row->SetEditText(setting.Get());
    // A settings field is always editable.
    row->SetCanEdit(true);
    return row;
}

void LinkRow(ClsTableRowView& row, size_t index)
{
    // The index goes into the signed 64-bit user data; LinkedRecord treats a negative value as no
    // link.
    row.m_nUserData = int64_t(index);
}
