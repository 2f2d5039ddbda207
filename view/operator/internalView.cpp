/*
 * Root view of the operator window, holding the screen stack (whose base is the prepare and live
 * switcher), the output preview and a Hide button as unowned child members. It makes itself the
 * singleton and the default modal host when built, and lets go of both when destroyed. Layout
 * follows the width: at kTwoColumnWidth or more the stack takes kLeftWidth on the left and the
 * output the rest, or the whole width while the column is hidden; below it only the stack shows,
 * and a rotated view shows only the output. Pointer handlers bring the Hide button in and fade it
 * out by a loop timer, and turn a sideways drag over the live presentation into a step of the
 * playing list; the remaining handlers answer the questions about crash dumps, updates, shortcuts
 * and audio settings.
 */
#include "view/operator/internalView.h"

#include "app/appVersion.h"
#include "app/diagnosticsUpload.h"
#include "app/settingsTable.h"
#include "core/base/directories.h"
#include "core/base/trace.h"
#include "core/system/crashDump.h"
#include "core/system/datetime.h"
#include "core/system/fileOperations.h"
#include "gui/views/atOnce.h"
#include "gui/views/platformServices.h"
#include "gui/views/widgetCallback.h"

#include <cstdlib>

// Set by the constructor; the destructor clears it only while it still points to that instance.
ClsInternalView* ClsInternalView::s_pSingleton = nullptr;

namespace {

// How far a pointer must travel sideways, and may drift up or down at most, for a swipe.
constexpr int kSwipeDistance = 100;
// The Hide button's time to fade out after the last move, and to leave the tree after that.
constexpr int kHideButtonMs = 2000;

// The timer's message ids: the first tick starts the fade, the second takes the button out of the
// tree; OnMessage tells them apart.
enum eHideButtonTick : int {
    tickFadeOut = 0,
    tickRemove = 1,
};

// Hit test against the rectangle the view's placement ends at, right and bottom edges excluded: a
// view at x 0 and 400 wide covers x 0 to 399.
bool IsOver(ClsView const& view, int x, int y)
{
    int const left = int(view.GetX().FinalValue());
    int const top = int(view.GetY().FinalValue());
    return x >= left && y >= top && x < left + int(view.GetWidth().FinalValue())
        && y < top + int(view.GetHeight().FinalValue());
}

} // namespace

// Registering at once, before Init, lets views made after it find a default modal host.
ClsInternalView::ClsInternalView()
    : m_pTimer(ClsViewTimer::MakeLoopTimer())
{
    s_pSingleton = this;
    s_pDefaultModal = ClsPointer<ClsView>::NotOwning(this);
}

// Free stops the timer first, so no tick reaches a view going away; the statics are cleared only
// while they still point here.
ClsInternalView::~ClsInternalView()
{
    Free();
    if (s_pDefaultModal.Get() == this)
        s_pDefaultModal = ClsPointer<ClsView>();
    if (s_pSingleton == this)
        s_pSingleton = nullptr;
    // The screens are members: the tree's unowned links to them must not outlive them.
    RemoveAllChilds();
}

// After something was added to live, the switcher turns to its right side, where Init put the live
// screen; a failed add leaves the screens as they were, and the result passes through.
bool ClsInternalView::ShowLiveIf(bool added)
{
    if (added)
        m_leftRight.ShowRight(ClsPointer<ClsView>());
    return added;
}

bool ClsInternalView::PresentSlide(ClsPointer<ClsSlide>& slide)
{
    return ShowLiveIf(m_live.AddSlide(slide));
}

bool ClsInternalView::PresentSong(ClsPointer<ClsSong>& song)
{
    return ShowLiveIf(m_live.AddSong(song));
}

bool ClsInternalView::PresentServiceItems(ClsList<ClsPointer<ClsServiceItem>>& items)
{
    return ShowLiveIf(m_live.AddServiceItems(items));
}

