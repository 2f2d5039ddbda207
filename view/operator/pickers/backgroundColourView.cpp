/*
 * Builds the gradient editor as a table of two sections, each a header and one colour row seeded
 * from the stored settings, and passes every picker change straight to the owner's callback. The
 * colours are read back from the rows by section, so GetColourFrom and GetColourTo rely on
 * ReloadAll keeping From in section 0 and To in section 1.
 */
#include "view/operator/pickers/backgroundColourView.h"

#include "view/operator/rows.h"

ClsBackgroundColourView::~ClsBackgroundColourView()
{
    Free();
}

bool ClsBackgroundColourView::Init()
{
    SetTitle("Background Colour");
    ReloadAll();
    return ClsTableView::Init();
}

bool ClsBackgroundColourView::SetCallback(ClsPointer<ClsView> view, ClsViewCallback callback)
{
    m_callback.Set(view, callback);
    return true;
}

bool ClsBackgroundColourView::ReloadAll()
{
    colourRGB const from = setting::colourFrom.Get();
    // A gradient without its second colour is the first one, plain.
    colourRGB to = from;
    // Find overwrites to only when the setting exists.
    setting::colourTo.Find(to);
    RemoveAllRows();
    AddPicker("Colour From", ClsColour(from));
    AddSection();
    AddPicker("Colour To", ClsColour(to));
    return FinishedRows();
}

void ClsBackgroundColourView::AddPicker(char const* header, ClsColour const& colour)
{
    AddHeader(HeaderRow(header));
    AddRow(ColourRow(0, colour, FinalWidth(*this), kPickerHeight, this), true);
}

ClsColour ClsBackgroundColourView::PickerColour(unsigned long section) const
{
    return RowColour(RowAt(*this, section, 0));
}

ClsColour ClsBackgroundColourView::GetColourFrom() const
{
    return PickerColour(0);
}

ClsColour ClsBackgroundColourView::GetColourTo() const
{
    return PickerColour(1);
}

bool ClsBackgroundColourView::OnResize(int width, int height)
{
    ClsTableView::OnResize(width, height);
    // The rows are rebuilt after the table's own resize so that FinalWidth gives the pickers the
    // new width.
    ReloadAll();
    return true;
}

bool ClsBackgroundColourView::OnColourChanged(ClsColourView*)
{
    // The changed picker is not passed on: the owner reads both colours back through GetColourFrom
    // and GetColourTo.
    return m_callback.Call(GetThis());
}
