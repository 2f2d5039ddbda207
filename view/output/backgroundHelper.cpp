#include "view/output/backgroundHelper.h"

#include "core/base/directories.h"
#include "core/base/trace.h"
#include "core/system/file.h"
#include "core/system/stagedFile.h"
#include "data/settings.h"
#include "gui/graphics/displayJpeg.h"
#include "gui/graphics/displayPng.h"
#include "gui/graphics/displayTiff.h"

#include <cstring>

namespace {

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

ClsBackgroundHelper::ClsBackgroundHelper()
{
    m_socket.SetTarget(this, nullptr);
    m_socket.SetBodyLimit(s_downloadLimit);
}

ClsBackgroundHelper::~ClsBackgroundHelper() = default;

ClsMap<ClsString, ClsBackgroundHelper*>& ClsBackgroundHelper::ImageMap()
{
    // Never destroyed: views held by singletons let go of their helpers after static destruction has begun.
    static auto* map = new ClsMap<ClsString, ClsBackgroundHelper*>;
    return *map;
}

bool ClsBackgroundHelper::IsSafeName(ClsString const& name)
{
    char const* text = name;
    if (strlen(text) != name.Length() || text[0] == '/')
        return false;
    ClsList<ClsString> segments;
    name.Split("/", segments);
    for (ClsString const& segment : segments) {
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

ClsString ClsBackgroundHelper::ContentHost()
{
    ClsString host;
    ClsSettings::GetSingleton()->Get("data_host", host);
    return host;
}

void ClsBackgroundHelper::TellTargets()
{
    for (ClsBackgroundHelperTarget* target : m_targets)
        target->OnBackgroundChange();
}

bool ClsBackgroundHelper::SetImage(ClsString const& name, bool download)
{
    m_nKind = 0;
    if (name.IsEmpty() || Refuses(name))
        return false;
    if (ReadPicture(name, PathOf(name), m_picture)) {
        TellTargets();
        return true;
    }
    // A reader that failed may leave a zeroed buffer behind: that is no picture.
    m_picture.Free();
    return download && StartDownload(name);
}

bool ClsBackgroundHelper::SetVideo(ClsString const& name, bool download)
{
    m_nKind = 1;
    if (name.IsEmpty())
        return true;
    if (Refuses(name))
        return false;
    if (m_decoder.Init(PathOf(name), true)) {
        TellTargets();
        return true;
    }
    if (download)
        StartDownload(name);
    return true;
}

bool ClsBackgroundHelper::StartDownload(ClsString const& name)
{
    m_strFileName = name;
    ClsString const host = ContentHost();
    // Offline: no content host, no connection.
    if (host.IsEmpty())
        return false;
    if (!m_socket.Open(false, true))
        return false;
    return m_socket.Connect(host, false);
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

void ClsBackgroundHelper::OnConnect(void*, int error)
{
    // A failed connection is not tried again: the background stays black while this helper lives.
    if (error != 0 || m_bRequestSent)
        return;
    m_bRequestSent = true;
    ClsHttpRequest request;
    request.method = "GET";
    request.host = ContentHost();
    // The path is held plain: the printer percent-encodes it, keeping the "/".
    if (m_strFileName.HasContent())
        request.path = "/contentV1/visual2/" + m_strFileName;
    if (!m_socket.SendRequest(request, nullptr, 0))
        Trace("Error: Background request for \"%s\" not sent\n", static_cast<char const*>(m_strFileName));
}

void ClsBackgroundHelper::OnReceivedResponse(
    void*, bool complete, ClsHttpResponse* response, unsigned char* body, unsigned long length, bool&)
{
    if (!complete || !response || response->status < 200 || response->status > 299 || length > s_downloadLimit)
        return;
    ClsString const path = PathOf(m_strFileName);
    if (!ClsFileExists(path) && !Store(path, body, length))
        return;
    if (m_nKind == 1)
        SetVideo(m_strFileName, false);
    else
        SetImage(m_strFileName, false);
}

bool ClsBackgroundHelper::Store(ClsString const& path, unsigned char const* body, unsigned long length)
{
    ClsStagedFile staged;
    if (staged.Write(path, body, length) && staged.Commit())
        return true;
    Trace("Error: Background \"%s\" could not be stored\n", static_cast<char const*>(m_strFileName));
    return false;
}