bool ClsInternalView::PopUp(ClsPointer<ClsStackableView> screen, ClsPointer<ClsStackableView> opener)
{
    return m_stack.PopupView(screen, opener);
}

bool ClsInternalView::CloseToSwitcher()
{
    // Pops every screen above the switcher, leaving it on top.
    m_stack.PopToView(ClsPointer<ClsView>::NotOwning(&m_leftRight));
    return true;
}

void ClsInternalView::ForEachPreview(std::function<void(ClsOutputView&)> const& fn)
{
    // The live screen's output first, then the standalone preview.
    fn(m_live.GetOutput());
    fn(m_output);
}

int ClsInternalView::Width() const
{
    return int(GetWidth().FinalValue());
}

int ClsInternalView::Height() const
{
    return int(GetHeight().FinalValue());
}

bool ClsInternalView::Init()
{
    // Sets the statics again only when they were cleared since construction.
    if (!s_pSingleton)
        s_pSingleton = this;
    if (!s_pDefaultModal)
        s_pDefaultModal = ClsPointer<ClsView>::NotOwning(this);
    m_stack.Init();
    m_leftRight.Init(true);
    m_prepare.Init();
    m_live.Init();
    m_output.Init(false);
    // The stack is the only child at first; OnResize or OnRotate adds the output, and a pointer
    // move the Hide button.
    AddChild(ClsPointer<ClsView>::NotOwning(&m_stack));
    m_stack.AddView(ClsPointer<ClsStackableView>::NotOwning(&m_leftRight));
    m_leftRight.SetLeftView(ClsPointer<ClsView>::NotOwning(&m_prepare), false, "Prepare", s_main_colour);
    m_leftRight.SetRightView(ClsPointer<ClsView>::NotOwning(&m_live), false, "Live", ClsColour(0.0f, 0.0f, 0.0f));
    m_hideButton.Init();
    m_hideButton.SetColour(s_main_colour);
    m_hideButton.SetTitle("Hide");
    m_hideButton.SetArrow(ClsButtonView::arrowLeft, false);
    m_hideButton.SetCallback(GetThis(), ViewCallback(&ClsInternalView::OnShowHide));
    // The button starts fully transparent and out of the tree.
    m_hideButton.SetAlpha(0, 0, animationEaseOut, kEaseBase);
    return true;
}

bool ClsInternalView::Free()
{
    // The timer stops first, so no tick runs while the screens are freed.
    m_pTimer->Stop();
    m_live.Free();
    m_output.Free();
    m_leftRight.Free();
    m_prepare.Free();
    m_stack.Free();
    return true;
}

bool ClsInternalView::canShowLyrics() const
{
    // Lyrics show only at the two-column width.
    return Width() >= kTwoColumnWidth;
}

bool ClsInternalView::OnDraw(ClsViewDraw& node)
{
    (void)node;
    return false;
}

// Folded, a 30-pixel square in the top-left corner; unfolded, an 80-wide button 5 pixels right of
// the stack column, at kLeftWidth + 5.
void ClsInternalView::PlaceHideButton(bool folded)
{
    if (folded) {
        PlaceAtOnce(m_hideButton, 5, 5, 30, 30);
        return;
    }
    PlaceAtOnce(m_hideButton, kLeftWidth + 5, 5, 80, 30);
}

