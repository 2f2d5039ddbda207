/*
 * Stages a file under a random ".part" name beside its target and renames it into place on Commit.
 * Begin drops an earlier part, makes the target's folders and reserves the name; Write and Copy
 * fill it and discard it on any failure; Discard or the destructor removes a part not committed.
 * An empty m_part means nothing is staged.
 */
#include "core/system/stagedFile.h"

#include "core/system/file.h"
#include "core/system/fileOperations.h"
#include "core/system/newFile.h"

#include <cstdio>
#include <cstring>

ClsStagedFile::~ClsStagedFile()
{
    Discard();
}

bool ClsStagedFile::Begin(ClsString const& target)
{
    Discard();
    char const* text = target;
    char const* slash = strrchr(text, '/');
    // The folder keeps its slash, so "pics/a.png" gives "pics/" and the part lands beside the
    // target; a target without a slash gives an empty folder.
    ClsString const folder = slash ? target.Left(static_cast<unsigned long>(slash + 1 - text)) : ClsString();
    ClsString letters;
    if (!ClsFile::MakePath(target) || !RandomFile(folder, ".part", letters))
        return false;
    m_target = target;
    m_part = folder + letters + ".part";
    return true;
}

bool ClsStagedFile::Write(ClsString const& target, unsigned char const* data, unsigned long length)
{
    if (!Begin(target))
        return false;
    ClsFile file;
    bool whole = file.Open(m_part, true, false) && (length == 0 || file.Write(data, length) == length);
    whole = file.Close() && whole;
    if (!whole)
        Discard();
    return whole;
}

bool ClsStagedFile::Copy(ClsString const& target, ClsString const& from)
{
    if (!Begin(target))
        return false;
    // The copy refuses to replace anything, the reserved empty part included; the name stays this caller's
    // for the moment between, as nobody else draws the same eight letters.
    bool const whole = ClsFileRemove(m_part) && ClsFileCopy(from, m_part);
    if (!whole)
        Discard();
    return whole;
}

bool ClsStagedFile::Commit()
{
    if (m_part.IsEmpty())
        return false;
    if (rename(m_part, m_target) != 0) {
        Discard();
        return false;
    }
    m_part.Free();
    return true;
}

void ClsStagedFile::Discard()
{
    if (m_part.IsEmpty())
        return;
    remove(m_part);
    m_part.Free();
}
