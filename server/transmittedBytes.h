// How far a reply has gone to its client, the only sign it moves while the system's buffers hold far more of it than
// a slow reader takes in a while: its socket wakes for more only once much of them is free.
#pragma once

// The bytes the system has sent over the TCP connection, each counted once however often it was sent again: they
// grow only as the peer's window lets them through, that is as the peer reads. 0 when the system does not tell.
unsigned long long TransmittedBytes(int descriptor);
