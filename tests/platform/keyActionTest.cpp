// The desktop's keys as the operator window hands them on: shortcuts with Ctrl, and the moving keys with their
// modifiers, so that Ctrl+A selects all and Ctrl+Shift+Home/End reach the text fields.
#include "platform/keyAction.h"

#include <gtest/gtest.h>

namespace {

// One row of the table: the key code with its Shift and Ctrl state going in, and the action and
// key expected back.
struct KeyCase {
    char const* name;
    SDL_Keycode code;
    bool shift;
    bool control;
    // Compared only when the action is eKeyAction::key; the shortcut rows and the rows expecting
    // none leave it unchecked.
    eKeyAction action;
    eKey key;
};

TEST(KeyAction, MapsKeysAndShortcutsAsEveryDesktopDoes)
{
    // Ctrl+Shift+Z and Ctrl+Y both give redo. A letter without Ctrl, or a key with no mapping such
    // as F5, gives none.
    KeyCase const cases[] = {
        { "Return", SDLK_RETURN, false, false, eKeyAction::key, keyReturn },
        { "keypad Enter", SDLK_KP_ENTER, false, false, eKeyAction::key, keyReturn },
        { "Escape", SDLK_ESCAPE, false, false, eKeyAction::key, keyEscape },
        { "Shift+Tab", SDLK_TAB, true, false, eKeyAction::key, keyTab },
        { "Ctrl+Shift+End", SDLK_END, true, true, eKeyAction::key, keyEnd },
        { "Ctrl+Shift+Home", SDLK_HOME, true, true, eKeyAction::key, keyHome },
        { "Ctrl+Left", SDLK_LEFT, false, true, eKeyAction::key, keyLeft },
        { "Ctrl+A", SDLK_a, false, true, eKeyAction::selectAll, keyTab },
        { "Ctrl+X", SDLK_x, false, true, eKeyAction::cut, keyTab },
        { "Ctrl+C", SDLK_c, false, true, eKeyAction::copy, keyTab },
        { "Ctrl+V", SDLK_v, false, true, eKeyAction::paste, keyTab },
        { "Ctrl+Z", SDLK_z, false, true, eKeyAction::undo, keyTab },
        { "Ctrl+Shift+Z", SDLK_z, true, true, eKeyAction::redo, keyTab },
        { "Ctrl+Y", SDLK_y, false, true, eKeyAction::redo, keyTab },
        { "a without Ctrl is typed text", SDLK_a, false, false, eKeyAction::none, keyTab },
        { "Ctrl+Q is no shortcut here", SDLK_q, false, true, eKeyAction::none, keyTab },
        { "F5", SDLK_F5, false, false, eKeyAction::none, keyTab },
    };
    for (KeyCase const& c : cases) {
        // Names the row in any failure raised in this iteration.
        SCOPED_TRACE(c.name);
        // The arguments go in the order code, shift, control.
        ClsKeyAction const got = KeyActionOf(c.code, c.shift, c.control);
        EXPECT_EQ(got.action, c.action);
        // Only a key action carries a key worth comparing.
        if (c.action == eKeyAction::key) {
            EXPECT_EQ(got.key, c.key);
        }
    }
}

} // namespace
