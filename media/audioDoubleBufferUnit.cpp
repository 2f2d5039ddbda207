#include "media/audioDoubleBufferUnit.h"

#include "core/base/trace.h"
#include "core/system/scopedLock.h"
#include "core/system/time2.h"

#include <algorithm>
#include <cstring>

namespace {

// Half a second of stream.
constexpr unsigned long kRingFrames = 22050;
// The fill thread tops the ring up in steps of about 61 ms whenever it holds less than two of them.
constexpr unsigned long kFillFrames = 2700;
constexpr unsigned long kLowWaterFrames = 5400;
constexpr size_t kWindowReads = 100;

int FrameBytes(int channels)
{
    return channels * static_cast<int>(sizeof(float));
}

}

ClsAudioDoubleBufferUnit::ClsAudioDoubleBufferUnit()
    : m_shortfalls(kWindowReads)
{
    // Made here, so that the sound card's thread finds the ring ready.
    m_ring.SetSize(kRingFrames * FrameBytes(kAudioChannels));
}

ClsAudioDoubleBufferUnit::~ClsAudioDoubleBufferUnit()
{
    ClsThread::Stop();
}

bool ClsAudioDoubleBufferUnit::SetThreadPriority(ClsThread::ePriority priority)
{
    m_priority = priority;
    return true;
}

bool ClsAudioDoubleBufferUnit::Start()
{
    m_bPrimed = false;
    m_shortfalls.Clear();
    m_underrunRatio = 0.0;
    return ClsThread::Start(0);
}

bool ClsAudioDoubleBufferUnit::OnFillBuffer(unsigned long long sample, ClsAudioBuffer& buffer)
{
    if (buffer.channels <= 0)
        return false;
    int const frameBytes = FrameBytes(buffer.channels);
    unsigned long const size = m_ring.GetSize();
    if (size == 0 || size % frameBytes != 0)
        m_ring.SetSize(kRingFrames * frameBytes);
    if (!IsRunning()) {
        m_nChannels = buffer.channels;
        m_nFillPosition = sample;
        Start();
    }
    ClsAudioUnit* input = m_pInput;
    if (!input)
        return false;
    if (buffer.frames == 0)
        return true;

    // Until the first samples of a run arrive the deck is starting, not running short.
    bool const counted = m_bPrimed;
    unsigned long long done = CopyFromRing(buffer, 0, frameBytes);
    bool isShort = false;
    if (done < buffer.frames) {
        // The sound card cannot wait longer than the block lasts: past that it would miss its turn.
        unsigned long long const blockMs = std::max(1ULL, buffer.frames * 1000 / kAudioSampleRate);
        unsigned long long const deadline = ClsTime::GetMilliseconds() + blockMs;
        while (done < buffer.frames) {
            if (m_ring.ReadAvailable() == 0 && input->isFinished()) {
                isShort = false;
                m_bPrimed = false;
                break;
            }
            unsigned long long const now = ClsTime::GetMilliseconds();
            isShort = true;
            Signal();
            if (now >= deadline || m_filled.WaitTime(static_cast<int>(deadline - now)) == 0)
                break;
            done = CopyFromRing(buffer, done, frameBytes);
        }
        // Whatever the ring could not give is silence, never the block's old contents.
        buffer.ZeroFrom(done);
    }
    if (done > 0)
        m_bPrimed = true;
    if (counted)
        CountRead(isShort);
    return true;
}

unsigned long long ClsAudioDoubleBufferUnit::CopyFromRing(
    ClsAudioBuffer& buffer, unsigned long long done, int frameBytes)
{
    // An offer stops at the end of the ring: the rest of what is there comes with the next one.
    while (done < buffer.frames) {
        unsigned char* at = nullptr;
        unsigned long const bytes = m_ring.ReadPrepare((buffer.frames - done) * frameBytes, at);
        unsigned long const frames = bytes / frameBytes;
        if (frames == 0)
            break;
        memcpy(buffer.data + done * buffer.channels, at, frames * frameBytes);
        m_ring.ReadDone(frames * frameBytes);
        done += frames;
        Signal();
    }
    return done;
}

void ClsAudioDoubleBufferUnit::CountRead(bool isShort)
{
    m_shortfalls.Add(isShort ? 1 : 0);
    if (!m_shortfalls.IsFull())
        return;
    double const ratio = static_cast<double>(m_shortfalls.GetSum()) / static_cast<double>(kWindowReads);
    if (ratio > m_underrunRatio)
        m_underrunRatio = ratio;
}

bool ClsAudioDoubleBufferUnit::isFinished()
{
    ClsAudioUnit* input = m_pInput;
    if (!input)
        return true;
    if (!input->isFinished())
        return false;
    return m_ring.ReadAvailable() == 0;
}

void ClsAudioDoubleBufferUnit::Stop()
{
    ClsThread::Stop();
    // Read away rather than resized to nothing: the ring keeps its memory for the next start.
    unsigned char* at = nullptr;
    while (unsigned long const bytes = m_ring.ReadPrepare(m_ring.GetSize(), at))
        m_ring.ReadDone(bytes);
    m_filled.Reset();
    m_nChannels = 0;
    m_nFillPosition = 0;
    if (ClsAudioUnit* input = m_pInput)
        input->Stop();
}

void ClsAudioDoubleBufferUnit::OnStartLoop()
{
    ClsThread::ePriority const priority = m_priority;
    if (priority != ClsThread::ePriorityDefault && !ClsThread::SetPriority(priority))
        Trace("Failed to set audio double buffer thread priority to %ld\n", static_cast<long>(priority));
}

void ClsAudioDoubleBufferUnit::OnWork()
{
    if (!m_pInput)
        return;
    int const frameBytes = FrameBytes(m_nChannels);
    if (frameBytes <= 0)
        return;
    while (m_ring.ReadAvailable() < kLowWaterFrames * frameBytes)
        if (!FillStep(kFillFrames, frameBytes))
            break;
    m_filled.Signal(1);
}

bool ClsAudioDoubleBufferUnit::FillStep(unsigned long long frames, int frameBytes)
{
    while (frames > 0) {
        ClsScopedLock deck(m_inputMutex);
        ClsAudioUnit* input = m_pInput;
        if (!input || input->isFinished())
            return false;
        unsigned char* at = nullptr;
        unsigned long long const n = m_ring.WritePrepare(frames * frameBytes, at) / frameBytes;
        if (n == 0)
            return false;
        m_window.Set(reinterpret_cast<float*>(at), n, m_nChannels);
        input->OnFillBuffer(m_nFillPosition, m_window);
        m_nFillPosition += n;
        m_ring.WriteDone(n * frameBytes);
        frames -= n;
    }
    return true;
}
