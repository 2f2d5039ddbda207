/*
 * The song detail. ReloadAll builds the rows from the song, adding Play and Delete only in library
 * mode, and keeps both sliders for relabelling. OnRowSelected opens the lyrics editor, plays the
 * song, or asks before deleting. OnRowChanged writes each text edit into the shared song object
 * and stores it through Store, while slider moves go through ChangeSlider. In temporary mode the
 * sliders never store, and Store writes the text with the stored pitch and tempo, so changes made
 * for the playing list stay out of the library.
 */
#include "view/operator/songs/songView.h"

#include "app/corePlayer.h"
#include "core/base/utilities.h"
#include "gui/widgets/messageView.h"
#include "gui/widgets/questionView.h"
#include "gui/widgets/stackView.h"
#include "media/multiPlayer.h"
#include "view/operator/deleteFailure.h"
#include "view/operator/operatorWindow.h"
#include "view/operator/rows.h"
#include "view/operator/slides/slideEditView.h"
#include "view/operator/songs/songLabels.h"

namespace {

// Row tags, starting at 1, told apart by OnRowSelected and OnRowChanged.
enum SongRow {
    kPlaySongRow = 1,
    kLyricsRow,
    kTitleRow,
    kSubtitleRow,
    kArtistsRow,
    kCcliRow,
    kKeyRow,
    kPitchRow,
    kBpmRow,
    kTempoRow,
    kDeleteSongRow,
};

constexpr int kSliderWidth = 220;

ClsString Decimal(long value)
{
    ClsString text;
    text.Format("%ld", value);
    return text;
}

} // namespace

// The song object is shared with whoever opened the view, so every edit here shows in that object
// at once, stored or not.
bool ClsSongView::Init(ClsPointer<ClsSong> song, bool temporary)
{
    m_pSong = song;
    m_bTemporary = temporary;
    SetTitle(m_pSong->title);
    ReloadAll();
    return ClsTableView::Init();
}

void ClsSongView::ReloadAll()
{
    ClsSong& song = *m_pSong;
    RemoveAllRows();
    // Play and Delete are built only in library mode, so their tags can arrive only then.
    if (!m_bTemporary) {
        AddHeader(HeaderRow());
        AddRow(ButtonRow(kPlaySongRow, "Play Song", kRunColour));
        AddSection();
    }
    AddHeader(HeaderRow());
    AddRow(TextRow(kLyricsRow, "Lyrics", ClsString(), 1));
    AddSection();
    AddHeader(HeaderRow("Info"));
    AddRow(FieldRow(kTitleRow, "Title", song.title));
    AddRow(FieldRow(kSubtitleRow, "Subtitle", song.subtitle));
    AddRow(FieldRow(kArtistsRow, "Artists", song.artists));
    AddRow(FieldRow(kCcliRow, "CCLI #", Decimal(song.ccli)));
    AddSection();
    AddHeader(HeaderRow("Pitch"));
    AddRow(FieldRow(kKeyRow, "Key", song.key));
    // Kept for Relabel and ChangeSlider; the pitch range is -3 to +3 semitones, the tempo range
    // below -20 to +20 percent.
    m_pPitchSlider = SliderRow(
        kPitchRow, TransposeString(song.key, song.pitchChange), -3.0, 3.0, double(song.pitchChange), kSliderWidth);
    AddRow(m_pPitchSlider);
    AddSection();
    AddHeader(HeaderRow("Tempo"));
    // A bpm of 0 shows as an empty field, which OnRowChanged reads back as 0.
    AddRow(FieldRow(kBpmRow, "Bpm", song.bpm ? Decimal(song.bpm) : ClsString()));
    m_pTempoSlider = SliderRow(
        kTempoRow, TempoString(song.bpm, song.tempoChange), -20.0, 20.0, double(song.tempoChange), kSliderWidth);
    AddRow(m_pTempoSlider);
    if (!m_bTemporary) {
        AddSection();
        AddHeader(HeaderRow());
        AddRow(ButtonRow(kDeleteSongRow, "Delete", kRemoveColour));
    }
    // The library footer holds a single space rather than being left out.
    AddFooter(FooterRow(m_bTemporary
            ? "Changes made here are temporary. To make permanent changes please use the main 'Songs' view."
            : " "));
    FinishedRows();
}

ClsStackView* ClsSongView::Stack() const
{
    return ClsStackView::Of(*this);
}

bool ClsSongView::OnRowSelected(unsigned long section, unsigned long row)
{
    ClsPointer<ClsTableRowView> shown;
    if (!GetRow(section, row, shown))
        return false;
    switch (shown->m_nTag) {
    case kDeleteSongRow: {
        ClsString message;
        message.Format("Are you sure you want to delete the \"%s\" song?", static_cast<char const*>(m_pSong->title));
        // The answer arrives later through OnDelete or OnCancelDelete, so the row itself reports
        // nothing.
        ClsOperatorWindow::AskYesNo("Delete Song", message, GetThis(), ViewCallback(&ClsSongView::OnDelete),
            ViewCallback(&ClsSongView::OnCancelDelete), ClsQuestionView::answerDestroys);
        return false;
    }
    case kLyricsRow: {
        ClsStackView* stack = Stack();
        // A song without a lyrics slide opens no editor.
        if (!stack || !m_pSong->slide)
            return false;
        ClsPointer<ClsSlideEditView> editor(new ClsSlideEditView);
        editor->Init(m_pSong->slide, m_bTemporary, m_pSong);
        stack->PushView(editor, ClsPointer<ClsStackableView>(GetThis()));
        return false;
    }
    case kPlaySongRow: {
        // A song whose files are missing is not sent to the playing list.
        if (!m_pSong->fileOK()) {
            ClsMessageView::Show(
                "Error", "Some songs files are missing. Please download again from PsalmLantern store.");
            return false;
        }
        ClsOperatorWindow* window = ClsOperatorWindow::Of(*this);
        // True only when the operator window took the song.
        return window && window->PresentSong(m_pSong);
    }
    default:
        return false;
    }
}

