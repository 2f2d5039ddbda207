/*
 * Builds the support folder's path from XDG_DATA_HOME or the home folder, and creates it with its
 * missing parents at mode 0700.
 */
#include "platform/supportFolder.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string HomeFolder()
{
    // An empty HOME counts as unset, so the password database is asked next.
    if (char const* home = getenv("HOME"); home && *home)
        return home;
    if (struct passwd const* entry = getpwuid(getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return {};
}

bool MakeFolder(std::string const& path)
{
    return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

} // namespace

std::string SupportFolderPath()
{
    std::string base;
    // XDG asks that a relative XDG_DATA_HOME be ignored.
    if (char const* data = getenv("XDG_DATA_HOME"); data && data[0] == '/')
        base = data;
    else if (std::string home = HomeFolder(); !home.empty())
        base = home + "/.local/share";
    else
        return {};
    // A base ending in '/' gets no second one.
    if (base.back() != '/')
        base += '/';
    return base + "PsalmLantern/";
}

bool CreateSupportFolder(std::string const& path)
{
    if (path.empty())
        return false;
    // The user's data is private: every folder made on the way is 0700.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        // Searching from index 1 skips the root's slash: "/a/b" makes "/a", then the final call
        // "/a/b".
        if (!MakeFolder(path.substr(0, slash)))
            return false;
    }
    return MakeFolder(path);
}
