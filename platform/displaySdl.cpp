#include "platform/displaySdl.h"

#include "core/base/trace.h"
#include "gui/graphics/surface.h"
#include "platform/mainThreadSdl.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

std::atomic<int> ClsDisplaySdl::s_nScreens { 0 };

ClsDisplaySdl::~ClsDisplaySdl()
{
    // The render thread calls OnPostRender: it stops before the members it uses go.
    Free();
    DestroyRenderer();
}

void ClsDisplaySdl::DestroyRenderer()
{
    if (m_pTexture)
        SDL_DestroyTexture(m_pTexture);
    if (m_pRenderer)
        SDL_DestroyRenderer(m_pRenderer);
    m_pTexture = nullptr;
    m_pRenderer = nullptr;
    m_bRendererMade = false;
    m_nTextureWidth = m_nTextureHeight = 0;
}

bool ClsDisplaySdl::Attach(SDL_Window* window)
{
    SetWindow(window);
    return !window || MakeRenderer();
}

void ClsDisplaySdl::SetWindow(SDL_Window* window)
{
    DestroyRenderer();
    m_pWindow = window;
    std::lock_guard<std::mutex> hold(m_stagingLock);
    // Whatever waits was drawn before this window: the next upload, into a new texture, takes the whole frame.
    m_bFrameWaiting = false;
    m_stagingDirty.Clear();
}

bool ClsDisplaySdl::MakeRenderer()
{
    if (!m_pWindow)
        return false;
    DestroyRenderer();
    m_pRenderer = SDL_CreateRenderer(m_pWindow, -1, SDL_RENDERER_ACCELERATED);
    if (!m_pRenderer)
        m_pRenderer = SDL_CreateRenderer(m_pWindow, -1, SDL_RENDERER_SOFTWARE);
    if (!m_pRenderer) {
        Trace("Failed to make a renderer: %s\n", SDL_GetError());
        m_pWindow = nullptr;
        return false;
    }
    m_bRendererMade = true;
    SDL_DisplayMode mode;
    if (SDL_GetWindowDisplayMode(m_pWindow, &mode) == 0 && mode.refresh_rate > 0)
        SetRefreshInterval((1000 + mode.refresh_rate - 1) / mode.refresh_rate);
    // Making a renderer takes long enough for the first frame to be drawn meanwhile: it goes on screen now.
    Present();
    return true;
}

bool ClsDisplaySdl::ReportSize()
{
    if (!m_pWindow)
        return false;
    int width = 0, height = 0, outputWidth = 0, outputHeight = 0;
    SDL_GetWindowSize(m_pWindow, &width, &height);
    // The renderer's output is the window's pixels: known before the renderer is made.
    SDL_GetWindowSizeInPixels(m_pWindow, &outputWidth, &outputHeight);
    int scale = m_nScaleOverride;
    if (scale < 1)
        scale = width > 0 && outputWidth >= width ? outputWidth / width : 1;
    return SetSize(width, height, scale, false);
}

bool ClsDisplaySdl::FrameWaiting()
{
    std::lock_guard<std::mutex> hold(m_stagingLock);
    return m_bFrameWaiting;
}

bool ClsDisplaySdl::OnPreRender(ClsSurface& surface, ClsRect& clip)
{
    // Without a renderer only the newest frame will ever show: the frames of an animation would be drawn over
    // each other while the main thread makes the renderer, taking the processor it needs. Once a frame waits,
    // the next is drawn after it was taken.
    while (!m_bRendererMade && FrameWaiting()) {
        if (PaceWait(GetRefreshInterval(), false) == eWake::stop)
            break;
    }
    return ClsDisplay::OnPreRender(surface, clip);
}