bool ClsInternalView::OnResize(int width, int height)
{
    ClsPointer<ClsView> const stack = ClsPointer<ClsView>::NotOwning(&m_stack);
    ClsPointer<ClsView> const output = ClsPointer<ClsView>::NotOwning(&m_output);
    ClsPointer<ClsView> const hideButton = ClsPointer<ClsView>::NotOwning(&m_hideButton);
    // Rotated, the output is the only screen child (see OnRotate), and it takes the whole window.
    if (IsRotated()) {
        PlaceAtOnce(m_output, 0, 0, width, height);
        return true;
    }
    if (width >= kTwoColumnWidth) {
        // Beneath the button, which is drawn over it.
        if (!m_output.GetParent())
            AddChild(output, hideButton);
        PlaceAtOnce(m_stack, 0, 0, kLeftWidth, height);
        // With the column shown on a window 1200 wide, the output starts at kLeftWidth and is 1200
        // - kLeftWidth wide; hidden, it starts at 0 and takes all 1200.
        if (m_showLeft)
            PlaceAtOnce(m_output, kLeftWidth, 0, width - kLeftWidth, height);
        else
            PlaceAtOnce(m_output, 0, 0, width, height);
        PlaceHideButton(!m_showLeft);
        return true;
    }
    // One column has room for neither the output nor the button.
    if (m_output.GetParent())
        RemoveChild(output);
    if (m_hideButton.GetParent())
        RemoveChild(hideButton);
    // A fold took the stack away; one column shows it whatever the fold says.
    if (!m_stack.GetParent())
        AddChild(stack);
    PlaceAtOnce(m_stack, 0, 0, width, height);
    return true;
}

bool ClsInternalView::OnRotate(bool rotated)
{
    ClsPointer<ClsView> const stack = ClsPointer<ClsView>::NotOwning(&m_stack);
    ClsPointer<ClsView> const output = ClsPointer<ClsView>::NotOwning(&m_output);
    // Swaps the stack for the output; OnResize then sizes whichever is left.
    if (rotated) {
        RemoveChild(stack);
        AddChild(output);
    } else {
        AddChild(stack);
        RemoveChild(output);
    }
    return true;
}

void ClsInternalView::handleShowHideButton(int x, int y)
{
    (void)y;
    // Below two columns there is no button, and with the column shown a pointer over it (x below
    // kLeftWidth) does not bring the button in.
    if (Width() < kTwoColumnWidth || (x < kLeftWidth && m_showLeft))
        return;
    if (!m_hideButton.GetParent())
        AddChild(ClsPointer<ClsView>::NotOwning(&m_hideButton));
    // Faded in only when not already fully shown, so steady moves do not restart the animation.
    if (m_hideButton.GetAlpha().CurrentValue() < 1.0) {
        m_hideButton.SetAlpha(1.0, animationSpeedMedium, animationEaseInOut, kEaseBase);
        SetChanged(true);
    }
    // Each move pushes the fade-out back to kHideButtonMs after it.
    m_pTimer->Stop();
    m_pTimer->Start(this, tickFadeOut, kHideButtonMs);
}

bool ClsInternalView::IsSwipeArea(int x, int y)
{
    // The output preview always counts; the stack only while the switcher is the top screen and
    // shows its live side.
    if (m_output.GetParent() && IsOver(m_output, x, y))
        return true;
    ClsList<ClsStackView::Entry> const& screens = m_stack.GetStack();
    bool const switcherOnTop = !screens.IsEmpty() && screens.GetTail()->data.view.Get() == &m_leftRight;
    return m_stack.GetParent() && IsOver(m_stack, x, y) && switcherOnTop && m_leftRight.IsShowingRight();
}

bool ClsInternalView::OnMouseDown(int x, int y)
{
    // Without hasPointer() the press also does for the Hide button what a pointer move does.
    if (!hasPointer())
        handleShowHideButton(x, y);
    // Only a press over the live presentation may swipe: the root sees every press first, and a drag of a
    // slider or a row on the prepare side must not step the service on.
    m_mouseDown = IsSwipeArea(x, y);
    m_mouseDownX = x;
    m_mouseDownY = y;
    // Cleared on every press, so each press can step the list at most once.
    m_swiped = false;
    return ClsView::OnMouseDown(x, y);
}

