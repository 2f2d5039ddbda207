/*
 * Routes each platform service through the installed ClsPlatformServices, which defaults to a
 * static instance whose virtuals all refuse. The calls are wrapped in checks made once here:
 * well-formed UTF-8 before writing the clipboard, an allowed scheme and no blanks before opening a
 * URL, and a regular file of a listed extension after a chooser. A counter makes preventSleep
 * reach the platform only on the first hold and the last release. The choosers bracket the
 * platform call with the modal hooks.
 */
#include "gui/views/platformServices.h"

#include "core/system/scopedLock.h"

#include <atomic>
#include <cstring>
#include <filesystem>

namespace {

ClsPlatformServices s_refusing;
// Atomic so Current can read it from any thread; it starts at the refusing instance, so Current
// never dereferences null.
std::atomic<ClsPlatformServices*> s_pServices { &s_refusing };
ClsModalHooks s_modalHooks;

ClsMutex s_sleepLock; // guards s_nSleepHolds
unsigned long s_nSleepHolds = 0;

bool IsWellFormedUtf8(char const* text)
{
    unsigned long cp;
    while (*text) {
        // The first sequence toCodePoint rejects makes the whole text fail.
        if (!toCodePoint(text, cp))
            return false;
    }
    return true;
}

bool HasOpenableScheme(ClsString const& url)
{
    static char const* const schemes[] = { "http:", "https:", "mailto:" };
    for (char const* scheme : schemes) {
        if (url.Left(strlen(scheme)).Compare(scheme, true) == 0)
            return true;
    }
    return false;
}

bool HasSpaceOrControl(char const* text)
{
    for (; *text; ++text) {
        unsigned char const c = *text;
        // Rejects space, every byte below it and DEL; bytes from 0x80 up pass, so UTF-8 in a URL
        // is not refused here.
        if (c <= ' ' || c == 0x7f)
            return true;
    }
    return false;
}

// The name's extension, after its last ".", when it is one of the list; any name when the list is empty.
bool HasListedExtension(ClsString const& path, ClsList<ClsString> const& extensions)
{
    if (extensions.IsEmpty())
        return true;
    std::string const extension = std::filesystem::path(static_cast<char const*>(path)).extension().string();
    // extension() keeps the dot: "a.TXT" gives ".TXT", and "TXT" is compared without regard to
    // case; "a." gives "." and a name without a dot gives "", both refused.
    if (extension.size() < 2)
        return false;
    ClsString const found(extension.c_str() + 1);
    for (ClsString const& listed : extensions) {
        if (found.Compare(listed, true) == 0)
            return true;
    }
    return false;
}

bool IsRegularFile(ClsString const& path)
{
    std::error_code error;
    // The error_code overload reports failure as false instead of throwing; a missing path is
    // false too.
    return std::filesystem::is_regular_file(static_cast<char const*>(path), error);
}

void CallHook(void (*pHook)())
{
    if (pHook)
        pHook();
}

} // namespace

bool ClsPlatformServices::ReadClipboardText(ClsString&)
{
    return false;
}

bool ClsPlatformServices::WriteClipboardText(ClsString const&)
{
    return false;
}

bool ClsPlatformServices::OpenURL(ClsString const&)
{
    return false;
}

bool ClsPlatformServices::CloseApp()
{
    return false;
}

bool ClsPlatformServices::IsShiftHeld()
{
    return false;
}

bool ClsPlatformServices::IsControlHeld()
{
    return false;
}

bool ClsPlatformServices::NetworkAvailable()
{
    return false;
}

bool ClsPlatformServices::CanChooseFile()
{
    return false;
}

bool ClsPlatformServices::CanOpenStore()
{
    return false;
}

bool ClsPlatformServices::ChooseFile(ClsList<ClsString> const&, ClsString&)
{
    return false;
}

bool ClsPlatformServices::ChooseFiles(ClsList<ClsString> const&, ClsList<ClsString>&)
{
    return false;
}

bool ClsPlatformServices::KeepDisplayAwake(bool)
{
    return false;
}

