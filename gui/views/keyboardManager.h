// Keyboard input: the platform layer hands every key press, typed text and edit command to the one
// ClsKeyboardManager, which posts it to the application's loop; there the manager offers it to its registered
// responders, newest first, until one takes it. Responders are the views that want keys: the live screen,
// open dialogs, shown scroll views and the focused ClsFocusView (focusView.h).
#pragma once

#include "core/base/list.h"
#include "core/base/string2.h"
#include "gui/views/loopPayloads.h"

#include <atomic>

class ClsDisplay;

// The keys OnKey receives; typed characters arrive as text through OnString instead.
enum eKey : int {
    keyTab = 0,
    keyReturn = 1,
    keyDelete = 2, // backwards
    keyForwardDelete = 3,
    keyLeft = 4,
    keyRight = 5,
    keyUp = 6,
    keyDown = 7,
    keyEnd = 8,
    keyHome = 9,
    keyPageUp = 10,
    keyPageDown = 11,
    keyEscape = 12,
    // Handled by the operator window; this platform layer never produces it.
    keyFullScreen = 13,
};

// The edit commands OnCommand receives; each is also the manager's message id.
enum eCommand : int {
    commandCut = 0,
    commandCopy = 1,
    commandPaste = 2,
    commandUndo = 3,
    commandRedo = 4,
    commandSelectAll = 5,
};

// What a responder implements; each operation answers true when it took the input, which ends the search.
// Called on the loop thread only. The manager holds responders without owning them: a responder removes
// itself before it goes.
class ClsKeyboardTarget {
public:
    // One key press's characters, UTF-8.
    virtual bool OnString(ClsString const& text) = 0;
    virtual bool OnKey(eKey key, bool shift, bool control) = 0;
    // Cut and Copy write the text they cut or copied into text; Paste finds the text to insert there; Undo,
    // Redo and Select all get an empty text.
    virtual bool OnCommand(eCommand command, ClsString& text) = 0;

protected:
    // Never deleted through this interface.
    ~ClsKeyboardTarget() = default;
};

class ClsKeyboardManager : public ClsMessageTarget {
public:
    // Message ids besides the commands' own (0 to 5).
    enum eMessage : int { messageString = 6, messageKey = 7 };

    ClsKeyboardManager() = default;
    ~ClsKeyboardManager() override;

    // Made on first use. The platform's main thread posts through it and the loop thread registers responders,
    // so making it is locked; Free belongs to the application's exit, when nothing posts any more.
    static ClsKeyboardManager* GetSingleton();
    static void Free();
    // The instance, or null: for a responder leaving after the manager was freed, which must not make a new one.
    static ClsKeyboardManager* Existing();

    bool Start() { return true; }
    bool Stop() { return true; }

    // From the platform's main thread: each posts its input to the loop and returns whether it was queued.
    bool SetString(ClsString const& text);
    bool SetKey(eKey key, bool shift, bool control);
    // Block the caller until the loop thread has asked the responders; text is then what the responder cut or
    // copied, empty when none wrote any. False only when the loop could not be asked (no application, no
    // running loop, or a call from the loop thread itself).
    bool Cut(ClsString& text);
    bool Copy(ClsString& text);
    bool Paste(ClsString const& text);
    bool Undo();
    bool Redo();
    bool SelectAll();

    // Loop thread. False when already registered. keyboard: the responder wants an on-screen keyboard, shown
    // on the keyboard display while any registered responder wants one.
    bool AddResponder(ClsKeyboardTarget* target, bool keyboard);
    // False when not registered.
    bool RemoveResponder(ClsKeyboardTarget* target, bool keyboard);
    bool IsResponder(ClsKeyboardTarget* target) const;
    // The display that shows an on-screen keyboard; none on this platform. Not owned.
    bool AddKeyboardDisplay(ClsDisplay* display);

    // Offers the message's input to the responders, newest first; false when none took it.
    bool OnMessage(int id, void* data) override;

private:
    struct Input {
        ClsString text;
        eKey key = keyTab;
        bool shift = false;
        bool control = false;
    };

    bool PostInput(int id, Input const& input);
    bool SendCommand(eCommand command, ClsString& text);
    // Asks each responder registered when the offer began and still registered when its turn comes.
    template <typename Ask> bool Offer(Ask ask);

    ClsList<ClsKeyboardTarget*> m_responders; // registration order; not owned
    ClsDisplay* m_pKeyboardDisplay = nullptr; // not owned
    int m_nKeyboardRequests = 0;
    ClsLoopPayloads<Input> m_payloads; // of messages 2, 6 and 7

    static std::atomic<ClsKeyboardManager*> s_pSingleton;
};
