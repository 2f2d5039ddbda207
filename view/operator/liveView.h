// ClsLiveView: the live screen of the operator window, for now the least of it: the player's controller and the
// live preview. Return or Space starts the first song of the local library, or shows its next page while it
// plays; Escape stops. The internal root view owns it by value. Loop thread only.
#pragma once

#include "app/corePlayer.h"
#include "gui/views/keyboardManager.h"
#include "gui/views/view.h"
#include "view/output/outputView.h"

class ClsLiveView : public ClsView, public ClsCorePlayerControllerTarget, public ClsKeyboardTarget {
public:
    ClsLiveView() = default;
    // Free first; the preview child goes with it.
    ~ClsLiveView() override;

    // Becomes the player's controller and a keyboard responder, and sets up the preview. True.
    bool Init();
    // Lets go of the player, the keyboard and the preview's content. True; a second call does nothing.
    bool Free();

    // Queues the song with the lowest id whose audio file is there and starts the player. False, with a trace,
    // when the library holds none.
    bool StartFirstSong();
    // One step of the live presentation, back to the previous line or on to the next, as a swipe over the
    // operator window asks. The stand-in's list is its one song: a step on starts it or shows its next page,
    // as Return does; a step back has no earlier line to show. True.
    bool MoveNextItem(bool previous);
    // The steps taken so far, on minus back: all the stand-in keeps of where it is.
    int GetSteps() const { return m_nSteps; }
    ClsOutputView& GetPreview() { return m_preview; }

    // Where the preview starts, below the switcher's button.
    static constexpr int kPreviewTop = 40;

    bool OnResize(int width, int height) override;
    // The window's background colour behind the preview.
    bool OnDraw(ClsViewDraw& node) override;

    // ClsKeyboardTarget
    bool OnString(ClsString const& text) override;
    bool OnKey(eKey key, bool shift, bool control) override;
    bool OnCommand(eCommand command, ClsString& text) override;

    // ClsCorePlayerControllerTarget: nothing is queued after the first song, so its end stops the run.
    bool songFinished() override { return false; }

private:
    // Return and Space: start, or the next page while a song plays.
    bool Advance();
    // Makes the page after the one shown the player's current item; false on the last page, which stays.
    bool NextPage(ClsCorePlayer& player);

    ClsOutputView m_preview;
    bool m_bInitialised = false;
    int m_nPage = 0; // of the song started here, as last handed to the player
    int m_nSteps = 0;
};
