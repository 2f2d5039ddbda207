#include "core/system/secureRandom.h"

#include "core/base/trace.h"

#include <cerrno>
#include <cstring>
#include <sys/random.h>

bool SecureRandomBytes(void* out, size_t length)
{
    unsigned char* p = static_cast<unsigned char*>(out);
    while (length > 0) {
        ssize_t got = getrandom(p, length, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            Trace("Error: no secure random bytes: %s\n", strerror(errno));
            return false;
        }
        p += got;
        length -= static_cast<size_t>(got);
    }
    return true;
}

bool SecureRandomText(char* out, size_t count, char const* alphabet)
{
    size_t size = strlen(alphabet);
    if (size == 0 || size > 256) {
        Assert("size > 0 && size <= 256", __FILE__, __LINE__);
        out[0] = '\0';
        return false;
    }
    // A byte is only used below the largest multiple of the alphabet's size, so every character is equally
    // likely; "% size" over all 256 values would favour the first characters.
    size_t const limit = 256 - 256 % size;
    unsigned char pool[64];
    size_t used = sizeof(pool);
    for (size_t written = 0; written < count;) {
        if (used == sizeof(pool)) {
            if (!SecureRandomBytes(pool, sizeof(pool))) {
                out[0] = '\0';
                return false;
            }
            used = 0;
        }
        unsigned char byte = pool[used++];
        if (byte < limit)
            out[written++] = alphabet[byte % size];
    }
    out[count] = '\0';
    return true;
}
