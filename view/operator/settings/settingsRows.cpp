/*
 * Builds the settings tables' rows in one style, and reads and stores settings. Each builder
 * creates a row, sets its text, tag and value, and returns it for the screen to add. The store
 * functions write through the settings singleton and trace the key of any write or removal that
 * fails.
 */
#include "view/operator/settings/settingsRows.h"

#include "core/base/trace.h"

namespace {

// One body serves every StoreSetting overload. Only the key is traced, never the value.
template <typename T> void StoreAny(char const* key, T const& value)
{
    if (!ClsSettings::GetSingleton()->Set(key, value))
        Trace("Failed to store the setting %s\n", key);
}

} // namespace

ClsColour MutedColour()
{
    float hue, saturation, brightness;
    ClsView::s_main_colour.getHSB(hue, saturation, brightness);
    // Only the hue is kept. Saturation 0.1 and brightness 0.5 are fixed, so the muted shade is the
    // same however saturated the theme colour is.
    return ClsColour(hue, 0.1f, 0.5f);
}

ClsPointer<ClsTableHeaderFooterView> SettingsHeader(ClsString const& text)
{
    // The first constructor flag is the only difference from SettingsFooter.
    ClsPointer<ClsTableHeaderFooterView> header(new ClsTableHeaderFooterView(true, false));
    header->SetText(text);
    return header;
}

ClsPointer<ClsTableHeaderFooterView> SettingsFooter(ClsString const& text)
{
    ClsPointer<ClsTableHeaderFooterView> footer(new ClsTableHeaderFooterView(false, false));
    footer->SetText(text);
    return footer;
}

ClsPointer<ClsTableTextRowView> SettingsTextRow(ClsString const& text, int tag, int icon, bool selectable)
{
    ClsPointer<ClsTableTextRowView> row(new ClsTableTextRowView);
    row->SetText(text);
    // Icon 0 leaves the row's icon as the row makes it.
    if (icon)
        row->SetIcon(icon);
    row->SetSelectable(selectable);
    row->m_nTag = tag;
    return row;
}

ClsPointer<ClsTableToggleRowView> SettingsToggle(
    ClsString const& label, int tag, int width, std::initializer_list<SettingsSegment> segments, unsigned long value)
{
    ClsPointer<ClsTableToggleRowView> row(new ClsTableToggleRowView);
    row->SetText(label);
    row->SetToggleWidth(width);
    // The count comes from the list, and the loop numbers the items from 0 in list order. So with
    // {Yes, No, Ask}, value 2 selects Ask.
    row->SetCount(segments.size());
    unsigned long index = 0;
    for (SettingsSegment const& segment : segments)
        row->SetItem(index++, segment.text, segment.standsOut ? ClsView::s_main_colour : MutedColour());
    // The value is set only after every item is in place.
    row->SetValue(value);
    row->m_nTag = tag;
    return row;
}

ClsPointer<ClsTableSliderRowView> SettingsSlider(
    ClsString const& label, int tag, double minimum, double maximum, double value, int width)
{
    ClsPointer<ClsTableSliderRowView> row(new ClsTableSliderRowView);
    row->SetText(label);
    // A width of 0 leaves the slider at the table's default width.
    if (width)
        row->SetSliderWidth(width);
    row->SetRange(minimum, maximum);
    row->SetValue(value);
    row->m_nTag = tag;
    return row;
}

ClsPointer<ClsTableEditRowView> SettingsField(ClsString const& label, ClsString const& text, bool canEdit)
{
    ClsPointer<ClsTableEditRowView> row(new ClsTableEditRowView);
    row->SetText(label);
    row->SetEditText(text);
    row->SetCanEdit(canEdit);
    return row;
}

int SettingsTag(ClsTableView const& table, unsigned long section, unsigned long row)
{
    ClsPointer<ClsTableRowView> found;
    // Gives -1 when GetRow finds no row, so a switch on the tag falls to its default.
    return table.GetRow(section, row, found) ? found->m_nTag : -1;
}

void StoreSetting(char const* key, long value)
{
    StoreAny(key, value);
}

void StoreSetting(char const* key, double value)
{
    StoreAny(key, value);
}

void StoreSetting(char const* key, ClsString const& value)
{
    StoreAny(key, value);
}

void StoreSetting(char const* key, colourRGB const& value)
{
    StoreAny(key, value);
}

void UnsetSetting(char const* key)
{
    // A removal that fails is only traced, like a failed store.
    if (!ClsSettings::GetSingleton()->Unset(key))
        Trace("Failed to remove the setting %s\n", key);
}
