/*
 * Keeps the items handed to the live screen and rebuilds them as table sections: one per item,
 * each with a header and one row per page. From those rows it steers the player. The shared state
 * is two positions, the current row (on the outputs) and the focus row (the keyboard's target),
 * plus the playing and stopping section indices. UpdateAll restyles every row from that state and
 * from the player's answer to whether a row can come next. Clicks, keys and header icons go
 * through OnRowSelected, MoveNextItem, PlaySong and Stop. SongStarted, MoveToNextItem,
 * QueueNextItem and Stopped bring those positions back in line with the player.
 */
#include "view/operator/live/playingListView.h"

#include "app/corePlayer.h"
#include "app/dataManager.h"
#include "core/base/trace.h"
#include "core/formats/json.h"
#include "core/formats/jsonPrinter.h"
#include "data/serviceItemRecords.h"
#include "gui/views/widgetCallback.h"
#include "gui/widgets/stackView.h"
#include "view/operator/operatorWindow.h"
#include "view/operator/songs/songView.h"

#include <algorithm>
#include <cmath>

namespace {

// The highlight keeps the main colour's hue at a fixed saturation of 0.7 and brightness of 0.8, so
// it follows the theme's hue only.
ClsColour Accent()
{
    float hue, saturation, brightness;
    ClsView::s_main_colour.getHSB(hue, saturation, brightness);
    return ClsColour(hue, 0.7f, 0.8f);
}

ClsColour Grey(unsigned char level)
{
    return ClsColour(level, level, level);
}

ClsColour const kLightGrey = Grey(192);
ClsColour const kGrey = Grey(96);
ClsColour const kDarkGrey = Grey(64);

} // namespace

ClsPlayingListView::~ClsPlayingListView()
{
    Free();
}

ClsCorePlayer& ClsPlayingListView::Player()
{
    return *ClsCorePlayer::GetSingleton();
}

bool ClsPlayingListView::Init()
{
    SetTitle("PsalmLantern");
    SetTitleColours(Grey(0), Grey(255));
    return ClsTableView::Init();
}

bool ClsPlayingListView::Free()
{
    // Unlike ClearItems this leaves the player alone.
    m_items.RemoveAll();
    ClearPositions();
    return ClsTableView::Free();
}

void ClsPlayingListView::ClearPositions()
{
    // Default positions count as unset, as IsSet reports.
    m_current = Position();
    m_focus = Position();
    m_playingSection = kNone;
    m_stoppingSection = kNone;
}

// Only when the player is neither playing, showing nor pausing does a new item reset the player
// and take the focus.
bool ClsPlayingListView::PlayerIdle() const
{
    ClsCorePlayer const& player = *ClsCorePlayer::GetSingleton();
    return !player.isPlaying() && !player.isShowing() && !player.isPausing();
}

void ClsPlayingListView::AddItem(ClsPlayingListItem const& item)
{
    m_items.AddTail(item);
}

bool ClsPlayingListView::ShowAdded()
{
    ReloadAll();
    // While anything plays the list only grows, keeping the player's state and the positions.
    if (PlayerIdle()) {
        LineUp();
        FocusFirstItem();
    }
    return true;
}

bool ClsPlayingListView::AddSlide(ClsPointer<ClsSlide>& slide)
{
    ClsPlayingListItem item;
    item.slide = slide;
    AddItem(item);
    return ShowAdded();
}

bool ClsPlayingListView::AddSong(ClsPointer<ClsSong>& song)
{
    ClsPlayingListItem item;
    item.song = song;
    AddItem(item);
    return ShowAdded();
}

