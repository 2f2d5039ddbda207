// ClsAudioDoubleBufferUnit moves the expensive part of a deck (pitch and tempo, decoding) off the sound
// card's thread onto a fill thread of its own, through a ring of rendered samples. The engine puts one in
// front of each deck's pitch unit when "useDoubleBuffer" is on.
#pragma once

#include "core/system/event.h"
#include "core/system/mutex.h"
#include "core/system/ringBuffer.h"
#include "core/system/thread.h"
#include "media/audioUnit.h"
#include "media/rollingAverage.h"

#include <atomic>

// Threads: OnFillBuffer and isFinished run on the sound card's thread and only read the ring; the fill thread
// alone writes it and alone pulls the input, holding the input mutex for each fill step. The engine takes
// that mutex (after its own lock) around every change to the units behind this one, and never holds it
// while stopping the unit, which waits for the fill thread.
class ClsAudioDoubleBufferUnit : public ClsThread, public ClsAudioUnit {
public:
    ClsAudioDoubleBufferUnit();
    ~ClsAudioDoubleBufferUnit() override;

    // Copies the next frames from the ring, starting the fill thread on the first call. When the ring runs
    // short it waits for the fill thread for at most the block's own length, then gives silence for the rest
    // and counts the read as short. Without an input false; else true.
    bool OnFillBuffer(unsigned long long sample, ClsAudioBuffer& buffer) override;
    // True without an input; false while the input is not finished; else true once the ring is empty.
    bool isFinished() override;
    // Stops the fill thread and waits for it, empties the ring, then stops the input. The underrun ratio of
    // the run stays readable until the next start.
    void Stop() override;

    // Held, not owned.
    void SetInput(ClsAudioUnit* input) { m_pInput = input; }
    // Applied to the fill thread when it starts; ePriorityDefault leaves it alone. True.
    bool SetThreadPriority(ClsThread::ePriority priority);
    // Clears the shortfall window and the underrun ratio and starts the fill thread.
    bool Start();
    // The highest share of short reads in any 100 reads since the last start; 0 before 100 reads. Reads
    // before a run's first samples arrive (at the start, or when a finished input has a new track) do not
    // count: the deck is starting, not starving.
    double GetUnderrunRatio() const { return m_underrunRatio; }
    // The lock of the units behind this one: see above.
    ClsMutex& GetInputMutex() { return m_inputMutex; }

protected:
    void OnStartLoop() override;
    void OnWork() override;

private:
    unsigned long long CopyFromRing(ClsAudioBuffer& buffer, unsigned long long done, int frameBytes);
    bool FillStep(unsigned long long frames, int frameBytes);
    void CountRead(bool isShort);

    ClsEvent m_filled; // signal 1 after each fill
    ClsRingBuffer m_ring;
    std::atomic<ClsAudioUnit*> m_pInput { nullptr }; // not owned
    std::atomic<int> m_nChannels { 0 };
    unsigned long long m_nFillPosition = 0; // the fill thread's, and Stop's once it has ended
    ClsAudioBuffer m_window; // the ring's free space, lent to the input
    std::atomic<ClsThread::ePriority> m_priority { ClsThread::ePriorityDefault };
    ClsRollingAverage<int> m_shortfalls;
    bool m_bPrimed = false; // a read of this run has found samples; the sound card's thread's alone
    std::atomic<double> m_underrunRatio { 0.0 };
    ClsMutex m_inputMutex;
};
