// ClsPointer<T>: the shared pointer of the whole program (records, views, draw nodes). The count lives in
// a separate heap cell and is a plain integer: a pointer and its copies belong to one thread at a time.
#pragma once

#include "core/base/relocatable.h"
#include "core/base/trace.h"

#include <cstddef>
#include <type_traits>

struct ClsPointerTestAccess;

template <typename T> class ClsPointer {
public:
    ClsPointer() = default;
    // Takes ownership of a new object.
    explicit ClsPointer(T* data)
        : m_data(data)
        , m_counter(data ? new unsigned int(1) : nullptr)
    {
    }
    // A pointer over an object someone else owns (a member object, a view held by value): no counter, so
    // neither it nor its copies ever delete the object, which must outlive them all.
    static ClsPointer NotOwning(T* data)
    {
        ClsPointer pointer;
        pointer.m_data = data;
        return pointer;
    }
    ClsPointer(ClsPointer const& other)
        : m_data(other.m_data)
        , m_counter(other.m_counter)
    {
        AddReference();
    }
    // Between related types, by dynamic_cast; when the object is not a T the result is empty and shares
    // nothing, so the object still goes when its last real owner lets go.
    template <typename U> ClsPointer(ClsPointer<U> const& other);
    ClsPointer& operator=(ClsPointer const& other);
    ~ClsPointer() { Free(); }

    // Lets go of the object (deleting it with the last reference); the pointer is empty afterwards.
    void Free();

    // An empty pointer reports the misuse and yields this thread's blank T, so a stray write through it
    // never reaches another thread. Types without a default constructor have no blank: null comes back.
    T* operator->() const;
    T& operator*() const;

    T* Get() const { return m_data; }
    explicit operator bool() const { return m_data != nullptr; }
    bool operator==(ClsPointer const& other) const { return m_data == other.m_data; }
    unsigned int GetReferenceCount() const { return m_counter ? *m_counter : 0; }

private:
    template <typename U> friend class ClsPointer;
    friend struct ClsPointerTestAccess;

    void AddReference()
    {
        if (m_counter)
            ++*m_counter;
    }

    T* m_data = nullptr; // the shared object, null when empty
    unsigned int* m_counter = nullptr; // owners of m_data; null when the pointer holds nothing
};

template <typename T> struct ClsRelocatable<ClsPointer<T>> : std::true_type {
};

template <typename T> template <typename U> ClsPointer<T>::ClsPointer(ClsPointer<U> const& other)
{
    if constexpr (std::is_convertible_v<U*, T*>)
        m_data = other.m_data;
    else
        m_data = dynamic_cast<T*>(other.m_data);
    if (m_data) {
        m_counter = other.m_counter;
        AddReference();
    }
}

template <typename T> ClsPointer<T>& ClsPointer<T>::operator=(ClsPointer const& other)
{
    // Taking the new reference first keeps `p = p`, and `p = q` where q lives inside *p, from reading a
    // deleted object.
    T* data = other.m_data;
    unsigned int* counter = other.m_counter;
    if (counter)
        ++*counter;
    Free();
    m_data = data;
    m_counter = counter;
    return *this;
}

template <typename T> void ClsPointer<T>::Free()
{
    if (m_counter) {
        if (*m_counter == 0) {
            Assert("false", __FILE__, __LINE__);
        } else if (--*m_counter == 0) {
            delete m_data;
            delete m_counter;
        }
    }
    m_data = nullptr;
    m_counter = nullptr;
}

template <typename T> T* ClsPointer<T>::operator->() const
{
    if (m_data)
        return m_data;
    Assert("false", __FILE__, __LINE__);
    if constexpr (std::is_default_constructible_v<T>) {
        static thread_local T blank;
        return &blank;
    } else {
        return nullptr;
    }
}

template <typename T> T& ClsPointer<T>::operator*() const
{
    if (m_data)
        return *m_data;
    Assert("false", __FILE__, __LINE__);
    static_assert(std::is_default_constructible_v<T>, "dereferencing needs a blank T for empty pointers");
    static thread_local T blank;
    return blank;
}
