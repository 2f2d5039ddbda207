// ClsArray<T>: the growable array of values behind JSON arrays, variant arrays, record arrays and most
// collections of views. Misuse is reported with Assert and answered with a fallback, never a crash.
#pragma once

#include "core/base/relocatable.h"
#include "core/base/string2.h"
#include "core/base/trace.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

template <typename T> class ClsArray {
public:
    ClsArray() = default;
    ClsArray(ClsArray const& other) { *this = other; }
    ClsArray& operator=(ClsArray const& other);
    ~ClsArray() { RemoveAll(); }

    size_t GetCount() const { return m_nCount; }
    bool IsEmpty() const { return m_nCount == 0; }

    // False when index > count or the storage cannot grow. Appending is InsertAt(GetCount(), value).
    bool InsertAt(size_t index, T const& value);
    bool Add(T const& value) { return InsertAt(m_nCount, value); }
    // New elements are zero-filled, then default-constructed. False, with the array unchanged, when the
    // storage cannot be had.
    bool SetSize(size_t n);
    void RemoveAll() { SetSize(0); }

    // Past the end the shared NullValue() comes back; a write through the non-const form would change
    // what every reader sees as "no value", so that form reports the misuse.
    T const& operator[](size_t index) const { return index < m_nCount ? m_pData[index] : NullValue(); }
    T& operator[](size_t index);

    // Positions: a pointer to an element, null for none. GetNext returns the element at pos and moves pos
    // on (null after the last), so both `while (pos) x = GetNext(pos);` and `for (...; p; GetNext(p))` work.
    T* GetFirst() { return m_pData; }
    T const* GetFirst() const { return m_pData; }
    T const& GetNext(T const*& pos) const;
    T& GetNext(T*& pos)
    {
        T const* walk = pos;
        T& element = const_cast<T&>(static_cast<ClsArray const*>(this)->GetNext(walk));
        pos = const_cast<T*>(walk);
        return element;
    }
    T const& GetAt(T const* pos) const;
    T& GetAt(T* pos) { return const_cast<T&>(static_cast<ClsArray const*>(this)->GetAt(pos)); }
    bool RemoveAt(T* pos);
    bool RemoveAt(size_t index);

    T* begin() { return m_pData; }
    T* end() { return m_pData + m_nCount; }
    T const* begin() const { return m_pData; }
    T const* end() const { return m_pData + m_nCount; }

    // One default-constructed value per element type, shared by every array and every thread.
    static T& NullValue()
    {
        static T s_null;
        return s_null;
    }

private:
    bool IsInside(T const* p) const
    {
        // Compared as addresses: a stray position may point anywhere.
        auto address = reinterpret_cast<uintptr_t>(p);
        return address >= reinterpret_cast<uintptr_t>(m_pData)
            && address < reinterpret_cast<uintptr_t>(m_pData + m_nCount);
    }
    // Storage for `count` elements: the power of two at or above it, reallocated only when that power
    // changes, so appending n elements reallocates O(log n) times. False leaves the storage as it was.
    bool Resize(size_t oldCount, size_t count);
    static void Relocate(T* to, T const* from, size_t count);

    T* m_pData = nullptr; // malloc'd, nextPowerOf2(m_nCount) elements; null when empty
    size_t m_nCount = 0;
};

template <typename T> struct ClsRelocatable<ClsArray<T>> : std::true_type {
};

template <typename T> ClsArray<T>& ClsArray<T>::operator=(ClsArray const& other)
{
    if (this == &other)
        return *this;
    if (other.m_nCount >= 100000000)
        Trace("Warning array copy\n");
    if (!SetSize(other.m_nCount))
        return *this;
    for (size_t i = 0; i < m_nCount; i++)
        m_pData[i] = other.m_pData[i];
    return *this;
}

template <typename T> bool ClsArray<T>::Resize(size_t oldCount, size_t count)
{
    static_assert(ClsRelocatableV<T>, "ClsArray moves its elements bytewise: opt the type in with ClsRelocatable");
    if (count == 0) {
        free(m_pData);
        m_pData = nullptr;
        return true;
    }
    // A size whose byte count does not fit would wrap around into a small block.
    if (count > (SIZE_MAX / 2) / sizeof(T))
        return false;
    // Growth may move the elements bytewise, which ClsRelocatable vouches is sound for T.
    void* data = reallocPower2(m_pData, oldCount, count, sizeof(T));
    if (!data)
        return false;
    m_pData = static_cast<T*>(data);
    return true;
}

