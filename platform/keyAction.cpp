/*
 * Turns an SDL key code, with Shift and Control, into what the keyboard manager should do. With
 * Control held, the clipboard, undo and select-all commands are tried first. Any other code, with
 * or without Control, is looked up among the editing and moving keys, and a code in neither gives
 * eKeyAction::none.
 */
#include "platform/keyAction.h"

namespace {

bool KeyOf(SDL_Keycode code, eKey& key)
{
    // Return and keypad Enter both give keyReturn; Backspace gives keyDelete and Delete gives
    // keyForwardDelete.
    static constexpr struct {
        SDL_Keycode code;
        eKey key;
    } keys[] = {
        { SDLK_TAB, keyTab },
        { SDLK_RETURN, keyReturn },
        { SDLK_KP_ENTER, keyReturn },
        { SDLK_BACKSPACE, keyDelete },
        { SDLK_DELETE, keyForwardDelete },
        { SDLK_LEFT, keyLeft },
        { SDLK_RIGHT, keyRight },
        { SDLK_UP, keyUp },
        { SDLK_DOWN, keyDown },
        { SDLK_END, keyEnd },
        { SDLK_HOME, keyHome },
        { SDLK_PAGEUP, keyPageUp },
        { SDLK_PAGEDOWN, keyPageDown },
        { SDLK_ESCAPE, keyEscape },
    };
    for (auto const& entry : keys) {
        if (entry.code == code) {
            key = entry.key;
            return true;
        }
    }
    // key is left unchanged when the code is not in the table.
    return false;
}

eKeyAction CommandOf(SDL_Keycode code, bool shift)
{
    switch (code) {
    case SDLK_x:
        return eKeyAction::cut;
    case SDLK_c:
        return eKeyAction::copy;
    case SDLK_v:
        return eKeyAction::paste;
    case SDLK_z:
        // Ctrl+Y is redo whether or not Shift is held.
        return shift ? eKeyAction::redo : eKeyAction::undo;
    case SDLK_y:
        return eKeyAction::redo;
    case SDLK_a:
        return eKeyAction::selectAll;
    default:
        return eKeyAction::none;
    }
}

} // namespace

ClsKeyAction KeyActionOf(SDL_Keycode code, bool shift, bool control)
{
    ClsKeyAction result;
    if (control) {
        result.action = CommandOf(code, shift);
        if (result.action != eKeyAction::none)
            return result;
    }
    // For Ctrl+End, CommandOf gives none, so the result is key with keyEnd; the modifiers stay
    // with the caller.
    if (KeyOf(code, result.key))
        result.action = eKeyAction::key;
    return result;
}
