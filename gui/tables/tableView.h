// ClsTableView: the sectioned table most operator and settings screens derive from. A screen rebuilds it with
// RemoveAllRows, any number of AddSection, AddHeader, AddRow and AddFooter, then FinishedRows, which lays it
// out and redraws once; it learns of clicks, selections and value changes through OnRowClicked,
// OnRowSelected and OnRowChanged. The rows, headers and footers live in a scroll view under an optional
// title bar. Loop thread only.
#pragma once

#include "gui/graphics/displayFont.h"
#include "gui/tables/tableList.h"
#include "gui/tables/tableSections.h"
#include "gui/tables/tableTitle.h"
#include "gui/tables/tableViewBase.h"

class ClsTableView : public ClsSectionedTableBase {
public:
    // Shows an empty title bar until ClearTitle.
    ClsTableView();
    ~ClsTableView() override;

    // Loads the title font and adds the scroll view; false, adding nothing, when the font cannot be loaded.
    bool Init();
    bool Free();

    // A rebuild: RemoveAllRows holds changes until FinishedRows lays everything out and releases them.
    bool RemoveAllRows();
    bool FinishedRows();
    bool SetTitle(ClsString const& title);
    bool ClearTitle();
    ClsString const& GetTitle() const { return m_title.GetText(); }
    int GetTitleHeight() const { return s_title_height; }
    bool SetTitleColours(ClsColour const& background, ClsColour const& text);
    bool AddSection();
    // Into the last section (made when there is none), replacing its header or footer.
    bool AddHeader(ClsPointer<ClsTableHeaderFooterView> header);
    bool AddFooter(ClsPointer<ClsTableHeaderFooterView> footer);
    // Appends to the last section; a row not shown keeps its place in the section but takes no room.
    bool AddRow(ClsPointer<ClsTableRowView> row, bool show = true);

    unsigned long GetSectionCount() const { return m_sections.GetCount(); }
    unsigned long GetRowCount(unsigned long section) const { return m_sections.GetRowCount(section); }
    bool GetRow(unsigned long section, unsigned long row, ClsPointer<ClsTableRowView>& out) const
    {
        return m_sections.GetRow(section, row, out);
    }
    bool GetRows(unsigned long section, ClsArray<ClsPointer<ClsTableRowView>> const*& out) const
    {
        return m_sections.GetRows(section, out);
    }
    // Adds the row to the list or takes it out; the layout follows at the next RepositionRows.
    bool ShowRow(ClsPointer<ClsTableRowView> row, bool show);
    bool SetRowHeight(unsigned long section, unsigned long row, int height);
    // Lays out every shown header, row and footer at the usable width; waits for the table's first size.
    bool RepositionRows();
    bool ScrollTo(int y);
    // False when the row is not in the table.
    bool ScrollRowIntoView(ClsPointer<ClsTableRowView> row);
    bool ScrollRowToTop(ClsPointer<ClsTableRowView> row);

    ClsScrollView& GetScrollView() { return Scroll(); }
    bool IsTitleShown() const { return m_bTitleShown; }
    int GetContentBottom() const { return m_nContentBottom; }

    bool OnDraw(ClsViewDraw& node) override;
    bool OnResize(int width, int height) override;

    static int s_title_height;
    static int s_title_font_size;
    // Kept free at each end of the title bar for the Back and Live buttons laid over it.
    static int s_title_button_room;

private:
    int TitleRoom() const { return m_bTitleShown ? s_title_height : 0; }
    ClsScrollView& Scroll() { return m_list.Scroll(); }
    // Places the scroll view under the title bar, or over the whole table without one.
    void PlaceScrollView();
    // Where the row's top lies in the content; false when it is not in the table.
    bool FindRowTop(ClsTableRowView const* row, int& top, int& height);

    ClsTableTitle m_title;
    ClsTableList m_list;
    bool m_bTitleShown = true;
    ClsTableSections m_sections;
    int m_nContentBottom; // in table coordinates: below it the table paints its background
};
