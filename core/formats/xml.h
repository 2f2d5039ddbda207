// The node of an XML document tree: element, attribute, text, comment and the other DOM kinds, with the few
// DOM operations the XML parser uses to build a tree and the property-list reader needs to walk one.
#pragma once

#include "core/base/string2.h"
#include "core/formats/nodePool.h"

#include <cstdint>

// Nodes come from the parse-tree pool: `new ClsXml` takes a pooled block and `delete` gives it back.
class ClsXml : public ClsPooled {
public:
    // The DOM nodeType numbers, one lower.
    enum Type : int32_t {
        Element,
        Attribute,
        Text,
        CDataSection,
        EntityReference,
        Entity,
        ProcessingInstruction,
        Comment,
        Document,
        DocumentType,
        DocumentFragment,
        Notation,
    };

    // An empty Document node.
    ClsXml();
    ClsXml(Type type, ClsString value);
    // A detached node with the type and value of the other and copies of its children.
    ClsXml(ClsXml const& other);
    // Takes the type, value and children of the other, which is left an empty Document node where it stands.
    ClsXml(ClsXml&& other);
    // A node owns its children; the caller removes a node from its parent before destroying it.
    virtual ~ClsXml();

    // Both assignments change type, value and children only: the node keeps its own place in its tree.
    ClsXml& operator=(ClsXml const& other);
    // Exchanges type, value and children with the other. Neither may lie inside the other's subtree.
    ClsXml& operator=(ClsXml&& other);

    // A new heap node owned by the caller; with deep, copies of all descendants come along.
    ClsXml* CloneNode(bool deep) const;
    // The tree takes ownership of a node it accepts. A node that already has a parent is refused.
    bool AppendChild(ClsXml* child);
    // A null reference appends; a reference that is not a child of this node is refused.
    bool InsertBefore(ClsXml* child, ClsXml* reference);
    // Hands the child back to the caller, who owns it from then on.
    bool RemoveChild(ClsXml* child);
    // The old child is handed back to the caller, not destroyed.
    bool ReplaceChild(ClsXml* newChild, ClsXml* oldChild);
    void DeleteChildren();

    bool HasChildNodes() const { return m_pFirstChild != nullptr; }
    void SetNodeValue(ClsString value);
    char const* GetNodeTypeText() const;
    Type GetNodeType() const { return m_type; }
    // Kept in the node's pool like the node itself: a tree of thousands of nodes costs the heap a few chunks.
    ClsPooledText const& GetNodeValue() const { return m_value; }
    ClsXml* GetFirstChild() const { return m_pFirstChild; }
    ClsXml* GetLastChild() const { return m_pLastChild; }
    ClsXml* GetNextSibling() const { return m_pNextSibling; }
    ClsXml* GetPrevSibling() const { return m_pPrevSibling; }
    ClsXml* GetParent() const { return m_pParent; }

    // Same type, same value byte for byte, and equal children in the same order.
    bool operator==(ClsXml const& other) const;
    bool operator!=(ClsXml const& other) const { return !(*this == other); }

    // Reports each broken link around this node as an assertion.
    void Validate() const;
    // Traces the subtree, one line per node, indented by two spaces a level starting at the given depth.
    void Debug(int depth) const;

private:
    // The parser appends only nodes it has just made, so it links them without checking every link again.
    friend class ClsXmlParser;

    // The value made in place from the bytes, as the parser reads them.
    ClsXml(Type type, char const* bytes, size_t length);
    ClsXml(Type type, ClsPooledText const& value);
    void LinkLast(ClsXml* child);
    void AdoptChildren();
    void TakeChildren(ClsXml& other);
    void AppendClonesOf(ClsXml const& source);
    static ClsXml const* NextInSubtree(ClsXml const* node, ClsXml const* root, int& depth);

    Type m_type;
    ClsPooledText m_value;
    ClsXml* m_pFirstChild = nullptr;
    ClsXml* m_pLastChild = nullptr;
    ClsXml* m_pNextSibling = nullptr;
    ClsXml* m_pPrevSibling = nullptr;
    ClsXml* m_pParent = nullptr;
};
