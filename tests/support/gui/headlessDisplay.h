// HeadlessDisplay: a display without a window for the tests of displays and of what they show. Each frame
// its render thread presents is queued with the area drawn, a checksum and a copy of the pixels, the frame's
// number and the (fake) clock's time; each wait the render thread asks for between frames is recorded, so a
// test checks the pacing by what was asked, never by wall time. The refresh interval is settable like a
// screen's.
//
// Use it with a LoopFixture (the display posts to the application's loop): Init binds a root view and starts
// the render thread, SetSize sizes it as a window would.
#pragma once

#include "core/system/time2.h"
#include "gui/graphics/surface.h"
#include "gui/views/display.h"
#include "tests/support/core/patience.h"
#include "tests/support/core/pngFiles.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <vector>

class HeadlessDisplay : public ClsDisplay {
public:
    // How long a test waits for a frame it expects before it fails.
    static constexpr int kPatienceMs = ::kPatienceMs;
    // The frames not taken yet that it keeps, dropping the oldest: a tree left animating must not fill memory.
    static constexpr size_t kKeptFrames = 16;

    struct Frame {
        int number = 0; // from 1
        unsigned long long time = 0; // ClsTime::GetMilliseconds when presented
        ClsRect clip; // the area drawn
        uint32_t checksum = 0; // FNV-1a over every byte of the frame
        bool hasPixels = false;
        TestPicture picture; // device pixels, packed rows
    };

    // The render thread calls this object's hooks: it is stopped before they go.
    ~HeadlessDisplay() override { Free(); }

    bool OnPostRender(ClsSurface& surface, ClsRect& clip) override
    {
        Frame frame;
        frame.time = ClsTime::GetMilliseconds();
        frame.clip = clip;
        unsigned char* pixels;
        int x1, y1, x2, y2, scale;
        unsigned long stride;
        surface.Get(pixels, x1, y1, x2, y2, scale, stride);
        frame.hasPixels = pixels != nullptr;
        frame.picture.width = (x2 - x1) * scale;
        frame.picture.height = (y2 - y1) * scale;
        frame.checksum = 2166136261u;
        for (int row = 0; pixels && row < frame.picture.height; row++) {
            unsigned char const* start = pixels + (size_t)row * stride;
            frame.picture.rgba.insert(frame.picture.rgba.end(), start, start + (size_t)frame.picture.width * 4);
        }
        for (unsigned char byte : frame.picture.rgba)
            frame.checksum = (frame.checksum ^ byte) * 16777619u;
        std::lock_guard<std::mutex> lock(m_lock);
        frame.number = ++m_nFrames;
        m_frames.push_back(std::move(frame));
        if (m_frames.size() > kKeptFrames)
            m_frames.pop_front();
        m_changed.notify_all();
        return true;
    }

    // The oldest frame not taken yet, waiting for one up to timeoutMs; empty when none came.
    std::optional<Frame> NextFrame(int timeoutMs = kPatienceMs)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        if (!m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !m_frames.empty(); }))
            return std::nullopt;
        Frame frame = std::move(m_frames.front());
        m_frames.pop_front();
        return frame;
    }
    // The first frame presented at the clock's time `time` or later, dropping older ones.
    std::optional<Frame> FrameAt(unsigned long long time, int timeoutMs = kPatienceMs)
    {
        for (;;) {
            std::optional<Frame> frame = NextFrame(timeoutMs);
            if (!frame || frame->time >= time)
                return frame;
        }
    }
    // Forgets the frames not taken yet and the waits recorded.
    void Forget()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_frames.clear();
        m_waits.clear();
    }
    // Frames presented so far, taken or not.
    int FramesPresented()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_nFrames;
    }
    // The waits asked for since the last Forget, in milliseconds.
    std::vector<int> Waits()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_waits;
    }
    // Waits up to timeoutMs for the render thread to have asked for count waits.
    bool WaitForWaits(size_t count, int timeoutMs = kPatienceMs)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_waits.size() >= count; });
    }

protected:
    eWake PaceWait(int ms, bool endOnNewTree) override
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_waits.push_back(ms);
            m_changed.notify_all();
        }
        return ClsDisplay::PaceWait(ms, endOnNewTree);
    }

private:
    std::mutex m_lock; // guards the fields below
    std::condition_variable m_changed;
    std::deque<Frame> m_frames;
    std::vector<int> m_waits;
    int m_nFrames = 0;
};
