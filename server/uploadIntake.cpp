/*
 * Admits uploads into the uploads folder and checks their bytes as they arrive. Admit refuses by
 * the address's parallel and hourly counts, the hourly byte quota and the room in the folder and
 * on disk, and may make the slowest upload below the floor give way. Each admitted part writes its
 * own file and passes every chunk through the intake's Take, which may refuse it. Release drops a
 * part from the running list and charges its written bytes to its address's hour, which Refusal
 * adds to what the running parts from that address count.
 */
#include "server/uploadIntake.h"

#include "core/base/list.h"
#include "core/base/trace.h"
#include "core/system/time2.h"
#include "data/settings.h"
#include "server/diskReserve.h"
#include "server/uploads.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A non-zero refusal in the plan is what Admit checks after its chain of tests.
void Refuse(ClsHttpBodyPlan& plan, int status, char const* reason)
{
    plan.refusal = status;
    plan.reason = reason;
}

bool EndsWith(char const* name, char const* end)
{
    size_t const length = strlen(name);
    size_t const endLength = strlen(end);
    return length >= endLength && strcmp(name + length - endLength, end) == 0;
}

} // namespace

// The start time is what Slowest measures a part's age from; whether the file opened is kept for
// Admit and TakeFile.
ClsUploadPart::ClsUploadPart(
    ClsUploadIntake& intake, ClsString const& path, ClsString const& address, unsigned long long claimed)
    : m_intake(intake)
    , m_path(path)
    , m_address(address)
    , m_claimed(claimed)
    , m_started(ClsTime::GetMilliseconds())
{
    m_open = m_file.Open(m_path, true, false);
}

ClsUploadPart::~ClsUploadPart()
{
    Discard();
}

void ClsUploadPart::Discard()
{
    // An empty path means the file was already handed over or removed, so the destructor after
    // MakeWay or TakeFile does nothing.
    if (m_path.IsEmpty())
        return;
    m_file.Close();
    unlink(m_path);
    m_path.Free();
    m_open = false;
}

void ClsUploadPart::MakeWay()
{
    Discard();
    m_madeWay = true;
}

int ClsUploadPart::Take(unsigned char const* bytes, unsigned long length, ClsString& reason)
{
    // The client hears that it may try again, as any upload turned away for want of a slot does.
    if (m_madeWay) {
        reason = "Service Unavailable";
        return 503;
    }
    // Only what goes past the part's own Counted() is checked against the quotas: the larger of
    // the bytes written after this chunk and the length claimed at admission.
    unsigned long long const beyond = std::max(m_written + length, m_claimed) - Counted();
    if (int const refusal = m_intake.Take(*this, beyond, length, reason)) {
        Discard();
        return refusal;
    }
    m_written += length;
    // A failed write is kept rather than returned, so the body is still read and counted; TakeFile
    // reports it.
    if (!m_failed && m_file.Write(bytes, length) != length)
        m_failed = true;
    return 0;
}

ClsString ClsUploadPart::TakeFile()
{
    bool const closed = m_file.Close();
    // The file is closed before any check, so a failed close also makes the upload fail.
    if (m_failed || !closed || !m_open) {
        Trace("Error: Writing the upload %s failed\n", static_cast<char const*>(m_path));
        return ClsString();
    }
    ClsString path = m_path;
    m_path.Free();
    return path;
}

