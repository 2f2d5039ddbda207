/*
 * Runs the live side. Whatever is handed to it is reloaded from the database or copied into new
 * objects, then given to the playing list. updateViews fades the welcome pane in while the list is
 * empty, fades the list in once it has items, and always fades the output preview out. Fade-outs
 * finish on a hide tick that calls updateViews2 until all three alpha animations are done,
 * removing the views that reached 0. As the core player's controller it hears player events, and
 * it takes the keyboard only while shown with items.
 */
#include "view/operator/live/liveView.h"

#include "core/base/trace.h"
#include "gui/graphics/draw.h"
#include "gui/graphics/shapeDraw.h"
#include "gui/views/application.h"
#include "gui/views/atOnce.h"

ClsLiveView* ClsLiveView::s_pSingleton = nullptr;

namespace {

// A faded-out view leaves the children at the first tick after its fade.
constexpr int kHideTickMs = animationSpeedMedium + 100;

// The returned pointer comes from a freshly loaded set of the given type, not from the caller. A
// null record, a failed load (traced) or an id the set does not hold all give a null pointer.
template <typename Set, typename Record> ClsPointer<Record> Reload(ClsPointer<Record> const& record)
{
    if (!record)
        return ClsPointer<Record>();
    Set set;
    ClsString where;
    where.Format("id = %lld", record->id);
    if (!set.Load(where)) {
        Trace("Failed to load record %lld: %s\n", record->id, static_cast<char const*>(set.GetError()));
        return ClsPointer<Record>();
    }
    ClsPointer<Record> const* found = set.Lookup(record->id);
    return found ? *found : ClsPointer<Record>();
}

// The free slides, not the songs' lyric slides.
class ClsFreeSlideSet : public ClsSlideSet {
public:
    ClsFreeSlideSet()
        : ClsSlideSet(false)
    {
    }
};

} // namespace

ClsLiveView::ClsLiveView()
    : m_hideTimer(ClsViewTimer::MakeLoopTimer())
{
    s_pSingleton = this;
}

ClsLiveView::~ClsLiveView()
{
    Free();
    // Clears the pointer only when no later instance has taken it.
    if (s_pSingleton == this)
        s_pSingleton = nullptr;
    // The views are members: the tree's unowned links to them must not outlive them.
    RemoveAllChilds();
}

bool ClsLiveView::Init()
{
    m_emptyView.Init();
    m_playingList.Init();
    m_output.Init(false);
    // As controller, the player calls back into movedToNextSlide, started, stopped and the other
    // handlers below.
    ClsCorePlayer::GetSingleton()->SetController(this);
    // Free undoes the controller and keyboard registrations only while this is set.
    m_bInitialised = true;
    updateViews();
    return true;
}

bool ClsLiveView::Free()
{
    if (!m_bInitialised)
        return true;
    m_bInitialised = false;
    m_hideTimer->Stop();
    // The manager may already be gone at exit; asking for it then would make a new one. The player answers
    // none once the application has exited.
    if (ClsKeyboardManager* keyboard = ClsKeyboardManager::Existing())
        keyboard->RemoveResponder(this, false);
    if (ClsCorePlayer* player = ClsCorePlayer::GetSingleton())
        player->SetController(nullptr);
    m_output.Free();
    m_playingList.Free();
    m_emptyView.Free();
    return true;
}

ClsPointer<ClsSlide> ClsLiveView::Copy(ClsPointer<ClsSlide>& slide)
{
    return Reload<ClsFreeSlideSet>(slide);
}

ClsPointer<ClsSong> ClsLiveView::Copy(ClsPointer<ClsSong>& song)
{
    return Reload<ClsSongSet>(song);
}

