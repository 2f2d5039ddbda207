/*
 * Builds a help screen from titled paragraphs collected before Init. Each pair becomes a header
 * and a wrapped paragraph row in a table section of its own. Every resize rebuilds all rows, so
 * the paragraphs wrap again at the new width. CreateSlidePagesHelp fills one such topic, and the
 * caller then runs Init and shows it.
 */
#include "view/operator/settings/helpView.h"

#include "view/operator/rows.h"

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
        AddHeader(HeaderRow(section.first));
        // The paragraph wraps at this view's final width, so OnResize has to call ReloadAll again
        // to keep the wrap right.
        AddRow(ParagraphRow(section.second, FinalWidth(*this)), true);
        // This is the table's AddSection, made private through the using declaration. It closes
        // the section, so the next pair starts under its own header.
        ClsTableView::AddSection();
    }
    AddFooter(FooterRow(" "));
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
    // The table's own resize runs before the rows are rebuilt at the new width.
    bool const resized = ClsTableView::OnResize(width, height);
    ReloadAll();
    return resized;
}
