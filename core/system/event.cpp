#include "core/system/event.h"

#include "core/system/deadline.h"

#include <cerrno>

namespace {

unsigned BitOf(int bit)
{
    return 1u << (static_cast<unsigned>(bit) & 31u);
}

}

bool bitTest(int mask, int bit)
{
    return (static_cast<unsigned>(mask) & BitOf(bit)) != 0;
}

void bitSet(int& mask, int bit)
{
    mask = static_cast<int>(static_cast<unsigned>(mask) | BitOf(bit));
}

void bitClear(int& mask, int bit)
{
    mask = static_cast<int>(static_cast<unsigned>(mask) & ~BitOf(bit));
}

int bitFind(int mask)
{
    for (int bit = 0; bit < 4; ++bit) {
        if (bitTest(mask, bit))
            return bit;
    }
    return -1;
}

ClsEvent::ClsEvent()
    : m_signal(0)
{
    pthread_mutex_init(&m_mutex, nullptr);
    // Timed waits count on the monotonic clock (see core/system/deadline.h).
    pthread_condattr_t attributes;
    pthread_condattr_init(&attributes);
    pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    pthread_cond_init(&m_condition, &attributes);
    pthread_condattr_destroy(&attributes);
}

ClsEvent::~ClsEvent()
{
    pthread_cond_destroy(&m_condition);
    pthread_mutex_destroy(&m_mutex);
}

void ClsEvent::Signal(int n)
{
    // The condition is signalled before the mutex is let go: a waiter (the sender of a waited message) may
    // destroy the event the moment it sees the bit, and must not do so while this call still uses it.
    pthread_mutex_lock(&m_mutex);
    bitSet(m_signal, n - 1);
    pthread_cond_signal(&m_condition);
    pthread_mutex_unlock(&m_mutex);
}

int ClsEvent::Wait()
{
    pthread_mutex_lock(&m_mutex);
    while (m_signal == 0)
        pthread_cond_wait(&m_condition, &m_mutex);
    int signal = TakeSignal();
    pthread_mutex_unlock(&m_mutex);
    return signal;
}

int ClsEvent::WaitTime(int ms)
{
    timespec deadline = MonotonicDeadline(ms);
    pthread_mutex_lock(&m_mutex);
    while (m_signal == 0) {
        if (pthread_cond_timedwait(&m_condition, &m_mutex, &deadline) == ETIMEDOUT)
            break;
    }
    int signal = m_signal == 0 ? 0 : TakeSignal();
    pthread_mutex_unlock(&m_mutex);
    return signal;
}

void ClsEvent::Reset()
{
    pthread_mutex_lock(&m_mutex);
    m_signal = 0;
    pthread_mutex_unlock(&m_mutex);
}

int ClsEvent::TakeSignal()
{
    int bit = bitFind(m_signal);
    if (bit < 0) {
        bitClear(m_signal, 31);
        return 0;
    }
    bitClear(m_signal, bit);
    return bit + 1;
}
