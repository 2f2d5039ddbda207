// The clock a test drives in a server process of its own: with PSALMLANTERN_TEST_CLOCK set, the server's
// milliseconds (every deadline, stall, wait and hourly count) stand still until the test moves them with
// sigqueue(SIGUSR1, milliseconds); the server acknowledges each move on its standard output ("Clock moved") once it
// has done all the new time lets it: a tick has seen the new time, and the replies that give way to requests waiting
// for room, one a tick, have all given way. Until its clients send more or the clock moves again, the server does
// nothing more, so the test learns from the server what a move did, and waits for events, never for time. Unset,
// nothing changes.
#pragma once

// What the server traces (to its log and its standard error) as it starts on the driven clock.
inline constexpr char s_drivenClockWarning[] = "PSALMLANTERN_TEST_CLOCK is set: the server's clock moves only when a "
                                               "test moves it, so deadlines, stalls, holds and hourly counts wait";

// Called once before serving, with the log open; true when the driven clock is on, which it then says.
bool StartDrivenClock();
// Whether the clock moved since the last call; the server's loop calls it before a poll and acknowledges after the
// first tick that follows in which no reply gave way, so the ticks have run at the new time and left nothing to it.
bool TakeClockMoved();
void AcknowledgeClockMoved();
