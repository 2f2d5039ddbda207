/*
 * Edits one slide in a table whose rows ReloadAll builds from scratch: for a song the transport
 * and lyrics, otherwise an optional play button and, for a text slide, the text field; then
 * alignment, background, and for plain slides name, folder and delete. Each edit is written to the
 * slide at once, except text, which OnTextChanged and OnSelectionChanged hold back by restarting
 * the text timer until OnMessage stores it and previews the caret's page. The edit field,
 * transport icons and slider are members that rows host without owning, so each rebuild and the
 * destructor first detach them from their old row. The audio preview keeps its position in
 * m_nPosition, in samples, and leaves the shared player alone while IsLiveBusy reports the live
 * player playing or paused.
 */
#include "view/operator/slides/slideEditView.h"

#include "app/corePlayer.h"
#include "app/displayManager.h"
#include "app/settingsTable.h"
#include "core/base/directories.h"
#include "data/slideFolder.h"
#include "gui/tables/tableButtonRowView.h"
#include "gui/tables/tableControlRowView.h"
#include "gui/tables/tableGenericRowView.h"
#include "gui/tables/tableHeaderButtonView.h"
#include "gui/views/atOnce.h"
#include "gui/widgets/messageView.h"
#include "gui/widgets/questionView.h"
#include "gui/widgets/stackView.h"
#include "media/audioMP3Unit.h"
#include "media/multiPlayer.h"
#include "view/operator/deleteFailure.h"
#include "view/operator/operatorWindow.h"
#include "view/operator/pickers/backgroundChoiceView.h"
#include "view/operator/rows.h"
#include "view/operator/settings/helpView.h"
#include "view/operator/slides/slideTree.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char const* s_editorIconFont = "material_icons.ttf";
constexpr int kEditGlyphStop = 0xE047;
constexpr int kEditGlyphPlay = 0xE037;
constexpr int kEditGlyphPause = 0xE034;
constexpr int kEditGlyphForward10 = 0xE056;
constexpr int kEditGlyphReplay10 = 0xE059;
constexpr int kEditGlyphInfo = 0xE88E;
// Transport icons are 30 pixels square, 10 below the top of a 50-pixel row.
constexpr int kTransportIconSize = 30;
constexpr int kTransportTop = 10;
constexpr int kTransportHeight = 50;
constexpr int kEditBackgroundWidth = 300;
constexpr int kEditBackgroundHeight = 169;
constexpr int kEditAlignmentWidth = 280;
// The text field stands 10 pixels in from each side of its row, and as far from its top and bottom.
constexpr int kEditTextInset = 20;
// A frame is two samples: a 180 s song whose sample count cannot be read gives 180 × 44100 =
// 7,938,000 frames, so 15,876,000 samples.
constexpr int kEditSamplesPerFrame = 2;
constexpr double kEditFramesPerSecond = 44100;

// Compares the last strlen(ending) bytes, case-sensitively; the length test comes first so the
// pointer never starts before the text, and "jpg" tested against ".jpg" is false.
bool BackgroundEndsWith(ClsString const& text, char const* ending)
{
    size_t const n = strlen(ending);
    return text.Length() >= n && memcmp(static_cast<char const*>(text) + text.Length() - n, ending, n) == 0;
}

// A member view leaves whatever row held it before it joins another.
void DetachFromRow(ClsView& view)
{
    if (ClsPointer<ClsView> const parent = view.GetParent())
        parent->RemoveChild(ClsPointer<ClsView>::NotOwning(&view));
}

} // namespace

ClsSlideEditView::ClsSlideEditView()
    : m_textTimer(ClsViewTimer::MakeLoopTimer())
    , m_audioTimer(ClsViewTimer::MakeLoopTimer())
{
}