bool ClsPlayingListView::AddServiceItems(ClsList<ClsPointer<ClsServiceItem>>& items)
{
    // An item whose record cannot be loaded becomes a pause.
    ClsServiceItemRecords const records(items);
    for (ClsPointer<ClsServiceItem> const& entry : items) {
        ClsPlayingListItem item;
        item.song = records.Song(*entry);
        item.slide = records.Slide(*entry);
        item.folder = records.Folder(*entry);
        // The folder's slides load by folder id in sequence order, ties broken by id. A failed
        // load is only traced, and a folder without slides gets a header with no rows.
        if (item.folder) {
            ClsString where;
            where.Format("idFolder = %lld", entry->idSlideFolder);
            if (!item.slides.Load(where, "sequence, id"))
                Trace("Failed to load the slides of folder %lld\n", entry->idSlideFolder);
        }
        AddItem(item);
    }
    return ShowAdded();
}

bool ClsPlayingListView::ClearItems()
{
    // An empty list returns early, so the player is not cleared when there is nothing to clear.
    if (m_items.IsEmpty())
        return true;
    m_items.RemoveAll();
    Player().Clear();
    ClearPositions();
    ScrollTo(0);
    ReloadAll();
    SetChanged(true);
    return true;
}

bool ClsPlayingListView::LineUp()
{
    // Held changes let clearing the player, the positions and the rebuild show as one redraw.
    HoldChanges();
    Player().Clear();
    ClearPositions();
    ReloadAll();
    SetChanged(true);
    ReleaseChanges();
    return true;
}

bool ClsPlayingListView::FocusFirstItem()
{
    ClsPointer<ClsTableRowView> row;
    // False for an empty list or when the first section has no rows, such as a song without
    // lyrics; the focus then stays unset.
    if (GetSectionCount() == 0 || !GetRow(0, 0, row))
        return false;
    m_focus = Position { 0, 0 };
    ScrollRowIntoView(row);
    UpdateAll();
    return true;
}

void ClsPlayingListView::ReloadAll()
{
    // Headers and rows are built anew on every call. Each header records its section index, which
    // the icon callbacks and UpdatePlayButtons match against m_playingSection.
    RemoveAllRows();
    unsigned long section = 0;
    for (ClsPlayingListItem& item : m_items) {
        AddSection();
        ClsPointer<ClsPlayingListHeaderView> header(new ClsPlayingListHeaderView);
        header->m_section = section++;
        item.header = header;
        if (item.song) {
            header->SetText(item.song->title);
            header->SetDetailText(item.song->subtitle);
            header->m_song = item.song;
            header->SetIcon(kPlayIcon, GetThis(), ViewCallback(&ClsPlayingListView::OnPlay), 0);
            header->SetIcon(kInfoIcon, GetThis(), ViewCallback(&ClsPlayingListView::OnInfo), 1);
        } else if (item.slide) {
            header->SetText(item.slide->name);
        } else if (item.folder) {
            header->SetText(item.folder->name);
        }
        AddHeader(header);
        AddRows(item);
    }
    UpdatePlayButtons();
    UpdateAll();
    FinishedRows();
}

void ClsPlayingListView::AddRows(ClsPlayingListItem& item)
{
    // A missing slide counts as having no pages.
    auto pagesOf = [](ClsPointer<ClsSlide> const& slide) { return slide ? int(slide->GetPages().GetCount()) : 0; };
    if (item.song) {
        // A song without lyrics has its header alone: only its play icon starts it.
        for (int page = 0; page < pagesOf(item.song->slide); page++)
            AddRow(ClsPointer<ClsTableRowView>(new ClsPlayingListRowView(item.song, item.song->slide, page)), true);
        return;
    }
    ClsSlideList slides(false);
    if (item.slide)
        slides.AddTail(item.slide);
    else if (item.folder)
        slides = item.slides;
    else {
        // An item with no song, slide or folder becomes a single empty pause row.
        AddRow(ClsPointer<ClsTableRowView>(new ClsPlayingListRowView()), true);
        return;
    }
    for (ClsPointer<ClsSlide>& slide : slides) {
        // A slide with no pages still gets one row for page 0, so every slide can be reached.
        for (int page = 0; page < std::max(1, pagesOf(slide)); page++)
            AddRow(ClsPointer<ClsTableRowView>(new ClsPlayingListRowView(ClsPointer<ClsSong>(), slide, page)), true);
    }
}

