#include "view/operator/settings/helpView.h"

#include "gui/tables/tableTextRowView.h"

ClsHelpView::~ClsHelpView()
{
    ClsTableView::Free();
}

void ClsHelpView::AddSection(ClsString const& title, ClsString const& text)
{
    m_sections.AddTail(std::make_pair(title, text));
}

bool ClsHelpView::Init()
{
    ClsTableView::Init();
    SetTitle(m_helpTitle);
    ReloadAll();
    return true;
}

bool ClsHelpView::Free()
{
    return ClsTableView::Free();
}

void ClsHelpView::ReloadAll()
{
    RemoveAllRows();
    for (std::pair<ClsString, ClsString> const& section : m_sections) {
        ClsPointer<ClsTableHeaderFooterView> header(new ClsTableHeaderFooterView(true, false));
        header->SetText(section.first);
        AddHeader(header);
        ClsPointer<ClsTableTextRowView> row(new ClsTableTextRowView);
        row->SetText(section.second);
        row->SetWidth(FinalWidth(*this));
        AddRow(row, true);
        ClsTableView::AddSection();
    }
    ClsPointer<ClsTableHeaderFooterView> footer(new ClsTableHeaderFooterView(false, false));
    footer->SetText(" ");
    AddFooter(footer);
    FinishedRows();
}

ClsPointer<ClsHelpView> ClsHelpView::CreateSlidePagesHelp()
{
    ClsPointer<ClsHelpView> help(new ClsHelpView);
    help->SetHelpTitle("How slides work");
    help->AddSection("Simple by design",
        "PsalmLantern keeps slides deliberately simple. Instead of building each page with extra buttons, "
        "dialogs, or layouts, you write the words naturally.");
    help->AddSection("Blank lines make pages",
        "A blank line starts a new page. This means one text slide can contain a whole reading, notice, prayer, "
        "or responsive section, split into clear pages just by adding space where you want the next screen to "
        "begin.");
    help->AddSection("Fast preparation",
        "This keeps preparation fast, especially for small churches: type, paste, separate with blank lines, and "
        "present.");
    return help;
}

bool ClsHelpView::OnResize(int width, int height)
{
    bool const resized = ClsTableView::OnResize(width, height);
    ReloadAll();
    return resized;
}
