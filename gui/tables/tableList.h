// ClsTableList: the scrolled list every table kind keeps under its title bar: the scroll view whose content
// holds the rows, headers and footers (or grid cells), and the content height the table has laid out so far.
// Loop thread only.
#pragma once

#include "gui/tables/tableHeaderFooterView.h"
#include "gui/widgets/scrollView.h"

class ClsTableList {
public:
    ClsScrollView& Scroll() { return m_scroll; }
    ClsScrollView const& Scroll() const { return m_scroll; }
    int GetContentHeight() const { return m_nContentHeight; }
    void SetContentHeight(int height);
    // Puts the scroll view top units down the table (under a title bar, or 0) and fills the rest of it.
    void Fit(int top, int width, int height);
    // Takes every view out of the content and makes it 0 high.
    void Clear();
    // Places the view, already sized, at the end of the content, adds it there and grows the content by its
    // height.
    void Append(ClsPointer<ClsView> const& view);
    // Puts a header or footer into its section's slot, sized to the width and appended; the one it replaces
    // leaves the content, or it would stay on screen over the rows. False for an empty one.
    bool ReplaceEdge(
        ClsPointer<ClsTableHeaderFooterView>& slot, ClsPointer<ClsTableHeaderFooterView> const& edge, int width);

private:
    ClsScrollView m_scroll;
    int m_nContentHeight = 0; // what the scroll view was last told
};