bool ClsSongView::Store()
{
    // Temporary mode loads the stored record by id and updates from a copy of the edited song that
    // carries the stored pitch and tempo. The shared object keeps its temporary slider values.
    if (m_bTemporary) {
        ClsSongSet stored;
        ClsPointer<ClsSong> found;
        // A failed load, or an id no longer in the library, stores nothing and reports failure.
        if (!stored.Load(m_pSong->id, found) || !found)
            return false;
        ClsSong edited(*m_pSong);
        edited.pitchChange = found->pitchChange;
        edited.tempoChange = found->tempoChange;
        if (!edited.Update())
            return false;
    } else if (!m_pSong->Update()) {
        return false;
    }
    return true;
}

bool ClsSongView::OnRowChanged(unsigned long section, unsigned long row)
{
    ClsPointer<ClsTableRowView> shown;
    if (!GetRow(section, row, shown))
        return true;
    ClsSong& song = *m_pSong;
    auto* edit = dynamic_cast<ClsTableEditRowView*>(shown.Get());
    // Rows that are not edit rows, such as the sliders, read as empty text.
    ClsString const text = edit ? edit->GetEditText() : ClsString();
    long number = 0;
    bool stored = true;
    switch (shown->m_nTag) {
    case kTitleRow:
        song.title = text;
        // The title in memory changes even when storing fails; only the view's title waits for
        // success.
        if ((stored = Store()))
            SetTitle(song.title);
        break;
    case kSubtitleRow:
        song.subtitle = text;
        stored = Store();
        break;
    case kArtistsRow:
        song.artists = text;
        stored = Store();
        break;
    case kCcliRow:
        // Text that is not a number is ignored, and the song keeps its number with no message.
        if (text.Scan("%ld", &number) != 1)
            return true;
        song.ccli = number;
        stored = Store();
        break;
    case kKeyRow:
        song.key = text;
        if ((stored = Store()))
            Relabel();
        break;
    case kBpmRow:
        // An empty field clears the bpm to 0, "120" sets 120, and "abc" is ignored.
        if (text.HasContent() && text.Scan("%ld", &number) != 1)
            return true;
        song.bpm = number;
        // Key and bpm feed the slider labels, so these are redone once stored.
        if ((stored = Store()))
            Relabel();
        break;
    case kPitchRow:
        // Slider moves report their own failures inside ChangeSlider, so stored stays true here.
        ChangeSlider(*m_pPitchSlider, &ClsSong::pitchChange, &ClsMultiPlayer::SetPitch);
        break;
    case kTempoRow:
        ChangeSlider(*m_pTempoSlider, &ClsSong::tempoChange, &ClsMultiPlayer::SetStretch);
        break;
    default:
        break;
    }
    if (!stored)
        ClsMessageView::Show("Error", "Failed to update song.");
    return true;
}

bool ClsSongView::IsPlayersSong() const
{
    ClsCorePlayer* player = ClsCorePlayer::GetSingleton();
    // Compares object identity, not the song id, so another copy of the same song does not count.
    return player && player->currentSong().Get() == m_pSong.Get();
}

void ClsSongView::Relabel()
{
    m_pPitchSlider->SetText(TransposeString(m_pSong->key, m_pSong->pitchChange));
    m_pTempoSlider->SetText(TempoString(m_pSong->bpm, m_pSong->tempoChange));
}

void ClsSongView::ChangeSlider(ClsTableSliderRowView& slider, long ClsSong::*field, bool (ClsMultiPlayer::*heard)(int))
{
    // Rounded to a whole step, so 1.4 gives 1 and 1.6 gives 2. An unchanged value only relabels
    // and snaps the slider.
    long const value = Round(slider.GetValue());
    ClsSong& song = *m_pSong;
    if (value != song.*field) {
        song.*field = value;
        // Library mode stores at once. Temporary mode changes only the shared object and, when the
        // player holds it, the audio through the given engine setter.
        if (!m_bTemporary) {
            if (!song.Update())
                ClsMessageView::Show("Error", "Failed to update song.");
        } else if (IsPlayersSong()) {
            (ClsMultiPlayer::GetSingleton()->*heard)(int(value));
            // Sends the key line again, which names the new key.
            ClsCorePlayer::GetSingleton()->OnChange();
        }
    }
    // Always relabelled, so the label follows the song's field even when nothing changed.
    Relabel();
    // It rests on whole semitones and whole percent.
    slider.SetValue(double(value));
}

bool ClsSongView::OnDelete(ClsPointer<ClsView> sender)
{
    (void)sender;
    // A song that cannot be deleted stays open with the message DeleteFailedMessage builds for it.
    // Only a successful delete pops the detail; a list that opened it then reloads on the pop.
    if (!m_pSong->Delete())
        ClsMessageView::Show(
            "Error", "%s", static_cast<char const*>(DeleteFailedMessage("song", "idSong", m_pSong->id)));
    else if (ClsStackView* stack = Stack())
        stack->PopView(GetThis());
    SetChanged(true);
    return true;
}

bool ClsSongView::OnCancelDelete(ClsPointer<ClsView> sender)
{
    (void)sender;
    // No changes nothing.
    return true;
}
