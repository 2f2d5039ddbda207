// ClsUploadIntake admits the uploads to "/emailFile" as their heads arrive, and writes each body to a part file in
// "uploads/" while it comes (ClsUploadPart), so that neither the server's memory nor the folder grows without
// bound: a few uploads at once from each address, a quota of bytes and of uploads per sending address per hour, a
// cap on the folder's size, and a reserve of free disk space for the database. The request server owns one and
// calls it on the server's one thread.
#pragma once

#include "core/base/list.h"
#include "core/base/map.h"
#include "core/net/socketHttp.h"
#include "core/system/file.h"
#include "server/addressHours.h"

#include <memory>

class ClsUploadIntake;

// One upload's body on its way to disk. The bytes its head claimed were counted when it was admitted; those
// beyond them, which are all of a body sent in chunks, are counted as they arrive, and the part refuses the ones
// its address's quota, the folder's cap or the disk's reserve cannot take, and all once it has made way for
// another upload.
class ClsUploadPart : public ClsHttpBodySink {
public:
    // The part file at path, made by MakeUploadPart; it is removed with the part unless taken by TakeFile.
    explicit ClsUploadPart(
        ClsUploadIntake& intake, ClsString const& path, ClsString const& address, unsigned long long claimed);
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
    // When it was admitted, in ms.
    unsigned long long Started() const { return m_started; }
    // Its whole body has come (the request server says so): it waits for its turn, not for its client.
    void SetArrived() { m_arrived = true; }
    bool HasArrived() const { return m_arrived; }
    // It gives up its slot to another upload: the part file is removed, and its further bytes are refused 503.
    void MakeWay();

    // ClsHttpBodySink
    int Take(unsigned char const* bytes, unsigned long length, ClsString& reason) override;

private:
    void Discard();

    ClsUploadIntake& m_intake; // held, not owned: the request server ends its uploads before its intake goes
    ClsString m_path;
    ClsString m_address;
    ClsFile m_file;
    bool m_open = false;
    bool m_failed = false;
    bool m_arrived = false;
    bool m_madeWay = false;
    unsigned long long m_claimed = 0;
    unsigned long long m_written = 0;
    unsigned long long m_started = 0;
};

class ClsUploadIntake {
public:
    // At most this many uploads arrive at once from one address, and this many in all (each holds a descriptor
    // of the request server's reserve); another is answered 503 and tried again later, unless it can take the
    // slot of an upload arriving slower than the floor.
    static constexpr int s_nParallelPerAddress = 2;
    static constexpr int s_nParallel = 32;
    // The floor unless the setting "uploads_floor_bytes_per_s" says otherwise: an upload whose bytes have come
    // slower on average since it began, past its first s_nFloorAfterMs (a connection starts slowly), gives up its
    // slot to a new upload when all are taken, so that a few clients trickling a byte now and then cannot hold
    // every slot.
    static constexpr long s_nDefaultFloorBytesPerS = 4096;
    static constexpr unsigned long long s_nFloorAfterMs = 5000;
    // The floor in force, and whether bytes that came within ageMs fall below it. The request server holds its
    // connections' bodies and replies to the same floor at its cap.
    static unsigned long long FloorBytesPerS();
    static bool BelowFloor(unsigned long long bytes, unsigned long long ageMs, unsigned long long floor)
    {
        return ageMs >= s_nFloorAfterMs && bytes * 1000 / ageMs < floor;
    }
    // What one address may send within an hour unless the setting "uploads_hourly_quota_mb" says otherwise; more
    // is answered 429.
    static constexpr long s_nDefaultHourlyQuotaMb = 256;
    // How many uploads one address may make within an hour unless the setting "uploads_hourly_count" says
    // otherwise, however small: each is a file and a mail; more are answered 429.
    static constexpr long s_nDefaultHourlyCount = 60;
    // The size "uploads/" may reach unless the setting "uploads_limit_mb" says otherwise; beyond it 507.
    static constexpr long s_nDefaultFolderLimitMb = 1024;
    // An upload that would take the disk's reserve for the database (server/diskReserve.h) is answered 507.

    // The server listens: the part files a killed server left are removed, as no upload will finish them.
    void RemoveLeftovers();
    // Decides on an upload from address whose head claims length bytes (-1: chunks, length unknown): an admitted
    // upload gets its part, which counts as running until it is released; otherwise the plan is a refusal.
    std::unique_ptr<ClsUploadPart> Admit(ClsString const& address, long long length, ClsHttpBodyPlan& plan);
    // Whether more bytes of the part, beyond those counted so far, fit: 0, or the status of the refusal with its
    // reason. Bytes that fit are counted against the folder as written.
    int Take(ClsUploadPart const& part, unsigned long long beyond, unsigned long length, ClsString& reason);
    // The upload has ended, stored or not: what it brought counts against its address's quota. A part released
    // before (refused as it arrived) counts once.
    void Release(ClsUploadPart const& part);

private:
    struct ClsHour {
        unsigned long long since = 0; // its start, in ms
        unsigned long long bytes = 0; // of the uploads ended within it
        unsigned long long uploads = 0; // admitted within it
    };
    // The upload held below the floor that has come slowest on average, past its first seconds; null when none.
    ClsUploadPart* Slowest(unsigned long long now) const;
    // The address's running hour; an hour that has passed starts anew.
    ClsHour& Hour(ClsString const& address, unsigned long long now);
    // 0 when bytes more of the address fit its quota, the folder's cap and the disk's reserve; else the status.
    int Refusal(ClsString const& address, unsigned long long bytes, char const*& reason);
    static unsigned long long FolderSize();

    // The uploads still arriving count against their address's quota and the folder's cap as well, so that
    // uploads begun side by side cannot pass either.
    unsigned long long Arriving(ClsString const& address) const;
    unsigned long long Awaited() const;
    int Running(ClsString const& address) const;

    ClsList<ClsUploadPart*> m_running; // held, not owned: each connection owns its part until Release
    ClsAddressHours<ClsHour> m_hours;
    // What "uploads/" held at the last admission, with what the running uploads wrote since.
    unsigned long long m_folder = 0;
};
