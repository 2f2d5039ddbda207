/*
 * Loads a named background picture or video from the visual folder for every view showing it, and
 * fetches the file from the content host when it is missing. Views find and share a helper through
 * ImageMap. SetImage and SetVideo try the disk first, and StartDownload asks the server.
 * OnDownload stores a good reply with Store and loads it again with download off, then TellTargets
 * calls each registered view. Every name passes IsSafeName before a path is built from it.
 */
#include "view/output/backgroundHelper.h"

#include "core/base/directories.h"
#include "core/base/trace.h"
#include "core/system/file.h"
#include "core/system/stagedFile.h"
#include "gui/graphics/displayJpeg.h"
#include "gui/graphics/displayPng.h"
#include "gui/graphics/displayTiff.h"

#include <cstring>

namespace {

// Byte comparison, so ".JPG" does not match ".jpg".
bool EndsWith(ClsString const& text, char const* ending)
{
    size_t const n = strlen(ending);
    return text.Length() >= n && memcmp(static_cast<char const*>(text) + text.Length() - n, ending, n) == 0;
}

// The reader of a picture file by its ending, exactly as written; false for any other ending.
bool ReadPicture(ClsString const& name, ClsString const& path, ClsSurface& picture)
{
    if (EndsWith(name, ".jpg"))
        return ClsDisplayJpeg().OpenFile(path, picture);
    if (EndsWith(name, ".png"))
        return ClsDisplayPng().OpenFile(path, picture);
    if (EndsWith(name, ".tiff"))
        return ClsDisplayTiff().OpenFile(path, picture);
    return false;
}

} // namespace

ClsBackgroundHelper::ClsBackgroundHelper() = default;

ClsBackgroundHelper::~ClsBackgroundHelper()
{
    // Cancels the reply callback of a fetch still under way, since that callback captures this
    // pointer.
    ClsServerRequest::Abandon(this);
}

ClsMap<ClsString, ClsBackgroundHelper*>& ClsBackgroundHelper::ImageMap()
{
    // Never destroyed: views held by singletons let go of their helpers after static destruction has begun.
    static auto* map = new ClsMap<ClsString, ClsBackgroundHelper*>;
    return *map;
}

bool ClsBackgroundHelper::IsSafeName(ClsString const& name)
{
    char const* text = name;
    // A length that differs from strlen means an embedded NUL byte, which would cut the path
    // short.
    if (strlen(text) != name.Length() || text[0] == '/')
        return false;
    ClsList<ClsString> segments;
    name.Split("/", segments);
    for (ClsString const& segment : segments) {
        // Only a whole ".." segment is refused: "a..b" passes, "a/../b" does not.
        if (segment == "..")
            return false;
    }
    return true;
}

bool ClsBackgroundHelper::Refuses(ClsString const& name)
{
    if (IsSafeName(name))
        return false;
    Trace("Error: Background name \"%s\" refused\n", static_cast<char const*>(name));
    return true;
}

ClsString ClsBackgroundHelper::PathOf(ClsString const& name)
{
    return g_directoryContent + "visual/" + name;
}

void ClsBackgroundHelper::TellTargets()
{
    for (ClsBackgroundHelperTarget* target : m_targets)
        target->OnBackgroundChange();
}

bool ClsBackgroundHelper::SetImage(ClsString const& name, bool download)
{
    // The kind is set before anything can fail, so a later download reply reloads the file as a
    // picture.
    m_nKind = 0;
    if (name.IsEmpty() || Refuses(name))
        return false;
    if (ReadPicture(name, PathOf(name), m_picture)) {
        TellTargets();
        return true;
    }
    // A reader that failed may leave a zeroed buffer behind: that is no picture.
    m_picture.Free();
    // Without download, or when the fetch cannot start, the answer is false.
    return download && StartDownload(name);
}

bool ClsBackgroundHelper::SetVideo(ClsString const& name, bool download)
{
    m_nKind = 1;
    // An empty video name opens nothing yet answers true, unlike an empty picture name.
    if (name.IsEmpty())
        return true;
    if (Refuses(name))
        return false;
    if (m_decoder.Init(PathOf(name), true)) {
        TellTargets();
        return true;
    }
    // Whether the fetch starts does not change the answer.
    if (download)
        StartDownload(name);
    return true;
}

bool ClsBackgroundHelper::StartDownload(ClsString const& name)
{
    m_strFileName = name;
    // The path is held plain: the printer percent-encodes it, keeping the "/". Offline nothing is asked.
    ClsServerRequest::eStart const started = ClsServerRequest::Fetch("/contentV1/visual2/" + name, this,
        s_downloadLimit, [this](ClsServerReply const& reply) { OnDownload(reply); });
    // Both flags follow whether the fetch actually started; offline both stay false.
    m_bRequestSent = started == ClsServerRequest::eStarted;
    m_bDownloading = m_bRequestSent;
    return m_bRequestSent;
}

bool ClsBackgroundHelper::AddTarget(ClsBackgroundHelperTarget* target)
{
    m_targets.AddTail(target);
    return true;
}

bool ClsBackgroundHelper::RemoveTarget(ClsBackgroundHelperTarget* target)
{
    for (auto* node = m_targets.GetHead(); node; node = node->next) {
        if (node->data == target)
            return m_targets.Remove(node);
    }
    return false;
}

void ClsBackgroundHelper::OnDownload(ClsServerReply const& reply)
{
    m_bDownloading = false;
    // A failed or oversized reply is dropped, and the targets hear nothing.
    if (!reply.IsGood() || reply.length > s_downloadLimit)
        return;
    ClsString const path = PathOf(m_strFileName);
    // A file that appeared in the meantime is used as it is rather than overwritten.
    if (!ClsFileExists(path) && !Store(path, reply.body, reply.length))
        return;
    // Reloaded with download off, so a body that still fails to load cannot start another fetch.
    if (m_nKind == 1)
        SetVideo(m_strFileName, false);
    else
        SetImage(m_strFileName, false);
}

bool ClsBackgroundHelper::Store(ClsString const& path, unsigned char const* body, unsigned long length)
{
    ClsStagedFile staged;
    // Only Commit puts the written file under its final name.
    if (staged.Write(path, body, length) && staged.Commit())
        return true;
    Trace("Error: Background \"%s\" could not be stored\n", static_cast<char const*>(m_strFileName));
    return false;
}
