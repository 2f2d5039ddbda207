// Moving backgrounds. ClsVideoDecoder plays one WebM file (a VP8 or VP9 track) on a message loop of its own,
// paced by a timer at the file's frame rate, and hands each frame as 32-bit pixels to every subscribed
// ClsVideoRenderer, which keeps the latest one scaled to cover its own size, in the frame's proportions and cut
// at the edges, for a draw node to read on a display's render thread. The background view and its helper make
// both; the video draw node reads the renderer.
#pragma once

#include "core/base/list.h"
#include "core/base/string2.h"
#include "core/system/messageloop.h"
#include "core/system/mutex.h"
#include "core/system/timer.h"

#include <atomic>
#include <memory>

class ClsVideoRenderer;

// Init, Start, Stop, AddRenderer and RemoveRenderer belong to the application's loop thread; ticks run on the
// decoder's own loop thread. The first subscribed renderer starts the decoder, the last one to leave stops it.
class ClsVideoDecoder : public ClsMessageTarget {
public:
    ClsVideoDecoder();
    // Stops both threads; renderers still subscribed are let go, so they no longer point here.
    ~ClsVideoDecoder() override;
    ClsVideoDecoder(ClsVideoDecoder const&) = delete;
    ClsVideoDecoder& operator=(ClsVideoDecoder const&) = delete;

    // Indexes the file and opens the first track that is VP8 or VP9 video; with loop the video starts again
    // from the top at its end. Stops a running decoder and rewinds first; subscribed renderers stay. False,
    // with nothing logged, when the file cannot be read, is not WebM or has no such track. A track whose first
    // frame is larger than 4096 x 4096 is passed over, with a trace; later frames past that size are skipped.
    bool Init(ClsString const& path, bool loop);
    // Stops both threads and lets go of the file, the codec and the buffers; the renderers stay subscribed.
    void Destroy();
    bool IsInit() const { return m_bInitialised; }
    // Whether the decoder's loop thread runs (the timer may have stopped at the end of a video without loop).
    bool IsRunning() const { return m_loop.IsRunning(); }
    // Starts the loop thread and the timer, one tick a frame.
    bool Start();
    bool Stop();

    // The renderer is not owned; it must leave (RemoveRenderer, or its own Stop) before it goes.
    bool AddRenderer(ClsVideoRenderer* pRenderer);
    // False when the renderer is not subscribed.
    bool RemoveRenderer(ClsVideoRenderer* pRenderer);
    // Frames a second: the file's stored rate, else the one its block times show; 25 when either is not a
    // rate a screen can show (outside 1 to 120).
    double GetRefreshRate() const;

    // The tick, on the decoder's loop thread: decodes the next frame and hands it to every renderer. True
    // when a frame was delivered. Tests drive it directly.
    bool OnMessage(int id, void* data) override;

private:
    struct State;

    ClsMessageLoop m_loop; // declared before the timer, which posts to it and goes first
    ClsTimer m_timer;
    ClsMutex m_renderersLock; // guards m_renderers
    ClsList<ClsVideoRenderer*> m_renderers; // not owned, in order of subscription
    bool m_bInitialised = false;
    bool m_bLoop = false;
    // Set when a stream without the loop flag has shown its last frame: a tick the timer queued before it
    // stopped must not start the video again. Start clears it on the caller's thread.
    std::atomic<bool> m_bEnded = false;
    ClsString m_strFile;
    std::unique_ptr<State> m_pState;
};

// One view's copy of a video: a back image the decoder's thread writes and a front image a render thread
// reads, each under its own lock, always taken back before front. Sized by its view on the loop thread.
class ClsVideoRenderer {
public:
    struct Image {
        Image() = default;
        ~Image();
        Image(Image const&) = delete;
        Image& operator=(Image const&) = delete;

        // Under the lock: nothing when the size is unchanged. With keep the old picture is scaled to cover the
        // new size; otherwise new bytes are zeroed. When memory is short the image stays as it was.
        void SetSize(unsigned int w, unsigned int h, bool keep);
        // Under the lock: frees the pixels; the image is 0 x 0.
        void Free();

        ClsMutex lock;
        unsigned char* pixels = nullptr; // owned (malloc), red, green, blue, alpha; null when 0 x 0
        unsigned int width = 0;
        unsigned int height = 0;
        unsigned int stride = 0; // bytes a row: width x 4
    };

    ClsVideoRenderer() = default;
    // Destroy: a renderer still subscribed leaves its decoder first.
    ~ClsVideoRenderer();
    ClsVideoRenderer(ClsVideoRenderer const&) = delete;
    ClsVideoRenderer& operator=(ClsVideoRenderer const&) = delete;

    // Binds the decoder (not owned), leaving the one bound before when subscribed to it.
    bool Init(ClsVideoDecoder* pDecoder);
    // Subscribes to an initialised decoder and takes its frame rate.
    bool Start();
    bool Stop();
    // False for a negative size; 0 x 0 empties both images.
    bool Resize(int w, int h);

    // On a render thread: takes the front lock and gives the front image (null pixels before the first frame
    // or at 0 x 0). The lock is held until ReleaseImage, so keep it short: the decoder waits for it.
    bool GetImage(unsigned char*& pixels, unsigned int& width, unsigned int& height, unsigned int& stride);
    bool ReleaseImage();
    // On the decoder's thread: scales a w x h frame (w x 4 bytes a row) to cover the back image, keeping its
    // proportions and cutting its middle out, and swaps it to the front.
    void OnDecode(unsigned char const* pixels, unsigned int w, unsigned int h);
    // Leaves the decoder, forgets it and frees both images.
    void Destroy();

    // The decoder's rate as of Start; 0 before. Draw nodes pace themselves by it.
    double GetFrameRate() const { return m_dFrameRate; }

private:
    friend class ClsVideoDecoder; // lets go of its renderers when it goes

    ClsVideoDecoder* m_pDecoder = nullptr; // not owned
    bool m_bSubscribed = false;
    Image m_back;
    Image m_front;
    double m_dFrameRate = 0;
};

// A renderer is held by the view that shows it (loop thread) and by each draw node that draws it (render
// threads): the count is atomic, so whichever lets go last frees it. The view stops the renderer before it
// lets go, and before its decoder goes; the last holder then only frees pixels.
using ClsVideoRendererHandle = std::shared_ptr<ClsVideoRenderer>;
