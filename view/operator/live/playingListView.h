// ClsPlayingListView: the running order being presented, the table that fills the live screen. Each item handed
// to it (a song, a slide, a slide folder or a pause, alone or as the items of a service) is one section: a
// header naming it and one row per page. The operator moves a keyboard focus along the rows and activates
// them; the list turns that into calls on the song and slide player, and the player's events, relayed by the
// live screen, move its positions on:
//   current   the row whose text is on the outputs (the player's current item);
//   focus     the keyboard focus, where Return acts;
//   playing   the section of the song that plays or was handed to the player to play;
//   stopping  the section of the song the operator is stopping.
// A row may become current exactly when the player says it can (ClsCorePlayer::CanBeCurrentItem: while a song
// plays only its own lyric rows, otherwise only slide, folder and pause rows); the first row of a song section
// is a second kind of target, whose activation starts that song. Every change of position restyles all rows
// under held changes, so it costs one redraw.
//
// The live screen owns it by value. Loop thread only.
#pragma once

#include "data/serviceItem.h"
#include "data/slide.h"
#include "data/slideFolder.h"
#include "data/song.h"
#include "gui/tables/tableView.h"
#include "view/operator/live/playingListRowView.h"

class ClsCorePlayer;

// One item of the list, copied by value; with none of song, slide and folder it is a pause.
struct ClsPlayingListItem {
    ClsPointer<ClsSong> song;
    ClsPointer<ClsSlide> slide;
    ClsPointer<ClsSlideFolder> folder;
    ClsSlideList slides { false }; // the folder's, loaded when the item is made
    ClsPointer<ClsPlayingListHeaderView> header; // made by ReloadAll
};

class ClsPlayingListView : public ClsTableView {
public:
    // A position that is not set.
    static constexpr unsigned long kNone = ~0UL;
    // The header icons' glyphs in "material_icons.ttf".
    static constexpr int kPlayIcon = 0xE1C4;
    static constexpr int kInfoIcon = 0xE88E;
    static constexpr int kStopIcon = 0xEF71;

    ClsPlayingListView() = default;
    ~ClsPlayingListView() override;

    // The title bar "PsalmLantern" in white on black, then the table's own Init.
    bool Init();
    // Drops the items and the rows without a word to the player, which may be gone at the end. True.
    bool Free();

    // Each appends one section (a service one per item: its song, else its slide, else its folder with the
    // folder's slides, else a pause) and, while the player neither plays nor is paused, lines the list up
    // and focuses its first row. True.
    bool AddSlide(ClsPointer<ClsSlide>& slide);
    bool AddSong(ClsPointer<ClsSong>& song);
    bool AddServiceItems(ClsList<ClsPointer<ClsServiceItem>>& items);
    bool HasItems() const { return !m_items.IsEmpty(); }
    // Empties the list and clears the player. True.
    bool ClearItems();
    // Clears the player and every position and builds the rows again, as one redraw. True.
    bool LineUp();
    // The focus on row (0, 0); false when there is no such row.
    bool FocusFirstItem();
    void ReloadAll();
    // Restyles every row from the positions and the player: states, colours, the label and the bar.
    void UpdateAll();
    // The play or stop icon of every song section.
    void UpdatePlayButtons();

    // The arrow keys and the swipe: the focus to the next (or previous) row that may be current or that starts
    // a song, making it current where it may be. False when there is none.
    bool MoveNextItem(bool backwards);
    // Return and Space.
    bool ActivateKeyboardItem();
    // Escape: takes a slide off the outputs, or fades and stops the song.
    bool HandleEscape();
    // Starts the song of the section, or cuts over to it while another plays. False when the player refused.
    bool PlaySong(unsigned long section, ClsPointer<ClsSong>& song);
    // Takes the current slide's text off the outputs; false with nothing current.
    bool ClearCurrentItem();
    // The first call fades the song out, the next ones faster, and the one after the fastest fade stops it.
    // False when nothing plays or is paused.
    bool Stop();
    // A click on a selectable row and the keyboard paths: the row becomes current, or, when it already is,
    // its text leaves the outputs; a second click on a song's first row starts the song.
    bool OnRowSelected(unsigned long section, unsigned long row) override;

    // The player's events, relayed by the live screen.
    bool SongStarted();
    bool MoveToNextItem();
    // The playing song ended: queues the song of the next section when there is one. False lets the player
    // stop (a slide, folder or pause is never queued).
    bool QueueNextItem();
    bool Stopped();

    // The header icons' callbacks; the sender is the icon, whose parent is the section's header.
    virtual bool OnPlay(ClsPointer<ClsView> sender);
    // The song detail is not built yet: the icon is drawn and does nothing. True.
    virtual bool OnInfo(ClsPointer<ClsView> sender);
    virtual bool OnStop(ClsPointer<ClsView> sender);

    struct Position {
        unsigned long section = kNone;
        unsigned long row = kNone;
        bool IsSet() const { return section != kNone; }
        bool operator==(Position const&) const = default;
    };
    Position GetCurrent() const { return m_current; }
    Position GetFocus() const { return m_focus; }
    unsigned long GetPlayingSection() const { return m_playingSection; }
    unsigned long GetStoppingSection() const { return m_stoppingSection; }
    ClsList<ClsPlayingListItem> const& GetItems() const { return m_items; }
    // The current row's bar for the player's clock now and the song's start and end, in milliseconds cut to
    // whole numbers: false for no bar (an end not after the start, as without a song); else the share of the
    // song played, held within 0 and 1, and the milliseconds left, at least 0.
    static bool ProgressAt(double now, double start, double end, double& fraction, int& remainingMs);
    // The row at the position when it is one of the list's own rows, else null.
    ClsPlayingListRowView* RowAt(unsigned long section, unsigned long row) const;

private:
    static ClsCorePlayer& Player();
    // Whether the player may make the row current.
    static bool IsEligible(ClsPlayingListRowView& row);
    // Row 0 of a song section.
    static bool StartsSong(ClsPlayingListRowView& row, unsigned long index);
    bool PlayerIdle() const;
    void ClearPositions();
    void AddItem(ClsPlayingListItem const& item);
    // The rows again after items were added, lined up from the first when nothing plays. True.
    bool ShowAdded();
    void AddRows(ClsPlayingListItem& item);
    // The first row of the list, its last, and the row after or before a position, passing over sections
    // without rows; false past either end.
    bool FirstRow(Position& at) const;
    bool LastRow(Position& at) const;
    bool NextRow(Position& at) const;
    bool PreviousRow(Position& at) const;
    // The bar of the current row from the player's clock.
    void ShowProgress(ClsProgressRowView& row) const;
    ClsPlayingListHeaderView* HeaderOf(ClsPointer<ClsView> const& sender) const;
    void RecordPlayed(ClsPlayingListHeaderView const& header) const;

    ClsList<ClsPlayingListItem> m_items; // section n is item n
    Position m_current;
    Position m_focus;
    unsigned long m_playingSection = kNone;
    unsigned long m_stoppingSection = kNone;
};
