// The section store shared by the sectioned and the reorderable table: sections in display order, each an
// optional header, a run of rows and an optional footer. The tables lay them out and show them; the store
// only keeps them and answers by index. Loop thread only.
#pragma once

#include "core/base/array.h"
#include "core/base/pointer.h"
#include "gui/tables/tableHeaderFooterView.h"
#include "gui/tables/tableRowView.h"

struct ClsTableSection {
    ClsTableSection() = default;
    ClsTableSection(ClsTableSection const&) = default;
    ClsTableSection& operator=(ClsTableSection const&) = default;
    // The footer goes first, then the rows, then the header: the reverse of their order on screen.
    ~ClsTableSection();

    ClsPointer<ClsTableHeaderFooterView> header; // may be empty
    ClsArray<ClsPointer<ClsTableRowView>> rows; // display order
    ClsPointer<ClsTableHeaderFooterView> footer; // may be empty
};

template <> struct ClsRelocatable<ClsTableSection> : std::true_type {
};

class ClsTableSections {
public:
    unsigned long GetCount() const { return m_sections.GetCount(); }
    ClsTableSection& Add();
    // The last section, made when there is none: where a screen's next header, row or footer goes.
    ClsTableSection& Last();
    // Null when the section does not exist.
    ClsTableSection* Find(unsigned long section);
    ClsTableSection const* Find(unsigned long section) const;
    // Grows the store with empty sections up to the one asked for.
    ClsTableSection& Ensure(unsigned long section);
    void RemoveAll() { m_sections.RemoveAll(); }

    // 0 when the section does not exist.
    unsigned long GetRowCount(unsigned long section) const;
    // False, leaving the out-pointer alone, when either index is out of range.
    bool GetRow(unsigned long section, unsigned long row, ClsPointer<ClsTableRowView>& out) const;
    bool GetRows(unsigned long section, ClsArray<ClsPointer<ClsTableRowView>> const*& out) const;

    // Appends a row to the last section with the next indices, giving the previous last row its divider.
    void AppendRow(ClsPointer<ClsTableRowView> row);

    ClsTableSection* begin() { return m_sections.begin(); }
    ClsTableSection* end() { return m_sections.end(); }

private:
    ClsArray<ClsTableSection> m_sections;
};
