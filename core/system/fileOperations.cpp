#include "core/system/fileOperations.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

fs::path PathOf(ClsString const& text)
{
    return fs::path(static_cast<char const*>(text));
}

// Whether nothing at all, not even a dangling link, is at the path.
bool IsFree(fs::path const& path)
{
    std::error_code error;
    return fs::symlink_status(path, error).type() == fs::file_type::not_found;
}

// The absolute form without a trailing "/", whose empty last element would compare as a name of its own.
fs::path Resolved(fs::path const& path, std::error_code& error)
{
    fs::path resolved = fs::weakly_canonical(path, error);
    return resolved.has_filename() ? resolved : resolved.parent_path();
}

// Whether path is folder or lies inside it; a folder copied into itself would go on copying its own copy.
bool IsInside(fs::path const& path, fs::path const& folder)
{
    std::error_code folderError;
    std::error_code pathError;
    fs::path const outer = Resolved(folder, folderError);
    fs::path const inner = Resolved(path, pathError);
    if (folderError || pathError)
        return false;
    auto const [outerEnd, innerAt] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return outerEnd == outer.end();
}

bool CopyInto(fs::path const& from, fs::path const& to, fs::file_status const& source, std::error_code& error);

// Copies a folder's entries one by one into the new folder to. Anything but files, folders and links (a named
// pipe, a device) fails the copy: opening a pipe to read it would wait for a writer that may never come.
bool CopyEntries(fs::path const& from, fs::path const& to, std::error_code& error)
{
    for (fs::directory_iterator entry(from, error), end; !error && entry != end; entry.increment(error)) {
        fs::file_status const status = entry->symlink_status(error);
        if (error || !CopyInto(entry->path(), to / entry->path().filename(), status, error))
            return false;
    }
    return !error;
}

// Creates to exclusively and copies from into it; false for a kind that cannot be copied or with error set.
bool CopyInto(fs::path const& from, fs::path const& to, fs::file_status const& source, std::error_code& error)
{
    if (fs::is_symlink(source)) {
        fs::copy_symlink(from, to, error);
        return !error;
    }
    if (fs::is_regular_file(source))
        return fs::copy_file(from, to, fs::copy_options::none, error);
    if (!fs::is_directory(source))
        return false;
    return fs::create_directory(to, from, error) && CopyEntries(from, to, error);
}

// Copies onto a target that must not exist. Each step creates its target exclusively, so a target that appears
// meanwhile fails the copy rather than being overwritten. False leaves nothing of the copy behind.
bool CopyItem(fs::path const& from, fs::path const& to)
{
    std::error_code error;
    fs::file_status const source = fs::symlink_status(from, error);
    if (error || !fs::exists(source))
        return false;
    if (!IsFree(to))
        return false;
    if (fs::is_directory(source)) {
        if (IsInside(to, from) || !fs::create_directory(to, from, error))
            return false;
        if (CopyEntries(from, to, error))
            return true;
    } else if (CopyInto(from, to, source, error)) {
        return true;
    } else if (!fs::is_regular_file(source) || error == std::errc::file_exists) {
        // A link is made whole or not at all, other kinds are never made, and a file that was there first is
        // someone else's.
        return false;
    }
    std::error_code ignored;
    fs::remove_all(to, ignored);
    return false;
}

} // namespace

bool ClsFileRemove(ClsString const& path)
{
    if (path.IsEmpty())
        return false;
    std::error_code error;
    std::uintmax_t const removed = fs::remove_all(PathOf(path), error);
    return !error && removed > 0;
}

bool ClsFileMove(ClsString const& from, ClsString const& to)
{
    if (from.IsEmpty() || to.IsEmpty())
        return false;
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EINVAL) {
        // A file system that cannot refuse to replace: the target is checked first, which leaves a short race.
        return IsFree(PathOf(to)) && rename(from, to) == 0;
    }
    if (errno != EXDEV)
        return false;
    if (!CopyItem(PathOf(from), PathOf(to)))
        return false;
    return ClsFileRemove(from);
}

bool ClsFileCopy(ClsString const& from, ClsString const& to)
{
    if (from.IsEmpty() || to.IsEmpty())
        return false;
    return CopyItem(PathOf(from), PathOf(to));
}
