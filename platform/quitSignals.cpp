/*
 * The handlers only set an atomic flag, which the main loop polls and clears.
 */
#include "platform/quitSignals.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <csignal>

namespace {

std::atomic<bool> s_quitRequested { false };

void NoteQuit(int)
{
    s_quitRequested = true;
}

} // namespace

void LeaveQuitSignalsToTheSystem()
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
}

void NoteQuitSignals()
{
    struct sigaction action { };
    action.sa_handler = NoteQuit;
    sigemptyset(&action.sa_mask);
    for (int number : { SIGTERM, SIGINT })
        sigaction(number, &action, nullptr);
}

bool TakeQuitSignal()
{
    // Reading and clearing in one exchange loses no signal that arrives between them.
    return s_quitRequested.exchange(false);
}
