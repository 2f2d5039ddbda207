// ClsMap<K, V>: the hash map of chained buckets behind JSON objects, the settings store and record sets.
// Its visiting order is the member order of every JSON object the program writes and the order in which
// record sets are synchronised, so where a node sits (hash, bucket count, chain order) must never change.
#pragma once

#include "core/base/hashKey.h"
#include "core/base/relocatable.h"
#include "core/base/trace.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

// hash is the key's HashKey, kept so that growing the table and finding a key never hash a stored key again; bucket
// is the chain that holds the node.
template <typename K, typename V> struct ClsMapNode {
    K key;
    V value;
    ClsMapNode* prev;
    ClsMapNode* next;
    uint64_t hash;
    size_t bucket;
};

template <typename K, typename V> class ClsMap {
public:
    using Node = ClsMapNode<K, V>;

    ClsMap() = default;
    ClsMap(ClsMap const& other) { *this = other; }
    ClsMap& operator=(ClsMap const& other);
    ~ClsMap();

    size_t GetCount() const { return m_nCount; }
    bool IsEmpty() const { return m_nCount == 0; }
    size_t GetBucketCount() const { return m_nBuckets; }

    // Inserts or replaces. Afterwards the map doubles while it holds more entries than buckets, except
    // during a walk, which holds the growth back. False when an allocation failed.
    bool SetAt(K const& key, V const& value) { return Store(key, value); }
    bool SetAt(K const& key, V&& value) { return Store(key, std::move(value)); }
    // The node with that key, or null; bucketOut receives the key's bucket either way.
    Node* Find(K const& key, size_t* bucketOut = nullptr);
    Node const* Find(K const& key, size_t* bucketOut = nullptr) const;
    // The value stored under the key, or null.
    V* Lookup(K const& key);
    V const* Lookup(K const& key) const;
    // Refused, with a report, during a walk: the walk may be standing on that node.
    bool RemoveKey(K const& key);
    // The bucket table keeps its size.
    void RemoveAll();

    // The public walk: bucket 0 upward, each chain from its head. It holds growth back from GetFirst
    // until GetNext passes the last entry; a walk abandoned halfway leaves growth off until a later walk
    // completes, so the program's own walks that may stop early use ForEach instead.
    Node* GetFirst();
    Node const* GetFirst() const;
    void GetNext(Node*& node);
    void GetNext(Node const*& node) const;

    // The same order as GetFirst/GetNext; visit(key, value) returns false to stop. Insertions made while
    // it runs do not grow the map (the next insertion after it does), and removals are refused. Returns
    // false when stopped early.
    template <typename Visit> bool ForEach(Visit&& visit) const;
    template <typename Visit> bool ForEach(Visit&& visit);

    bool Rehash(size_t n);
    // True when the chains link back correctly, every key sits in its own bucket and the count agrees.
    bool Validate() const;

private:
    // Tables grow by doubling, so their size is nearly always a power of two, where a mask gives the same bucket
    // as the division at a fraction of its cost.
    static size_t BucketOf(uint64_t hash, size_t buckets)
    {
        return (buckets & (buckets - 1)) == 0 ? hash & (buckets - 1) : hash % buckets;
    }
    bool IsWalked() const { return m_bIterating || m_nWalks > 0; }
    template <typename U> bool Store(K const& key, U&& value);
    Node* NewNode(K const& key, uint64_t hash);
    Node* FindHashed(K const& key, uint64_t hash) const;
    // Links, stored hashes and count: what moving nodes between chains could break.
    bool ChainsHold(bool keysHashed) const;
    Node* FirstNode() const { return FirstFrom(0); }
    Node* FirstFrom(size_t bucket) const;
    Node* NextNode(Node const* node) const { return node->next ? node->next : FirstFrom(node->bucket + 1); }
    void EndWalk();

    Node** m_pBuckets = nullptr; // calloc'd by the first insertion, m_nBuckets heads
    size_t m_nBuckets = 8;
    size_t m_nCount = 0;
    // Set from GetFirst until GetNext passes the last entry; const walks set it too.
    mutable bool m_bIterating = false;
    mutable size_t m_nWalks = 0; // ForEach walks under way
};

template <typename K, typename V> struct ClsRelocatable<ClsMap<K, V>> : std::true_type {
};

template <typename K, typename V> ClsMap<K, V>::~ClsMap()
{
    RemoveAll();
    free(m_pBuckets);
}

