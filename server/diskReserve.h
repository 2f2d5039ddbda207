// The free space the server keeps on its disk for the database: uploads, and what a client writes without an account
// beyond signing up and in (usage events, feedback), may not take it, so that however much of those arrives, from
// however many addresses, a sign-up and a sign-in still find room. Read from the server's one thread.
#pragma once

// The reserve unless the setting "uploads_disk_reserve_mb" says otherwise.
inline constexpr long defaultDiskReserveMb = 256;

// Whether bytes more can be written on the disk of the server's folder and still leave the reserve free; a disk
// whose free space cannot be read counts as unbounded.
bool LeavesDiskReserve(unsigned long long bytes);