ClsList<ClsPointer<ClsServiceItem>> ClsLiveView::Copy(ClsList<ClsPointer<ClsServiceItem>>& items)
{
    ClsList<ClsPointer<ClsServiceItem>> copies;
    for (ClsPointer<ClsServiceItem> const& item : items) {
        // Each item is assigned into a new object, so the live list holds objects of its own.
        ClsPointer<ClsServiceItem> copy(new ClsServiceItem);
        *copy = *item;
        copies.AddTail(copy);
    }
    return copies;
}

template <typename T> bool ClsLiveView::Present(T& copy, bool (ClsPlayingListView::*add)(T&))
{
    // While the player is idle, the new content replaces the list; while it plays, the list is
    // kept.
    if (!ClsCorePlayer::GetSingleton()->isPlaying())
        m_playingList.ClearItems();
    // A failed add leaves the views alone and returns false.
    bool const added = (m_playingList.*add)(copy);
    if (added)
        updateViews();
    return added;
}

bool ClsLiveView::AddSlide(ClsPointer<ClsSlide>& slide)
{
    ClsPointer<ClsSlide> copy = Copy(slide);
    // A record that cannot be reloaded is never presented, so the list is not cleared for it.
    return copy && Present(copy, &ClsPlayingListView::AddSlide);
}

bool ClsLiveView::AddSong(ClsPointer<ClsSong>& song)
{
    ClsPointer<ClsSong> copy = Copy(song);
    return copy && Present(copy, &ClsPlayingListView::AddSong);
}

bool ClsLiveView::AddServiceItems(ClsList<ClsPointer<ClsServiceItem>>& items)
{
    ClsList<ClsPointer<ClsServiceItem>> copies = Copy(items);
    return Present(copies, &ClsPlayingListView::AddServiceItems);
}

bool ClsLiveView::updateViews()
{
    bool const list = m_playingList.HasItems();
    showHideView(m_emptyView, !list);
    showHideView(m_playingList, list);
    showHideView(m_output, false);
    return updateKeyboardResponder();
}

bool ClsLiveView::updateKeyboardResponder()
{
    // Removed first, so the registration is never doubled.
    if (ClsKeyboardManager* keyboard = ClsKeyboardManager::Existing())
        keyboard->RemoveResponder(this, false);
    // Added again, it is the newest responder and hears the keys first.
    if (m_shown && m_playingList.HasItems())
        ClsKeyboardManager::GetSingleton()->AddResponder(this, false);
    return true;
}

void ClsLiveView::showHideView(ClsView& view, bool show)
{
    ClsPointer<ClsView> const pointer = ClsPointer<ClsView>::NotOwning(&view);
    if (show) {
        if (!view.GetParent())
            AddChild(pointer);
        // Advancing the animation first makes FinalValue the target of any fade already running,
        // so a fade already heading there is not restarted.
        view.DoAnimation();
        if (view.GetAlpha().FinalValue() == 1.0)
            return;
        view.SetAlpha(1.0, animationSpeedMedium, animationEaseOut, kEaseBase);
        SetChanged(true);
        return;
    }
    if (!view.GetParent())
        return;
    view.DoAnimation();
    if (view.GetAlpha().FinalValue() == 0.0)
        return;
    view.SetAlpha(0.0, animationSpeedMedium, animationEaseOut, kEaseBase);
    SetChanged(true);
    // One timer serves every fade; it keeps ticking until updateViews2 finds all the fades
    // finished.
    if (!m_hideTimer->IsRunning())
        m_hideTimer->Start(this, messageHideTick, kHideTickMs);
}

bool ClsLiveView::updateViews2()
{
    bool removed = false;
    // The call comes before the ||, so on every tick each view's animation advances and each
    // finished view is removed.
    for (ClsView* view : { static_cast<ClsView*>(&m_emptyView), static_cast<ClsView*>(&m_playingList),
             static_cast<ClsView*>(&m_output) })
        removed = showHideView2(*view) || removed;
    // The tick stops only when all three fades are done, which also covers a view faded back in
    // before it was removed.
    if (m_emptyView.GetAlpha().IsFinished() && m_playingList.GetAlpha().IsFinished()
        && m_output.GetAlpha().IsFinished()) {
        m_hideTimer->Stop();
        Tidy();
    }
    if (removed)
        SetChanged(true);
    return true;
}

