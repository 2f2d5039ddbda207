#include "server/uploadIntake.h"

#include "core/base/list.h"
#include "core/base/trace.h"
#include "core/system/time2.h"
#include "data/settings.h"
#include "server/uploads.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr unsigned long long s_hour = 3600ULL * 1000;
// Past this many addresses, those whose hour has passed are forgotten.
constexpr size_t s_quotasKept = 1024;

// A size in MiB from the settings; a value that is no positive number leaves the default.
unsigned long long Megabytes(char const* key, long fallback)
{
    long megabytes = fallback;
    ClsSettings::GetSingleton()->Get(key, megabytes);
    return static_cast<unsigned long long>(megabytes > 0 ? megabytes : fallback) << 20;
}

void Refuse(ClsHttpBodyPlan& plan, int status, char const* reason)
{
    plan.refusal = status;
    plan.reason = reason;
}

} // namespace

ClsUploadPart::ClsUploadPart(ClsString const& path, ClsString const& address, unsigned long long claimed)
    : m_path(path)
    , m_address(address)
    , m_claimed(claimed)
{
    m_open = m_file.Open(m_path, true, false);
}

ClsUploadPart::~ClsUploadPart()
{
    if (m_path.HasContent()) {
        m_file.Close();
        unlink(m_path);
    }
}

int ClsUploadPart::Take(unsigned char const* bytes, unsigned long length, ClsString&)
{
    m_written += length;
    if (!m_failed && m_file.Write(bytes, length) != length)
        m_failed = true;
    return 0;
}

ClsString ClsUploadPart::TakeFile()
{
    bool const closed = m_file.Close();
    if (m_failed || !closed || !m_open) {
        Trace("Error: Writing the upload %s failed\n", static_cast<char const*>(m_path));
        return ClsString();
    }
    ClsString path = m_path;
    m_path.Free();
    return path;
}

std::unique_ptr<ClsUploadPart> ClsUploadIntake::Admit(ClsString const& address, long long length, ClsHttpBodyPlan& plan)
{
    unsigned long long const used = Used(address, ClsTime::GetMilliseconds()) + Arriving(address);
    unsigned long long const quota = Megabytes("uploads_hourly_quota_mb", s_nDefaultHourlyQuotaMb);
    unsigned long long const stored = FolderSize() + Awaited();
    unsigned long long const limit = Megabytes("uploads_limit_mb", s_nDefaultFolderLimitMb);
    unsigned long long const wanted = length > 0 ? static_cast<unsigned long long>(length) : 0;
    if (m_running.GetCount() >= s_nParallel)
        Refuse(plan, 503, "Service Unavailable");
    else if (used >= quota || wanted > quota - used)
        Refuse(plan, 429, "Too Many Requests");
    else if (stored >= limit || wanted > limit - stored)
        Refuse(plan, 507, "Insufficient Storage");
    if (plan.refusal != 0)
        return nullptr;
    // Chunks, whose length nobody claimed, stop where the quota or the folder would be passed.
    unsigned long long const room = std::min(quota - used, limit - stored);
    if (room < plan.limit)
        plan.limit = static_cast<unsigned long>(room);
    ClsString path;
    std::unique_ptr<ClsUploadPart> part;
    if (MakeUploadPart(path))
        part = std::make_unique<ClsUploadPart>(path, address, wanted);
    if (!part || !part->IsOpen()) {
        Refuse(plan, 500, "Internal Server Error");
        return nullptr;
    }
    plan.sink = part.get();
    m_running.AddTail(part.get());
    return part;
}

void ClsUploadIntake::Release(ClsUploadPart const& part)
{
    for (auto* node = m_running.GetHead(); node; node = node->next) {
        if (node->data == &part) {
            m_running.Remove(node);
            break;
        }
    }
    unsigned long long const now = ClsTime::GetMilliseconds();
    Used(part.Address(), now);
    if (ClsQuota* quota = m_quotas.Lookup(part.Address()))
        quota->used += part.Written();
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

// What the address has sent in its running hour; an hour that has passed starts anew.
unsigned long long ClsUploadIntake::Used(ClsString const& address, unsigned long long now)
{
    if (m_quotas.GetCount() > s_quotasKept) {
        ClsList<ClsString> passed;
        m_quotas.ForEach([&](ClsString const& key, ClsQuota const& quota) {
            if (now - quota.since >= s_hour)
                passed.AddTail(key);
            return true;
        });
        for (ClsString const& key : passed)
            m_quotas.RemoveKey(key);
    }
    ClsQuota* quota = m_quotas.Lookup(address);
    if (!quota || now - quota->since >= s_hour) {
        (void)m_quotas.SetAt(address, ClsQuota { now, 0 });
        quota = m_quotas.Lookup(address);
    }
    return quota ? quota->used : 0;
}

unsigned long long ClsUploadIntake::FolderSize()
{
    DIR* folder = opendir(uploadsFolder);
    if (!folder)
        return 0;
    unsigned long long size = 0;
    while (dirent* entry = readdir(folder)) {
        struct stat info;
        if (fstatat(dirfd(folder), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
            size += static_cast<unsigned long long>(info.st_size);
    }
    closedir(folder);
    return size;
}