ClsSlideEditView::~ClsSlideEditView()
{
    // Free stores pending text and stops both timers before the members are unlinked from their
    // rows.
    Free();
    // The members the rows hosted must not keep a link to the rows.
    for (ClsView* member :
        { static_cast<ClsView*>(&m_edit), static_cast<ClsView*>(&m_stopIcon), static_cast<ClsView*>(&m_playIcon),
            static_cast<ClsView*>(&m_jumpIcon), static_cast<ClsView*>(&m_position) })
        DetachFromRow(*member);
}

bool ClsSlideEditView::IsPictureSlide(ClsSlide const& slide)
{
    // Case-sensitive: a slide with any text, or with the background "User/a.JPG", is not a picture
    // slide.
    if (slide.content.HasContent() || strncmp(slide.background, "User/", 5) != 0)
        return false;
    for (char const* ending : { ".jpg", ".png", ".tiff" }) {
        if (BackgroundEndsWith(slide.background, ending))
            return true;
    }
    return false;
}

bool ClsSlideEditView::Init(ClsPointer<ClsSlide> slide, bool hideActions, ClsPointer<ClsSong> song)
{
    // Without a slide nothing is set up; most methods below read m_pSlide without a null check.
    if (!slide)
        return false;
    m_bHideActions = hideActions;
    m_pSlide = slide;
    m_pSong = song;
    ClsTableView::Init();

    m_edit.Init();
    m_edit.SetMultiline(true);
    m_edit.SetWordWrap(true);
    m_edit.SetText(m_pSlide->content);
    // Only the operator's own changes are heard: the text put in above previews nothing.
    m_edit.SetTarget(ClsPointer<ClsEditViewTarget>(GetThis()));

    m_position.Init();
    m_position.SetCallback(GetThis(), ViewCallback(&ClsSlideEditView::OnPositionChanged));
    m_position.SetValue(0, false);
    // The three transport icons share one font and a 30 by 30 size; the play icon's glyph and
    // callback are set by UpdateTransportControls.
    for (ClsIconView* icon : { &m_stopIcon, &m_playIcon, &m_jumpIcon }) {
        icon->Init(s_editorIconFont);
        SizeAtOnce(*icon, kTransportIconSize, kTransportIconSize);
    }
    m_stopIcon.SetIcon(kEditGlyphStop);
    m_stopIcon.SetCallback(GetThis(), ViewCallback(&ClsSlideEditView::OnStop));
    // At -45 the stop icon sits beyond the row's left edge; LayoutAudioControls brings it to 60
    // only while playing or paused.
    PlaceAtOnce(m_stopIcon, -45, kTransportTop);
    m_jumpIcon.SetIcon(kEditGlyphForward10);
    m_jumpIcon.SetCallback(GetThis(), ViewCallback(&ClsSlideEditView::OnJump10));

    // m_font measures the wrapped text for TextHeight in the edit field's own font and size.
    m_font.Init(g_directoryResource + ClsView::s_font_name, ClsEditView::s_text_size);
    // The picker is held by value and wired to this editor once; its choice arrives in
    // OnSlideFolderClicked.
    m_folderSelect.SetTarget(this);

    if (m_pSong) {
        unsigned long long frames = 0;
        // The count GetSamples gives is taken as frames; when it fails, the song's duration,
        // floored at 0, times 44100 is used.
        if (!ClsAudioMP3Unit::GetSamples(SongPath(), frames))
            frames = static_cast<unsigned long long>(std::max(0.0, m_pSong->duration) * kEditFramesPerSecond);
        m_nSamples = frames * kEditSamplesPerFrame;
        // An empty song still gets a range of 0 to 1, so the slider's ends are never equal.
        m_position.SetRange(0, m_nSamples ? double(m_nSamples) : 1.0);
    }
    SetTitle(m_pSlide->name);
    ReloadAll();
    if (m_pSong)
        UpdateTransportControls();
    return true;
}

