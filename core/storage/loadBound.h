// ClsLoadBound<T> bounds what a load of T's table reads while it lives: its rows, and the bytes of those rows and of
// their owned items. The server's list replies (server/setHandler.h) hold one around the set's load by a request's
// query parameters, so that one list costs bounded memory and time however many rows the table holds and however
// long each of them is. The record table's loads (ClsRecordTable<T>::LoadSelect, which every record set's load ends
// in) ask it for a LIMIT and count each row with its bytes (the record and its texts, what the row holds in memory),
// stopping at the first row past either bound; the loads of the rows' owned items count against the same bytes
// (ClsLoadBytes) and stop alike, and once the owners' load went past they are not read at all (LoadOwnedItems), as
// the caller refuses that load whole.
//
// A bound holds on the thread that made it, and only for T's own table and its items': the loads a set's load makes
// of other tables (a session's user) are the set's to keep small, and another thread's loads of T (the program's, the
// commerce's) read every row they ask for. Bounds nest; the innermost holds.
#pragma once

#include "core/base/string2.h"

// The bytes a bounded load may read, which the loads of its records' owned items count against too.
class ClsLoadBytes {
public:
    // The caller answers at most most bytes; the load stops at the first row past them.
    explicit ClsLoadBytes(unsigned long long most)
        : m_nMostBytes(most)
    {
    }
    ClsLoadBytes(ClsLoadBytes const&) = delete;
    ClsLoadBytes& operator=(ClsLoadBytes const&) = delete;

    // Whether the loads counted more bytes than the bound.
    bool PastBytes() const { return m_nBytesRead > m_nMostBytes; }
    // What the loads counted so far.
    unsigned long long BytesRead() const { return m_nBytesRead; }
    // Counts a row's bytes; false once past the bound, where the load stops.
    bool CountBytes(unsigned long long bytes)
    {
        m_nBytesRead += bytes;
        return !PastBytes();
    }

    // The bytes the items being loaded count against: those of the load of their owners; null outside one.
    static ClsLoadBytes* OfItems() { return s_pItems; }
    // While it lives, the loads of items count against bytes (null: against none).
    class ItemsScope {
    public:
        explicit ItemsScope(ClsLoadBytes* bytes)
            : m_pOuter(s_pItems)
        {
            s_pItems = bytes;
        }
        ~ItemsScope() { s_pItems = m_pOuter; }
        ItemsScope(ItemsScope const&) = delete;
        ItemsScope& operator=(ItemsScope const&) = delete;

    private:
        ClsLoadBytes* m_pOuter; // held, not owned
    };

private:
    unsigned long long m_nMostBytes;
    unsigned long long m_nBytesRead = 0;
    static inline thread_local ClsLoadBytes* s_pItems = nullptr;
};

template <typename T> class ClsLoadBound : public ClsLoadBytes {
public:
    // The caller answers at most most rows of at most mostBytes in all; the loads read one row more, which tells
    // that more match, and stop at the first row past the bytes.
    ClsLoadBound(unsigned long most, unsigned long long mostBytes)
        : ClsLoadBytes(mostBytes)
        , m_nMost(most)
        , m_pOuter(s_pCurrent)
    {
        s_pCurrent = this;
    }
    ~ClsLoadBound() { s_pCurrent = m_pOuter; }
    ClsLoadBound(ClsLoadBound const&) = delete;
    ClsLoadBound& operator=(ClsLoadBound const&) = delete;

    // Whether the loads under it found more rows than the bound.
    bool PastRows() const { return m_nRead > m_nMost; }
    // Whether they found more rows or more bytes than the bound: what they read is not the whole list.
    bool Past() const { return PastRows() || PastBytes(); }

    // The bound on this thread for T's table; null when none.
    static ClsLoadBound* Current() { return s_pCurrent; }
    // " LIMIT n" for the next load: the rows still to be read, the one past the bound included. A set whose load
    // runs several statements of the table shares the one bound among them.
    ClsString LimitText() const
    {
        unsigned long const left = Past() ? 0 : m_nMost + 1 - m_nRead;
        ClsString text;
        text.Format(" LIMIT %lu", left);
        return text;
    }
    void CountRow() { m_nRead++; }

private:
    unsigned long m_nMost;
    unsigned long m_nRead = 0;
    ClsLoadBound* m_pOuter; // the bound this one hides until it ends; null: none
    static inline thread_local ClsLoadBound* s_pCurrent = nullptr;
};

// The bytes a load of T's table counts against: its own bound's, else those of the owners whose items it is; null
// when it reads unbounded.
template <typename T> ClsLoadBytes* LoadBytesOf()
{
    if (ClsLoadBound<T>* const bound = ClsLoadBound<T>::Current())
        return bound;
    return ClsLoadBytes::OfItems();
}
