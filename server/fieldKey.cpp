#include "server/fieldKey.h"

#include "core/system/file.h"
#include "data/user.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The cipher takes the first 16 bytes; a file shorter than that is no key of ours.
constexpr unsigned long s_nShortest = 16;
constexpr unsigned long s_nLongest = 4096;

// The key appears under its name whole or not at all: written and synced under a name of its own first, then
// linked into place. A server killed half-way through its first start would otherwise leave an empty key file
// that stops every later start; the link, like a create-exclusive, never replaces a key that is there.
bool WriteNewKey(ClsString const& path, ClsString& error)
{
    ClsString const key = ClsUser::generateSalt();
    if (key.IsEmpty()) {
        error = "No random bytes for a new field key";
        return false;
    }
    ClsString const part = path + ".part";
    unlink(part);
    int const fd = open(part, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        error.Format("Cannot create %s: %s", static_cast<char const*>(part), strerror(errno));
        return false;
    }
    bool const written = write(fd, static_cast<char const*>(key), key.Length()) == static_cast<ssize_t>(key.Length());
    bool const synced = fsync(fd) == 0;
    bool const closed = close(fd) == 0;
    if (!written || !synced || !closed) {
        error.Format("Cannot write %s", static_cast<char const*>(part));
        unlink(part);
        return false;
    }
    bool const linked = link(part, path) == 0;
    int const linkError = errno;
    unlink(part);
    if (!linked) {
        error.Format("Cannot create %s: %s", static_cast<char const*>(path), strerror(linkError));
        return false;
    }
    return true;
}

} // namespace

bool IsPrivateToOwner(ClsString const& path, ClsString& error)
{
    struct stat info;
    if (stat(path, &info) != 0) {
        error.Format("Cannot read %s: %s", static_cast<char const*>(path), strerror(errno));
        return false;
    }
    if ((info.st_mode & (S_IRGRP | S_IROTH)) != 0) {
        error.Format("%s may be read by others: it must be readable by its owner alone (chmod 600)",
            static_cast<char const*>(path));
        return false;
    }
    return true;
}

bool ReadFieldKey(ClsString const& path, ClsString& key, ClsString& error)
{
    struct stat info;
    if (stat(path, &info) != 0) {
        if (errno != ENOENT) {
            error.Format("Cannot read %s: %s", static_cast<char const*>(path), strerror(errno));
            return false;
        }
        if (!WriteNewKey(path, error))
            return false;
        if (stat(path, &info) != 0) {
            error.Format("Cannot read %s: %s", static_cast<char const*>(path), strerror(errno));
            return false;
        }
    }
    if (!IsPrivateToOwner(path, error))
        return false;
    unsigned long length = 0;
    ClsMallocPtr<unsigned char[]> bytes = ReadWholeFile(path, length, s_nLongest);
    if (!bytes || length < s_nShortest) {
        error.Format("%s holds no field key", static_cast<char const*>(path));
        return false;
    }
    key = ClsString(reinterpret_cast<char const*>(bytes.get()), length);
    return true;
}