ClsPlayingListRowView* ClsPlayingListView::RowAt(unsigned long section, unsigned long row) const
{
    ClsPointer<ClsTableRowView> found;
    if (section == kNone || !GetRow(section, row, found))
        return nullptr;
    // Null also for section kNone, so callers may pass an unset position, and for a row of another
    // type.
    return dynamic_cast<ClsPlayingListRowView*>(found.Get());
}

bool ClsPlayingListView::IsEligible(ClsPlayingListRowView& row)
{
    return Player().CanBeNextItem(row.Song(), row.Slide(), row.Page());
}

bool ClsPlayingListView::StartsSong(ClsPlayingListRowView& row, unsigned long index)
{
    // Only a song's first row can start it; its later rows are reachable only while the player
    // accepts them.
    return index == 0 && row.Song();
}

void ClsPlayingListView::UpdateAll()
{
    HoldChanges();
    ClsColour const accent = Accent();
    for (unsigned long section = 0; section < GetSectionCount(); section++) {
        for (unsigned long index = 0; index < GetRowCount(section); index++) {
            ClsPlayingListRowView* row = RowAt(section, index);
            if (!row)
                continue;
            // Rows the player would accept next, and a song's first row, stay bright and
            // selectable; the rest are greyed and cannot be selected.
            bool const eligible = IsEligible(*row);
            bool const startsSong = StartsSong(*row, index);
            row->SetSelectable(eligible || startsSong);
            row->SetTextColour(eligible || startsSong ? kLightGrey : kGrey);
            row->SetDetailTextColour(eligible || startsSong ? accent : kGrey);
            Position const here { section, index };
            // The current row takes precedence over the focus: it gets the accent and the live bar
            // and skips the label step.
            if (here == m_current) {
                row->SetBackground(accent);
                row->SetDetailTextColour(kLightGrey);
                ShowProgress(*row);
                continue;
            }
            if (here == m_focus) {
                row->SetBackground(kDarkGrey);
                // Return would start this song.
                row->SetExtraText(startsSong && !eligible ? ClsPlayingListRowView::kNextLabel : "");
            } else {
                row->ClearBackground();
                row->SetExtraText("");
            }
            // Every other row's bar drops to empty without animation.
            row->SetProgress(0.0, 0, 1.0);
        }
    }
    ReleaseChanges();
}

bool ClsPlayingListView::ProgressAt(double now, double start, double end, double& fraction, int& remainingMs)
{
    // In doubles: without a song the player reports a start and end of 0, and a seek or a tempo change can put
    // the clock before the start or past the end, where whole unsigned numbers would divide by zero or wrap.
    now = std::trunc(now);
    start = std::trunc(start);
    end = std::trunc(end);
    // Equal or reversed bounds mean no bar. For example, start 1000, end 5000 and now 2000 give a
    // fraction of 0.25 with 3000 ms left.
    if (!(end > start))
        return false;
    fraction = std::clamp((now - start) / (end - start), 0.0, 1.0);
    remainingMs = int(std::max(0.0, end - now));
    return true;
}

void ClsPlayingListView::ShowProgress(ClsProgressRowView& row) const
{
    ClsCorePlayer const& player = *ClsCorePlayer::GetSingleton();
    double fraction = 0;
    int remaining = 0;
    // The bar jumps to the elapsed share, then grows to full width over the time left, so it needs
    // no further calls while the song runs.
    if (ProgressAt(player.currentTime(), player.songStartTime(), player.songEndTime(), fraction, remaining))
        row.SetProgress(fraction, remaining, 1.0);
    else
        row.SetProgress(0.0, 0, 1.0);
}