void ClsInternalView::Swipe(int x, int y)
{
    // A swipe needs 100 pixels or more sideways and less than 100 up or down from the press: a
    // press at (500, 300) reaching (380, 340) has gone 120 across and 40 down, so it steps,
    // passing true as it went left.
    if (!m_mouseDown || m_swiped || std::abs(x - m_mouseDownX) < kSwipeDistance
        || std::abs(y - m_mouseDownY) >= kSwipeDistance)
        return;
    m_live.GetPlayingList().MoveNextItem(x < m_mouseDownX);
    m_swiped = true;
}

bool ClsInternalView::OnMouseMove(int x, int y)
{
    // Every move may bring the Hide button in and complete a swipe.
    handleShowHideButton(x, y);
    Swipe(x, y);
    return ClsView::OnMouseMove(x, y);
}

bool ClsInternalView::OnMouseUp(int x, int y)
{
    // A list long enough to scroll takes the press as its drag, and while a view drags the routing offers no
    // view the moves: such a swipe is judged where it ends.
    Swipe(x, y);
    // Moves after the release no longer count toward a swipe.
    m_mouseDown = false;
    return ClsView::OnMouseUp(x, y);
}

bool ClsInternalView::showKeyboardShortcuts()
{
    ClsPointer<ClsQuestionView> question = NewQuestion("Shortcuts",
        "Enter or Space - Start song or move to next slide\nEscape - Clear slide or fade/stop song\n\n"
        "Right or Down Arrow - Move to next section or slide\nLeft or Up Arrow - Move to previous section or "
        "slide\n\nSwipe Left - Move to previous section or slide\nSwipe Right - Move to next section or slide");
    ClsPointer<ClsView> const self = GetThis();
    question->AddButton("OK", self, ViewCallback(&ClsInternalView::OnShortcutsOK), true, ClsQuestionView::answerKeeps);
    // The second button appears only while the setting is nonzero; it sets the setting to 0
    // through OnShortcutsDontShow.
    if (setting::showKeyboardShortcuts.Get() != 0)
        question->AddButton("Don't Show Again", self, ViewCallback(&ClsInternalView::OnShortcutsDontShow), false,
            ClsQuestionView::answerActs);
    question->SetWidth(450);
    question->SetAlignment(-1);
    question->Show();
    return true;
}

bool ClsInternalView::OnFatalError(ClsPointer<ClsView> sender)
{
    (void)sender;
    return closeApp();
}

bool ClsInternalView::OnEmailDumpFile(ClsPointer<ClsView> sender)
{
    ClsString error;
    // A sent dump is moved aside just as a declined one is; a failed send is traced and the
    // operator is asked whether to try again at the next start.
    if (sendFileForEmail(g_directoryContent, g_crashDumpFile, ClsString("Crash Report ") + kAppVersion, error))
        return OnRemoveDumpFile(sender);
    Trace("The crash dump was not sent: %s\n", static_cast<char const*>(error));
    ClsPointer<ClsQuestionView> question = NewQuestion("Diagnostics",
        "PsalmLantern failed to send information to PsalmLantern.\n\nDo you want to retry again next time?");
    ClsPointer<ClsView> const self = GetThis();
    // Yes keeps the dump for the next start, so it answers Escape; No moves it aside for good.
    question->AddButton("Yes", self, ViewCallback(&ClsInternalView::OnCancel), true, ClsQuestionView::answerKeeps);
    question->AddButton(
        "No", self, ViewCallback(&ClsInternalView::OnRemoveDumpFile), false, ClsQuestionView::answerActs);
    question->Show();
    return true;
}

bool ClsInternalView::OnRemoveDumpFile(ClsPointer<ClsView> sender)
{
    (void)sender;
    // The dump keeps its content under a name stamped with the local time to the second, so dumps
    // moved aside at different times do not collide; a failed move is only traced.
    ClsString const dated = ClsDateTime::GetLocalDateTime().Format("psalmlantern-(%Y-%m-%d-%H-%M-%S).dmp");
    if (!ClsFileMove(g_directoryContent + g_crashDumpFile, g_directoryContent + dated))
        Trace("Failed to rename the crash dump to %s\n", static_cast<char const*>(dated));
    return true;
}

