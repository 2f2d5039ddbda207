// ClsList<T>: the doubly linked list behind HTTP headers and parameters, split text and record lists.
// A position is a node; walks go from GetHead() along next (or GetTail() along prev), with no state inside.
#pragma once

#include "core/base/relocatable.h"
#include "core/base/trace.h"

#include <cstddef>
#include <new>

template <typename T> struct ClsListNode {
    T data;
    ClsListNode* next;
    ClsListNode* prev;
};

template <typename T> class ClsList {
public:
    using Node = ClsListNode<T>;

    ClsList() = default;
    ClsList(ClsList const& other) { *this = other; }
    ClsList& operator=(ClsList const& other);
    ~ClsList() { RemoveAll(); }

    size_t GetCount() const { return m_nCount; }
    bool IsEmpty() const { return m_nCount == 0; }
    Node* GetHead() const { return m_pHead; }
    Node* GetTail() const { return m_pTail; }

    // A null node inserts at the head; false only when no node can be allocated.
    bool InsertAfter(Node* node, T const& value);
    // A null node inserts at the tail.
    bool InsertBefore(Node* node, T const& value);
    bool AddTail(T const& value) { return InsertAfter(m_pTail, value); }
    bool AddHead(T const& value) { return InsertBefore(m_pHead, value); }

    // On an empty list both report the misuse and give a default-constructed T.
    T RemoveHead();
    T RemoveTail();
    bool Remove(Node* node);
    void RemoveAll();
    // Replaces the content with a copy of every element of other, in order.
    void Copy(ClsList const& other);

    class Iterator {
    public:
        explicit Iterator(Node* node)
            : m_pNode(node)
        {
        }
        T& operator*() const { return m_pNode->data; }
        T* operator->() const { return &m_pNode->data; }
        Iterator& operator++()
        {
            m_pNode = m_pNode->next;
            return *this;
        }
        bool operator==(Iterator const& other) const = default;

    private:
        Node* m_pNode; // not owned
    };
    Iterator begin() const { return Iterator(m_pHead); }
    Iterator end() const { return Iterator(nullptr); }

private:
    // Puts a new node between two neighbours; a null one stands for the end of the list on its side.
    bool Link(Node* before, Node* after, T const& value);
    T RemoveEnd(Node* node);

    Node* m_pHead = nullptr;
    Node* m_pTail = nullptr;
    size_t m_nCount = 0;
};

template <typename T> struct ClsRelocatable<ClsList<T>> : std::true_type {
};

template <typename T> ClsList<T>& ClsList<T>::operator=(ClsList const& other)
{
    if (this == &other)
        return *this;
    if (other.m_nCount == 0) {
        RemoveAll();
        return *this;
    }
    if (other.m_nCount >= 100000000)
        Trace("Warning list copy\n");
    Copy(other);
    return *this;
}

template <typename T> bool ClsList<T>::InsertAfter(Node* node, T const& value)
{
    return Link(node, node ? node->next : m_pHead, value);
}

template <typename T> bool ClsList<T>::InsertBefore(Node* node, T const& value)
{
    return Link(node ? node->prev : m_pTail, node, value);
}

template <typename T> bool ClsList<T>::Link(Node* before, Node* after, T const& value)
{
    Node* inserted = new (std::nothrow) Node { value, after, before };
    if (!inserted)
        return false;
    if (before)
        before->next = inserted;
    else
        m_pHead = inserted;
    if (after)
        after->prev = inserted;
    else
        m_pTail = inserted;
    m_nCount++;
    return true;
}

template <typename T> T ClsList<T>::RemoveHead()
{
    if (!m_pHead) {
        Assert("false", __FILE__, __LINE__);
        return T();
    }
    return RemoveEnd(m_pHead);
}

template <typename T> T ClsList<T>::RemoveTail()
{
    if (!m_pTail) {
        Assert("false", __FILE__, __LINE__);
        return T();
    }
    return RemoveEnd(m_pTail);
}

template <typename T> T ClsList<T>::RemoveEnd(Node* node)
{
    T data(static_cast<T&&>(node->data));
    Remove(node);
    return data;
}

template <typename T> bool ClsList<T>::Remove(Node* node)
{
    if (!node)
        return false;
    if (node->prev)
        node->prev->next = node->next;
    else
        m_pHead = node->next;
    if (node->next)
        node->next->prev = node->prev;
    else
        m_pTail = node->prev;
    delete node;
    m_nCount--;
    return true;
}

template <typename T> void ClsList<T>::RemoveAll()
{
    Node* node = m_pHead;
    while (node) {
        Node* next = node->next;
        delete node;
        node = next;
    }
    m_pHead = nullptr;
    m_pTail = nullptr;
    m_nCount = 0;
}

template <typename T> void ClsList<T>::Copy(ClsList const& other)
{
    if (this == &other)
        return;
    RemoveAll();
    for (Node* node = other.m_pHead; node; node = node->next)
        AddTail(node->data);
}