void ClsPlayingListView::UpdatePlayButtons()
{
    bool const playing = Player().isPlaying();
    for (ClsPlayingListItem& item : m_items) {
        if (!item.song || !item.header)
            continue;
        // Only the playing section's header shows stop, and only while the player reports playing;
        // every other song header shows play.
        if (playing && item.header->m_section == m_playingSection)
            item.header->SetIcon(kStopIcon, GetThis(), ViewCallback(&ClsPlayingListView::OnStop), 0);
        else
            item.header->SetIcon(kPlayIcon, GetThis(), ViewCallback(&ClsPlayingListView::OnPlay), 0);
    }
}

bool ClsPlayingListView::FirstRow(Position& at) const
{
    for (unsigned long section = 0; section < GetSectionCount(); section++) {
        if (GetRowCount(section) > 0) {
            at = Position { section, 0 };
            return true;
        }
    }
    return false;
}

bool ClsPlayingListView::LastRow(Position& at) const
{
    // Counting down with section-- > 0 visits the last section first and stops after 0 without
    // wrapping the unsigned index.
    for (unsigned long section = GetSectionCount(); section-- > 0;) {
        if (GetRowCount(section) > 0) {
            at = Position { section, GetRowCount(section) - 1 };
            return true;
        }
    }
    return false;
}

bool ClsPlayingListView::NextRow(Position& at) const
{
    if (at.row + 1 < GetRowCount(at.section)) {
        at.row++;
        return true;
    }
    for (unsigned long section = at.section + 1; section < GetSectionCount(); section++) {
        if (GetRowCount(section) > 0) {
            at = Position { section, 0 };
            return true;
        }
    }
    return false;
}

bool ClsPlayingListView::PreviousRow(Position& at) const
{
    // The kNone check keeps an unset row from being decremented; the search then falls back to
    // earlier sections.
    if (at.row > 0 && at.row != kNone) {
        at.row--;
        return true;
    }
    for (unsigned long section = at.section; section-- > 0;) {
        if (GetRowCount(section) > 0) {
            at = Position { section, GetRowCount(section) - 1 };
            return true;
        }
    }
    return false;
}

bool ClsPlayingListView::MoveNextItem(bool backwards)
{
    if (GetSectionCount() == 0)
        return false;
    // Starts from the focus, else from the current row; with neither set, the search begins at the
    // first or last row.
    Position at = m_focus.IsSet() ? m_focus : m_current;
    bool found = at.IsSet() ? (backwards ? PreviousRow(at) : NextRow(at)) : (backwards ? LastRow(at) : FirstRow(at));
    ClsPlayingListRowView* row = nullptr;
    // Greyed rows are skipped until the player accepts one or a song's first row is reached.
    for (; found; found = backwards ? PreviousRow(at) : NextRow(at)) {
        row = RowAt(at.section, at.row);
        if (row && (IsEligible(*row) || StartsSong(*row, at.row)))
            break;
    }
    if (!found)
        return false;
    m_focus = at;
    // Selecting the current row would take it off the outputs: an arrow only moves the focus back onto it.
    if (IsEligible(*row) && (row->Song() || m_current.IsSet()) && !(at == m_current))
        OnRowSelected(at.section, at.row);
    else
        UpdateAll();
    // The found row is scrolled into view whether it was selected or only focused.
    ClsPointer<ClsTableRowView> taken;
    if (GetRow(at.section, at.row, taken))
        ScrollRowIntoView(taken);
    return true;
}

bool ClsPlayingListView::OnRowSelected(unsigned long section, unsigned long index)
{
    Position const here { section, index };
    bool const hadFocus = here == m_focus;
    ClsPlayingListRowView* row = RowAt(section, index);
    if (!row)
        return false;
    // Selecting the current row again takes its text off the outputs.
    bool const again = here == m_current;
    ClsPointer<ClsSlide> none;
    ClsPointer<ClsSlide>& slide = again ? none : row->Slide();
    int const page = again ? 0 : row->Page();
    // An accepted row goes on the outputs at once. Selecting the current row again passes no slide
    // and page 0, and m_current follows only when the player takes the item.
    if (Player().CanBeCurrentItem(row->Song(), slide, page)) {
        m_focus = here;
        if (Player().SetCurrentItem(row->Song(), slide, page))
            m_current = again ? Position() : here;
        UpdateAll();
        Player().informControllerOfChange();
        return true;
    }
    // A greyed row that does not start a song is ignored but still reports true.
    if (!StartsSong(*row, index))
        return true;
    m_focus = here;
    // The first click focuses the song, a second one starts it.
    if (hadFocus)
        return PlaySong(section, row->Song());
    UpdateAll();
    return true;
}

