/*
 * Implements the keyboard manager: input from the platform thread is posted to the application's
 * loop, with its payload kept in m_payloads, and OnMessage on the loop thread takes the payload
 * back and passes it through Offer to the responders, newest first. Cut and Copy instead send
 * synchronously, passing the caller's string as the message data so a responder can write into it.
 * Responders are added and removed on the loop thread, and a count of keyboard requests decides
 * when the keyboard display is shown or hidden.
 */
#include "gui/views/keyboardManager.h"

#include "core/base/array.h"
#include "core/system/scopedLock.h"
#include "gui/views/application.h"
#include "gui/views/display.h"
#include "gui/views/view.h"

namespace {

// Free takes it too, so a delete never overlaps a creation; Existing reads the atomic without it.
ClsMutex s_singletonLock; // makes the first use one at a time

} // namespace

std::atomic<ClsKeyboardManager*> ClsKeyboardManager::s_pSingleton { nullptr };

ClsKeyboardManager::~ClsKeyboardManager()
{
    // Queued messages go before their payloads.
    ClsMessageTarget::Free();
}

ClsKeyboardManager* ClsKeyboardManager::GetSingleton()
{
    ClsScopedLock lock(s_singletonLock);
    if (!s_pSingleton)
        s_pSingleton = new ClsKeyboardManager;
    return s_pSingleton;
}

void ClsKeyboardManager::Free()
{
    ClsScopedLock lock(s_singletonLock);
    // exchange clears the pointer before the delete, so Existing sees null from then on; a second
    // Free deletes null, which does nothing.
    delete s_pSingleton.exchange(nullptr);
}

ClsKeyboardManager* ClsKeyboardManager::Existing()
{
    return s_pSingleton;
}

bool ClsKeyboardManager::PostInput(int id, Input const& input)
{
    ClsApplication* application = ClsApplication::GetSingleton();
    // False without an application; otherwise whatever Post reports, and Post keeps no payload
    // when the loop refuses the message.
    return application && m_payloads.Post(application->GetMessageLoop(), this, id, input);
}

bool ClsKeyboardManager::SetString(ClsString const& text)
{
    return PostInput(messageString, Input { text });
}

bool ClsKeyboardManager::SetKey(eKey key, bool shift, bool control)
{
    return PostInput(messageKey, Input { ClsString(), key, shift, control });
}

bool ClsKeyboardManager::SendCommand(eCommand command, ClsString& text)
{
    // Cleared first, so a responder that writes nothing leaves the caller with an empty string,
    // and a failed send leaves no stale text.
    text.Free();
    ClsApplication* application = ClsApplication::GetSingleton();
    // The string's address travels as the message data; OnMessage casts it back for commandCut and
    // commandCopy.
    return application && application->Send(this, command, &text);
}

bool ClsKeyboardManager::Cut(ClsString& text)
{
    return SendCommand(commandCut, text);
}

bool ClsKeyboardManager::Copy(ClsString& text)
{
    return SendCommand(commandCopy, text);
}

bool ClsKeyboardManager::Paste(ClsString const& text)
{
    // The pasted text rides in the Input payload, unlike Cut and Copy, because no caller waits for
    // it.
    return PostInput(commandPaste, Input { text });
}

bool ClsKeyboardManager::Undo()
{
    return PostInput(commandUndo, Input());
}

bool ClsKeyboardManager::Redo()
{
    return PostInput(commandRedo, Input());
}

bool ClsKeyboardManager::SelectAll()
{
    return PostInput(commandSelectAll, Input());
}

bool ClsKeyboardManager::IsResponder(ClsKeyboardTarget* target) const
{
    for (ClsKeyboardTarget* responder : m_responders) {
        if (responder == target)
            return true;
    }
    return false;
}

bool ClsKeyboardManager::AddResponder(ClsKeyboardTarget* target, bool keyboard)
{
    if (!target || IsResponder(target))
        return false;
    m_responders.AddTail(target);
    // Only the step from zero to one request shows the keyboard: with two keyboard responders the
    // count goes to 1 (shown), then to 2.
    if (keyboard && ++m_nKeyboardRequests == 1 && m_pKeyboardDisplay)
        m_pKeyboardDisplay->ShowKeyboard(true);
    return true;
}

bool ClsKeyboardManager::RemoveResponder(ClsKeyboardTarget* target, bool keyboard)
{
    if (!IsResponder(target))
        return false;
    // Hides on the last request before decrementing: from 2 the count drops to 1 with the keyboard
    // still shown, then from 1 it hides and reaches 0. The guard keeps the count from going
    // negative.
    if (keyboard && m_nKeyboardRequests > 0) {
        if (m_nKeyboardRequests == 1 && m_pKeyboardDisplay)
            m_pKeyboardDisplay->ShowKeyboard(false);
        m_nKeyboardRequests--;
    }
    // AddResponder refuses duplicates, so the first match is the only one.
    for (auto* node = m_responders.GetHead(); node; node = node->next) {
        if (node->data == target) {
            m_responders.Remove(node);
            break;
        }
    }
    return true;
}

bool ClsKeyboardManager::AddKeyboardDisplay(ClsDisplay* display)
{
    m_pKeyboardDisplay = display;
    return true;
}

template <typename Ask> bool ClsKeyboardManager::Offer(Ask ask)
{
    // A responder may register, leave or destroy others while it handles the input.
    ClsArray<ClsKeyboardTarget*> asked;
    // Copying from the tail makes the newest responder the first one asked.
    for (auto* node = m_responders.GetTail(); node; node = node->prev)
        asked.Add(node->data);
    for (ClsKeyboardTarget* target : asked) {
        // Skips a responder that an earlier one's handler removed during this offer.
        if (!IsResponder(target))
            continue;
        // A view that takes itself out of the tree in its own handler lives to the end of the call.
        ClsPointer<ClsView> held;
        if (ClsView* view = dynamic_cast<ClsView*>(target))
            held = view->GetThis().Counted();
        // The first true stops the search; later responders never see the input.
        if (ask(*target))
            return true;
    }
    return false;
}

bool ClsKeyboardManager::OnMessage(int id, void* data)
{
    switch (id) {
    case commandCut:
    case commandCopy: {
        // The waiting caller's string.
        ClsString& text = *static_cast<ClsString*>(data);
        // Offered before any payload is taken: these ids never post an Input, so taking one here
        // would consume another message's payload.
        return Offer([&](ClsKeyboardTarget& target) { return target.OnCommand(eCommand(id), text); });
    }
    case commandPaste:
    case commandUndo:
    case commandRedo:
    case commandSelectAll:
    case messageString:
    case messageKey:
        break;
    default:
        return false;
    }
    Input input;
    // Payloads were queued in message order under one lock, so the oldest belongs to this message;
    // false when they were cleared.
    if (!m_payloads.Take(input))
        return false;
    if (id == messageKey)
        return Offer([&](ClsKeyboardTarget& target) { return target.OnKey(input.key, input.shift, input.control); });
    if (id == messageString)
        return Offer([&](ClsKeyboardTarget& target) { return target.OnString(input.text); });
    // The remaining ids are commands 2 to 5; Undo, Redo and Select all carry an empty text.
    return Offer([&](ClsKeyboardTarget& target) { return target.OnCommand(eCommand(id), input.text); });
}