template <typename K, typename V> ClsMap<K, V>& ClsMap<K, V>::operator=(ClsMap const& other)
{
    if (this == &other)
        return *this;
    RemoveAll();
    if (other.m_nCount == 0)
        return *this;
    if (other.m_nCount >= 100000000)
        Trace("Warning map copy\n");
    for (Node const* node = other.GetFirst(); node; other.GetNext(node))
        SetAt(node->key, node->value);
    return *this;
}

template <typename K, typename V> template <typename U> bool ClsMap<K, V>::Store(K const& key, U&& value)
{
    uint64_t const hash = HashKey<K>(key);
    Node* node = FindHashed(key, hash);
    if (!node) {
        node = NewNode(key, hash);
        if (!node)
            return false;
    }
    node->value = std::forward<U>(value);
    if (m_nCount > m_nBuckets) {
        // Moving nodes between chains under a walk would make it skip or repeat entries.
        if (IsWalked())
            Assert("false", __FILE__, __LINE__);
        else
            Rehash(2 * m_nBuckets);
    }
    return true;
}

template <typename K, typename V> typename ClsMap<K, V>::Node* ClsMap<K, V>::NewNode(K const& key, uint64_t hash)
{
    size_t const bucket = BucketOf(hash, m_nBuckets);
    if (!m_pBuckets) {
        m_pBuckets = static_cast<Node**>(calloc(m_nBuckets, sizeof(Node*)));
        if (!m_pBuckets)
            return nullptr;
    }
    Node* node = new (std::nothrow) Node { key, V(), nullptr, m_pBuckets[bucket], hash, bucket };
    if (!node)
        return nullptr;
    // New entries go first in their chain: the newest of keys sharing a bucket is visited first.
    if (node->next)
        node->next->prev = node;
    m_pBuckets[bucket] = node;
    m_nCount++;
    return node;
}

template <typename K, typename V>
typename ClsMap<K, V>::Node const* ClsMap<K, V>::Find(K const& key, size_t* bucketOut) const
{
    uint64_t const hash = HashKey<K>(key);
    if (bucketOut)
        *bucketOut = BucketOf(hash, m_nBuckets);
    return FindHashed(key, hash);
}

template <typename K, typename V>
typename ClsMap<K, V>::Node* ClsMap<K, V>::FindHashed(K const& key, uint64_t hash) const
{
    if (!m_pBuckets)
        return nullptr;
    // An integer key is its own hash: comparing the keys is the whole test. Other keys are compared only when their
    // hashes agree.
    constexpr bool s_ownHash = std::is_integral_v<K> || std::is_enum_v<K>;
    for (Node* node = m_pBuckets[BucketOf(hash, m_nBuckets)]; node; node = node->next) {
        if ((s_ownHash || node->hash == hash) && !(node->key != key))
            return node;
    }
    return nullptr;
}

template <typename K, typename V> typename ClsMap<K, V>::Node* ClsMap<K, V>::Find(K const& key, size_t* bucketOut)
{
    return const_cast<Node*>(static_cast<ClsMap const*>(this)->Find(key, bucketOut));
}

template <typename K, typename V> V const* ClsMap<K, V>::Lookup(K const& key) const
{
    Node const* node = Find(key);
    return node ? &node->value : nullptr;
}

template <typename K, typename V> V* ClsMap<K, V>::Lookup(K const& key)
{
    Node* node = Find(key);
    return node ? &node->value : nullptr;
}

template <typename K, typename V> bool ClsMap<K, V>::RemoveKey(K const& key)
{
    if (IsWalked()) {
        Assert("false", __FILE__, __LINE__);
        return false;
    }
    Node* node = Find(key);
    if (!node)
        return false;
    if (node->prev)
        node->prev->next = node->next;
    else
        m_pBuckets[node->bucket] = node->next;
    if (node->next)
        node->next->prev = node->prev;
    delete node;
    m_nCount--;
    return true;
}

template <typename K, typename V> void ClsMap<K, V>::RemoveAll()
{
    if (!m_pBuckets)
        return;
    for (size_t i = 0; i < m_nBuckets; i++) {
        Node* node = m_pBuckets[i];
        while (node) {
            Node* next = node->next;
            delete node;
            node = next;
        }
        m_pBuckets[i] = nullptr;
    }
    m_nCount = 0;
}

template <typename K, typename V> typename ClsMap<K, V>::Node* ClsMap<K, V>::FirstFrom(size_t bucket) const
{
    if (!m_pBuckets)
        return nullptr;
    for (; bucket < m_nBuckets; bucket++) {
        if (m_pBuckets[bucket])
            return m_pBuckets[bucket];
    }
    return nullptr;
}