bool ClsPlayingListView::ActivateKeyboardItem()
{
    // With no focus, or the focus on the current row, Return advances like the down arrow.
    if (!m_focus.IsSet() || m_focus == m_current)
        return MoveNextItem(false);
    ClsPlayingListRowView* row = RowAt(m_focus.section, m_focus.row);
    if (!row)
        return false;
    if (IsEligible(*row))
        return OnRowSelected(m_focus.section, m_focus.row);
    if (StartsSong(*row, m_focus.row))
        return PlaySong(m_focus.section, row->Song());
    return false;
}

bool ClsPlayingListView::PlaySong(unsigned long section, ClsPointer<ClsSong>& song)
{
    ClsCorePlayer& player = Player();
    ClsPointer<ClsSlide> none;
    // While a song plays the new one replaces it at once. Otherwise it is queued and Start is
    // called; m_playingSection is set first and restored if the player does not end up playing.
    if (player.isPlaying()) {
        if (!player.StartItemNow(song, none, 0))
            return false;
        m_playingSection = section;
    } else {
        if (!player.SetNextItem(song, none, 0))
            return false;
        unsigned long const before = m_playingSection;
        m_playingSection = section;
        player.Start();
        if (!player.isPlaying()) {
            m_playingSection = before;
            return false;
        }
    }
    UpdatePlayButtons();
    UpdateAll();
    return true;
}

bool ClsPlayingListView::HandleEscape()
{
    // Escape on a slide's current row clears the outputs; on a song's row, or with no current row,
    // it stops.
    ClsPlayingListRowView* row = RowAt(m_current.section, m_current.row);
    if (row && !row->Song())
        return ClearCurrentItem();
    return Stop();
}

bool ClsPlayingListView::ClearCurrentItem()
{
    ClsPlayingListRowView* row = RowAt(m_current.section, m_current.row);
    if (!row)
        return false;
    ClsPointer<ClsSlide> none;
    // The row's song goes to the player with no slide and page 0; if the player refuses, the
    // current row stays.
    if (!Player().CanBeCurrentItem(row->Song(), none, 0) || !Player().SetCurrentItem(row->Song(), none, 0))
        return false;
    m_current = Position();
    UpdateAll();
    Player().informControllerOfChange();
    return true;
}

bool ClsPlayingListView::Stop()
{
    ClsCorePlayer& player = Player();
    // The section is noted before stopping so Stopped can refocus it. A fade that starts returns
    // at once, leaving m_stoppingSection set; with nothing playing or pausing there is nothing to
    // stop.
    m_stoppingSection = m_playingSection;
    if (player.isPlaying() && player.Fade(false))
        return true;
    if (!player.isPlaying() && !player.isPausing()) {
        m_stoppingSection = kNone;
        return false;
    }
    player.Stop(true);
    UpdatePlayButtons();
    UpdateAll();
    return true;
}

bool ClsPlayingListView::SongStarted()
{
    if (m_playingSection == kNone)
        return false;
    // The started song's first row becomes both current and focus.
    m_current = m_focus = Position { m_playingSection, 0 };
    UpdatePlayButtons();
    UpdateAll();
    return true;
}

