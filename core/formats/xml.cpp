#include "core/formats/xml.h"

#include "core/base/trace.h"

#include <utility>

// Copying, comparing, tracing and destroying walk the links instead of recursing, so a tree of any depth
// costs a fixed amount of stack.

ClsXml::ClsXml()
    : ClsXml(Document, ClsString())
{
}

ClsXml::ClsXml(Type type, ClsString value)
    : m_type(type)
    , m_value(value)
{
}

ClsXml::ClsXml(Type type, ClsPooledText const& value)
    : m_type(type)
    , m_value(value)
{
}

ClsXml::ClsXml(Type type, char const* bytes, size_t length)
    : m_type(type)
    , m_value(bytes, length)
{
}

ClsXml::ClsXml(ClsXml const& other)
    : m_type(other.m_type)
    , m_value(other.m_value)
{
    AppendClonesOf(other);
}

ClsXml::ClsXml(ClsXml&& other)
    : m_type(other.m_type)
    , m_value(std::move(other.m_value))
{
    TakeChildren(other);
    other.m_type = Document;
}

ClsXml::~ClsXml()
{
    if (m_pParent != nullptr)
        Assert("m_pParent == NULL", __FILE__, __LINE__);
    // Most nodes of a tree are leaves: they skip the call.
    if (m_pLastChild != nullptr)
        DeleteChildren();
}

ClsXml& ClsXml::operator=(ClsXml const& other)
{
    // Everything is copied before anything is destroyed: the source may be one of this node's descendants.
    ClsXml copies(other.m_type, other.m_value);
    copies.AppendClonesOf(other);
    DeleteChildren();
    m_type = copies.m_type;
    m_value = std::move(copies.m_value);
    TakeChildren(copies);
    return *this;
}

ClsXml& ClsXml::operator=(ClsXml&& other)
{
    if (&other == this)
        return *this;
    std::swap(m_type, other.m_type);
    std::swap(m_value, other.m_value);
    std::swap(m_pFirstChild, other.m_pFirstChild);
    std::swap(m_pLastChild, other.m_pLastChild);
    AdoptChildren();
    other.AdoptChildren();
    return *this;
}

ClsXml* ClsXml::CloneNode(bool deep) const
{
    ClsXml* clone = new ClsXml(m_type, m_value);
    if (deep)
        clone->AppendClonesOf(*this);
    return clone;
}

bool ClsXml::AppendChild(ClsXml* child)
{
    if (child == nullptr || child->m_pParent != nullptr)
        return false;
    LinkLast(child);
    Validate();
    child->Validate();
    return true;
}

bool ClsXml::InsertBefore(ClsXml* child, ClsXml* reference)
{
    if (child == nullptr || child->m_pParent != nullptr)
        return false;
    if (reference == nullptr)
        return AppendChild(child);
    if (reference->m_pParent != this)
        return false;
    child->m_pParent = this;
    child->m_pNextSibling = reference;
    child->m_pPrevSibling = reference->m_pPrevSibling;
    if (reference->m_pPrevSibling != nullptr)
        reference->m_pPrevSibling->m_pNextSibling = child;
    else
        m_pFirstChild = child;
    reference->m_pPrevSibling = child;
    Validate();
    child->Validate();
    reference->Validate();
    return true;
}

bool ClsXml::RemoveChild(ClsXml* child)
{
    if (child == nullptr || child->m_pParent != this)
        return false;
    if (child->m_pPrevSibling != nullptr)
        child->m_pPrevSibling->m_pNextSibling = child->m_pNextSibling;
    else
        m_pFirstChild = child->m_pNextSibling;
    if (child->m_pNextSibling != nullptr)
        child->m_pNextSibling->m_pPrevSibling = child->m_pPrevSibling;
    else
        m_pLastChild = child->m_pPrevSibling;
    child->m_pParent = nullptr;
    child->m_pNextSibling = nullptr;
    child->m_pPrevSibling = nullptr;
    Validate();
    child->Validate();
    return true;
}

bool ClsXml::ReplaceChild(ClsXml* newChild, ClsXml* oldChild)
{
    if (!InsertBefore(newChild, oldChild))
        return false;
    return RemoveChild(oldChild);
}

void ClsXml::DeleteChildren()
{
    // Frees the last child whenever it has no children of its own, then moves on to its previous sibling or, when
    // there is none, back up to its parent, which by then has no children left either. Nodes thus go in the
    // reverse of document order, the reverse of the order a parse allocates them in, which lets the allocator
    // hand the memory out again in address order.
    ClsXml* node = m_pLastChild;
    while (node != nullptr) {
        if (node->m_pLastChild != nullptr) {
            node = node->m_pLastChild;
            continue;
        }
        ClsXml* parent = node->m_pParent;
        ClsXml* previous = node->m_pPrevSibling;
        parent->m_pLastChild = previous;
        if (previous != nullptr)
            previous->m_pNextSibling = nullptr;
        else
            parent->m_pFirstChild = nullptr;
        node->m_pParent = nullptr;
        node->m_pPrevSibling = nullptr;
        delete node;
        node = previous != nullptr ? previous : (parent == this ? nullptr : parent);
    }
}

