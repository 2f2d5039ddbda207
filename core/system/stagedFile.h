// ClsStagedFile: a file made beside its final name, under a fresh ".part" name in the same folder, and put in
// place with one rename once it is whole (and, where the caller checks it, accepted), so that the final name
// never holds half a file and a failed attempt leaves the old file as it was. Downloads of backgrounds and
// fonts, and the operator's own pictures and fonts copied into the support folder, are made this way.
#pragma once

#include "core/base/string2.h"

class ClsStagedFile {
public:
    ClsStagedFile() = default;
    // Removes the part unless it was put in place.
    ~ClsStagedFile();
    ClsStagedFile(ClsStagedFile const&) = delete;
    ClsStagedFile& operator=(ClsStagedFile const&) = delete;

    // Make the part for target, creating target's folders when missing: the length bytes written, or a copy
    // of the file at from. False, with no part left, when the part cannot be made whole.
    bool Write(ClsString const& target, unsigned char const* data, unsigned long length);
    bool Copy(ClsString const& target, ClsString const& from);
    // Where the part is while it is staged, for a caller that checks it before Commit; empty otherwise.
    ClsString const& GetPartPath() const { return m_part; }

    // Renames the part onto the target, replacing what is there. False, with the part removed and the target
    // as it was, when there is no part or the rename fails.
    bool Commit();
    // Removes the part; the target stays as it was.
    void Discard();

private:
    // Reserves a fresh part name in target's folder.
    bool Begin(ClsString const& target);

    ClsString m_target;
    ClsString m_part; // empty while nothing is staged
};