template <typename T> void ClsArray<T>::Relocate(T* to, T const* from, size_t count)
{
    static_assert(ClsRelocatableV<T>, "ClsArray moves its elements bytewise: opt the type in with ClsRelocatable");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wclass-memaccess"
    // Sound because ClsRelocatable vouches that no T points into itself.
    memmove(to, from, count * sizeof(T));
#pragma GCC diagnostic pop
}

template <typename T> bool ClsArray<T>::InsertAt(size_t index, T const& value)
{
    if (index > m_nCount)
        return false;
    if (IsInside(&value)) {
        // The value lives in this array and growing may move it: insert a copy instead.
        T copy(value);
        return InsertAt(index, copy);
    }
    if (!Resize(m_nCount, m_nCount + 1))
        return false;
    Relocate(m_pData + index + 1, m_pData + index, m_nCount - index);
    new (m_pData + index) T(value);
    m_nCount++;
    return true;
}

template <typename T> bool ClsArray<T>::SetSize(size_t n)
{
    if (n == m_nCount)
        return true;
    if (n < m_nCount) {
        for (size_t i = n; i < m_nCount; i++)
            m_pData[i].~T();
        // Giving memory back may fail; the smaller count is just as right in the larger block.
        Resize(m_nCount, n);
        m_nCount = n;
        return true;
    }
    if (!Resize(m_nCount, n))
        return false;
    // The raw storage is zeroed before construction, so members a constructor leaves alone read as 0.
    memset(static_cast<void*>(m_pData + m_nCount), 0, (n - m_nCount) * sizeof(T));
    for (size_t i = m_nCount; i < n; i++)
        new (m_pData + i) T();
    m_nCount = n;
    return true;
}

template <typename T> T& ClsArray<T>::operator[](size_t index)
{
    if (index >= m_nCount) {
        Assert("index >= 0 && index < m_nCount", __FILE__, __LINE__);
        return NullValue();
    }
    return m_pData[index];
}

template <typename T> T const& ClsArray<T>::GetNext(T const*& pos) const
{
    if (!pos) {
        Assert("pos", __FILE__, __LINE__);
        return NullValue();
    }
    if (!IsInside(pos)) {
        Assert("p >= ptr(0) && p < ptr(m_nCount)", __FILE__, __LINE__);
        pos = nullptr; // a stray position must not keep a loop going
        return NullValue();
    }
    T const& element = *pos;
    pos = pos + 1 < m_pData + m_nCount ? pos + 1 : nullptr;
    return element;
}

template <typename T> T const& ClsArray<T>::GetAt(T const* pos) const
{
    if (!pos) {
        Assert("pos", __FILE__, __LINE__);
        return NullValue();
    }
    if (!IsInside(pos)) {
        Assert("p >= ptr(0) && p < ptr(m_nCount)", __FILE__, __LINE__);
        return NullValue();
    }
    return *pos;
}

template <typename T> bool ClsArray<T>::RemoveAt(T* pos)
{
    if (!pos) {
        Assert("pos", __FILE__, __LINE__);
        return false;
    }
    if (!IsInside(pos)) {
        Assert("p >= ptr(0) && p < ptr(m_nCount)", __FILE__, __LINE__);
        return false;
    }
    size_t index = static_cast<size_t>(pos - m_pData);
    pos->~T();
    Relocate(m_pData + index, m_pData + index + 1, m_nCount - index - 1);
    m_nCount--;
    // Removal keeps the storage for the next insertion, except that an empty array holds none.
    if (m_nCount == 0)
        Resize(1, 0);
    return true;
}

template <typename T> bool ClsArray<T>::RemoveAt(size_t index)
{
    if (index >= m_nCount)
        Assert("index >= 0 && index < m_nCount", __FILE__, __LINE__);
    // Out of range, the end position (or none, for an empty array) lets the position check refuse it.
    T* pos = index < m_nCount ? m_pData + index : (m_pData ? m_pData + m_nCount : nullptr);
    return RemoveAt(pos);
}