void ClsXml::SetNodeValue(ClsString value)
{
    m_value = ClsPooledText(value);
}

char const* ClsXml::GetNodeTypeText() const
{
    static char const* const s_texts[] = { "Element", "Attribute", "Text", "CDataSection", "EntityReference", "Entity",
        "ProcessingInstruction", "Comment", "Document", "DocumentType", "DocumentFragment", "Notation" };
    if (m_type < 0 || m_type >= static_cast<int32_t>(sizeof s_texts / sizeof s_texts[0]))
        return "";
    return s_texts[m_type];
}

bool ClsXml::operator==(ClsXml const& other) const
{
    // Two trees are equal when their walks in document order meet the same nodes at the same depths.
    int depth = 0;
    int otherDepth = 0;
    ClsXml const* node = this;
    ClsXml const* otherNode = &other;
    while (node != nullptr && otherNode != nullptr) {
        if (depth != otherDepth || node->m_type != otherNode->m_type || !(node->m_value == otherNode->m_value))
            return false;
        node = NextInSubtree(node, this, depth);
        otherNode = NextInSubtree(otherNode, &other, otherDepth);
    }
    return node == otherNode;
}

void ClsXml::Validate() const
{
    if (m_pParent != nullptr) {
        if (m_pPrevSibling == nullptr && m_pParent->m_pFirstChild != this)
            Assert("m_pParent->m_pFirstChild == this", __FILE__, __LINE__);
        if (m_pNextSibling == nullptr && m_pParent->m_pLastChild != this)
            Assert("m_pParent->m_pLastChild == this", __FILE__, __LINE__);
    }
    if (m_pPrevSibling != nullptr && m_pPrevSibling->m_pNextSibling != this)
        Assert("m_pPrevSibling->m_pNextSibling == this", __FILE__, __LINE__);
    if (m_pNextSibling != nullptr && m_pNextSibling->m_pPrevSibling != this)
        Assert("m_pNextSibling->m_pPrevSibling == this", __FILE__, __LINE__);
    if (m_pFirstChild != nullptr) {
        if (m_pFirstChild->m_pParent != this)
            Assert("m_pFirstChild->m_pParent == this", __FILE__, __LINE__);
        if (m_pFirstChild->m_pPrevSibling != nullptr)
            Assert("m_pFirstChild->m_pPrevSibling == NULL", __FILE__, __LINE__);
    }
    if (m_pLastChild != nullptr) {
        if (m_pLastChild->m_pParent != this)
            Assert("m_pLastChild->m_pParent == this", __FILE__, __LINE__);
        if (m_pLastChild->m_pNextSibling != nullptr)
            Assert("m_pLastChild->m_pNextSibling == NULL", __FILE__, __LINE__);
    }
    if ((m_pFirstChild == nullptr) != (m_pLastChild == nullptr))
        Assert("FALSE", __FILE__, __LINE__);
}

void ClsXml::Debug(int depth) const
{
    int level = 0;
    for (ClsXml const* node = this; node != nullptr; node = NextInSubtree(node, this, level))
        Trace("%*s%s:%s\n", 2 * (depth + level), "", node->GetNodeTypeText(), static_cast<char const*>(node->m_value));
}

void ClsXml::LinkLast(ClsXml* child)
{
    child->m_pParent = this;
    child->m_pPrevSibling = m_pLastChild;
    if (m_pLastChild != nullptr)
        m_pLastChild->m_pNextSibling = child;
    else
        m_pFirstChild = child;
    m_pLastChild = child;
}

void ClsXml::AdoptChildren()
{
    for (ClsXml* child = m_pFirstChild; child != nullptr; child = child->m_pNextSibling)
        child->m_pParent = this;
}

// This node has no children when it takes over the other's.
void ClsXml::TakeChildren(ClsXml& other)
{
    m_pFirstChild = std::exchange(other.m_pFirstChild, nullptr);
    m_pLastChild = std::exchange(other.m_pLastChild, nullptr);
    AdoptChildren();
}

void ClsXml::AppendClonesOf(ClsXml const& source)
{
    // The clone made last stands for the node visited last; the parent of the next clone is found by climbing
    // from it to one level above the next node.
    int depth = 0;
    int cloneDepth = 0;
    ClsXml* clone = this;
    for (ClsXml const* node = NextInSubtree(&source, &source, depth); node != nullptr;
         node = NextInSubtree(node, &source, depth)) {
        for (; cloneDepth >= depth; --cloneDepth)
            clone = clone->m_pParent;
        ClsXml* copy = new ClsXml(node->m_type, node->m_value);
        clone->LinkLast(copy);
        clone = copy;
        cloneDepth = depth;
    }
}

// The node after this one in document order without leaving the subtree of root (null at its end); depth
// follows the level below root.
ClsXml const* ClsXml::NextInSubtree(ClsXml const* node, ClsXml const* root, int& depth)
{
    if (node->m_pFirstChild != nullptr) {
        ++depth;
        return node->m_pFirstChild;
    }
    for (; node != root; node = node->m_pParent, --depth)
        if (node->m_pNextSibling != nullptr)
            return node->m_pNextSibling;
    return nullptr;
}