void ClsUploadIntake::RemoveLeftovers()
{
    DIR* folder = opendir(uploadsFolder);
    if (!folder)
        return;
    int removed = 0;
    while (dirent* entry = readdir(folder)) {
        struct stat info;
        // Only regular files are removed; AT_SYMLINK_NOFOLLOW keeps a link named like a part from
        // being followed.
        if (EndsWith(entry->d_name, ".part") && fstatat(dirfd(folder), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISREG(info.st_mode) && unlinkat(dirfd(folder), entry->d_name, 0) == 0)
            removed++;
    }
    closedir(folder);
    if (removed > 0)
        Trace("Removed %d unfinished uploads\n", removed);
}

std::unique_ptr<ClsUploadPart> ClsUploadIntake::Admit(ClsString const& address, long long length, ClsHttpBodyPlan& plan)
{
    unsigned long long const now = ClsTime::GetMilliseconds();
    ClsHour& hour = Hour(address, now);
    // The folder is measured again at each admission; between admissions Take adds each chunk's
    // length.
    m_folder = FolderSize();
    unsigned long long const wanted = length > 0 ? static_cast<unsigned long long>(length) : 0;
    char const* reason = nullptr;
    // A slow upload makes way only for one that would be taken: never for one refused on other grounds.
    ClsUploadPart* slowest = nullptr;
    // The first test that fails decides the status, so a full address gets 503 even when its quota
    // is also spent.
    if (Running(address) >= s_nParallelPerAddress)
        Refuse(plan, 503, "Service Unavailable");
    else if (hour.uploads
        >= static_cast<unsigned long long>(PositiveSetting("uploads_hourly_count", s_nDefaultHourlyCount)))
        Refuse(plan, 429, "Too Many Requests");
    else if (int const status = Refusal(address, wanted, reason))
        Refuse(plan, status, reason);
    else if (m_running.GetCount() >= s_nParallel && !(slowest = Slowest(now)))
        Refuse(plan, 503, "Service Unavailable");
    if (plan.refusal != 0)
        return nullptr;
    ClsString path;
    std::unique_ptr<ClsUploadPart> part;
    if (MakeUploadPart(path))
        part = std::make_unique<ClsUploadPart>(*this, path, address, wanted);
    if (!part || !part->IsOpen()) {
        Refuse(plan, 500, "Internal Server Error");
        return nullptr;
    }
    // The slow upload gives way only once the new part's file is open, so a failed open leaves it
    // running.
    if (slowest) {
        Trace("An upload slower than the floor made way for another\n");
        Release(*slowest);
        slowest->MakeWay();
    }
    // Only an admitted upload counts toward the hourly number.
    hour.uploads++;
    plan.sink = part.get();
    m_running.AddTail(part.get());
    return part;
}

int ClsUploadIntake::Take(ClsUploadPart const& part, unsigned long long beyond, unsigned long length, ClsString& reason)
{
    char const* refused = nullptr;
    // Bytes within what the part already counts skip the quota check.
    if (int const status = beyond > 0 ? Refusal(part.Address(), beyond, refused) : 0) {
        Trace("An upload was refused as it arrived: %d %s\n", status, refused);
        reason = refused;
        // Releasing here charges the written bytes to the address's hour; the part then discards
        // its file.
        Release(part);
        return status;
    }
    m_folder += length;
    return 0;
}

int ClsUploadIntake::Refusal(ClsString const& address, unsigned long long bytes, char const*& reason)
{
    // For example, with a quota of 50 MB, 40 MB charged this hour and 8 MB counted by running
    // uploads, 5 MB more gives 53 > 50 and 429.
    unsigned long long const sent = Hour(address, ClsTime::GetMilliseconds()).bytes + Arriving(address);
    unsigned long long const stored = m_folder + Awaited();
    if (sent + bytes > MegabytesSetting("uploads_hourly_quota_mb", s_nDefaultHourlyQuotaMb)) {
        reason = "Too Many Requests";
        return 429;
    }
    if (stored + bytes > MegabytesSetting("uploads_limit_mb", s_nDefaultFolderLimitMb)
        || !LeavesDiskReserve(Awaited() + bytes)) {
        reason = "Insufficient Storage";
        return 507;
    }
    return 0;
}

void ClsUploadIntake::Release(ClsUploadPart const& part)
{
    // A part no longer in the list changes nothing, so its bytes are never charged twice.
    for (auto* node = m_running.GetHead(); node; node = node->next) {
        if (node->data == &part) {
            m_running.Remove(node);
            Hour(part.Address(), ClsTime::GetMilliseconds()).bytes += part.Written();
            return;
        }
    }
}

unsigned long long ClsUploadIntake::FloorBytesPerS()
{
    return static_cast<unsigned long long>(PositiveSetting("uploads_floor_bytes_per_s", s_nDefaultFloorBytesPerS));
}

ClsUploadPart* ClsUploadIntake::Slowest(unsigned long long now) const
{
    unsigned long long const floor = FloorBytesPerS();
    ClsUploadPart* slowest = nullptr;
    unsigned long long slowestWritten = 0;
    unsigned long long slowestAge = 1;
    for (ClsUploadPart* part : m_running) {
        // A clock that went back gives age 0 rather than a wrapped one.
        unsigned long long const age = now > part->Started() ? now - part->Started() : 0;
        unsigned long long const written = part->Written();
        if (part->HasArrived() || !BelowFloor(written, age, floor))
            continue;
        // Their bytes a second compared without the division's rounding.
        if (!slowest || written * slowestAge < slowestWritten * age) {
            slowest = part;
            slowestWritten = written;
            slowestAge = age;
        }
    }
    return slowest;
}

unsigned long long ClsUploadIntake::Arriving(ClsString const& address) const
{
    unsigned long long counted = 0;
    for (ClsUploadPart const* part : m_running)
        if (part->Address() == address)
            counted += part->Counted();
    return counted;
}

unsigned long long ClsUploadIntake::Awaited() const
{
    unsigned long long awaited = 0;
    for (ClsUploadPart const* part : m_running)
        awaited += part->Awaited();
    return awaited;
}

int ClsUploadIntake::Running(ClsString const& address) const
{
    int running = 0;
    for (ClsUploadPart const* part : m_running)
        running += part->Address() == address;
    return running;
}

ClsUploadIntake::ClsHour& ClsUploadIntake::Hour(ClsString const& address, unsigned long long now)
{
    return m_hours.Of(address, now);
}

unsigned long long ClsUploadIntake::FolderSize()
{
    DIR* folder = opendir(uploadsFolder);
    if (!folder)
        return 0;
    unsigned long long size = 0;
    while (dirent* entry = readdir(folder)) {
        struct stat info;
        // Unfinished parts are regular files too, so they count toward the folder's size.
        if (fstatat(dirfd(folder), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
            size += static_cast<unsigned long long>(info.st_size);
    }
    closedir(folder);
    return size;
}
