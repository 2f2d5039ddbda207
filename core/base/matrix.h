// ClsMatrix<T>: a row-major grid of values, the cells of the grid view. It keeps ClsArray's element rules:
// elements move bytewise (ClsRelocatable), start zero-filled and default-constructed, and an index out of
// range is reported with Assert and answered with the shared NullValue, never a crash.
#pragma once

#include "core/base/relocatable.h"
#include "core/base/trace.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

template <typename T> class ClsMatrix {
public:
    ClsMatrix() = default;
    ClsMatrix(ClsMatrix const&) = delete;
    ClsMatrix& operator=(ClsMatrix const&) = delete;
    ~ClsMatrix() { Release(0, 0); }

    size_t GetRows() const { return m_nRows; }
    size_t GetColumns() const { return m_nColumns; }

    // A zero dimension releases every element and records the dimensions, so a grid keeps its column count
    // while it holds no rows. Otherwise every element inside both the old and the new bounds keeps its
    // (row, column); the others are released or start empty. False, with the matrix unchanged, when the
    // storage cannot be had.
    bool SetSize(size_t rows, size_t columns);

    T const& operator()(size_t row, size_t column) const
    {
        return IsInside(row, column) ? m_pData[row * m_nColumns + column] : OutOfRange();
    }
    T& operator()(size_t row, size_t column)
    {
        return IsInside(row, column) ? m_pData[row * m_nColumns + column] : OutOfRange();
    }

    // One default-constructed value per element type, handed out for an index out of range.
    static T& NullValue()
    {
        static T s_null;
        return s_null;
    }

private:
    bool IsInside(size_t row, size_t column) const { return row < m_nRows && column < m_nColumns; }
    static T& OutOfRange()
    {
        Assert("nRow >= 0 && nRow < m_nRows && nColumn >= 0 && nColumn < m_nColumns", __FILE__, __LINE__);
        return NullValue();
    }
    static T* Allocate(size_t count);
    static void Construct(T* at, size_t count);
    static void Destroy(T* at, size_t count);
    // Destroys every element and frees the storage, then records the given dimensions.
    void Release(size_t rows, size_t columns);

    T* m_pData = nullptr; // malloc'd, m_nRows × m_nColumns elements; null when either is 0
    size_t m_nRows = 0;
    size_t m_nColumns = 0;
};

template <typename T> T* ClsMatrix<T>::Allocate(size_t count)
{
    static_assert(ClsRelocatableV<T>, "ClsMatrix moves its elements bytewise: opt the type in with ClsRelocatable");
    if (count > (SIZE_MAX / 2) / sizeof(T))
        return nullptr;
    return static_cast<T*>(malloc(count * sizeof(T)));
}

template <typename T> void ClsMatrix<T>::Construct(T* at, size_t count)
{
    // Zeroed before construction, so members a constructor leaves alone read as 0, as in ClsArray.
    memset(static_cast<void*>(at), 0, count * sizeof(T));
    for (size_t i = 0; i < count; i++)
        new (at + i) T();
}

template <typename T> void ClsMatrix<T>::Destroy(T* at, size_t count)
{
    for (size_t i = 0; i < count; i++)
        at[i].~T();
}

template <typename T> void ClsMatrix<T>::Release(size_t rows, size_t columns)
{
    Destroy(m_pData, m_nRows * m_nColumns);
    free(m_pData);
    m_pData = nullptr;
    m_nRows = rows;
    m_nColumns = columns;
}

template <typename T> bool ClsMatrix<T>::SetSize(size_t rows, size_t columns)
{
    if (rows == 0 || columns == 0) {
        Release(rows, columns);
        return true;
    }
    if (columns > SIZE_MAX / rows)
        return false;
    T* data = Allocate(rows * columns);
    if (!data)
        return false;
    size_t keptRows = m_pData ? (rows < m_nRows ? rows : m_nRows) : 0;
    size_t keptColumns = columns < m_nColumns ? columns : m_nColumns;
    for (size_t row = 0; row < keptRows; row++) {
        T* from = m_pData + row * m_nColumns;
        T* to = data + row * columns;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wclass-memaccess"
        // Sound because ClsRelocatable vouches that no T points into itself.
        memcpy(static_cast<void*>(to), static_cast<void const*>(from), keptColumns * sizeof(T));
#pragma GCC diagnostic pop
        Destroy(from + keptColumns, m_nColumns - keptColumns);
        Construct(to + keptColumns, columns - keptColumns);
    }
    if (m_pData)
        Destroy(m_pData + keptRows * m_nColumns, (m_nRows - keptRows) * m_nColumns);
    Construct(data + keptRows * columns, (rows - keptRows) * columns);
    free(m_pData);
    m_pData = data;
    m_nRows = rows;
    m_nColumns = columns;
    return true;
}
