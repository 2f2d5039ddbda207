/*
 * Sections are held by value in one array. Add and Ensure grow the array, and Last makes the first
 * section on demand. The lookups return null, 0 or false for an out-of-range index and never grow
 * the store. AppendRow always writes into the last section.
 */
#include "gui/tables/tableSections.h"

ClsTableSection::~ClsTableSection()
{
    footer.Free();
    rows.RemoveAll();
    header.Free();
}

ClsTableSection& ClsTableSections::Add()
{
    // When the array cannot grow, the array's NullValue comes back in place of a new section.
    if (!m_sections.SetSize(m_sections.GetCount() + 1))
        return ClsArray<ClsTableSection>::NullValue();
    return m_sections[m_sections.GetCount() - 1];
}

ClsTableSection& ClsTableSections::Last()
{
    return m_sections.IsEmpty() ? Add() : m_sections[m_sections.GetCount() - 1];
}

ClsTableSection* ClsTableSections::Find(unsigned long section)
{
    return section < m_sections.GetCount() ? &m_sections[section] : nullptr;
}

ClsTableSection const* ClsTableSections::Find(unsigned long section) const
{
    return section < m_sections.GetCount() ? &m_sections[section] : nullptr;
}

ClsTableSection& ClsTableSections::Ensure(unsigned long section)
{
    if (section >= m_sections.GetCount() && !m_sections.SetSize(section + 1))
        return ClsArray<ClsTableSection>::NullValue();
    return m_sections[section];
}

unsigned long ClsTableSections::GetRowCount(unsigned long section) const
{
    ClsTableSection const* found = Find(section);
    return found ? found->rows.GetCount() : 0;
}

bool ClsTableSections::GetRow(unsigned long section, unsigned long row, ClsPointer<ClsTableRowView>& out) const
{
    ClsTableSection const* found = Find(section);
    if (!found || row >= found->rows.GetCount())
        return false;
    out = found->rows[row];
    return true;
}

bool ClsTableSections::GetRows(unsigned long section, ClsArray<ClsPointer<ClsTableRowView>> const*& out) const
{
    ClsTableSection const* found = Find(section);
    if (!found)
        return false;
    out = &found->rows;
    return true;
}

void ClsTableSections::AppendRow(ClsPointer<ClsTableRowView> row)
{
    ClsTableSection& section = Last();
    // Every row but a section's last shows a divider.
    if (!section.rows.IsEmpty())
        section.rows[section.rows.GetCount() - 1]->SetDivider(true);
    // The section index is GetCount() − 1, and Last has already made sure a section exists. The
    // row index is taken before the Add: a section with 2 rows gives the new row index 2, cell 0.
    row->SetIndices(GetCount() - 1, section.rows.GetCount(), 0);
    (void)section.rows.Add(row);
}
