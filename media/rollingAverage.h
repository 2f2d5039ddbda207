// ClsRollingAverage<T>, the sum of the last n values added: the double buffer's window of short reads.
#pragma once

#include <cstddef>
#include <memory>

template <typename T> class ClsRollingAverage {
public:
    explicit ClsRollingAverage(size_t capacity)
        : m_values(std::make_unique<T[]>(capacity))
        , m_capacity(capacity)
    {
    }

    // Once the window is full each value replaces the oldest.
    void Add(T value)
    {
        if (m_capacity == 0)
            return;
        if (m_count < m_capacity)
            m_count++;
        else
            m_sum -= m_values[m_next];
        m_values[m_next] = value;
        m_sum += value;
        m_next = (m_next + 1) % m_capacity;
    }
    // Empties the window without giving its memory back.
    void Clear()
    {
        for (size_t i = 0; i < m_capacity; i++)
            m_values[i] = T();
        m_next = 0;
        m_count = 0;
        m_sum = T();
    }
    bool IsFull() const { return m_count == m_capacity; }
    size_t GetCount() const { return m_count; }
    size_t GetCapacity() const { return m_capacity; }
    T GetSum() const { return m_sum; }

private:
    std::unique_ptr<T[]> m_values;
    size_t m_capacity;
    size_t m_next = 0;
    size_t m_count = 0;
    T m_sum = T();
};
