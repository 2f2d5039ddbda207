// ClsSongView: the detail of one song: its title, subtitle, artists, CCLI number and key, a pitch change of up to
// three semitones and a tempo change of up to 20 % either way, its lyrics, "Play Song" and "Delete".
// In the library (opened from the songs list or a service) every change is stored at once. Opened from the
// playing list it is temporary: the sliders change only the song object the list plays and, when the player
// holds that very object, the audio; what the text rows store keeps the stored pitch and tempo. A new one is
// made for each opening and lives on the stack that holds it. Loop thread only.
#pragma once

#include "data/song.h"
#include "gui/tables/tableControlRowView.h"
#include "gui/tables/tableView.h"

class ClsMultiPlayer;
class ClsStackView;

class ClsSongView : public ClsTableView {
public:
    // Titles the view with the song's title and builds it; ClsTableView::Init's answer.
    bool Init(ClsPointer<ClsSong> song, bool temporary);
    void ReloadAll();

    // "Play Song" answers true when the song went to the playing list; every other row false.
    bool OnRowSelected(unsigned long section, unsigned long row) override;
    // Stores an edit (or, temporary, plays a slider's change); a failed store says so. True.
    bool OnRowChanged(unsigned long section, unsigned long row) override;

    // The delete question's answers: Yes deletes the song with its lyrics, or says why it cannot go. True.
    bool OnDelete(ClsPointer<ClsView> sender);
    bool OnCancelDelete(ClsPointer<ClsView> sender);

    ClsPointer<ClsSong> const& GetSong() const { return m_pSong; }
    bool IsTemporary() const { return m_bTemporary; }

private:
    // Update, or in temporary mode the song as stored but for the edited text: the stored pitch and tempo
    // stay, so that a title typed during a service makes no temporary key change permanent.
    bool Store();
    // A slider's new whole value into the song's field: stored in the library; when temporary, heard at once
    // through the engine's setter if the player holds the song.
    void ChangeSlider(ClsTableSliderRowView& slider, long ClsSong::*field, bool (ClsMultiPlayer::*heard)(int));
    // The sliders' labels from the song's key, bpm and changes.
    void Relabel();
    // Whether the player holds this very song object, as the current song or else the next.
    bool IsPlayersSong() const;
    // The stack that holds the view; null outside one.
    ClsStackView* Stack() const;

    ClsPointer<ClsSong> m_pSong;
    bool m_bTemporary = false;
    ClsPointer<ClsTableSliderRowView> m_pPitchSlider;
    ClsPointer<ClsTableSliderRowView> m_pTempoSlider;
};
