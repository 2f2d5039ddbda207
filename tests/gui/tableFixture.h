// What the table tests share: a table of each kind that logs what it is told, rows of a given height, and
// the widget set-up (fonts from the build's resources folder, the fake clock, the style put back).
#pragma once

#include "gui/tables/table2DView.h"
#include "gui/tables/tableEditView.h"
#include "gui/tables/tableTextRowView.h"
#include "gui/tables/tableView.h"
#include "tests/gui/widgetFixture.h"

#include <string>
#include <vector>

using Log = std::vector<std::string>;

inline std::string Entry(char const* what, unsigned long a, unsigned long b)
{
    auto text = [](unsigned long n) { return n == ULONG_MAX ? std::string("-1") : std::to_string(n); };
    return std::string(what) + " " + text(a) + "," + text(b);
}

// A screen that logs its tables' reports; handled decides what OnRowClicked answers.
template <typename Table> class LoggingTable : public Table {
public:
    bool OnRowClicked(unsigned long section, unsigned long row) override
    {
        log.push_back(Entry("clicked", section, row));
        return handled;
    }
    bool OnRowSelected(unsigned long section, unsigned long row) override
    {
        log.push_back(Entry("selected", section, row));
        return true;
    }
    bool OnRowChanged(unsigned long section, unsigned long row) override
    {
        log.push_back(Entry("changed", section, row));
        return Table::OnRowChanged(section, row);
    }
    // As a root view: one call per rebuild of the draw tree.
    bool OnChange() override
    {
        changes++;
        return true;
    }

    Log log;
    bool handled = false;
    int changes = 0;
};

// A plain row of the given height.
inline ClsPointer<ClsTableRowView> Row(int height, bool selectable = false)
{
    ClsPointer<ClsTableRowView> row(new ClsTableRowView);
    row->SetSize(0, height, 0, animationEaseOut, 1.2);
    row->SetSelectable(selectable);
    return row;
}

inline int Top(ClsView const& view)
{
    return int(view.GetY().FinalValue());
}

inline int Height(ClsView const& view)
{
    return int(view.GetHeight().FinalValue());
}

inline int Width(ClsView const& view)
{
    return int(view.GetWidth().FinalValue());
}
