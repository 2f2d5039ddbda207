// The free space the server keeps on its disk for the database: no write may take it, signed in or not, but a sign-in
// that registers no computer, a sign-up and a completed password reset (server/dispatcher.cpp; uploads as they
// arrive, server/uploadIntake.h), so that however much of the rest arrives, from however many addresses and accounts,
// the way into an account stays open. Read from the server's one thread.
#pragma once

// The reserve unless the setting "uploads_disk_reserve_mb" says otherwise.
inline constexpr long defaultDiskReserveMb = 256;

// Whether bytes more can be written on the disk of the server's folder and still leave the reserve free; a disk
// whose free space cannot be read counts as unbounded.
bool LeavesDiskReserve(unsigned long long bytes);
