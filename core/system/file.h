// ClsFile, the framework's stream over one file, and the file test the data layer uses. Every file the program
// writes itself goes through ClsFile; MakePath also creates the folders the program keeps its data in.
#pragma once

#include "core/base/mallocBlock.h"
#include "core/base/string2.h"

#include <climits>
#include <cstdio>
#include <memory>

class ClsFile {
public:
    ClsFile() = default;
    ~ClsFile();
    ClsFile(ClsFile const&) = delete;
    ClsFile& operator=(ClsFile const&) = delete;

    // Reading ("r"), or writing: appending ("a+") or truncating ("w"). Writing first creates the path's missing
    // folders. Closes the previous stream first; false when that close or the open fails.
    [[nodiscard]] bool Open(ClsString const& path, bool write, bool append);
    // Creates every missing folder up to the path's last "/" (mode 0777, less the umask); what follows the last
    // "/" is a file name. Stops at the first folder it cannot make; those made before stay.
    [[nodiscard]] static bool MakePath(ClsString const& path);
    // True when already closed; a failing fclose is traced, and the stream is forgotten either way.
    bool Close();

    // Bytes on disk; 0 when closed.
    unsigned long Length() const;
    unsigned long Read(void* buffer, unsigned long n);
    [[nodiscard]] unsigned long Write(void const* buffer, unsigned long n);
    // The string's bytes without a terminator.
    [[nodiscard]] unsigned long WriteString(ClsString const& text);
    [[nodiscard]] bool Flush();
    bool GetPosition(long& position) const;
    bool IsEof() const;
    bool SetPositionStart();
    bool SetPositionEnd();
    // Offset from the start of the file, not from the current position.
    bool MovePosition(long offset);
    // Truncating an open stream is not offered.
    bool SetEndOfFile() { return false; }

    // The open stream, null when closed, for libraries that read or write a FILE* themselves (libpng,
    // libjpeg). It stays the file's: only Close, another Open or the destructor closes it.
    FILE* GetStream() const { return m_pFile.get(); }

private:
    // Closes a stream the file is dropped with; Close closes it itself, to report fclose's result.
    struct StreamClose {
        void operator()(FILE* stream) const { fclose(stream); }
    };

    std::unique_ptr<FILE, StreamClose> m_pFile;
    bool m_bWrite = false;
};

// True when a file or folder exists at the path.
bool ClsFileExists(ClsString const& path);
// The whole file in one malloc'd block (an empty file gives a block too, with length 0); null when it cannot
// be read whole or is longer than maxLength, which is checked before reading.
ClsMallocPtr<unsigned char[]> ReadWholeFile(
    ClsString const& path, unsigned long& length, unsigned long maxLength = ULONG_MAX);
