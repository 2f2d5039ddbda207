// ClsAudioAdvancedSettingsView: the "Advanced Settings" of song playback's audio, pushed from the audio
// settings: the pitch and tempo algorithm, the advanced buffering switch and the fade time. Each change is
// stored as soon as a control moves; the rows are built once, in Init. Loop thread only; the audio engine
// takes its own lock.
#pragma once

#include "gui/tables/tableView.h"

class ClsAudioAdvancedSettingsView : public ClsTableView {
public:
    // The rows' tags.
    enum eRow : int {
        rowFadeTime = 1,
        rowAlgorithm = 2,
        rowBuffering = 3,
    };

    ClsAudioAdvancedSettingsView() = default;
    ~ClsAudioAdvancedSettingsView() override;

    // Titles the screen and builds its rows. Returns the table's Init.
    bool Init();
    bool ReloadAll();

    // No row is selectable. True.
    bool OnRowSelected(unsigned long section, unsigned long row) override;
    // Each row stores its own value; a new algorithm lets the engine ask about playback problems again, and the
    // engine takes a new fade time at once. True.
    bool OnRowChanged(unsigned long section, unsigned long row) override;
};
