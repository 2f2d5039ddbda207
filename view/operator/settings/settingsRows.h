// The row kinds the settings screens build their tables from, made one way: captions, text rows that open a
// sub-screen, segmented toggles whose default segment stands out, sliders, read-only or editable fields. Each
// screen lists its rows as calls of these and tags each row with its own code (m_nTag), which its handlers
// switch on. Also the reading and storing of a setting with the value a screen shows when it is missing.
// Loop thread only.
#pragma once

#include "core/base/pointer.h"
#include "data/settings.h"
#include "gui/graphics/colour.h"
#include "gui/tables/tableControlRowView.h"
#include "gui/tables/tableHeaderFooterView.h"
#include "gui/tables/tableTextRowView.h"
#include "gui/tables/tableView.h"

#include <initializer_list>

// The colour of a toggle segment that is not the default: the theme colour's hue, greyed.
ClsColour MutedColour();

ClsPointer<ClsTableHeaderFooterView> SettingsHeader(ClsString const& text);
ClsPointer<ClsTableHeaderFooterView> SettingsFooter(ClsString const& text);

// A text row; icon 1 is the accessory arrow of a row that opens a sub-screen, 0 none.
ClsPointer<ClsTableTextRowView> SettingsTextRow(ClsString const& text, int tag, int icon, bool selectable);

// One segment of a toggle.
struct SettingsSegment {
    char const* text;
    bool standsOut; // drawn in the theme colour: the default or "on" value
};
// A labelled toggle of the segments in order, with the segment at value selected (none when out of range).
ClsPointer<ClsTableToggleRowView> SettingsToggle(
    ClsString const& label, int tag, int width, std::initializer_list<SettingsSegment> segments, unsigned long value);
// width 0 keeps the table's default slider width.
ClsPointer<ClsTableSliderRowView> SettingsSlider(
    ClsString const& label, int tag, double minimum, double maximum, double value, int width = 0);
// A labelled field; without editing it only shows the text.
ClsPointer<ClsTableEditRowView> SettingsField(ClsString const& label, ClsString const& text, bool canEdit);

// The row at (section, row) as the kind, with its tag; null when there is none or it is of another kind.
template <typename Row> Row* SettingsRow(ClsTableView const& table, unsigned long section, unsigned long row)
{
    ClsPointer<ClsTableRowView> found;
    if (!table.GetRow(section, row, found))
        return nullptr;
    return dynamic_cast<Row*>(found.Get());
}
// The row's tag; -1 when there is no such row.
int SettingsTag(ClsTableView const& table, unsigned long section, unsigned long row);

// The stored value of the key, or missing when the key is absent.
template <typename T> T SettingOr(char const* key, T missing)
{
    T value = missing;
    ClsSettings::GetSingleton()->Get(key, value);
    return value;
}
// Stores the value; a failed write is traced and memory keeps the old value, so the screen shows it at the
// next rebuild.
void StoreSetting(char const* key, long value);
void StoreSetting(char const* key, double value);
void StoreSetting(char const* key, ClsString const& value);
void StoreSetting(char const* key, colourRGB const& value);
void UnsetSetting(char const* key);