bool ClsLiveView::showHideView2(ClsView& view)
{
    view.DoAnimation();
    // Only a view in the tree whose current alpha is exactly 0 is removed; one still fading, or
    // faded back in, stays.
    if (!view.GetParent() || view.GetAlpha().CurrentValue() != 0.0)
        return false;
    return RemoveChild(ClsPointer<ClsView>::NotOwning(&view));
}

bool ClsLiveView::OnShow(bool shown)
{
    // Kept for updateKeyboardResponder, which takes the keys only while the view is shown.
    m_shown = shown;
    updateViews();
    // The tree tells a view before its children: the list's scroll view, which takes the arrow keys too,
    // registers after this call. Renewing the registration once the tree is done keeps the live keys first.
    if (shown)
        if (ClsApplication* application = ClsApplication::GetSingleton())
            application->Post(this, messageUpdate, nullptr);
    return true;
}

bool ClsLiveView::OnDraw(ClsViewDraw& node)
{
    // Only the top band is drawn, a little darker than the background. The welcome pane and the
    // preview sit below it, while the list covers the band too.
    node.Add(new ClsRectDraw(
        AtOnce(0), 0, AtOnce(GetWidth().FinalValue()), kTopBand, s_background_colour.darker(0.05f, 0), AtOnce(255)));
    return false;
}

bool ClsLiveView::OnResize(int width, int height)
{
    PlaceAtOnce(m_playingList, 0, 0, width, height);
    PlaceAtOnce(m_emptyView, 0, kTopBand, width, height - kTopBand);
    PlaceAtOnce(m_output, 0, kTopBand, width, height - kTopBand);
    return true;
}

bool ClsLiveView::OnString(ClsString const& text)
{
    // Only a single space activates the item; other text passes on.
    if (text != " ")
        return false;
    m_playingList.ActivateKeyboardItem();
    return true;
}

bool ClsLiveView::OnKey(eKey key, bool shift, bool control)
{
    (void)shift;
    (void)control;
    switch (key) {
    case keyReturn:
        m_playingList.ActivateKeyboardItem();
        return true;
    // Left and up share one direction of MoveNextItem, and right and down the other.
    case keyLeft:
    case keyUp:
        m_playingList.MoveNextItem(true);
        return true;
    case keyRight:
    case keyDown:
        m_playingList.MoveNextItem(false);
        return true;
    case keyEscape:
        m_playingList.HandleEscape();
        return true;
    // Tab is claimed without any action.
    case keyTab:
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

void ClsLiveView::movedToNextSlide()
{
    m_playingList.MoveToNextItem();
    updateViews();
    SetChanged(true);
}

void ClsLiveView::started()
{
    m_playingList.SongStarted();
    updateViews();
}

void ClsLiveView::fadeFinished(bool up)
{
    // Only a fade up refreshes the views.
    if (up)
        updateViews();
}

bool ClsLiveView::songFinished()
{
    return m_playingList.QueueNextItem();
}

void ClsLiveView::playerChanged()
{
    updateViews();
}

void ClsLiveView::stopped()
{
    m_playingList.Stopped();
    updateViews();
}

void ClsLiveView::paused()
{
    updateViews();
}

bool ClsLiveView::hasCurrentItem()
{
    return m_playingList.GetCurrent().IsSet();
}

bool ClsLiveView::OnMessage(int id, void* data)
{
    (void)data;
    // messageHideTick drives the fade-out cleanup. messageUpdate is what OnShow posts to renew the
    // keyboard registration once the tree is done. Other ids are ignored.
    if (id == messageHideTick)
        updateViews2();
    else if (id == messageUpdate)
        updateViews();
    return true;
}
