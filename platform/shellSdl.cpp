#include "platform/shellSdl.h"

#include "app/corePlayer.h"
#include "core/base/directories.h"
#include "core/base/trace.h"
#include "gui/tables/styles.h"
#include "gui/views/keyboardManager.h"
#include "gui/views/platformServices.h"
#include "platform/desktopPrograms.h"
#include "platform/keyAction.h"
#include "platform/mainThreadSdl.h"
#include "platform/quitSignals.h"
#include "view/control/coreControl.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// The view tree lives on the loop thread. The root views are the core's members: a task still queued when the
// core is deleted is dropped with it and never reaches them.
void PostShow(ClsApplication& application, ClsView& view, bool shown)
{
    application.Post([&view, shown] { view.SetShow(shown); });
}

Uint32 FocusFadeDue(Uint32 interval, void* shell)
{
    (void)interval;
    ClsMainThreadSdl::Post([shell] { static_cast<ClsShellSdl*>(shell)->HandleFocusFadeDue(); });
    return 0;
}

} // namespace

ClsShellSdl::ClsShellSdl() = default;

ClsShellSdl::~ClsShellSdl()
{
    Shutdown();
}

int ClsShellSdl::Run(bool newDatabase)
{
    if (!Launch(newDatabase))
        return 1;
    NoteQuitSignals();
    Trace("The windows are open\n");
    Uint32 lastPoll = SDL_GetTicks();
    for (;;) {
        SDL_Event event;
        int const wait = m_bLaunchFinished ? kScreenPollMs : kFirstFrameWaitMs;
        if (SDL_WaitEventTimeout(&event, wait) && !HandleEvent(event))
            break;
        if (TakeQuitSignal() && AskCanClose())
            break;
        if (!m_bLaunchFinished && SDL_GetTicks() - m_launchTicks >= Uint32(kFirstFrameWaitMs))
            FinishLaunch();
        if (m_bLaunchFinished && m_pCore && SDL_GetTicks() - m_launchTicks >= Uint32(2 * kFirstFrameWaitMs))
            m_pCore->FinishStart();
        if (SDL_GetTicks() - lastPoll >= Uint32(kScreenPollMs)) {
            lastPoll = SDL_GetTicks();
            if (RefreshScreens())
                ScreenChange();
        }
    }
    Shutdown();
    return 0;
}

bool ClsShellSdl::Launch(bool newDatabase)
{
    auto noDisplay = [this] {
        fprintf(stderr, "Error: No display to open the windows on (%s)\n", SDL_GetError());
        Trace("Error: No display to open the windows on (%s)\n", SDL_GetError());
        Shutdown();
        return false;
    };
    LeaveQuitSignalsToTheSystem();
    // The video before the timer: its keyboard input method reads the compose table a character at a time, and
    // once the timer's thread runs each of those reads takes the stream's lock: a fifth more work for the video.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return noDisplay();
    m_bVideoStarted = true;
    if (SDL_InitSubSystem(SDL_INIT_TIMER) != 0)
        return noDisplay();
    m_display.SetTraceName("operator");
    m_displayExternal.SetTraceName("output");
    m_pWindow = SDL_CreateWindow(g_applicationTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kOperatorWidth,
        kOperatorHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!m_pWindow)
        return noDisplay();
    m_display.SetWindow(m_pWindow);
    SetModalHooks({ [] { ClsDisplay::DoModal(); }, [] { ClsDisplay::StopModal(); } });
    // A test holds the start here, where a busy machine keeps it, and asks the program to end meanwhile.
    if (getenv("PSALMLANTERN_HOLD_START")) {
        Trace("The start is held\n");
        for (;;)
            pause();
    }

    setStyles();
    m_pCore = std::make_unique<ClsCoreControl>(newDatabase);
    m_pCore->SetOutputShownQuery([this] { return m_bOutputShown.load(); });
    m_pCore->FinishStartLater();
    // Making the operator window's renderer takes longer than the application's start on its loop (the
    // database, the settings, the views) and the first frame after it: they run side by side, the displays
    // bound to the root views on the loop once the views are made, and that frame waits for the renderer.
    m_bLaunchFinished = false;
    m_pCore->StartInit();
    m_pCore->Post([this, core = m_pCore.get()] {
        m_display.Init(ClsPointer<ClsDisplayView>::NotOwning(core->GetInternalView().Get()));
        m_displayExternal.Init(ClsPointer<ClsDisplayView>::NotOwning(core->GetExternalView().Get()));
    });
    m_display.ReportSize();
    if (!m_display.MakeRenderer())
        return noDisplay();
    if (!m_pCore->FinishInit())
        Trace("The application's start did not complete\n");

    m_displayExternal.SetOutputSettingsHandler([this] { ScreenChange(); });
    RefreshScreens();
    ScreenChange();
    m_launchTicks = SDL_GetTicks();
    if (m_display.HasPresented())
        FinishLaunch();
    else
        m_display.SetFirstPresentHandler([this] { FinishLaunch(); });
    return true;
}

