/*
 * Wraps one stdio stream, owned by a unique_ptr whose deleter closes it. Open closes any earlier
 * stream and, for writing, first creates missing folders with MakePath; Close releases the pointer
 * so it can report fclose's result itself. The read, write and position calls pass straight to
 * stdio and give 0 or false while closed. ReadWholeFile sizes one malloc'd block from fstat and
 * fills it with a single read.
 */
#include "core/system/file.h"

#include "core/base/trace.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace {

// stat follows links, so a link to a folder counts as a folder.
bool IsFolder(char const* path)
{
    struct stat info;
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

ClsFile::~ClsFile()
{
    Close();
}

bool ClsFile::Open(ClsString const& path, bool write, bool append)
{
    // A failing close stops here, with the old stream already forgotten.
    if (!Close())
        return false;
    char const* mode = "r";
    if (write) {
        mode = append ? "a+" : "w";
        // A folder that cannot be made shows as the failure of the fopen below.
        (void)MakePath(path);
    }
    m_pFile.reset(fopen(path, mode));
    m_bWrite = m_pFile && write;
    return m_pFile != nullptr;
}

bool ClsFile::MakePath(ClsString const& path)
{
    unsigned long length = path.Length();
    if (length == 0)
        return true;
    ClsString work;
    // A writable copy is needed because each "/" is overwritten in turn to end the folder name:
    // "/srv/app/db.sqlite" makes "/srv" and then "/srv/app", and nothing after the last "/".
    char* text = work.Alloc(length);
    if (!text)
        return false;
    memcpy(text, static_cast<char const*>(path), length);
    // The first character is skipped so that an absolute path does not try to create "".
    for (char* slash = strchr(text + 1, '/'); slash; slash = strchr(slash + 1, '/')) {
        *slash = '\0';
        // A file in the way also gives EEXIST; it is no folder, so the path cannot be made.
        bool made = mkdir(text, 0777) == 0 || (errno == EEXIST && IsFolder(text));
        *slash = '/';
        if (!made)
            return false;
    }
    return true;
}

bool ClsFile::Close()
{
    if (!m_pFile)
        return true;
    // Released before fclose so the deleter cannot close the stream a second time.
    int result = fclose(m_pFile.release());
    m_bWrite = false;
    if (result != 0)
        Trace("Error: Close failed %d", result);
    return result == 0;
}

unsigned long ClsFile::Length() const
{
    struct stat info;
    if (!m_pFile || fstat(fileno(m_pFile.get()), &info) != 0)
        return 0;
    return info.st_size;
}

unsigned long ClsFile::Read(void* buffer, unsigned long n)
{
    return m_pFile ? fread(buffer, 1, n, m_pFile.get()) : 0;
}

unsigned long ClsFile::Write(void const* buffer, unsigned long n)
{
    return m_pFile ? fwrite(buffer, 1, n, m_pFile.get()) : 0;
}

unsigned long ClsFile::WriteString(ClsString const& text)
{
    return Write(static_cast<char const*>(text), text.Length());
}

bool ClsFile::Flush()
{
    return m_pFile && fflush(m_pFile.get()) == 0;
}

bool ClsFile::GetPosition(long& position) const
{
    if (!m_pFile)
        return false;
    long at = ftell(m_pFile.get());
    if (at < 0)
        return false;
    position = at;
    return true;
}

bool ClsFile::IsEof() const
{
    return m_pFile && feof(m_pFile.get());
}

bool ClsFile::SetPositionStart()
{
    return m_pFile && fseek(m_pFile.get(), 0, SEEK_SET) == 0;
}

bool ClsFile::SetPositionEnd()
{
    return m_pFile && fseek(m_pFile.get(), 0, SEEK_END) == 0;
}

bool ClsFile::MovePosition(long offset)
{
    return m_pFile && fseek(m_pFile.get(), offset, SEEK_SET) == 0;
}

bool ClsFileExists(ClsString const& path)
{
    struct stat info;
    return stat(path, &info) == 0;
}

ClsMallocPtr<unsigned char[]> ReadWholeFile(ClsString const& path, unsigned long& length, unsigned long maxLength)
{
    ClsFile file;
    if (!file.Open(path, false, false))
        return nullptr;
    length = file.Length();
    if (length > maxLength)
        return nullptr;
    // At least one byte is asked for, so an empty file still yields a block rather than the null
    // that malloc(0) may return.
    ClsMallocPtr<unsigned char[]> data(static_cast<unsigned char*>(malloc(length > 0 ? length : 1)));
    // A short read drops the block; length keeps the size that was found.
    if (data && file.Read(data.get(), length) != length)
        data.reset();
    return data;
}