bool ClsSlideEditView::Free()
{
    // Leaving within the text delay would otherwise lose the last keystrokes.
    if (m_textTimer && m_textTimer->IsRunning() && m_pSlide)
        StoreText();
    if (ClsDisplayManager* display = ClsDisplayManager::GetSingleton())
        display->ClearPreview();
    if (m_textTimer)
        m_textTimer->Stop();
    if (m_audioTimer) {
        // Only the editor's own playback is stopped; while live plays or pauses the player is left
        // to it.
        if (m_audioTimer->IsRunning() && !IsLiveBusy()) {
            if (ClsMultiPlayer* player = ClsMultiPlayer::GetSingleton())
                player->Stop();
        }
        m_audioTimer->Stop();
    }
    return ClsTableView::Free();
}

ClsString ClsSlideEditView::SongPath() const
{
    return m_pSong ? m_pSong->FilePath() : ClsString();
}

int ClsSlideEditView::TextHeight(int wrapWidth)
{
    // One line's height more than the wrapped text: if Height gives 20 and HeightWrapped gives 60,
    // the field is 80 high.
    return int(m_font.Height() + m_font.HeightWrapped(m_pSlide->content, float(wrapWidth)));
}

void ClsSlideEditView::ReloadAll()
{
    // header points at the last header added, so the SetText calls below rename the header of the
    // section being filled.
    RemoveAllRows();
    ClsPointer<ClsTableHeaderFooterView> header = HeaderRow();
    AddHeader(header);
    auto newSection = [&](ClsString const& text) {
        AddSection();
        header = HeaderRow(text);
        AddHeader(header);
    };
    // Play Slide gets a section of its own and is left out for songs and when hideActions is set.
    if (!m_pSong && !m_bHideActions) {
        AddRow(ButtonRow(rowPlay, "Play Slide", kRunColour, true));
        newSection(ClsString());
    }
    if (!m_pSong) {
        // Decided on each rebuild, so picking a picture background for an empty slide drops the
        // text row, and Use default brings it back.
        m_bTextSlide = !IsPictureSlide(*m_pSlide);
        if (m_bTextSlide) {
            ClsPointer<ClsTableHeaderButtonView> contents(new ClsTableHeaderButtonView(false, s_editorIconFont));
            contents->SetText("Contents");
            contents->SetIcon(kEditGlyphInfo, GetThis(), ViewCallback(&ClsSlideEditView::OnHelp), 0);
            header = contents;
            AddHeader(header);
        }
    } else {
        // Lyrics are edited as text whatever the background.
        m_bTextSlide = true;
        ClsPointer<ClsTableGenericRowView> transport(new ClsTableGenericRowView);
        transport->m_nTag = rowTransport;
        ClsPointer<ClsIconView> rewind(new ClsIconView);
        rewind->Init(s_editorIconFont);
        PlaceAtOnce(*rewind, 15, kTransportTop, kTransportIconSize, kTransportIconSize);
        rewind->SetIcon(kEditGlyphReplay10);
        rewind->SetCallback(GetThis(), ViewCallback(&ClsSlideEditView::OnRewind10));
        transport->AddChild(ClsPointer<ClsView>(rewind));
        // The four members move into the new transport row, detached from the previous rebuild's
        // row; the rewind icon is made fresh and owned by the row.
        for (ClsView* member : { static_cast<ClsView*>(&m_stopIcon), static_cast<ClsView*>(&m_playIcon),
                 static_cast<ClsView*>(&m_position), static_cast<ClsView*>(&m_jumpIcon) }) {
            DetachFromRow(*member);
            transport->AddChild(ClsPointer<ClsView>::NotOwning(member));
        }
        SizeAtOnce(*transport, FinalWidth(*this), kTransportHeight);
        AddRow(transport);
        UpdateTransportControls();
        header->SetText("Full Lyrics");
    }
    if (m_bTextSlide) {
        // A 400-pixel table gives a 380-pixel field that wraps at 380 minus twice
        // ClsEditView::s_gap; both are kept at least 1.
        int const width = std::max(1, FinalWidth(*this) - kEditTextInset);
        int const wrap = std::max(1, width - 2 * ClsEditView::s_gap);
        DetachFromRow(m_edit);
        SizeAtOnce(m_edit, width, TextHeight(wrap));
        AddRow(ViewRow(rowText, ClsPointer<ClsView>::NotOwning(&m_edit)));
        // The field's place is kept so UpdateContentSize can set that row's height later without a
        // search.
        m_nEditSection = GetSectionCount() - 1;
        m_nEditRow = GetRowCount(m_nEditSection) - 1;
        AddFooter(FooterRow("Leave a blank line to start a new page when presenting this slide."));
        newSection("Text");
        // Toggle index is align + 1 clamped to 0..3: align -1 shows Left, 0 Centre, 1 Right, 2
        // Justify; 7 shows Justify and -4 Left. OnRowChanged subtracts the 1 again.
        AddRow(ToggleRow(rowAlignment, "Alignment", kEditAlignmentWidth,
            { { "Left", false }, { "Centre", true }, { "Right", false }, { "Justify", false } },
            static_cast<unsigned long>(std::clamp(m_pSlide->align + 1, 0L, 3L))));
        newSection(ClsString());
    }
    // Renames whichever header is current: the blank one after alignment for text slides, else the
    // one after Play Slide, or the first header when that row is hidden.
    header->SetText("Background");
    ClsPointer<ClsBackgroundView> preview(new ClsBackgroundView);
    preview->Init();
    SizeAtOnce(*preview, kEditBackgroundWidth, kEditBackgroundHeight);
    ClsString name;
    colourRGB from {};
    colourRGB to {};
    // The preview shows the image or video SlideBackground names, otherwise a gradient of its two
    // colours.
    SlideBackground(m_pSlide.Get(), name, from, to);
    if (name.HasContent())
        preview->SetImageOrVideo(name, true);
    else
        preview->SetGradFill(from, to);
    ClsPointer<ClsTableGenericRowView> background = ViewRow(rowBackground, preview, true);
    background->SetIcon(kOpensScreenIcon);
    AddRow(background);
    // Only text slides offer the fall-back to the default background.
    if (m_bTextSlide)
        AddRow(ButtonRow(rowUseDefault, "Use default", ClsView::s_main_colour, true));
    AddSection();
    if (!m_pSong) {
        AddHeader(HeaderRow("Details"));
        AddRow(FieldRow(rowName, "Name", m_pSlide->name));
        ClsString folderName("(Top Level)");
        // A folder id that FindSlideFolder does not find leaves the name "(Top Level)".
        long long idFolder = m_pSlide->idFolder;
        ClsPointer<ClsSlideFolder> folder;
        FindSlideFolder(idFolder, folder);
        if (folder)
            folderName = folder->name;
        ClsPointer<ClsTableEditRowView> folderRow = FieldRow(rowFolder, "Folder", folderName, false);
        folderRow->SetIcon(kOpensScreenIcon);
        // Selecting this row opens the folder picker in OnRowSelected.
        folderRow->SetSelectable(true);
        AddRow(folderRow);
    }
    if (!m_pSong && !m_bHideActions) {
        newSection(ClsString());
        AddRow(ButtonRow(rowDelete, "Delete slide", kRemoveColour, true));
        AddFooter(FooterRow());
    }
    FinishedRows();
}

