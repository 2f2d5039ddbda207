#include "platform/displaySdl.h"

#include "core/base/trace.h"
#include "gui/graphics/surface.h"
#include "platform/mainThreadSdl.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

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
    m_nTextureWidth = m_nTextureHeight = 0;
}

bool ClsDisplaySdl::Attach(SDL_Window* window)
{
    DestroyRenderer();
    m_pWindow = window;
    if (!window)
        return true;
    m_pRenderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!m_pRenderer)
        m_pRenderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!m_pRenderer) {
        Trace("Failed to make a renderer: %s\n", SDL_GetError());
        m_pWindow = nullptr;
        return false;
    }
    SDL_DisplayMode mode;
    if (SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate > 0)
        SetRefreshInterval((1000 + mode.refresh_rate - 1) / mode.refresh_rate);
    return true;
}

bool ClsDisplaySdl::ReportSize()
{
    if (!m_pWindow || !m_pRenderer)
        return false;
    int width = 0, height = 0, outputWidth = 0, outputHeight = 0;
    SDL_GetWindowSize(m_pWindow, &width, &height);
    SDL_GetRendererOutputSize(m_pRenderer, &outputWidth, &outputHeight);
    int scale = m_nScaleOverride;
    if (scale < 1)
        scale = width > 0 && outputWidth >= width ? outputWidth / width : 1;
    return SetSize(width, height, scale, false);
}

bool ClsDisplaySdl::OnPostRender(ClsSurface& surface, ClsRect& clip)
{
    (void)clip; // every frame presents the whole buffer
    unsigned char* pixels = nullptr;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0, scale = 1;
    unsigned long stride = 0;
    surface.Get(pixels, x1, y1, x2, y2, scale, stride);
    int const width = (x2 - x1) * scale;
    int const height = (y2 - y1) * scale;
    if (!pixels || width <= 0 || height <= 0)
        return false;
    bool post = false;
    {
        std::lock_guard<std::mutex> hold(m_stagingLock);
        size_t const row = size_t(width) * 4;
        m_staging.pixels.resize(row * size_t(height));
        unsigned char const* from = pixels + size_t(y1) * scale * stride + size_t(x1) * scale * 4;
        for (int y = 0; y < height; y++)
            memcpy(&m_staging.pixels[row * size_t(y)], from + stride * size_t(y), row);
        m_staging.width = width;
        m_staging.height = height;
        // One present request at a time: a frame arriving before it ran replaces the one waiting.
        post = !m_bFrameWaiting;
        m_bFrameWaiting = true;
    }
    if (post)
        return ClsMainThreadSdl::Post([this] { Present(); });
    return true;
}

bool ClsDisplaySdl::Present()
{
    if (!Upload())
        return false;
    SDL_RenderClear(m_pRenderer);
    SDL_RenderCopy(m_pRenderer, m_pTexture, nullptr, nullptr);
    SDL_RenderPresent(m_pRenderer);
    if (!m_bPresented) {
        m_bPresented = true;
        // Read once a window: the start-up benchmark times the line's arrival, so it goes out unbuffered.
        if (getenv("PSALMLANTERN_TRACE_FIRST_FRAME"))
            fprintf(stderr, "first frame: %s\n", m_pTraceName);
    }
    return true;
}

bool ClsDisplaySdl::Upload()
{
    {
        std::lock_guard<std::mutex> hold(m_stagingLock);
        if (!m_bFrameWaiting)
            return false;
        m_bFrameWaiting = false;
        std::swap(m_front, m_staging);
    }
    if (!m_pRenderer || m_front.width <= 0)
        return false;
    if (!m_pTexture || m_nTextureWidth != m_front.width || m_nTextureHeight != m_front.height) {
        if (m_pTexture)
            SDL_DestroyTexture(m_pTexture);
        // Bytes red, green, blue and a fourth that is ignored: the frame buffer's layout, read as is.
        m_pTexture = SDL_CreateTexture(
            m_pRenderer, SDL_PIXELFORMAT_XBGR8888, SDL_TEXTUREACCESS_STREAMING, m_front.width, m_front.height);
        if (!m_pTexture) {
            Trace("Failed to make a texture: %s\n", SDL_GetError());
            m_nTextureWidth = m_nTextureHeight = 0;
            return false;
        }
        m_nTextureWidth = m_front.width;
        m_nTextureHeight = m_front.height;
        m_nTexturesMade++;
    }
    SDL_UpdateTexture(m_pTexture, nullptr, m_front.pixels.data(), m_front.width * 4);
    return true;
}

bool ClsDisplaySdl::ScheduleOutputSettings()
{
    if (!m_onOutputSettings)
        return true;
    return ClsMainThreadSdl::Post(m_onOutputSettings);
}
