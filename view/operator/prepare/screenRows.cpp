/*
 * Builds the library screens' header, footer, button and edit rows, each a new row handed back for
 * the caller's table to add. A button row's colour is chosen by its action, and the text-row
 * builder is the template in the header.
 */
#include "view/operator/prepare/screenRows.h"

ClsPointer<ClsTableHeaderFooterView> ScreenHeader(ClsString const& text)
{
    ClsPointer<ClsTableHeaderFooterView> header(new ClsTableHeaderFooterView(true, false));
    // An empty text leaves the header as the constructor made it, so no blank caption is set.
    if (text.HasContent())
        header->SetText(text);
    return header;
}

ClsPointer<ClsTableHeaderFooterView> ScreenFooter(ClsString const& text)
{
    ClsPointer<ClsTableHeaderFooterView> footer(new ClsTableHeaderFooterView(false, false));
    // Unlike the header, the footer is given its text even when it is empty.
    footer->SetText(text);
    return footer;
}

ClsPointer<ClsTableButtonRowView> ScreenButtonRow(int tag, ClsString const& text, ScreenAction action)
{
    ClsPointer<ClsTableButtonRowView> row(new ClsTableButtonRowView);
    row->m_nTag = tag;
    row->SetText(text);
    using Channel = unsigned char;
    // Only run gets green (50, 255, 50); any other action, that is remove, gets red (255, 50, 50).
    row->SetColour(action == ScreenAction::run ? ClsColour(Channel(50), Channel(255), Channel(50))
                                               : ClsColour(Channel(255), Channel(50), Channel(50)));
    return row;
}

ClsPointer<ClsTableEditRowView> ScreenEditRow(int tag, ClsString const& label, ClsString const& text)
{
    ClsPointer<ClsTableEditRowView> row(new ClsTableEditRowView);
    row->m_nTag = tag;
    row->SetText(label);
    row->SetEditText(text);
    return row;
}