void ClsPlatformServices::Install(ClsPlatformServices* services)
{
    // Null restores the refusing default, which keeps Current's reference valid.
    s_pServices = services ? services : &s_refusing;
}

ClsPlatformServices& ClsPlatformServices::Current()
{
    return *s_pServices;
}

bool ClsClipboard::GetText(ClsString& text)
{
    ClsString read;
    // An empty read counts as no text, and text is assigned only on success.
    if (!ClsPlatformServices::Current().ReadClipboardText(read) || read.IsEmpty())
        return false;
    text = read;
    return true;
}

bool ClsClipboard::HasText()
{
    ClsString scratch;
    return GetText(scratch);
}

bool ClsClipboard::SetText(ClsString const& text)
{
    // Text that is not well-formed UTF-8 never reaches the platform.
    return IsWellFormedUtf8(text) && ClsPlatformServices::Current().WriteClipboardText(text);
}

ClsString MakeLower(ClsString const& text)
{
    return text;
}

ClsString MakeUpper(ClsString const& text)
{
    return text;
}

bool openURL(ClsString const& url)
{
    if (!HasOpenableScheme(url) || HasSpaceOrControl(url))
        return false;
    return ClsPlatformServices::Current().OpenURL(url);
}

bool closeApp()
{
    return ClsPlatformServices::Current().CloseApp();
}

bool getShiftKey()
{
    return ClsPlatformServices::Current().IsShiftHeld();
}

bool getControlKey()
{
    return ClsPlatformServices::Current().IsControlHeld();
}

bool hasKeyboard()
{
    return true;
}

bool hasPointer()
{
    return true;
}

bool canChooseFile()
{
    return ClsPlatformServices::Current().CanChooseFile();
}

bool canOpenStore()
{
    return ClsPlatformServices::Current().CanOpenStore();
}

bool isUsingWireless()
{
    return false;
}

bool networkAvailable()
{
    return ClsPlatformServices::Current().NetworkAvailable();
}

void SetModalHooks(ClsModalHooks hooks)
{
    s_modalHooks = hooks;
}

bool chooseFile(ClsList<ClsString> extensions, ClsString& path)
{
    CallHook(s_modalHooks.pBegin);
    ClsString chosen;
    // The chooser only offers the extensions; a name typed in may still be a folder or of another kind.
    bool const chose = ClsPlatformServices::Current().ChooseFile(extensions, chosen) && IsRegularFile(chosen)
        && HasListedExtension(chosen, extensions);
    // The end hook runs whether or not the chooser succeeded, so the modal flag never stays set.
    CallHook(s_modalHooks.pEnd);
    // On any failure, including a chosen folder or an unlisted extension, path keeps its old
    // value.
    if (chose)
        path = chosen;
    return chose;
}

bool chooseFiles(ClsList<ClsString> types, ClsList<ClsString>& paths)
{
    CallHook(s_modalHooks.pBegin);
    ClsList<ClsString> chosen;
    bool const ran = ClsPlatformServices::Current().ChooseFiles(types, chosen);
    CallHook(s_modalHooks.pEnd);
    if (!ran)
        return false;
    for (ClsString const& path : chosen) {
        // Each path is filtered on its own, so a rejected one drops out while the others keep
        // their order.
        if (IsRegularFile(path) && HasListedExtension(path, types))
            paths.AddTail(path);
    }
    // Tests the whole list: if paths was already non-empty, this is true even when nothing was
    // appended.
    return !paths.IsEmpty();
}

bool preventSleep(bool on)
{
    ClsScopedLock lock(s_sleepLock);
    if (on)
        return ++s_nSleepHolds > 1 || ClsPlatformServices::Current().KeepDisplayAwake(true);
    // An unmatched release is refused, and the count stays at zero.
    if (s_nSleepHolds == 0)
        return false;
    // From 2 the count drops to 1 and returns true; from 1 it reaches 0, and the platform is told
    // to let the display sleep.
    return --s_nSleepHolds > 0 || ClsPlatformServices::Current().KeepDisplayAwake(false);
}