void ClsShellSdl::FinishLaunch()
{
    if (m_bLaunchFinished || !m_pCore)
        return;
    m_bLaunchFinished = true;
    m_display.SetFirstPresentHandler(nullptr);
    if (m_pWindowExternal && !m_displayExternal.GetRenderer()) {
        // The core's second half follows the output window's first frame too, which may be drawn already and
        // go on screen with its renderer.
        m_displayExternal.SetFirstPresentHandler([this] { m_pCore->FinishStart(); });
        if (AttachOutputRenderer())
            return;
        m_displayExternal.SetFirstPresentHandler(nullptr);
    }
    m_pCore->FinishStart();
}

bool ClsShellSdl::AttachOutputRenderer()
{
    if (m_displayExternal.MakeRenderer()) {
        // A renderer of another kind than the window was made for makes the window again.
        KeepKeyboard();
        return true;
    }
    Trace("Failed to open the output window: %s\n", SDL_GetError());
    RemoveOutputWindow();
    PostShow(*m_pCore, *m_pCore->GetExternalView().Get(), false);
    return false;
}

void ClsShellSdl::KeepKeyboard()
{
    // The operator keeps the keyboard: a new output window must not take it.
    if (m_pWindow) {
        SDL_RaiseWindow(m_pWindow);
        SDL_SetWindowInputFocus(m_pWindow);
    }
}

void ClsShellSdl::Shutdown()
{
    m_display.SetFirstPresentHandler(nullptr);
    m_displayExternal.SetFirstPresentHandler(nullptr);
    if (m_focusTimer)
        SDL_RemoveTimer(m_focusTimer);
    m_focusTimer = 0;
    // The loop thread may be waiting for a file chooser: the exit would wait for it too.
    EndRunningChooser();
    // A quit before the windows' first frames still records this start, ahead of the exit.
    if (m_pCore)
        m_pCore->FinishStart();
    if (m_pCore && !m_pCore->Exit())
        Trace("The application's exit did not complete\n");
    m_display.Free();
    m_displayExternal.Free();
    // Presents and screen changes still queued refer to the displays and the core.
    ClsMainThreadSdl::RunPending();
    m_pCore.reset();
    SetModalHooks({});
    RemoveOutputWindow();
    m_display.Attach(nullptr);
    if (m_pWindow)
        SDL_DestroyWindow(m_pWindow);
    m_pWindow = nullptr;
    if (m_pCursor)
        SDL_FreeCursor(m_pCursor);
    m_pCursor = nullptr;
    m_nCursor = -1;
    if (m_bVideoStarted)
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER);
    m_bVideoStarted = false;
}

std::vector<ClsScreenRect> ClsShellSdl::ReadScreens() const
{
    if (!m_testScreens.empty())
        return m_testScreens;
    std::vector<ClsScreenRect> screens;
    int const count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; i++) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(i, &bounds) == 0)
            screens.push_back({ bounds.x, bounds.y, bounds.w, bounds.h });
    }
    return screens;
}

bool ClsShellSdl::RefreshScreens()
{
    std::vector<ClsScreenRect> screens = ReadScreens();
    ClsDisplaySdl::SetScreenCount(int(screens.size()));
    if (screens == m_screens)
        return false;
    m_screens = std::move(screens);
    return true;
}

