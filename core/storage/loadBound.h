// ClsLoadBound<T> bounds the rows a load of T's table reads while it lives: the server's list replies
// (server/setHandler.h) hold one around the set's load by a request's query parameters, so that one list costs the
// same memory and time however many rows the table holds. The record table's loads (ClsRecordTable<T>::Load, which
// every record set's load ends in) ask it for a LIMIT; the owned items of a load that found more rows than the bound
// are not read at all (LoadOwnedItems), as the caller refuses that load whole.
//
// A bound holds on the thread that made it, and only for T's own table: the loads a set's load makes of other
// tables (a session's user, an owner's items) are the set's to keep small, and another thread's loads of T (the
// program's, the commerce's) read every row they ask for. Bounds nest; the innermost holds.
#pragma once

#include "core/base/string2.h"

template <typename T> class ClsLoadBound {
public:
    // The caller answers at most most rows; the loads read one more, which tells that more match.
    explicit ClsLoadBound(unsigned long most)
        : m_nMost(most)
        , m_pOuter(s_pCurrent)
    {
        s_pCurrent = this;
    }
    ~ClsLoadBound() { s_pCurrent = m_pOuter; }
    ClsLoadBound(ClsLoadBound const&) = delete;
    ClsLoadBound& operator=(ClsLoadBound const&) = delete;

    // Whether the loads under it found more rows than the bound.
    bool Past() const { return m_nRead > m_nMost; }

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
