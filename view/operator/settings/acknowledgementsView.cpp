/*
 * Builds a table of two paragraphs, each in its own section, and rebuilds it on every resize
 * because each paragraph row is laid out at the table's width when it is built.
 */
#include "view/operator/settings/acknowledgementsView.h"

#include "view/operator/rows.h"

ClsAcknowledgementsView::~ClsAcknowledgementsView()
{
    ClsTableView::Free();
}

bool ClsAcknowledgementsView::Init()
{
    ClsTableView::Init();
    SetTitle("Acknowledgements");
    ReloadAll();
    return true;
}

bool ClsAcknowledgementsView::Free()
{
    return ClsTableView::Free();
}

ClsString ClsAcknowledgementsView::LegalNotice()
{
    // __DATE__ reads "Mmm dd yyyy": the year is its last four characters.
    static constexpr char s_buildDate[] = __DATE__;
    // sizeof counts the closing null: for "Mmm dd yyyy" it is 12, so the offset 12 - 5 = 7 lands
    // on the year's first digit.
    return ClsString("Copyright \xC2\xA9 ") + ClsString(s_buildDate + sizeof s_buildDate - 5)
        + " PsalmLantern. All rights reserved.";
}

void ClsAcknowledgementsView::ReloadAll()
{
    RemoveAllRows();
    ClsString const paragraphs[]
        = { LegalNotice(), "This product uses the Rubber Band Library audio timestretcher by Breakfast Quay." };
    for (ClsString const& paragraph : paragraphs) {
        // A section opens before every paragraph but the first, found by comparing its address
        // with the array's start.
        if (&paragraph != paragraphs)
            AddSection();
        AddHeader(HeaderRow());
        AddRow(ParagraphRow(paragraph, FinalWidth(*this)), true);
    }
    FinishedRows();
}

bool ClsAcknowledgementsView::OnResize(int width, int height)
{
    bool const resized = ClsTableView::OnResize(width, height);
    ReloadAll();
    return resized;
}