void ClsSlideEditView::UpdateContentSize(int width)
{
    // Width is raised to at least 21 so the field is at least 1 wide; a 400-pixel width gives a
    // 380-wide field in a row of its height plus 20.
    int const w = std::max(width, kEditTextInset + 1);
    int const editWidth = w - kEditTextInset;
    int const height = TextHeight(std::max(1, editWidth - 2 * ClsEditView::s_gap));
    SizeAtOnce(m_edit, editWidth, height);
    ClsPointer<ClsTableRowView> row;
    // The tag check covers a rebuild that left no text row at the remembered place, as for a
    // picture slide.
    if (GetRow(m_nEditSection, m_nEditRow, row) && row->m_nTag == rowText)
        SetRowHeight(m_nEditSection, m_nEditRow, height + kEditTextInset);
}

void ClsSlideEditView::UpdateTransportControls()
{
    // Play and pause share one icon: its glyph and callback follow m_bPlaying, so a click while
    // playing pauses.
    bool const playing = m_bPlaying;
    m_playIcon.SetIcon(playing ? kEditGlyphPause : kEditGlyphPlay);
    m_playIcon.SetCallback(
        GetThis(), playing ? ViewCallback(&ClsSlideEditView::OnPause) : ViewCallback(&ClsSlideEditView::OnPlay));
    LayoutAudioControls(FinalWidth(*this));
}