void ClsShellSdl::ScreenChange()
{
    if (!m_pCore)
        return;
    ClsInternalView& internal = *m_pCore->GetInternalView().Get();
    ClsExternalView& external = *m_pCore->GetExternalView().Get();
    PostShow(*m_pCore, internal, true);
    RefreshScreens();
    int const mainIndex = m_pWindow ? SDL_GetWindowDisplayIndex(m_pWindow) : 0;
    ClsOutputChoice const choice
        = chooseOutput(m_screens, mainIndex, external.getShouldShow(), external.getMonitor(), external.getFullScreen());
    if (!choice.show) {
        PostShow(*m_pCore, external, false);
        RemoveOutputWindow();
        return;
    }
    if (m_pWindowExternal && m_bExternalBorderless != choice.borderless)
        RemoveOutputWindow();
    ClsScreenRect const& frame = choice.frame;
    if (!m_pWindowExternal) {
        Uint32 const flags = choice.borderless ? SDL_WINDOW_BORDERLESS : SDL_WINDOW_RESIZABLE;
        m_pWindowExternal = SDL_CreateWindow(g_applicationTitle, frame.x, frame.y, frame.width, frame.height,
            flags | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SKIP_TASKBAR);
        if (!m_pWindowExternal) {
            Trace("Failed to open the output window: %s\n", SDL_GetError());
            PostShow(*m_pCore, external, false);
            return;
        }
        // Making a renderer takes as long as a frame or more: during the launch, the operator's frame first,
        // while the output's first frame is drawn.
        m_displayExternal.SetWindow(m_pWindowExternal);
        if (m_bLaunchFinished && !AttachOutputRenderer())
            return;
        m_bExternalBorderless = choice.borderless;
        m_nOutputWindowsMade++;
        KeepKeyboard();
    } else {
        SDL_SetWindowPosition(m_pWindowExternal, frame.x, frame.y);
        SDL_SetWindowSize(m_pWindowExternal, frame.width, frame.height);
    }
    SDL_SetWindowAlwaysOnTop(m_pWindowExternal, choice.above ? SDL_TRUE : SDL_FALSE);
    m_displayExternal.ReportSize();
    m_bOutputShown = true;
    PostShow(*m_pCore, external, true);
}

void ClsShellSdl::RemoveOutputWindow()
{
    m_bOutputShown = false;
    if (!m_pWindowExternal)
        return;
    m_displayExternal.Attach(nullptr);
    SDL_DestroyWindow(m_pWindowExternal);
    m_pWindowExternal = nullptr;
}

ClsDisplaySdl* ClsShellSdl::DisplayOf(Uint32 windowId)
{
    if (m_pWindow && SDL_GetWindowID(m_pWindow) == windowId)
        return &m_display;
    if (m_pWindowExternal && SDL_GetWindowID(m_pWindowExternal) == windowId)
        return &m_displayExternal;
    return nullptr;
}

bool ClsShellSdl::AskCanClose()
{
    return !m_pCore || m_display.CanClose();
}

bool ClsShellSdl::HandleEvent(SDL_Event const& event)
{
    if (ClsMainThreadSdl::HandleEvent(event))
        return true;
    switch (event.type) {
    case SDL_QUIT:
        return !AskCanClose();
    case SDL_WINDOWEVENT:
        return OnWindowEvent(event.window);
    case SDL_DISPLAYEVENT:
        if (RefreshScreens())
            ScreenChange();
        return true;
    case SDL_KEYDOWN:
        OnKey(event.key);
        return true;
    case SDL_TEXTINPUT:
        if (m_pWindow && event.text.windowID == SDL_GetWindowID(m_pWindow) && !ClsDisplay::IsModal())
            ClsKeyboardManager::GetSingleton()->SetString(event.text.text);
        return true;
    default:
        break;
    }
    if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
        ClsDisplaySdl* display = DisplayOf(event.button.windowID);
        if (!display)
            return true;
        SDL_MouseButtonEvent const& button = event.button;
        if (button.button == SDL_BUTTON_LEFT && event.type == SDL_MOUSEBUTTONDOWN)
            display->MouseDown(button.x, button.y, long(button.timestamp));
        else if (button.button == SDL_BUTTON_LEFT)
            display->MouseUp(button.x, button.y, long(button.timestamp));
        else if (button.button == SDL_BUTTON_RIGHT && event.type == SDL_MOUSEBUTTONUP)
            display->Context(button.x, button.y);
    } else if (event.type == SDL_MOUSEMOTION) {
        if (ClsDisplaySdl* display = DisplayOf(event.motion.windowID)) {
            display->MouseMove(event.motion.x, event.motion.y, long(event.motion.timestamp));
            if (!(event.motion.state & SDL_BUTTON_LMASK))
                UpdateCursor(*display);
        }
    } else if (event.type == SDL_MOUSEWHEEL) {
        if (ClsDisplaySdl* display = DisplayOf(event.wheel.windowID))
            display->Scroll(event.wheel.mouseX, event.wheel.mouseY, int(event.wheel.preciseY * 20));
    }
    return true;
}

