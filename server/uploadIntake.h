// ClsUploadIntake admits the uploads to "/emailFile" as their heads arrive, and writes each body to a part file in
// "uploads/" while it comes (ClsUploadPart), so that neither the server's memory nor the folder grows without
// bound: a few uploads at once, a quota per sending address per hour, and a cap on the folder's size. The request
// server owns one and calls it on the server's one thread.
#pragma once

#include "core/base/list.h"
#include "core/base/map.h"
#include "core/net/socketHttp.h"
#include "core/system/file.h"

#include <memory>

// One upload's body on its way to disk.
class ClsUploadPart : public ClsHttpBodySink {
public:
    // The part file at path, made by MakeUploadPart; it is removed with the part unless taken by TakeFile.
    explicit ClsUploadPart(ClsString const& path, ClsString const& address, unsigned long long claimed);
    ~ClsUploadPart();
    ClsUploadPart(ClsUploadPart const&) = delete;
    ClsUploadPart& operator=(ClsUploadPart const&) = delete;

    bool IsOpen() const { return m_open; }
    // Closes the file; its path when every byte reached the disk, else empty (the file is then removed).
    ClsString TakeFile();
    unsigned long long Written() const { return m_written; }
    ClsString const& Address() const { return m_address; }
    // What the upload counts for while it arrives: its claimed length, or what came so far when more came or
    // none was claimed.
    unsigned long long Counted() const { return m_written > m_claimed ? m_written : m_claimed; }
    // What may still arrive of its claimed length.
    unsigned long long Awaited() const { return m_claimed > m_written ? m_claimed - m_written : 0; }

    // ClsHttpBodySink
    int Take(unsigned char const* bytes, unsigned long length, ClsString& reason) override;

private:
    ClsString m_path;
    ClsString m_address;
    ClsFile m_file;
    bool m_open = false;
    bool m_failed = false;
    unsigned long long m_claimed = 0;
    unsigned long long m_written = 0;
};

class ClsUploadIntake {
public:
    // At most this many uploads arrive at once; another is answered 503 and tried again later.
    static constexpr int s_nParallel = 4;
    // What one address may send within an hour unless the setting "uploads_hourly_quota_mb" says otherwise; more
    // is answered 429.
    static constexpr long s_nDefaultHourlyQuotaMb = 256;
    // The size "uploads/" may reach unless the setting "uploads_limit_mb" says otherwise; beyond it 507.
    static constexpr long s_nDefaultFolderLimitMb = 1024;

    // Decides on an upload from address whose head claims length bytes (-1: chunks, length unknown): the plan's
    // limit is lowered to what the quota and the folder still allow, or the plan is a refusal. An admitted upload
    // gets its part, which counts as running until it is released.
    std::unique_ptr<ClsUploadPart> Admit(ClsString const& address, long long length, ClsHttpBodyPlan& plan);
    // The upload has ended, stored or not: what it brought counts against its address's quota.
    void Release(ClsUploadPart const& part);

private:
    struct ClsQuota {
        unsigned long long since = 0; // the start of the address's hour, in ms
        unsigned long long used = 0;
    };
    unsigned long long Used(ClsString const& address, unsigned long long now);
    static unsigned long long FolderSize();

    // The uploads still arriving count against their address's quota and the folder's cap as well, so that
    // uploads begun side by side cannot pass either.
    unsigned long long Arriving(ClsString const& address) const;
    unsigned long long Awaited() const;

    ClsList<ClsUploadPart const*> m_running; // held, not owned: each connection owns its part until Release
    ClsMap<ClsString, ClsQuota> m_quotas; // by address
};
