// ClsDisplaySettingsView: the "Display Settings" screen of the Settings tab. It sets the default look of the
// lyrics (background and text colour, through the background chooser and the text style screen it pushes),
// how the operator window's previews show chords and how bright their background is, and how the output
// window is used: lyrics on or off, which screen, full screen or a window, and the CCLI licence number the
// output shows. Every change is stored at once and pushed to the views that show it, so the output changes
// while the operator watches. It rebuilds its rows whenever the data manager reports changed data.
// Made anew by the settings screen each time it is opened. Loop thread only.
#pragma once

#include "app/dataManager.h"
#include "gui/tables/tableView.h"

class ClsDisplaySettingsView : public ClsTableView, public ClsDataManagerTarget {
public:
    // The rows' tags.
    enum eRow : int {
        rowBackground = 1,
        rowText = 2,
        rowShowChords = 3,
        rowBrightness = 4,
        rowShowLyrics = 6,
        rowAdvanced = 7,
        rowMonitor = 8,
        rowFullScreen = 9,
        rowCcli = 10,
    };
    static constexpr int kSwatchWidth = 47;
    static constexpr int kSwatchHeight = 30;

    ClsDisplaySettingsView() = default;
    ~ClsDisplaySettingsView() override;

    // Titles the screen and builds its rows. Returns the table's Init.
    bool Init();
    bool Free();
    // The rows from the settings, each missing key at its default. True.
    bool ReloadAll();

    // Pushes the background chooser, the text style or the advanced settings. True.
    bool OnRowSelected(unsigned long section, unsigned long row) override;
    // The changed row has stored its value; pushes it to the views that show it. True.
    bool OnRowChanged(unsigned long section, unsigned long row) override;
    // The choosers' callbacks: the choice is stored, the player sends the new look to the displays and the
    // swatches follow. True.
    bool OnBackgroundChange(ClsPointer<ClsView> sender);
    bool OnForegroundChange(ClsPointer<ClsView> sender);
    void OnDataChange() override;

private:
    // Creates nothing when the screen is not on a stack. True.
    bool Push(ClsPointer<ClsStackableView> const& screen);
};