bool ClsShellSdl::OnWindowEvent(SDL_WindowEvent const& event)
{
    ClsDisplaySdl* display = DisplayOf(event.windowID);
    if (!display)
        return true;
    bool const isOperator = display == &m_display;
    switch (event.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        display->ReportSize();
        break;
    case SDL_WINDOWEVENT_CLOSE:
        // Closing the operator window quits; the output window closes only with it.
        if (isOperator)
            return !AskCanClose();
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        if (isOperator)
            ScheduleFocusFade();
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        if (isOperator) {
            if (m_focusTimer)
                SDL_RemoveTimer(m_focusTimer);
            m_focusTimer = 0;
            SetOutputOpacity(1.0f);
        }
        break;
    case SDL_WINDOWEVENT_MOVED:
        if (isOperator)
            ScreenChange();
        break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
        // Frames are drawn only where the content changed: without this, what covered the window (a file
        // chooser, another program) stays on it until the next change, over the live words for as long.
        display->PresentAgain();
        break;
    default:
        break;
    }
    return true;
}

void ClsShellSdl::OnKey(SDL_KeyboardEvent const& event)
{
    if (!m_pWindow || event.windowID != SDL_GetWindowID(m_pWindow) || ClsDisplay::IsModal())
        return;
    bool const shift = event.keysym.mod & KMOD_SHIFT;
    bool const control = event.keysym.mod & KMOD_CTRL;
    ClsKeyAction const pressed = KeyActionOf(event.keysym.sym, shift, control);
    ClsKeyboardManager& keyboard = *ClsKeyboardManager::GetSingleton();
    ClsString text;
    switch (pressed.action) {
    case eKeyAction::key:
        keyboard.SetKey(pressed.key, shift, control);
        break;
    case eKeyAction::undo:
        keyboard.Undo();
        break;
    case eKeyAction::redo:
        keyboard.Redo();
        break;
    case eKeyAction::selectAll:
        keyboard.SelectAll();
        break;
    case eKeyAction::cut:
    case eKeyAction::copy:
        // Nothing cut or copied still empties the clipboard, as the operator asked for an empty copy.
        if (pressed.action == eKeyAction::cut ? keyboard.Cut(text) : keyboard.Copy(text))
            ClsPlatformServices::Current().WriteClipboardText(text);
        break;
    case eKeyAction::paste:
        if (ClsPlatformServices::Current().ReadClipboardText(text))
            keyboard.Paste(text);
        break;
    case eKeyAction::none:
        break;
    }
}

void ClsShellSdl::UpdateCursor(ClsDisplaySdl& display)
{
    ClsView::eCursor kind = ClsView::cursorArrow;
    display.SetCursor(0, 0, kind);
    if (kind == ClsView::cursorHidden) {
        if (!m_bCursorHidden)
            SDL_ShowCursor(SDL_DISABLE);
        m_bCursorHidden = true;
        return;
    }
    if (m_bCursorHidden)
        SDL_ShowCursor(SDL_ENABLE);
    m_bCursorHidden = false;
    if (kind == m_nCursor)
        return;
    SDL_SystemCursor const system = kind == ClsView::cursorIBeam ? SDL_SYSTEM_CURSOR_IBEAM
        : kind == ClsView::cursorPointingHand                    ? SDL_SYSTEM_CURSOR_HAND
                                                                 : SDL_SYSTEM_CURSOR_ARROW;
    SDL_Cursor* cursor = SDL_CreateSystemCursor(system);
    if (!cursor)
        return;
    SDL_SetCursor(cursor);
    if (m_pCursor)
        SDL_FreeCursor(m_pCursor);
    m_pCursor = cursor;
    m_nCursor = kind;
}

void ClsShellSdl::ScheduleFocusFade()
{
    if (!m_pWindowExternal || m_focusTimer)
        return;
    m_focusTimer = SDL_AddTimer(kFocusFadeDelayMs, FocusFadeDue, this);
}

void ClsShellSdl::HandleFocusFadeDue()
{
    m_focusTimer = 0;
    // Only when the operator went to another program: a click into our own output window keeps it.
    if (!m_pWindowExternal || SDL_GetKeyboardFocus() || !IsPlayerIdle())
        return;
    SetOutputOpacity(0.0f);
}

bool ClsShellSdl::IsPlayerIdle()
{
    bool idle = false;
    return m_pCore && m_pCore->Send([&idle] {
        // None once the core has exited.
        ClsCorePlayer const* player = ClsCorePlayer::GetSingleton();
        idle = !player || !player->isLive();
    }) && idle;
}

void ClsShellSdl::SetOutputOpacity(float opacity)
{
    if (!m_pWindowExternal)
        return;
    // Window managers without compositing cannot fade: the window hides instead.
    if (SDL_SetWindowOpacity(m_pWindowExternal, opacity) == 0)
        return;
    if (opacity > 0)
        SDL_ShowWindow(m_pWindowExternal);
    else
        SDL_HideWindow(m_pWindowExternal);
}
