// ClsAudioVolumeUnit scales one input and carries its fades: the engine's master volume and each track's own.
#pragma once

#include "media/audioUnit.h"

#include <atomic>

// A fade advances once per block by an amount that depends only on the block's length in time: multiplied by
// factor for each millisecond, plus step once. The setters run on the message-loop thread under the engine's
// lock while the pulling thread reads the same fields; each is a single atomic value.
class ClsAudioVolumeUnit : public ClsAudioUnit {
public:
    // The input's samples times the volume. Without an input: false, the buffer untouched; a false from the
    // input is passed on.
    bool OnFillBuffer(unsigned long long sample, ClsAudioBuffer& buffer) override;
    // The input's; true without one.
    bool isFinished() override;
    // Stops the input.
    void Stop() override;

    // Held, not owned.
    void SetInput(ClsAudioUnit* input) { m_pInput = input; }
    ClsAudioUnit* GetInput() const { return m_pInput; }

    // For 0 <= v <= 1 only: the volume is v at once. The next block runs one additive step, which ends at once
    // as the volume already stands at its target.
    void SetVolume(float v);
    // For 0 <= target <= 1 only: fades towards target, multiplying by rate each millisecond when it lies above
    // the present target, else by 1 / rate. It ends within 0.0005 of the target, which it then takes.
    void SetVolumeMultiply(float target, float rate);
    // For 0 <= target <= 1 only: fades towards target by step a block, up or down.
    void SetVolumeAddition(float target, float step);
    // Where the present fade ends.
    float GetFinalVolume() const { return m_target; }
    float GetCurrentVolume() const { return m_volume; }

private:
    void AdvanceFade(unsigned long long frames);

    std::atomic<ClsAudioUnit*> m_pInput { nullptr }; // not owned
    std::atomic<float> m_volume { 1.0f };
    std::atomic<float> m_step { 0.0f };
    std::atomic<float> m_factor { 1.0f };
    std::atomic<float> m_target { 1.0f };
};
