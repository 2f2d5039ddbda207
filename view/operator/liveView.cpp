#include "view/operator/liveView.h"

#include "core/base/trace.h"
#include "data/song.h"
#include "gui/graphics/draw.h"
#include "gui/graphics/shapeDraw.h"
#include "gui/views/atOnce.h"

ClsLiveView::~ClsLiveView()
{
    Free();
    // The preview is a member: the tree's unowned link to it must not outlive it.
    RemoveAllChilds();
}

bool ClsLiveView::Init()
{
    m_preview.Init(false);
    AddChild(ClsPointer<ClsView>::NotOwning(&m_preview));
    ClsCorePlayer::GetSingleton()->SetController(this);
    ClsKeyboardManager::GetSingleton()->AddResponder(this, false);
    m_bInitialised = true;
    return true;
}

bool ClsLiveView::Free()
{
    if (!m_bInitialised)
        return true;
    m_bInitialised = false;
    // The manager may already be gone at exit; asking for it then would make a new one. The player answers
    // none once the application has exited.
    if (ClsKeyboardManager* keyboard = ClsKeyboardManager::Existing())
        keyboard->RemoveResponder(this, false);
    if (ClsCorePlayer* player = ClsCorePlayer::GetSingleton())
        player->SetController(nullptr);
    m_preview.Free();
    return true;
}

bool ClsLiveView::StartFirstSong()
{
    ClsSongSet songs;
    if (!songs.Load(ClsString())) {
        Trace("Failed to load the songs\n");
        return false;
    }
    ClsPointer<ClsSong> first;
    songs.ForEach([&](long long id, ClsPointer<ClsSong>& song) {
        if (song->fileOK() && (!first || id < first->id))
            first = song;
        return true;
    });
    if (!first) {
        Trace("No song to play\n");
        return false;
    }
    ClsPointer<ClsSlide> none;
    ClsCorePlayer* player = ClsCorePlayer::GetSingleton();
    player->Clear();
    player->SetNextItem(first, none, 0);
    m_nPage = 0;
    return player->Start();
}

bool ClsLiveView::MoveNextItem(bool previous)
{
    m_nSteps += previous ? -1 : 1;
    if (!previous)
        Advance();
    return true;
}

bool ClsLiveView::Advance()
{
    ClsCorePlayer* player = ClsCorePlayer::GetSingleton();
    if (!player->isPlaying())
        return StartFirstSong();
    NextPage(*player);
    return true;
}

bool ClsLiveView::NextPage(ClsCorePlayer& player)
{
    ClsPointer<ClsSong> song = player.currentSong();
    ClsPointer<ClsSlide> slide = song ? song->slide : ClsPointer<ClsSlide>();
    if (!slide || m_nPage + 1 >= int(slide->GetPages().GetCount()))
        return false;
    m_nPage++;
    // The same song and slide keep their audio and layout; only the page moves on.
    return player.SetCurrentItem(song, slide, m_nPage);
}

bool ClsLiveView::OnResize(int width, int height)
{
    (void)height;
    // A 16:9 picture of the output below the switcher's button.
    PlaceAtOnce(m_preview, 0, kPreviewTop, width, width * 9 / 16);
    return true;
}

bool ClsLiveView::OnDraw(ClsViewDraw& node)
{
    int const width = int(GetWidth().FinalValue());
    int const height = int(GetHeight().FinalValue());
    node.Add(new ClsRectDraw(AtOnce(0), 0, AtOnce(width), height, s_background_colour, AtOnce(255)));
    return true;
}

bool ClsLiveView::OnString(ClsString const& text)
{
    if (text != " ")
        return false;
    Advance();
    return true;
}

bool ClsLiveView::OnKey(eKey key, bool shift, bool control)
{
    (void)shift;
    (void)control;
    switch (key) {
    case keyReturn:
        Advance();
        return true;
    case keyEscape:
        ClsCorePlayer::GetSingleton()->Stop(true);
        return true;
    default:
        return false;
    }
}

bool ClsLiveView::OnCommand(eCommand command, ClsString& text)
{
    (void)command;
    (void)text;
    return false;
}