bool ClsPlayingListView::MoveToNextItem()
{
    // The playing section's first row becomes current and is scrolled to the top. A non-song item
    // there pauses the player and puts that slide's page on the outputs.
    ClsPlayingListRowView* row = RowAt(m_playingSection, 0);
    if (!row)
        return false;
    m_current = m_focus = Position { m_playingSection, 0 };
    ClsPointer<ClsTableRowView> first;
    if (GetRow(m_playingSection, 0, first))
        ScrollRowToTop(first);
    if (!row->Song()) {
        ClsCorePlayer& player = Player();
        ClsPointer<ClsSong> none;
        player.Pause();
        player.SetCurrentItem(none, row->Slide(), row->Page());
        player.informControllerOfChange();
    }
    UpdatePlayButtons();
    UpdateAll();
    return true;
}

bool ClsPlayingListView::QueueNextItem()
{
    // Only the next section's first row can be queued, and only when it holds a song; each
    // accepted call advances m_playingSection by one.
    if (m_playingSection == kNone || m_playingSection + 1 >= GetSectionCount())
        return false;
    ClsPlayingListRowView* row = RowAt(m_playingSection + 1, 0);
    if (!row || !row->Song() || !Player().SetNextItem(row->Song(), row->Slide(), row->Page()))
        return false;
    m_playingSection++;
    UpdatePlayButtons();
    return true;
}

bool ClsPlayingListView::Stopped()
{
    // Read and reset before LineUp clears every position; a stopped song's first row then takes
    // the focus.
    unsigned long const stopping = m_stoppingSection;
    m_stoppingSection = kNone;
    LineUp();
    ClsPlayingListRowView* row = RowAt(stopping, 0);
    if (row && row->Song()) {
        // Return starts the stopped song again.
        m_focus = Position { stopping, 0 };
        ClsPointer<ClsTableRowView> first;
        if (GetRow(stopping, 0, first))
            ScrollRowToTop(first);
        UpdateAll();
    }
    return true;
}

ClsPlayingListHeaderView* ClsPlayingListView::HeaderOf(ClsPointer<ClsView> const& sender) const
{
    if (!sender)
        return nullptr;
    // An icon's parent is its header; any other sender gives null.
    return dynamic_cast<ClsPlayingListHeaderView*>(sender->GetParent().Get());
}

bool ClsPlayingListView::OnPlay(ClsPointer<ClsView> sender)
{
    ClsPlayingListHeaderView* header = HeaderOf(sender);
    if (!header)
        return false;
    // Held for the usage event: a rebuild while the song starts would drop the list's reference.
    ClsPointer<ClsView> const held = header->GetThis().Counted();
    if (!PlaySong(header->m_section, header->m_song))
        return false;
    // Usage is recorded only after a successful start.
    RecordPlayed(*header);
    return true;
}

void ClsPlayingListView::RecordPlayed(ClsPlayingListHeaderView const& header) const
{
    ClsJson json = CreateJsonObject();
    // The event carries the section and, for a song, its id. A failed print skips the record, and
    // the record's result is ignored.
    json.AddObject("section", CreateJsonInteger(long(header.m_section)));
    if (header.m_song)
        json.AddObject("idSong", CreateJsonId(header.m_song->id));
    ClsString text;
    if (ClsJsonPrinter().Print(json, text, false))
        (void)ClsDataManager::GetSingleton()->RecordAppEvent("playlist_played", text, ClsDateTime());
}

bool ClsPlayingListView::OnInfo(ClsPointer<ClsView> sender)
{
    ClsPlayingListHeaderView* header = HeaderOf(sender);
    ClsOperatorWindow* window = ClsOperatorWindow::Of(*this);
    if (!header || !header->m_song || !window)
        return true;
    // The list's own song object: what the detail changes is what plays.
    ClsPointer<ClsSongView> detail(new ClsSongView);
    detail->Init(header->m_song, true);
    window->PopUp(detail, ClsPointer<ClsStackableView>(GetThis()));
    return true;
}

bool ClsPlayingListView::OnStop(ClsPointer<ClsView> sender)
{
    (void)sender;
    return Stop();
}
