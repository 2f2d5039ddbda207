// The rows the library screens build their tables from (the songs, the song detail, the services and a service's
// running order), each made with the kind tag the screen switches on when it is clicked or changed. Loop thread
// only.
#pragma once

#include "gui/tables/tableButtonRowView.h"
#include "gui/tables/tableControlRowView.h"
#include "gui/tables/tableHeaderFooterView.h"
#include "gui/tables/tableTextRowView.h"

// A section header, plain when the text is empty.
ClsPointer<ClsTableHeaderFooterView> ScreenHeader(ClsString const& text = ClsString());
ClsPointer<ClsTableHeaderFooterView> ScreenFooter(ClsString const& text);

// A text row of the kind (ClsTableTextRowView or one derived from it), selectable, with the icon when not 0.
template <typename Row = ClsTableTextRowView>
ClsPointer<Row> ScreenTextRow(int tag, ClsString const& text, ClsString const& detail = ClsString(), int icon = 0)
{
    ClsPointer<Row> row(new Row);
    row->m_nTag = tag;
    row->SetText(text);
    if (detail.HasContent())
        row->SetDetailText(detail);
    if (icon)
        row->SetIcon(icon);
    row->SetSelectable(true);
    return row;
}

// Green runs or plays, red deletes.
enum class ScreenAction { run, remove };
ClsPointer<ClsTableButtonRowView> ScreenButtonRow(int tag, ClsString const& text, ScreenAction action);

ClsPointer<ClsTableEditRowView> ScreenEditRow(int tag, ClsString const& label, ClsString const& text);