template <typename K, typename V> typename ClsMap<K, V>::Node const* ClsMap<K, V>::GetFirst() const
{
    Node const* node = FirstNode();
    if (node)
        m_bIterating = true;
    return node;
}

template <typename K, typename V> typename ClsMap<K, V>::Node* ClsMap<K, V>::GetFirst()
{
    return const_cast<Node*>(static_cast<ClsMap const*>(this)->GetFirst());
}

template <typename K, typename V> void ClsMap<K, V>::GetNext(Node const*& node) const
{
    if (!node)
        return;
    node = NextNode(node);
    if (!node) {
        // Entries are unchanged by the growth made up here, so a walk over a const map may do it too.
        const_cast<ClsMap*>(this)->EndWalk();
    }
}

template <typename K, typename V> void ClsMap<K, V>::GetNext(Node*& node)
{
    Node const* walk = node;
    static_cast<ClsMap const*>(this)->GetNext(walk);
    node = const_cast<Node*>(walk);
}

template <typename K, typename V> void ClsMap<K, V>::EndWalk()
{
    m_bIterating = false;
    if (m_nCount > m_nBuckets)
        Rehash(2 * m_nBuckets);
}

template <typename K, typename V> template <typename Visit> bool ClsMap<K, V>::ForEach(Visit&& visit) const
{
    bool complete = true;
    m_nWalks++;
    for (Node const* node = FirstNode(); node; node = NextNode(node)) {
        if (!visit(static_cast<K const&>(node->key), static_cast<V const&>(node->value))) {
            complete = false;
            break;
        }
    }
    m_nWalks--;
    return complete;
}

template <typename K, typename V> template <typename Visit> bool ClsMap<K, V>::ForEach(Visit&& visit)
{
    bool complete = true;
    m_nWalks++;
    for (Node* node = FirstNode(); node; node = NextNode(node)) {
        if (!visit(static_cast<K const&>(node->key), node->value)) {
            complete = false;
            break;
        }
    }
    m_nWalks--;
    return complete;
}

template <typename K, typename V> bool ClsMap<K, V>::Rehash(size_t n)
{
    if (n == 0 || IsWalked())
        return false;
    if (n == m_nBuckets)
        return true;
    size_t old = m_nBuckets;
    if (!m_pBuckets) {
        m_nBuckets = n;
        return true;
    }
    if (n > old) {
        auto** buckets = static_cast<Node**>(realloc(static_cast<void*>(m_pBuckets), n * sizeof(Node*)));
        if (!buckets)
            return false;
        m_pBuckets = buckets;
        for (size_t i = old; i < n; i++)
            m_pBuckets[i] = nullptr;
    }
    // Nodes that stay keep their order; nodes that move go to the head of their new chain, so they arrive
    // there in reverse order of meeting them, ahead of what was there.
    for (size_t i = 0; i < old; i++) {
        Node* node = m_pBuckets[i];
        while (node) {
            Node* next = node->next;
            size_t bucket = BucketOf(node->hash, n);
            if (bucket != i) {
                if (node->prev)
                    node->prev->next = next;
                else
                    m_pBuckets[i] = next;
                if (next)
                    next->prev = node->prev;
                node->prev = nullptr;
                node->next = m_pBuckets[bucket];
                if (node->next)
                    node->next->prev = node;
                m_pBuckets[bucket] = node;
                node->bucket = bucket;
            }
            node = next;
        }
    }
    if (n < old) {
        // When the smaller table cannot be had the larger one serves just as well.
        auto** buckets = static_cast<Node**>(realloc(static_cast<void*>(m_pBuckets), n * sizeof(Node*)));
        if (buckets)
            m_pBuckets = buckets;
    }
    m_nBuckets = n;
    // The keys did not change, so their stored hashes stand for them.
    if (!ChainsHold(false))
        Assert("ChainsHold(false)", __FILE__, __LINE__);
    return true;
}

template <typename K, typename V> bool ClsMap<K, V>::Validate() const
{
    return ChainsHold(true);
}

template <typename K, typename V> bool ClsMap<K, V>::ChainsHold(bool keysHashed) const
{
    if (!m_pBuckets)
        return m_nCount == 0;
    size_t counted = 0;
    for (size_t i = 0; i < m_nBuckets; i++) {
        Node const* prev = nullptr;
        for (Node const* node = m_pBuckets[i]; node; node = node->next) {
            if (node->prev != prev || node->bucket != i || BucketOf(node->hash, m_nBuckets) != i
                || (keysHashed && HashKey<K>(node->key) != node->hash))
                return false;
            prev = node;
            counted++;
        }
    }
    return counted == m_nCount;
}
