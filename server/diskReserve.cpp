#include "server/diskReserve.h"

#include "data/settings.h"
#include "server/uploads.h"

#include <sys/statvfs.h>

namespace {

// The bytes the server's user may still write on the disk of "uploads/"; unknown as unbounded.
unsigned long long FreeSpace()
{
    struct statvfs disk { };
    if (statvfs(uploadsFolder, &disk) != 0 && statvfs(".", &disk) != 0)
        return ~0ULL;
    return static_cast<unsigned long long>(disk.f_bavail) * disk.f_frsize;
}

} // namespace

bool LeavesDiskReserve(unsigned long long bytes)
{
    unsigned long long const free = FreeSpace();
    unsigned long long const reserve = MegabytesSetting("uploads_disk_reserve_mb", defaultDiskReserveMb);
    return free >= reserve && free - reserve >= bytes;
}
