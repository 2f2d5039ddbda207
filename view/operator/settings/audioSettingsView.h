// ClsAudioSettingsView: the "Audio Settings" screen, pushed by the settings screen. It holds the main volume,
// stored and heard at once, and opens the advanced audio settings. It follows changed data from the data
// manager. Loop thread only; the audio engine takes its own lock.
#pragma once

#include "app/dataManager.h"
#include "gui/tables/tableView.h"

class ClsAudioSettingsView : public ClsTableView, public ClsDataManagerTarget {
public:
    // The rows' tags.
    enum eRow : int {
        rowVolume = 4,
        rowAdvanced = 6,
    };

    ClsAudioSettingsView() = default;
    ~ClsAudioSettingsView() override;

    // Titles the screen and builds its rows. Returns the table's Init.
    bool Init();
    bool ReloadAll();

    // "Advanced Settings" pushes the advanced screen. True.
    bool OnRowSelected(unsigned long section, unsigned long row) override;
    // The volume slider, stored by its row: handed to the engine at once. True.
    bool OnRowChanged(unsigned long section, unsigned long row) override;
    // The volume shown follows the stored value.
    void OnDataChange() override;
};
