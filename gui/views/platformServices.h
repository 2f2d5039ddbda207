// The operating-system services the portable code calls: the clipboard, opening a web page, quitting, the
// modifier keys, network reachability, a modal file chooser, keeping the display awake and the capability
// answers. ClsPlatformServices is what a platform supplies; the shell installs the SDL one at start
// (platform/platformServicesSdl.h) and tests install fakes. Until one is installed every service refuses.
// Files and the crash dump need nothing but POSIX and live in core/system (fileOperations.h, crashDump.h).
#pragma once

#include "core/base/list.h"
#include "core/base/string2.h"

// The platform's side. The free functions below check what they are given and keep the rules the program relies
// on (which URLs open, what a chooser may return, the count of preventSleep); an implementation only does the
// platform's work. The defaults refuse: no clipboard text, nothing opened, offline, no chooser, no web pages.
class ClsPlatformServices {
public:
    virtual ~ClsPlatformServices() = default;

    // The clipboard's text, UTF-8; false when it holds none (an empty text counts as none). Any thread.
    virtual bool ReadClipboardText(ClsString& text);
    // Puts the text (well-formed UTF-8) on the clipboard; true when it is there. Any thread.
    virtual bool WriteClipboardText(ClsString const& text);
    // Hands an http, https or mailto URL to the desktop; true when it was handed over. Does not wait for a browser.
    virtual bool OpenURL(ClsString const& url);
    // Asks the application to quit through its ordinary quit path; true when asked.
    virtual bool CloseApp();
    // Whether the key is held down now.
    virtual bool IsShiftHeld();
    virtual bool IsControlHeld();
    // Whether the internet may be reachable without first setting up a connection.
    virtual bool NetworkAvailable();
    virtual bool CanChooseFile();
    // Whether the program sends the user to the web host's pages for sign-up, support and reports rather than
    // showing screens of its own.
    virtual bool CanOpenStore();
    // Runs a chooser for one file, offering the extensions (without dots; any file when there are none), and
    // blocks the caller until it closes; true with the chosen path, false when cancelled or it could not run.
    virtual bool ChooseFile(ClsList<ClsString> const& extensions, ClsString& path);
    // The same for several files: appends the chosen paths; true when it appended any.
    virtual bool ChooseFiles(ClsList<ClsString> const& extensions, ClsList<ClsString>& paths);
    // Keeps the display awake (true) or lets it sleep again (false); whether the platform took the request.
    // Calls alternate: preventSleep keeps the count.
    virtual bool KeepDisplayAwake(bool on);

    // Makes services the ones every service call reaches: held, not owned, and they must outlive their use.
    // Null puts back the refusing defaults. Called by the shell at start, before other threads run, and by tests.
    static void Install(ClsPlatformServices* services);
    static ClsPlatformServices& Current();
};

// Static operations on the system clipboard, callable from any thread. A caller must not be a thread the
// platform's main thread is waiting for at that moment: such a call gives up (see ClsPlatformServicesSdl).
class ClsClipboard {
public:
    // Stores the clipboard's text in text and returns true when there is some; otherwise text stays as it was.
    static bool GetText(ClsString& text);
    static bool HasText();
    // False, with the clipboard unchanged, for text that is not well-formed UTF-8.
    static bool SetText(ClsString const& text);
};

// Unchanged copies: this platform layer maps no case; case-insensitive work uses ClsString's lower-case copy.
ClsString MakeLower(ClsString const& text);
ClsString MakeUpper(ClsString const& text);

// Opens an http, https or mailto URL with the desktop's handler, and refuses (false) any other scheme and any
// text with spaces or control characters: the URLs come from server data. True when handed over.
bool openURL(ClsString const& url);
// Asks the application to quit; the shell's ordinary termination follows. True when asked.
bool closeApp();
bool getShiftKey();
bool getControlKey();
bool hasKeyboard();
bool hasPointer();
bool canChooseFile();
bool canOpenStore();
bool isUsingWireless();
// Callers skip server requests while this is false.
bool networkAvailable();

// The modal flag of the displays, set while a platform dialog is up so that window input is ignored. The
// displays plug in their DoModal and StopModal; until they do, the chooser runs without them.
struct ClsModalHooks {
    void (*pBegin)() = nullptr;
    void (*pEnd)() = nullptr;
};
void SetModalHooks(ClsModalHooks hooks);

// A modal chooser for one file of the listed extensions (without dots, matched in any case; any file when the
// list is empty). Blocks the calling thread, which must not be the platform's main thread, with the modal flag
// set. True with the path of a regular file of a listed extension; otherwise false with path unchanged.
bool chooseFile(ClsList<ClsString> extensions, ClsString& path);
// The same for several files at once: appends to paths each chosen regular file of a listed extension, in the
// chooser's order. True when paths is not empty afterwards; a cancelled chooser leaves paths unchanged.
bool chooseFiles(ClsList<ClsString> types, ClsList<ClsString>& paths);

// Reference-counted: the display stays awake from the first true to the matching last false. Returns whether the
// platform took the request; a false without a matching true is refused.
bool preventSleep(bool on);
