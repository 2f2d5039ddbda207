// The clock a test drives in a server process of its own: with PSALMLANTERN_TEST_CLOCK set, the server's
// milliseconds (every deadline, stall, wait and hourly count) stand still until the test moves them with
// sigqueue(SIGUSR1, milliseconds); the server acknowledges each move on its standard output ("Clock moved") once a
// tick has seen the new time, so the test waits for events, never for time. Unset, nothing changes.
#pragma once

// Called once before serving; true when the driven clock is on.
bool StartDrivenClock();
// Whether the clock moved since the last call; the server's loop calls it before a poll and acknowledges after the
// tick that follows, so the tick has run at the new time.
bool TakeClockMoved();
void AcknowledgeClockMoved();
