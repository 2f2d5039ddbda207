// ClsBackgroundColourView: the editor of an own gradient background, two colour pickers under the headers
// "Colour From" and "Colour To", the gradient's top and bottom. It stores nothing: every change either picker
// makes goes at once to the owner's callback, which reads both colours. The background chooser pushes it from
// its "Choose own colours" tile and is its one owner. Both pickers start from the stored default background
// ("colourFrom", "colourTo"), whatever the owner edits, and start from them again at every resize.
// Loop thread only.
#pragma once

#include "gui/graphics/colour.h"
#include "gui/tables/colourView.h"
#include "gui/tables/tableView.h"
#include "gui/views/widgetCallback.h"

class ClsBackgroundColourView : public ClsTableView, public ClsColourViewTarget {
public:
    // The pickers' height; their width is the editor's.
    static constexpr int kPickerHeight = 250;

    ClsBackgroundColourView() = default;
    ~ClsBackgroundColourView() override;

    // Titles the editor and builds it. True.
    bool Init();
    // The owner is held weakly: it lies below the editor in the stack and outlives it. True.
    bool SetCallback(ClsPointer<ClsView> view, ClsViewCallback callback);
    bool ReloadAll();

    // The colour of the first or second picker; a default colour when it is missing.
    ClsColour GetColourFrom() const;
    ClsColour GetColourTo() const;

    // The table's own, then the rows again at the new width.
    bool OnResize(int width, int height) override;
    // Tells the owner; its answer, or true without one.
    bool OnColourChanged(ClsColourView* view) override;

private:
    void AddPicker(char const* header, ClsColour const& colour);
    ClsColour PickerColour(unsigned long section) const;

    ClsWidgetCallback m_callback; // the owner, weak
};
