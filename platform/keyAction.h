// What one key press of the operator window asks of the keyboard manager, with the shortcuts of every desktop:
// Ctrl+X, C, V, Z (Shift for redo) and A, and Ctrl with the moving keys (Ctrl+Shift+End selects to the end).
// Kept apart from the shell so the table can be tested without a window.
#pragma once

#include "gui/views/keyboardManager.h"

#include <SDL.h>

enum class eKeyAction : int { none, key, cut, copy, paste, undo, redo, selectAll };

struct ClsKeyAction {
    eKeyAction action = eKeyAction::none;
    eKey key = keyTab; // for eKeyAction::key
};

ClsKeyAction KeyActionOf(SDL_Keycode code, bool shift, bool control);