void ClsSlideEditView::LayoutAudioControls(int width)
{
    bool const active = m_bPlaying || m_bPaused;
    // At rest the stop icon goes to -45 and play takes its place at 60; the rewind icon stays at
    // 15.
    int const stopX = active ? 60 : -45;
    int const playX = active ? 105 : 60;
    PlaceAtOnce(m_stopIcon, stopX, kTransportTop);
    PlaceAtOnce(m_playIcon, playX, kTransportTop);
    int const sliderX = playX + 45;
    // The slider starts 45 after play and ends 60 short of the right edge, never narrower than 30:
    // at rest in a 400 width it runs from 105 for 235 pixels, and jump sits at 355.
    PlaceAtOnce(m_position, sliderX, kTransportTop, std::max(width - sliderX, 90) - 60, kTransportIconSize);
    PlaceAtOnce(m_jumpIcon, width - 45, kTransportTop);
}

bool ClsSlideEditView::OnResize(int width, int height)
{
    if (m_pSong)
        LayoutAudioControls(width);
    if (m_bTextSlide && m_pSlide)
        UpdateContentSize(width);
    return ClsTableView::OnResize(width, height);
}

void ClsSlideEditView::RestartTextTimer()
{
    // Stop then Start makes the delay count from the latest call, so the store waits for 250 ms of
    // quiet.
    m_textTimer->Stop();
    m_textTimer->Start(this, timerText, kTextDelayMs);
}

bool ClsSlideEditView::OnTextChanged()
{
    ClsString const text = m_edit.GetText();
    // Only a real change touches the slide and the field's height; equal text still restarts the
    // timer.
    if (!(text == m_pSlide->content)) {
        m_pSlide->SetText(text);
        if (m_bTextSlide)
            UpdateContentSize(FinalWidth(*this));
    }
    RestartTextTimer();
    return true;
}

bool ClsSlideEditView::OnSelectionChanged()
{
    RestartTextTimer();
    return true;
}

bool ClsSlideEditView::StoreText()
{
    // A slide with id 0 has not been stored yet and is inserted; afterwards it is updated.
    bool const stored = m_pSlide->id == 0 ? m_pSlide->Insert() : m_pSlide->Update();
    if (stored) {
        m_bStoreFailShown = false;
    } else if (!m_bStoreFailShown) {
        // Without a save step an unsaid failure would read as saved; said once until a store succeeds again.
        m_bStoreFailShown = true;
        ClsMessageView::Show("Error", "Failed to update slide.");
    }
    return stored;
}

void ClsSlideEditView::PreviewCaretPage()
{
    int const page = int(m_pSlide->GetPageFromPosition(m_edit.GetSelectionPosition()));
    if (ClsDisplayManager* display = ClsDisplayManager::GetSingleton())
        display->PreviewSlide(m_pSlide, page);
}

bool ClsSlideEditView::OnMessage(int id, void* data)
{
    (void)data;
    if (id == timerText) {
        // The timer repeats, so it is stopped first to store once per pause in typing.
        m_textTimer->Stop();
        StoreText();
        PreviewCaretPage();
        return true;
    }
    if (id != timerAudio)
        return false;
    ClsMultiPlayer* player = ClsMultiPlayer::GetSingleton();
    // Progress is read only while this editor's playback runs: nothing live, a player exists and
    // the file has not ended.
    if (!IsLiveBusy() && player && !player->isFinished()) {
        // Clamped so the slider never passes the end of its range.
        m_nPosition = std::min<uint64_t>(player->GetCurrentInputSample(), m_nSamples);
        m_position.SetValue(double(m_nPosition), false);
        return true;
    }
    // The live player owns the engine now, or the file has ended.
    if (!IsLiveBusy() && player)
        player->Stop();
    ResetAudio();
    return true;
}