bool ClsDisplaySdl::OnPostRender(ClsSurface& surface, ClsRect& clip)
{
    unsigned char* pixels = nullptr;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0, scale = 1;
    unsigned long stride = 0;
    surface.Get(pixels, x1, y1, x2, y2, scale, stride);
    int const width = (x2 - x1) * scale;
    int const height = (y2 - y1) * scale;
    if (!pixels || width <= 0 || height <= 0)
        return false;
    // The frame's drawn area in device pixels, relative to the frame's corner.
    ClsRect drawn(
        (clip.m_x1 - x1) * scale, (clip.m_y1 - y1) * scale, (clip.m_x2 - x1) * scale, (clip.m_y2 - y1) * scale);
    bool post = false;
    {
        std::lock_guard<std::mutex> hold(m_stagingLock);
        // A frame of another size starts the staging copy afresh: all of it is new.
        if (m_staging.width != width || m_staging.height != height) {
            m_staging.pixels.assign(size_t(width) * 4 * size_t(height), 0);
            m_staging.width = width;
            m_staging.height = height;
            drawn = ClsRect(0, 0, width, height);
        }
        if (drawn.Intersection(ClsRect(0, 0, width, height)) && !drawn.IsEmpty()) {
            size_t const row = size_t(width) * 4, span = size_t(drawn.Width()) * 4;
            unsigned char const* from = pixels + (size_t(y1) * scale + size_t(drawn.m_y1)) * stride
                + (size_t(x1) * scale + size_t(drawn.m_x1)) * 4;
            unsigned char* to = &m_staging.pixels[row * size_t(drawn.m_y1) + size_t(drawn.m_x1) * 4];
            for (int y = drawn.m_y1; y < drawn.m_y2; y++, from += stride, to += row)
                memcpy(to, from, span);
            // Frames the main thread has not shown yet add up: it uploads what any of them drew.
            m_stagingDirty.Union(drawn);
        }
        // One present request at a time, and none while nothing changed.
        post = !m_bFrameWaiting && !m_stagingDirty.IsEmpty();
        m_bFrameWaiting = m_bFrameWaiting || post;
    }
    if (post)
        return ClsMainThreadSdl::Post([this] { Present(); });
    return true;
}

bool ClsDisplaySdl::Present()
{
    if (!Upload())
        return false;
    Show();
    return true;
}

bool ClsDisplaySdl::PresentAgain()
{
    // A frame waiting goes up with it; without one the texture still holds the last.
    (void)Upload();
    if (!m_pRenderer || !m_pTexture)
        return false;
    Show();
    return true;
}

void ClsDisplaySdl::Show()
{
    SDL_RenderClear(m_pRenderer);
    SDL_RenderCopy(m_pRenderer, m_pTexture, nullptr, nullptr);
    SDL_RenderPresent(m_pRenderer);
    if (!m_bPresented) {
        m_bPresented = true;
        // Read once a window: the start-up benchmark times the line's arrival, so it goes out unbuffered.
        if (getenv("PSALMLANTERN_TRACE_FIRST_FRAME"))
            fprintf(stderr, "first frame: %s\n", m_pTraceName);
        if (m_onFirstPresent)
            std::exchange(m_onFirstPresent, nullptr)();
    }
}

bool ClsDisplaySdl::Upload()
{
    // The texture is filled from the staging copy under its lock: the render thread waits for the rows it would
    // overwrite, and nothing is copied twice.
    std::lock_guard<std::mutex> hold(m_stagingLock);
    // A frame drawn before the renderer was made waits for it, and meanwhile asks for no more presents.
    if (!m_bFrameWaiting || !m_pRenderer)
        return false;
    m_bFrameWaiting = false;
    ClsRect dirty = m_stagingDirty;
    m_stagingDirty.Clear();
    if (m_staging.width <= 0)
        return false;
    if (!m_pTexture || m_nTextureWidth != m_staging.width || m_nTextureHeight != m_staging.height) {
        if (m_pTexture)
            SDL_DestroyTexture(m_pTexture);
        // Bytes red, green, blue and a fourth that is ignored: the frame buffer's layout, read as is.
        m_pTexture = SDL_CreateTexture(
            m_pRenderer, SDL_PIXELFORMAT_XBGR8888, SDL_TEXTUREACCESS_STREAMING, m_staging.width, m_staging.height);
        if (!m_pTexture) {
            Trace("Failed to make a texture: %s\n", SDL_GetError());
            m_nTextureWidth = m_nTextureHeight = 0;
            return false;
        }
        m_nTextureWidth = m_staging.width;
        m_nTextureHeight = m_staging.height;
        m_nTexturesMade++;
        dirty = ClsRect(0, 0, m_staging.width, m_staging.height);
    }
    SDL_Rect const area { dirty.m_x1, dirty.m_y1, dirty.Width(), dirty.Height() };
    int const pitch = m_staging.width * 4;
    SDL_UpdateTexture(m_pTexture, &area, &m_staging.pixels[size_t(pitch) * size_t(area.y) + size_t(area.x) * 4], pitch);
    return true;
}

bool ClsDisplaySdl::ScheduleOutputSettings()
{
    if (!m_onOutputSettings)
        return true;
    return ClsMainThreadSdl::Post(m_onOutputSettings);
}
