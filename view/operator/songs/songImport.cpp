/*
 * Puts an MP3 the operator chooses into the content folder's cache directory and turns it into a
 * stored song. ImportSong asks for the file and hands it to PlaceSongFile. PlaceSongFile reuses a
 * same-named file whose bytes match, or else copies the file under the first free numbered name,
 * using SameBytes and Numbered for that search. ImportSong then builds the song and its slide for
 * the current user, reads the file and inserts the record. When the read or insert fails, only a
 * copy this call made is removed.
 */
#include "view/operator/songs/songImport.h"

#include "core/base/directories.h"
#include "core/system/file.h"
#include "core/system/fileOperations.h"
#include "data/session.h"
#include "gui/views/platformServices.h"
#include "gui/widgets/messageView.h"
#include "view/operator/pickers/fontChoiceView.h"

#include <cstring>

namespace {

// Lengths are compared first, then the files block by block; the first short read ends the loop. A
// file whose length is a multiple of the block size goes one more round, where both reads return 0
// and compare equal. Either file failing to open counts as different.
bool SameBytes(ClsString const& first, ClsString const& second)
{
    ClsFile a;
    ClsFile b;
    if (!a.Open(first, false, false) || !b.Open(second, false, false) || a.Length() != b.Length())
        return false;
    unsigned char left[65536];
    unsigned char right[65536];
    for (;;) {
        unsigned long const n = a.Read(left, sizeof left);
        if (b.Read(right, sizeof right) != n || memcmp(left, right, n) != 0)
            return false;
        if (n < sizeof left)
            return true;
    }
}

// "track01.mp3" numbered 2 is "track01-2.mp3"; a name without an extension takes the number at its end.
ClsString Numbered(ClsString const& name, int number)
{
    char const* dot = strrchr(name, '.');
    char const* const text = name;
    // With no dot, or a dot only at the very start, the number goes at the end: ".mp3" numbered 3
    // gives ".mp3-3".
    size_t const stem = dot && dot != text ? size_t(dot - text) : name.Length();
    ClsString numbered;
    numbered.Format(
        "%s-%d%s", static_cast<char const*>(name.Left(stem)), number, static_cast<char const*>(name.Mid(stem)));
    return numbered;
}

} // namespace

bool PlaceSongFile(ClsString const& chosen, ClsString& name, bool& copied)
{
    ClsString const folder = g_directoryContent + cache_directory;
    if (!ClsFile::MakePath(folder))
        return false;
    ClsString const original = get_filename_from_path(chosen);
    name = original;
    // Numbering starts at 2 and is always built from the original name, so the names tried run
    // "a.mp3", "a-2.mp3", "a-3.mp3". The loop stops at the first name that is free or that holds
    // the same bytes.
    for (int number = 2; ClsFileExists(folder + name); number++) {
        // Identical content already in place is reused without a copy; copied false tells the
        // caller the file is not this import's to remove.
        if (SameBytes(chosen, folder + name)) {
            copied = false;
            return true;
        }
        name = Numbered(original, number);
    }
    copied = ClsFileCopy(chosen, folder + name);
    return copied;
}

bool ImportSong(ClsPointer<ClsSong>& song)
{
    ClsList<ClsString> extensions;
    extensions.AddTail("mp3");
    ClsString chosen;
    if (!chooseFile(extensions, chosen))
        return false;
    ClsString name;
    bool copied = false;
    if (!PlaceSongFile(chosen, name, copied))
        return false;
    // Both the song and its lyrics slide belong to the session's user.
    long long const user = ClsSession::GetCurrentSession()->idUser;
    ClsPointer<ClsSong> imported(new ClsSong);
    imported->slide = ClsPointer<ClsSlide>(new ClsSlide);
    imported->idUser = user;
    imported->slide->idUser = user;
    imported->filename = name;
    // The record is read from the file under its cached name, not the chosen path, so the copy
    // must be in place first.
    if (!imported->readFromFile() || !imported->Insert()) {
        // Only a copy this import made goes: a file that was there may be another song's audio.
        if (copied)
            ClsFileRemove(g_directoryContent + cache_directory + name);
        ClsMessageView::Show("Error", "Failed to import song.");
        return false;
    }
    // The caller's pointer is set only on success.
    song = imported;
    return true;
}
