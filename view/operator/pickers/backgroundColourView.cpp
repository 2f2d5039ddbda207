#include "view/operator/pickers/backgroundColourView.h"

#include "data/settings.h"
#include "gui/tables/tableGenericRowView.h"
#include "gui/tables/tableHeaderFooterView.h"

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
    colourRGB from {};
    ClsSettings::GetSingleton()->Get("colourFrom", from);
    colourRGB to = from;
    ClsSettings::GetSingleton()->Get("colourTo", to);
    RemoveAllRows();
    AddPicker("Colour From", ClsColour(from));
    AddSection();
    AddPicker("Colour To", ClsColour(to));
    return FinishedRows();
}

void ClsBackgroundColourView::AddPicker(char const* header, ClsColour const& colour)
{
    ClsPointer<ClsTableHeaderFooterView> title(new ClsTableHeaderFooterView(true, false));
    title->SetText(header);
    AddHeader(title);
    ClsPointer<ClsColourView> picker(new ClsColourView);
    picker->Init();
    SizeAtOnce(*picker, FinalWidth(*this), kPickerHeight);
    picker->SetColour(colour);
    picker->SetTarget(this);
    ClsPointer<ClsTableGenericRowView> row(new ClsTableGenericRowView);
    row->SetView(picker, false);
    AddRow(row, true);
}

ClsColour ClsBackgroundColourView::PickerColour(unsigned long section) const
{
    ClsPointer<ClsTableRowView> row;
    if (!GetRow(section, 0, row))
        return ClsColour();
    auto* generic = dynamic_cast<ClsTableGenericRowView*>(row.Get());
    auto* picker = generic ? dynamic_cast<ClsColourView*>(generic->GetView().Get()) : nullptr;
    return picker ? picker->GetColour() : ClsColour();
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
    ReloadAll();
    return true;
}

bool ClsBackgroundColourView::OnColourChanged(ClsColourView*)
{
    return m_callback.Call(GetThis());
}