void ClsSlideEditView::ResetAudio()
{
    m_audioTimer->Stop();
    m_nPosition = 0;
    m_bPlaying = false;
    m_bPaused = false;
    m_position.SetValue(0, false);
    UpdateTransportControls();
}

bool ClsSlideEditView::IsLiveBusy()
{
    ClsCorePlayer* live = ClsCorePlayer::GetSingleton();
    // Pausing counts too: a paused live song still holds the engine.
    return live && (live->isPlaying() || live->isPausing());
}

bool ClsSlideEditView::OnPlay(ClsPointer<ClsView> sender)
{
    (void)sender;
    ClsMultiPlayer* player = ClsMultiPlayer::GetSingleton();
    if (IsLiveBusy() || !m_pSong || !player)
        return false;
    // A file is started only when the player is idle, so a second click while playing starts
    // nothing; playback begins at m_nPosition, where pause, the jumps or the slider left it.
    if (player->isFinished()) {
        player->SetVolume(float(setting::mainVolume.Get()));
        // A failed PlayFile leaves the flags and timer at rest, yet the call still answers true.
        if (player->PlayFile(SongPath(), m_nPosition)) {
            m_bPlaying = true;
            m_bPaused = false;
            if (!m_audioTimer->IsRunning())
                m_audioTimer->Start(this, timerAudio, kAudioTickMs);
            UpdateTransportControls();
        }
    }
    if (m_bPlaying)
        player->SetStretch(0);
    return true;
}

bool ClsSlideEditView::OnPause(ClsPointer<ClsView> sender)
{
    (void)sender;
    ClsMultiPlayer* player = ClsMultiPlayer::GetSingleton();
    if (IsLiveBusy() || !m_bPlaying || !player)
        return false;
    // The position is read from the player before it stops, because play later restarts the file
    // at m_nPosition; HoldChanges and ReleaseChanges bracket the state and icon updates.
    HoldChanges();
    m_audioTimer->Stop();
    m_nPosition = std::min<uint64_t>(player->GetCurrentInputSample(), m_nSamples);
    m_bPlaying = false;
    m_bPaused = true;
    m_position.SetValue(double(m_nPosition), false);
    player->Stop();
    UpdateTransportControls();
    ReleaseChanges();
    return true;
}

bool ClsSlideEditView::OnStop(ClsPointer<ClsView> sender)
{
    (void)sender;
    // Nothing happens at rest or while live is busy.
    if (IsLiveBusy() || !(m_bPlaying || m_bPaused))
        return false;
    m_audioTimer->Stop();
    if (ClsMultiPlayer* player = ClsMultiPlayer::GetSingleton())
        player->Stop();
    ResetAudio();
    return true;
}

bool ClsSlideEditView::OnJump10(ClsPointer<ClsView> sender)
{
    (void)sender;
    if (IsLiveBusy())
        return false;
    // Capped at the end: at 15,500,000 of 15,876,000 samples a jump lands on 15,876,000. While
    // paused only the stored position moves, to be played from next.
    m_nPosition = std::min(m_nPosition + kJumpSamples, m_nSamples);
    m_position.SetValue(double(m_nPosition), false);
    if (m_bPlaying) {
        if (ClsMultiPlayer* player = ClsMultiPlayer::GetSingleton())
            player->SetCurrentSample(m_nPosition);
    }
    return true;
}

