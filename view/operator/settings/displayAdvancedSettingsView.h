// ClsDisplayAdvancedSettingsView: the "Advanced Settings" of the output window, pushed from the display
// settings: chords on the output, smooth lyric changes, the output's background brightness, an overscan zoom
// that shrinks the output for screens that crop its edges, and whether the output shows its content always or
// only while something plays. Every change is stored at once and pushed to the output window. The rows are
// built once, by Init: a change stored elsewhere shows when the screen is opened again. Loop thread only.
#pragma once

#include "gui/tables/tableView.h"

class ClsDisplayAdvancedSettingsView : public ClsTableView {
public:
    // The rows' tags.
    enum eRow : int {
        rowShowChords = 1,
        rowSmoothChanges = 2,
        rowBrightness = 3,
        rowZoom = 4,
        rowShowScreen = 5,
    };
    // The zoom slider's floor: below it the output would lose too much of the screen.
    static constexpr double kMinimumZoom = 0.9;

    ClsDisplayAdvancedSettingsView() = default;
    ~ClsDisplayAdvancedSettingsView() override;

    // Titles the screen and builds its rows. Returns the table's Init.
    bool Init();
    bool Free();
    bool ReloadAll();

    // No row is selectable. True.
    bool OnRowSelected(unsigned long section, unsigned long row) override;
    // The changed row has stored its value; pushes it to the output window. True.
    bool OnRowChanged(unsigned long section, unsigned long row) override;
};
