/*
 * Takes the unit's lock and renders one block from the chain while playing, else one silent block.
 */
#include "media/audioPlayerUnitOffline.h"

#include "core/system/scopedLock.h"

float const* ClsAudioPlayerUnitOffline::Pull(unsigned long long frames)
{
    ClsScopedLock locked(m_mutex);
    if (!m_block.Realloc(frames, kAudioChannels))
        return nullptr;
    if (isPlaying())
        Render(m_block.data, frames);
    else
        m_block.ZeroFrom(0);
    return m_block.data;
}