bool ClsSlideEditView::OnRewind10(ClsPointer<ClsView> sender)
{
    (void)sender;
    if (IsLiveBusy())
        return false;
    // Tested first because the values are unsigned: at 500,000 a rewind gives 0 instead of
    // wrapping around.
    m_nPosition = m_nPosition > kJumpSamples ? m_nPosition - kJumpSamples : 0;
    m_position.SetValue(double(m_nPosition), false);
    if (m_bPlaying) {
        if (ClsMultiPlayer* player = ClsMultiPlayer::GetSingleton())
            player->SetCurrentSample(m_nPosition);
    }
    return true;
}

bool ClsSlideEditView::OnPositionChanged(ClsPointer<ClsView> sender)
{
    (void)sender;
    // While live is busy the slider is put back where it was, so the drag has no effect.
    if (IsLiveBusy()) {
        m_position.SetValue(double(m_nPosition), false);
        return false;
    }
    // Negative slider values become 0 and values past the end become m_nSamples.
    m_nPosition = std::min<uint64_t>(uint64_t(std::max(0.0, m_position.m_value)), m_nSamples);
    if (m_bPlaying) {
        if (ClsMultiPlayer* player = ClsMultiPlayer::GetSingleton())
            player->SetCurrentSample(m_nPosition);
    }
    return true;
}

bool ClsSlideEditView::OnHelp(ClsPointer<ClsView> sender)
{
    (void)sender;
    auto* stack = ClsStackView::Of(*this);
    if (!stack)
        return false;
    ClsPointer<ClsHelpView> help = ClsHelpView::CreateSlidePagesHelp();
    help->Init();
    // The help screen is pushed over this editor, named as the screen below it.
    return stack->PushView(help, ClsPointer<ClsStackableView>(GetThis()));
}

bool ClsSlideEditView::OnRowSelected(unsigned long section, unsigned long row)
{
    ClsPointer<ClsTableRowView> shown;
    if (!GetRow(section, row, shown))
        return true;
    auto* stack = ClsStackView::Of(*this);
    switch (shown->m_nTag) {
    case rowPlay: {
        if (ClsOperatorWindow* window = ClsOperatorWindow::Of(*this))
            window->PresentSlide(m_pSlide);
        break;
    }
    case rowFolder:
        if (stack) {
            // The picker returns to this editor, opens at the top level each time and is pushed
            // without ownership because the editor holds it by value.
            m_folderSelect.SetReturnView(GetThis());
            m_folderSelect.Init(0);
            stack->PushView(
                ClsPointer<ClsStackableView>::NotOwning(&m_folderSelect), ClsPointer<ClsStackableView>(GetThis()));
        }
        break;
    case rowBackground:
        if (stack) {
            ClsString name;
            colourRGB from {};
            colourRGB to {};
            // The chooser opens on the slide's current background or gradient and reports through
            // OnBackgroundChange.
            SlideBackground(m_pSlide.Get(), name, from, to);
            ClsPointer<ClsBackgroundChoiceView> chooser(new ClsBackgroundChoiceView);
            chooser->SetSelection(name, from, to);
            chooser->Init(ClsString());
            chooser->SetCallback(GetThis(), ViewCallback(&ClsSlideEditView::OnBackgroundChange));
            stack->PushView(chooser, ClsPointer<ClsStackableView>(GetThis()));
        }
        break;
    case rowUseDefault:
        // An empty background and zero colours select the default; on success the preview shows
        // page 0 and the rows are rebuilt so the background preview and the text row follow.
        m_pSlide->background = ClsString();
        m_pSlide->colourFrom = 0;
        m_pSlide->colourTo = 0;
        if (m_pSlide->Update()) {
            if (ClsDisplayManager* display = ClsDisplayManager::GetSingleton())
                display->PreviewSlide(m_pSlide, 0);
            ReloadAll();
        } else {
            ClsMessageView::Show("Error", "Failed to update slide.");
        }
        break;
    case rowDelete: {
        // Nothing is deleted until the yes answer runs OnDelete; no runs OnCancel.
        ClsOperatorWindow::AskYesNo("Delete Slide", "Are you sure you want to delete this slide?", GetThis(),
            ViewCallback(&ClsSlideEditView::OnDelete), ViewCallback(&ClsSlideEditView::OnCancel),
            ClsQuestionView::answerDestroys);
        break;
    }
    default:
        break;
    }
    return true;
}

