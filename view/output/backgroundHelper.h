// ClsBackgroundHelper: the one loader of a background picture or video, shared by every background view that
// shows the same name (thumbnails, previews and the output alike) through the process-wide image map. It loads
// the file from the support folder's "visual/"; when the file is not there it downloads it once from the
// content host (the setting "data_host") over plain HTTP, stores it, loads it and tells its views.
//
// Loop thread only: the download's answer comes from the application's socket poll there.
#pragma once

#include "app/serverRequest.h"
#include "core/base/list.h"
#include "core/base/map.h"
#include "core/base/string2.h"
#include "gui/graphics/surface.h"
#include "gui/video/videoDecoder.h"

// What a helper tells the views that show its name.
class ClsBackgroundHelperTarget {
public:
    // The helper's picture or video has become available. Loop thread.
    virtual bool OnBackgroundChange() = 0;

protected:
    ~ClsBackgroundHelperTarget() = default;
};

class ClsBackgroundHelper {
public:
    // The largest picture or video a download stores; a larger reply is dropped.
    static constexpr unsigned long s_downloadLimit = 256UL << 20;

    ClsBackgroundHelper();
    // Abandons a download under way; releases the picture and the decoder.
    virtual ~ClsBackgroundHelper();
    ClsBackgroundHelper(ClsBackgroundHelper const&) = delete;
    ClsBackgroundHelper& operator=(ClsBackgroundHelper const&) = delete;

    // The views' shared helpers by name. Lives for the whole program.
    static ClsMap<ClsString, ClsBackgroundHelper*>& ImageMap();
    // Whether a name stays inside "visual/": no ".." segment, no leading "/", no NUL byte. Names come from
    // slides and from the content host.
    static bool IsSafeName(ClsString const& name);

    // Loads the picture from disk by its ending (".jpg", ".png" or ".tiff", exactly as written), telling the
    // targets when it loaded; else, with download, starts fetching it. True when it loaded or the connection
    // was started. A name that would leave "visual/" loads and fetches nothing.
    bool SetImage(ClsString const& name, bool download);
    // Opens the video, looping, telling the targets when it opened; else, with download, starts fetching it.
    // True, but for a name that would leave "visual/".
    bool SetVideo(ClsString const& name, bool download);

    // Held, not owned: a view removes itself before it goes.
    bool AddTarget(ClsBackgroundHelperTarget* target);
    // Removes the first entry equal to it; false when it was not there.
    bool RemoveTarget(ClsBackgroundHelperTarget* target);
    bool HasTargets() const { return !m_targets.IsEmpty(); }

    // The picture at the file's own size; empty until it loaded.
    ClsSurface const& GetSurface() const { return m_picture; }
    ClsVideoDecoder* GetDecoder() { return &m_decoder; }
    // Whether the download was asked for; a helper asks once in its life.
    bool IsRequestSent() const { return m_bRequestSent; }
    // Whether the download's answer is still to come.
    bool IsDownloading() const { return m_bDownloading; }

private:
    // A name that is not safe, reported.
    static bool Refuses(ClsString const& name);
    static ClsString PathOf(ClsString const& name);
    bool StartDownload(ClsString const& name);
    // A good reply is stored and loaded; anything else leaves the background black while this helper lives.
    void OnDownload(ClsServerReply const& reply);
    // Writes the body beside its final name and renames it there once it is whole; nothing is left on failure.
    bool Store(ClsString const& path, unsigned char const* body, unsigned long length);
    void TellTargets();

    ClsList<ClsBackgroundHelperTarget*> m_targets; // not owned, the views showing this name
    int m_nKind = 0; // 0 picture, 1 video
    ClsSurface m_picture;
    ClsVideoDecoder m_decoder;
    ClsString m_strFileName; // the name to download
    bool m_bRequestSent = false;
    bool m_bDownloading = false;
};
