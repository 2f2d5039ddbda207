/*
 * Adapts the platform services to SDL and the desktop helpers: the clipboard goes through
 * ClsMainThreadSdl::Run, the screen-saver switch through Post, and the other calls reach SDL or
 * the helpers directly.
 */
#include "platform/platformServicesSdl.h"

#include "platform/desktopPrograms.h"
#include "platform/mainThreadSdl.h"
#include "platform/networkReachability.h"

#include <SDL2/SDL.h>

ClsPlatformServicesSdl::ClsPlatformServicesSdl(int mainThreadTimeoutMs)
    : m_nMainThreadTimeoutMs(mainThreadTimeoutMs)
{
}

bool ClsPlatformServicesSdl::ReadClipboardText(ClsString& text)
{
    bool read = false;
    // Capturing by reference holds because Run waits for a started task to end, so read and text
    // outlive its writes.
    auto readText = [&] {
        if (!SDL_HasClipboardText())
            return;
        char* clipboard = SDL_GetClipboardText();
        // An empty clipboard counts as nothing read and leaves text as it was; the string is freed
        // either way.
        read = clipboard && *clipboard;
        if (read)
            text = clipboard;
        SDL_free(clipboard);
    };
    // A refused queue or a timeout makes Run false, and then read is never looked at.
    return ClsMainThreadSdl::Run(readText, m_nMainThreadTimeoutMs) && read;
}

bool ClsPlatformServicesSdl::WriteClipboardText(ClsString const& text)
{
    bool written = false;
    auto writeText = [&] { written = SDL_SetClipboardText(text) == 0; };
    return ClsMainThreadSdl::Run(writeText, m_nMainThreadTimeoutMs) && written;
}

bool ClsPlatformServicesSdl::OpenURL(ClsString const& url)
{
    return OpenWithDesktop(url);
}

bool ClsPlatformServicesSdl::CloseApp()
{
    SDL_Event quit {};
    quit.type = SDL_QUIT;
    // SDL_PushEvent returns 1 when queued; a filtered event (0) or an error (negative) both give
    // false.
    return SDL_PushEvent(&quit) == 1;
}

bool ClsPlatformServicesSdl::IsShiftHeld()
{
    return (SDL_GetModState() & KMOD_SHIFT) != 0;
}

bool ClsPlatformServicesSdl::IsControlHeld()
{
    return (SDL_GetModState() & KMOD_CTRL) != 0;
}

bool ClsPlatformServicesSdl::NetworkAvailable()
{
    return NetworkAvailableNow();
}

bool ClsPlatformServicesSdl::CanChooseFile()
{
    return IsProgramOnPath("zenity");
}

bool ClsPlatformServicesSdl::CanOpenStore()
{
    return true;
}

bool ClsPlatformServicesSdl::ChooseFile(ClsList<ClsString> const& extensions, ClsString& path)
{
    return ChooseFileWithZenity(extensions, path);
}

bool ClsPlatformServicesSdl::ChooseFiles(ClsList<ClsString> const& extensions, ClsList<ClsString>& paths)
{
    return ChooseFilesWithZenity(extensions, paths);
}

bool ClsPlatformServicesSdl::KeepDisplayAwake(bool on)
{
    // on is captured by value because Post does not wait, and the caller may have returned before
    // the task runs.
    return ClsMainThreadSdl::Post([on] {
        if (on)
            SDL_DisableScreenSaver();
        else
            SDL_EnableScreenSaver();
    });
}

void InstallPlatformServicesSdl()
{
    ClsMainThreadSdl::Init();
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // A function-local static lasts until the process ends, so the pointer handed to Install never
    // dangles.
    static ClsPlatformServicesSdl s_services;
    ClsPlatformServices::Install(&s_services);
}
