// How the shell takes a request to end (SIGTERM from a desktop or a service manager, SIGINT from a terminal).
// SDL is asked not to install handlers of its own: with them, a request made while the program starts is only
// noted, and the start, which holds the main thread for seconds on a busy machine (the database, the fonts, the
// first layouts), goes on to the end before the event loop sees it. Until the loop runs, a request therefore
// ends the process at once, as it does before any handler is installed; what the start writes is as safe
// against that as against a kill. Once the loop runs, a request is noted here and the loop closes the program as
// its window's close button does.
#pragma once

// Before SDL starts.
void LeaveQuitSignalsToTheSystem();
// When the event loop is about to run. Main thread.
void NoteQuitSignals();
// Whether a request came since the last call. Main thread.
bool TakeQuitSignal();
