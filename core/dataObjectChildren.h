// Records that carry an ordered list of child records inside them (a service's items, a feedback's fields, a
// report's lines) compare, write and read those lists, and hand loaded children to their parents, through
// these helpers, so that every such record treats its children alike.
#pragma once

#include "core/dataObject.h"

// True when the lists differ in length or two children at the same position differ.
template <typename T> bool ChildrenDiffer(ClsList<ClsPointer<T>> const& a, ClsList<ClsPointer<T>> const& b)
{
    if (a.GetCount() != b.GetCount())
        return true;
    auto other = b.begin();
    for (ClsPointer<T> const& child : a) {
        if (*child != **other)
            return true;
        ++other;
    }
    return false;
}

// A JSON array of the children in list order; null when one of them fails to write itself.
template <typename T> ClsJson ChildrenToJson(ClsList<ClsPointer<T>> const& children)
{
    ClsJson array;
    array.SetCount(children.GetCount());
    unsigned long index = 0;
    for (ClsPointer<T> const& child : children) {
        if (!child->ToJson(array[index++]))
            return ClsJson();
    }
    return array;
}

// Empties the list, then reads the array's elements into new children appended in order. An element that
// fails to read empties the list again and ends the reading, so a parent never holds half a list. A value
// that is not an array leaves the list empty.
template <typename T> void ChildrenFromJson(ClsList<ClsPointer<T>>& children, ClsJson const& array)
{
    children.RemoveAll();
    if (array.GetType() != ClsJson::jsonArray)
        return;
    unsigned long count = array.GetCount();
    for (unsigned long i = 0; i < count; i++) {
        ClsPointer<T> child(new T);
        if (!child->FromJson(array[i])) {
            children.RemoveAll();
            return;
        }
        children.AddTail(child);
    }
}

// Appends each loaded child, in the order loaded, to the list (member `list`) of the parent whose id its
// reference names; a child whose parent is not among the parents is handed to orphan(child) instead.
template <typename Parent, typename List, typename Child, typename Orphan>
void AttachChildren(ClsList<ClsPointer<Child>> const& children, long long Child::*reference,
    ClsMap<long long, ClsPointer<Parent>> const& parents, List Parent::*list, Orphan&& orphan)
{
    for (ClsPointer<Child> const& child : children) {
        ClsPointer<Parent> const* parent = parents.Lookup((*child).*reference);
        if (parent)
            ((**parent).*list).AddTail(child);
        else
            orphan(child);
    }
}
