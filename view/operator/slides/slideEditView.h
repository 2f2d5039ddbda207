// ClsSlideEditView: the editor of one slide: the text of a text slide or of a song's lyrics, its alignment,
// background, name and folder; it deletes the slide and sends it live. There is no save step: a change is
// stored as it is made, the text 250 ms after typing or the caret stops, when the page under the caret is also
// previewed on the outputs. A song's lyrics get a small transport that plays the song's file from any position
// while nothing is live. The slides list, the service editor and the song detail push it. Loop thread only; the
// two timers post their ticks to the application's loop.
#pragma once

#include "core/system/messageloop.h"
#include "data/slide.h"
#include "data/song.h"
#include "gui/graphics/font.h"
#include "gui/tables/tableView.h"
#include "gui/views/viewTimer.h"
#include "gui/widgets/editView.h"
#include "gui/widgets/editViewTarget.h"
#include "gui/widgets/iconView.h"
#include "gui/widgets/sliderView.h"
#include "view/operator/slides/slideFolderSelectView.h"

#include <cstdint>
#include <memory>

class ClsSlideEditView : public ClsTableView,
                         public ClsMessageTarget,
                         public ClsEditViewTarget,
                         public ClsSlideFolderSelectViewTarget {
public:
    // Row kinds, in ClsTableRowView::m_nTag.
    enum eRow : int {
        rowPlay = 1,
        rowTransport = 2,
        rowName = 3,
        rowFolder = 4,
        rowText = 5,
        rowAlignment = 6,
        rowBackground = 7,
        rowUseDefault = 8,
        rowDelete = 9,
    };
    // Timer message ids.
    enum eTimer : int { timerText = 0, timerAudio = 1 };
    static constexpr int kTextDelayMs = 250;
    static constexpr int kAudioTickMs = 250;
    // Interleaved stereo samples at 44.1 kHz: ten seconds.
    static constexpr uint64_t kJumpSamples = 882000;

    ClsSlideEditView();
    // Runs Free.
    ~ClsSlideEditView() override;

    // Edits the slide, shared with the opener. hideActions leaves out "Play Slide" and "Delete slide"; a song
    // makes it the editor of the song's lyrics, with the transport. True.
    bool Init(ClsPointer<ClsSlide> slide, bool hideActions, ClsPointer<ClsSong> song);
    // Stores a text change still waiting for its timer, ends the preview, stops the timers and, while nothing
    // is live, the audio preview. True.
    bool Free();
    void ReloadAll();

    void UpdateTransportControls();
    void LayoutAudioControls(int width);
    // The text field and its row follow the text's wrapped height at the width.
    void UpdateContentSize(int width);
    ClsPointer<ClsSlide> getSlide() const { return m_pSlide; }

    // A slide with no text whose background is an own picture ("User/...jpg", ".png", ".tiff").
    static bool IsPictureSlide(ClsSlide const& slide);

    bool OnPositionChanged(ClsPointer<ClsView> sender);
    bool OnStop(ClsPointer<ClsView> sender);
    bool OnPlay(ClsPointer<ClsView> sender);
    bool OnPause(ClsPointer<ClsView> sender);
    bool OnJump10(ClsPointer<ClsView> sender);
    bool OnRewind10(ClsPointer<ClsView> sender);
    bool OnHelp(ClsPointer<ClsView> sender);
    bool OnBackgroundChange(ClsPointer<ClsView> sender);
    bool OnDelete(ClsPointer<ClsView> sender);
    bool OnCancel(ClsPointer<ClsView> sender);

    bool OnResize(int width, int height) override;
    bool OnRowSelected(unsigned long section, unsigned long row) override;
    bool OnRowChanged(unsigned long section, unsigned long row) override;
    bool OnMessage(int id, void* data) override;
    bool OnTextChanged() override;
    bool OnSelectionChanged() override;
    bool OnSlideFolderClicked(long long idFolder) override;

    // Test seams: the tick sources in place of the timers on the application's loop.
    void SetTextTimer(std::unique_ptr<ClsViewTimer> timer) { m_textTimer = std::move(timer); }
    void SetAudioTimer(std::unique_ptr<ClsViewTimer> timer) { m_audioTimer = std::move(timer); }

    ClsEditView& GetEdit() { return m_edit; }
    ClsSliderView& GetPosition() { return m_position; }
    ClsIconView& GetStopIcon() { return m_stopIcon; }
    ClsIconView& GetPlayIcon() { return m_playIcon; }
    ClsIconView& GetJumpIcon() { return m_jumpIcon; }
    ClsSlideFolderSelectView& GetFolderSelect() { return m_folderSelect; }
    bool IsTextSlide() const { return m_bTextSlide; }
    bool IsPlaying() const { return m_bPlaying; }
    bool IsPaused() const { return m_bPaused; }
    uint64_t GetPlayPosition() const { return m_nPosition; }
    uint64_t GetSampleCount() const { return m_nSamples; }

private:
    // Stores the slide as the text timer does: inserted when new, else updated.
    bool StoreText();
    void RestartTextTimer();
    void PreviewCaretPage();
    // Whether the live player plays or pauses; the transport then leaves the engine alone.
    static bool IsLiveBusy();
    ClsString SongPath() const;
    // The preview back at rest: timer stopped, position 0, both flags clear, slider at 0.
    void ResetAudio();
    int TextHeight(int wrapWidth);

    bool m_bHideActions = false;
    ClsPointer<ClsSlide> m_pSlide;
    ClsPointer<ClsSong> m_pSong;
    ClsSlideFolderSelectView m_folderSelect;
    bool m_bPlaying = false;
    bool m_bPaused = false;
    bool m_bTextSlide = true;
    ClsEditView m_edit;
    ClsIconView m_stopIcon;
    ClsIconView m_playIcon;
    ClsIconView m_jumpIcon;
    ClsSliderView m_position;
    ClsFont m_font;
    std::unique_ptr<ClsViewTimer> m_textTimer;
    std::unique_ptr<ClsViewTimer> m_audioTimer;
    unsigned long m_nEditSection = 0;
    unsigned long m_nEditRow = 0;
    uint64_t m_nPosition = 0;
    uint64_t m_nSamples = 0;
    // A failed store of the text is told once, until a store succeeds again.
    bool m_bStoreFailShown = false;
};
