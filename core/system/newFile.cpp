#include "core/system/newFile.h"

#include "core/base/trace.h"
#include "core/system/secureRandom.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Opens a file that must not exist yet; -1 with errno set otherwise.
int CreateExclusive(char const* path, mode_t mode)
{
    return open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
}

} // namespace

bool CreatePrivateFile(ClsString const& path)
{
    int fd = CreateExclusive(path, 0600);
    if (fd < 0) {
        if (errno == EEXIST)
            return true;
        Trace("Error: cannot create %s: %s\n", static_cast<char const*>(path), strerror(errno));
        return false;
    }
    close(fd);
    return true;
}

bool RandomFile(ClsString folder, ClsString extension, ClsString& name, unsigned mode)
{
    // 26^8 names make a clash rare; the bound only keeps a file system that answers EEXIST to everything
    // from holding the caller for ever.
    for (int attempt = 0; attempt < 10000; attempt++) {
        char letters[9];
        if (!SecureRandomText(letters, 8, "abcdefghijklmnopqrstuvwxyz"))
            return false;
        ClsString path = folder + letters + extension;
        int fd = CreateExclusive(path, static_cast<mode_t>(mode));
        if (fd >= 0) {
            close(fd);
            name = letters;
            return true;
        }
        if (errno != EEXIST) {
            Trace("Error: cannot create %s: %s\n", static_cast<char const*>(path), strerror(errno));
            return false;
        }
    }
    return false;
}
