// ClsPointer<T>: the shared pointer of the whole program (records, views, draw nodes). The counts live in
// a separate heap cell and are plain integers: a pointer and its copies belong to one thread at a time.
//
// A pointer is one of four kinds, and a copy is of the kind it was copied from:
//   empty;
//   counted: an owner; the last one deletes the object;
//   weak: shares the cell without owning the object, so it reads as empty once the object died (a view's
//     parent, its own pointer, a widget's target); Counted() makes an owner of it while the object lives;
//   unowned: made over an address with NotOwning, without a cell (a member view, a view held by value); it
//     never deletes, and whoever owns the object clears such links before it goes.
#pragma once

#include "core/base/relocatable.h"
#include "core/base/trace.h"

#include <cstddef>
#include <type_traits>

struct ClsPointerTestAccess;

// The cell the copies of one pointer share; freed when both counts are 0.
struct ClsPointerCounter {
    unsigned int strong = 1; // owners: the last one deletes the object
    unsigned int weak = 0; // weak pointers: they keep only this cell
};

// Deletes a cell both of whose counts reached 0. Out of line on purpose: with the delete inlined, g++ 12 at -O3
// follows it into a later Free of another pointer to the same cell and reports a use after free that the
// counts rule out.
void ClsPointerCounterDelete(ClsPointerCounter* counter);

template <typename T> class ClsPointer {
public:
    ClsPointer() = default;
    // Takes ownership of a new object. An object that keeps a pointer to itself (a view, through SetThis)
    // is given a copy here, which it holds weakly: links copied from its own pointer then read empty once
    // it went, rather than pointing at freed memory.
    explicit ClsPointer(T* data)
        : m_data(data)
        , m_counter(data ? new ClsPointerCounter : nullptr)
    {
        if constexpr (requires(T * object, ClsPointer const& owner) { object->SetThis(owner); }) {
            if (data)
                data->SetThis(*this);
        }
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
        , m_bWeak(other.m_bWeak)
    {
        AddReference();
    }
    // Between related types, by dynamic_cast; when the object is not a T (or a weak source's object died)
    // the result is empty and shares nothing, so the object still goes when its last real owner lets go.
    template <typename U> ClsPointer(ClsPointer<U> const& other);
    ClsPointer& operator=(ClsPointer const& other);
    ~ClsPointer() { Free(); }

    // Lets go of the object (deleting it with the last owner); the pointer is empty afterwards.
    void Free();

    // A copy that holds no reference: weak over a counted object, unowned over an unowned one.
    ClsPointer Weak() const;
    // A copy that keeps the object alive for as long as it is held: an owner while the object lives, empty
    // once a weak pointer's object died (never a revival); an unowned pointer gives an unowned copy.
    ClsPointer Counted() const;

    // An empty pointer (a dead weak one included) reports the misuse and yields this thread's blank T, so a
    // stray write through it never reaches another thread. Types without a default constructor have no
    // blank: null comes back.
    T* operator->() const;
    T& operator*() const;

    // Null when empty and when a weak pointer's object died.
    T* Get() const { return IsAlive() ? m_data : nullptr; }
    // The address the pointer was made over, even when a weak pointer's object died: for finding an entry
    // by address while its object is being destroyed, never for dereferencing.
    T* Address() const { return m_data; }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(ClsPointer const& other) const { return Get() == other.Get(); }
    bool IsWeak() const { return m_bWeak; }
    // The owners of the object; 0 for an empty or unowned pointer.
    unsigned int GetReferenceCount() const { return m_counter ? m_counter->strong : 0; }

private:
    template <typename U> friend class ClsPointer;
    friend struct ClsPointerTestAccess;

    bool IsAlive() const { return !m_bWeak || (m_counter && m_counter->strong > 0); }
    void AddReference()
    {
        if (m_counter)
            ++(m_bWeak ? m_counter->weak : m_counter->strong);
    }
    // Shares other's cell as a weak or as a counted pointer.
    void Share(T* data, ClsPointerCounter* counter, bool weak)
    {
        m_data = data;
        m_counter = counter;
        m_bWeak = weak && counter;
        AddReference();
    }

    T* m_data = nullptr; // the object, null when empty
    ClsPointerCounter* m_counter = nullptr; // null when empty or unowned
    bool m_bWeak = false; // counts in the cell's weak count, not its owners
};

template <typename T> struct ClsRelocatable<ClsPointer<T>> : std::true_type {
};

template <typename T> template <typename U> ClsPointer<T>::ClsPointer(ClsPointer<U> const& other)
{
    T* data = nullptr;
    if constexpr (std::is_convertible_v<U*, T*>)
        data = other.Get();
    else
        data = dynamic_cast<T*>(other.Get());
    if (data)
        Share(data, other.m_counter, other.m_bWeak);
}

template <typename T> ClsPointer<T>& ClsPointer<T>::operator=(ClsPointer const& other)
{
    // Taking the new reference first keeps `p = p`, and `p = q` where q lives inside *p, from reading a
    // deleted object.
    ClsPointer taken(other);
    Free();
    Share(taken.m_data, taken.m_counter, taken.m_bWeak);
    return *this;
}

template <typename T> ClsPointer<T> ClsPointer<T>::Weak() const
{
    ClsPointer weak;
    if (IsAlive())
        weak.Share(m_data, m_counter, true);
    return weak;
}

template <typename T> ClsPointer<T> ClsPointer<T>::Counted() const
{
    ClsPointer counted;
    if (IsAlive())
        counted.Share(m_data, m_counter, false);
    return counted;
}

template <typename T> void ClsPointer<T>::Free()
{
    ClsPointerCounter* counter = m_counter;
    T* data = m_data;
    bool const weak = m_bWeak;
    m_data = nullptr;
    m_counter = nullptr;
    m_bWeak = false;
    if (!counter)
        return;
    if (weak) {
        if (--counter->weak == 0 && counter->strong == 0)
            ClsPointerCounterDelete(counter);
        return;
    }
    if (counter->strong == 0) {
        Assert("false", __FILE__, __LINE__);
        return;
    }
    if (--counter->strong > 0)
        return;
    // The object's destructor may let go of weak pointers to itself; the cell must outlive that.
    ++counter->weak;
    delete data;
    if (--counter->weak == 0)
        ClsPointerCounterDelete(counter);
}

template <typename T> T* ClsPointer<T>::operator->() const
{
    if (T* data = Get())
        return data;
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
    if (T* data = Get())
        return *data;
    Assert("false", __FILE__, __LINE__);
    static_assert(std::is_default_constructible_v<T>, "dereferencing needs a blank T for empty pointers");
    static thread_local T blank;
    return blank;
}