bool ClsInternalView::OnSendDiagnostics(ClsPointer<ClsView> sender)
{
    (void)sender;
    return true;
}

bool ClsInternalView::OnInstallUpdate(ClsPointer<ClsView> sender)
{
    (void)sender;
    // Opens the download page of the host in the browser.
    openURL(ClsString("https://") + g_host + "/download");
    return true;
}

bool ClsInternalView::OnInstallUpdateAndQuit(ClsPointer<ClsView> sender)
{
    // Opens the download page, then closes the application.
    OnInstallUpdate(sender);
    return closeApp();
}

bool ClsInternalView::OnCancel(ClsPointer<ClsView> sender)
{
    (void)sender;
    return true;
}

bool ClsInternalView::OnShowHide(ClsPointer<ClsView> sender)
{
    (void)sender;
    // Hiding takes the stack out, gives the output the whole window, folds the button to a bare
    // right arrow and, with a keyboard and the setting on, shows the shortcuts; showing undoes
    // each step.
    m_showLeft = !m_showLeft;
    if (!m_showLeft) {
        RemoveChild(ClsPointer<ClsView>::NotOwning(&m_stack));
        PlaceAtOnce(m_output, 0, 0, Width(), Height());
        PlaceHideButton(true);
        m_hideButton.SetTitle("");
        m_hideButton.SetArrow(ClsButtonView::arrowRight, true);
        if (hasKeyboard() && setting::showKeyboardShortcuts.Get() != 0)
            showKeyboardShortcuts();
    } else {
        AddChild(ClsPointer<ClsView>::NotOwning(&m_stack));
        PlaceAtOnce(m_output, kLeftWidth, 0, Width() - kLeftWidth, Height());
        PlaceHideButton(false);
        m_hideButton.SetTitle("Hide");
        m_hideButton.SetArrow(ClsButtonView::arrowLeft, false);
    }
    SetChanged(true);
    return true;
}

bool ClsInternalView::OnShortcutsOK(ClsPointer<ClsView> sender)
{
    (void)sender;
    return true;
}

bool ClsInternalView::OnShortcutsDontShow(ClsPointer<ClsView> sender)
{
    (void)sender;
    setting::showKeyboardShortcuts.Set(0);
    return true;
}

bool ClsInternalView::OnChangeAudioToFast(ClsPointer<ClsView> sender)
{
    (void)sender;
    setting::pitchChoice.Set(-1);
    return true;
}

bool ClsInternalView::OnChangeAudioIgnore(ClsPointer<ClsView> sender)
{
    (void)sender;
    setting::changeAudioIgnore.Set(1);
    return true;
}

bool ClsInternalView::OnString(ClsString const& text)
{
    (void)text;
    return false;
}

bool ClsInternalView::OnKey(eKey key, bool shift, bool control)
{
    (void)key;
    (void)shift;
    (void)control;
    return false;
}

bool ClsInternalView::OnCommand(eCommand command, ClsString& text)
{
    (void)command;
    (void)text;
    return false;
}

bool ClsInternalView::OnMessage(int id, void* data)
{
    (void)data;
    // A move in between restarts the timer at the fade-out tick, so the removal never follows a
    // fresh move.
    if (id == tickFadeOut) {
        m_hideButton.SetAlpha(0.0, animationSpeedMedium, animationEaseInOut, kEaseBase);
        SetChanged(true);
        m_pTimer->Stop();
        m_pTimer->Start(this, tickRemove, kHideButtonMs);
    } else if (id == tickRemove) {
        // Out of the tree the transparent button no longer takes presses.
        if (m_hideButton.GetParent()) {
            RemoveChild(ClsPointer<ClsView>::NotOwning(&m_hideButton));
            Tidy();
            SetChanged(true);
        }
        // Nothing more happens until the next move brings the button back.
        m_pTimer->Stop();
    }
    return true;
}
