// The rows every operator screen builds its tables from, made one way: section headers and footers, text rows
// (selectable, with an optional detail line and icon), coloured button rows, labelled fields, segmented toggles
// and sliders. Each row carries the screen's own code for it (m_nTag), which the screen's handlers switch on.
//
// A settings row takes its entry of the settings table: it shows the stored value when it is made and stores
// its control's value itself before its table hears of the change, so a screen's handler only passes the new
// value on to the views that show it.
//
// A row that shows a record of the screen's loaded list keeps the record's index there, not its address: a row
// outliving its list then finds nothing rather than freed memory.
//
// Loop thread only.
#pragma once

#include "app/settingsTable.h"
#include "core/base/pointer.h"
#include "gui/tables/colourView.h"
#include "gui/tables/tableButtonRowView.h"
#include "gui/tables/tableControlRowView.h"
#include "gui/tables/tableGenericRowView.h"
#include "gui/tables/tableHeaderFooterView.h"
#include "gui/tables/tableTextRowView.h"
#include "gui/tables/tableView.h"

#include <cstddef>
#include <initializer_list>
#include <type_traits>

// A section header; plain when the text is empty.
ClsPointer<ClsTableHeaderFooterView> HeaderRow(ClsString const& text = ClsString());
ClsPointer<ClsTableHeaderFooterView> FooterRow(ClsString const& text = ClsString());

// The icon of a text row that opens a screen of its own.
constexpr int kOpensScreenIcon = 1;

// A new row of the kind with its tag and text (a control row's label).
template <typename Row> ClsPointer<Row> NewRow(int tag, ClsString const& text)
{
    ClsPointer<Row> row(new Row);
    row->m_nTag = tag;
    row->SetText(text);
    return row;
}

// A text row of the kind (ClsTableTextRowView or one derived from it), with the icon when not 0.
template <typename Row = ClsTableTextRowView>
ClsPointer<Row> TextRow(
    int tag, ClsString const& text, ClsString const& detail = ClsString(), int icon = 0, bool selectable = true)
{
    ClsPointer<Row> row = NewRow<Row>(tag, text);
    if (detail.HasContent())
        row->SetDetailText(detail);
    if (icon)
        row->SetIcon(icon);
    row->SetSelectable(selectable);
    return row;
}

// A row of running text wrapped at the width; not selectable.
ClsPointer<ClsTableTextRowView> ParagraphRow(ClsString const& text, int width);

// Green runs or plays, red deletes or signs out.
constexpr colourRGB kRunColour { 50, 255, 50 };
constexpr colourRGB kRemoveColour { 255, 50, 50 };
ClsPointer<ClsTableButtonRowView> ButtonRow(
    int tag, ClsString const& text, ClsColour const& colour, bool selectable = false);

// A labelled one-line field; without editing it only shows the text.
ClsPointer<ClsTableEditRowView> FieldRow(int tag, ClsString const& label, ClsString const& text, bool canEdit = true);

// One segment of a toggle.
struct RowSegment {
    char const* text;
    bool standsOut; // drawn in the theme colour: the default or "on" value
};
// The colour of a toggle segment that is not the default: the theme colour's hue, greyed.
ClsColour MutedColour();
// A labelled toggle of the segments in order, with the segment at value selected (none when out of range).
ClsPointer<ClsTableToggleRowView> ToggleRow(
    int tag, ClsString const& label, int width, std::initializer_list<RowSegment> segments, unsigned long value);
// width 0 keeps the table's default slider width.
ClsPointer<ClsTableSliderRowView> SliderRow(
    int tag, ClsString const& label, double minimum, double maximum, double value, int width = 0);

// A row showing the view at its own size.
ClsPointer<ClsTableGenericRowView> ViewRow(int tag, ClsPointer<ClsView> const& view, bool selectable = false);

// A row holding a colour picker of the size, which tells the target (not owned: the screen holding the row) of
// each change.
ClsPointer<ClsTableGenericRowView> ColourRow(
    int tag, ClsColour const& colour, int width, int height, ClsColourViewTarget* target);
// The colour the picker of a ColourRow shows; a blank colour when the row is none.
ClsColour RowColour(ClsTableRowView const* row);

// A toggle bound to an integer setting: segment i stands for the stored value first + i.
class ClsSettingToggleRowView : public ClsTableToggleRowView {
public:
    // Stores nothing until bound.
    void Bind(ClsSetting<long> const& setting, long first);

    // Selects the stored value's segment; none when it has no segment (yet: segments may be added after).
    void ShowStored();
    // Stores the value, then tells the table.
    bool OnChanged(ClsPointer<ClsView> sender) override;

private:
    ClsSetting<long> m_setting {}; // no key while unbound
    long m_nFirst = 0;
};
ClsPointer<ClsSettingToggleRowView> SettingToggle(int tag, ClsString const& label, int width,
    std::initializer_list<RowSegment> segments, ClsSetting<long> const& setting, long first = 0);

// A slider bound to a setting of its range.
class ClsSettingSliderRowView : public ClsTableSliderRowView {
public:
    // Stores nothing until bound.
    void Bind(ClsSetting<double> const& setting) { m_setting = setting; }

    // Stores the value, then tells the table.
    bool OnChanged(ClsPointer<ClsView> sender) override;

private:
    ClsSetting<double> m_setting {}; // no key while unbound
};
ClsPointer<ClsSettingSliderRowView> SettingSlider(
    int tag, ClsString const& label, double minimum, double maximum, ClsSetting<double> const& setting, int width = 0);

// An editable field bound to a text setting.
class ClsSettingFieldRowView : public ClsTableEditRowView {
public:
    // Stores nothing until bound.
    void Bind(ClsSetting<ClsString> const& setting) { m_setting = setting; }

    // Stores the text, then tells the table.
    bool OnTextChanged() override;

private:
    ClsSetting<ClsString> m_setting {}; // no key while unbound
};
ClsPointer<ClsSettingFieldRowView> SettingField(int tag, ClsString const& label, ClsSetting<ClsString> const& setting);

// The row at (section, row) of the table (a ClsTableView or a ClsTableEditView) as the kind; null when there is
// none or it is of another kind.
template <typename Row = ClsTableRowView, typename Table>
Row* RowAt(Table const& table, unsigned long section, unsigned long row)
{
    ClsPointer<ClsTableRowView> found;
    if (!table.GetRow(section, row, found))
        return nullptr;
    return dynamic_cast<Row*>(found.Get());
}
// The row's tag; -1 when there is no such row.
template <typename Table> int RowTag(Table const& table, unsigned long section, unsigned long row)
{
    ClsTableRowView const* found = RowAt(table, section, row);
    return found ? found->m_nTag : -1;
}

// Links the row to the record at the index of the screen's loaded list.
void LinkRow(ClsTableRowView& row, size_t index);
// The record of the list the row is linked to; null when the list has no such index.
template <typename List> auto LinkedRecord(List const& list, ClsTableRowView const& row)
{
    using Record = std::remove_cvref_t<decltype(*list.begin())>;
    if (row.m_nUserData < 0)
        return Record();
    auto const index = static_cast<size_t>(row.m_nUserData);
    if constexpr (requires { list[index]; }) {
        return index < list.GetCount() ? list[index] : Record();
    } else {
        size_t at = 0;
        for (Record const& record : list) {
            if (at++ == index)
                return record;
        }
        return Record();
    }
}