bool ClsSlideEditView::OnRowChanged(unsigned long section, unsigned long row)
{
    ClsPointer<ClsTableRowView> shown;
    if (!GetRow(section, row, shown))
        return true;
    if (shown->m_nTag == rowName) {
        auto* field = dynamic_cast<ClsTableEditRowView*>(shown.Get());
        if (!field)
            return true;
        // The title follows the name only once the name is stored.
        m_pSlide->name = field->GetEditText();
        if (m_pSlide->Update())
            SetTitle(m_pSlide->name);
        else
            ClsMessageView::Show("Error", "Failed to update slide.");
    } else if (shown->m_nTag == rowAlignment) {
        auto* toggle = dynamic_cast<ClsTableToggleRowView*>(shown.Get());
        if (!toggle)
            return true;
        // Toggle index minus 1: Left -1, Centre 0, Right 1, Justify 2.
        m_pSlide->align = long(toggle->GetValue()) - 1;
        if (m_pSlide->Update())
            PreviewCaretPage();
        else
            ClsMessageView::Show("Error", "Failed to update slide.");
    }
    return true;
}

bool ClsSlideEditView::OnBackgroundChange(ClsPointer<ClsView> sender)
{
    auto* chooser = dynamic_cast<ClsBackgroundChoiceView*>(sender.Get());
    if (!chooser)
        return false;
    m_pSlide->background = chooser->m_background;
    // The chooser's colours are packed into the slide's long fields.
    RGBtoLong(chooser->m_colourFrom, m_pSlide->colourFrom);
    RGBtoLong(chooser->m_colourTo, m_pSlide->colourTo);
    if (!m_pSlide->Update()) {
        ClsMessageView::Show("Error", "Failed to update slide.");
        return false;
    }
    if (ClsDisplayManager* display = ClsDisplayManager::GetSingleton())
        display->PreviewSlide(m_pSlide, 0);
    ReloadAll();
    return true;
}

bool ClsSlideEditView::OnSlideFolderClicked(long long idFolder)
{
    // Choosing the current folder changes nothing but still counts as accepted, so the picker
    // closes.
    if (idFolder == m_pSlide->idFolder)
        return true;
    long long const oldFolder = m_pSlide->idFolder;
    long const oldSequence = m_pSlide->sequence;
    m_pSlide->idFolder = idFolder;
    // The slide takes the sequence NextSequence gives for its new folder.
    m_pSlide->sequence = ClsSlide::NextSequence(idFolder);
    if (!m_pSlide->Update()) {
        // Both fields are put back so the slide in memory matches the stored one; false keeps the
        // picker open.
        m_pSlide->idFolder = oldFolder;
        m_pSlide->sequence = oldSequence;
        ClsMessageView::Show("Error", "Failed to move slide.");
        return false;
    }
    ReloadAll();
    return true;
}

bool ClsSlideEditView::OnDelete(ClsPointer<ClsView> sender)
{
    (void)sender;
    // Only a deleted slide closes the editor; a failure is explained through DeleteFailedMessage.
    if (m_pSlide->Delete()) {
        if (ClsDisplayManager* display = ClsDisplayManager::GetSingleton())
            display->ClearPreview();
        // Nothing is left to store.
        m_textTimer->Stop();
        if (auto* stack = ClsStackView::Of(*this))
            stack->PopView(GetThis());
    } else {
        ClsMessageView::Show(
            "Error", "%s", static_cast<char const*>(DeleteFailedMessage("slide", "idSlide", m_pSlide->id)));
    }
    SetChanged(true);
    return true;
}

bool ClsSlideEditView::OnCancel(ClsPointer<ClsView> sender)
{
    (void)sender;
    SetChanged(true);
    return true;
}
