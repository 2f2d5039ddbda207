// The platform services over SDL2 and the desktop: SDL's clipboard, quit event, key state and screen saver;
// xdg-open and zenity (desktopPrograms.h); the network interfaces (networkReachability.h). The shell installs one
// at start with InstallPlatformServicesSdl.
#pragma once

#include "gui/views/platformServices.h"

class ClsPlatformServicesSdl : public ClsPlatformServices {
public:
    // SDL wants its clipboard used from the main thread, so other threads queue the call there and wait at most
    // mainThreadTimeoutMs: the main thread may itself be waiting for the caller (a synchronous loop message), and
    // the call gives up with nothing read or written rather than hang both.
    explicit ClsPlatformServicesSdl(int mainThreadTimeoutMs = 2000);

    bool ReadClipboardText(ClsString& text) override;
    bool WriteClipboardText(ClsString const& text) override;
    bool OpenURL(ClsString const& url) override;
    // Queues SDL_QUIT, which the shell's event loop turns into its termination.
    bool CloseApp() override;
    bool IsShiftHeld() override;
    bool IsControlHeld() override;
    bool NetworkAvailable() override;
    // Whether zenity is on PATH.
    bool CanChooseFile() override;
    // The web host's pages open in the desktop's browser.
    bool CanOpenStore() override;
    bool ChooseFile(ClsList<ClsString> const& extensions, ClsString& path) override;
    bool ChooseFiles(ClsList<ClsString> const& extensions, ClsList<ClsString>& paths) override;
    // SDL's screen saver switch, set on the main thread; from another thread it is queued there and true means
    // queued.
    bool KeepDisplayAwake(bool on) override;

private:
    int m_nMainThreadTimeoutMs;
};

// For the shell, on the main thread before SDL's video starts: makes this the main thread (ClsMainThreadSdl),
// lets the screen saver run until preventSleep holds it off (SDL stops it by default), and installs one
// ClsPlatformServicesSdl for the rest of the process.
void InstallPlatformServicesSdl();
