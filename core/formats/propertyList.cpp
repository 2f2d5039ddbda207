/*
 * Turns a parsed XML property list into a ClsVariant tree by recursion: loadPropertyList picks a
 * loader by each element's name, and the dict and array loaders call it again for every value, so
 * the nesting of the document is the depth of the call stack. Scalars are written into the
 * caller's variant with its setters, while containers grow it through AddMap and AddArray. The
 * first false goes straight back up the recursion, leaving whatever was already added.
 */
#include "core/formats/propertyList.h"

#include "core/base/numberText.h"
#include "core/base/trace.h"
#include "core/formats/variant.h"
#include "core/formats/xml.h"

#include <utility>

namespace {

bool IsElement(ClsXml const* node, char const* name)
{
    // GetNodeValue gives a ClsPooledText, whose operator== for a char const* compares the bytes
    // with the name.
    return node->GetNodeType() == ClsXml::Element && node->GetNodeValue() == name;
}

// The five entities XML predefines; the parser expands none, so they arrive here by name.
char const* PredefinedEntity(ClsPooledText const& name)
{
    static char const* const s_entities[][2]
        = { { "quot", "\"" }, { "amp", "&" }, { "apos", "'" }, { "lt", "<" }, { "gt", ">" } };
    for (auto const& entity : s_entities) {
        // A name matching none of the five gives null, and the caller traces it and goes on with
        // the next child.
        if (name == entity[0])
            return entity[1];
    }
    return nullptr;
}

bool LoadString(ClsXml const* element, ClsVariant& value)
{
    // With no children, as in <string/>, the variant gets this default-constructed ClsString.
    ClsString text;
    for (ClsXml const* child = element->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (child->GetNodeType() == ClsXml::Text) {
            text += child->GetNodeValue();
        } else if (child->GetNodeType() == ClsXml::EntityReference) {
            // Character references reach here as their digits and are dropped the same way.
            if (char const* character = PredefinedEntity(child->GetNodeValue()))
                text += character;
            else
                Trace("Unhandled entity reference: %s\n", static_cast<char const*>(child->GetNodeValue()));
        } else {
            // Any other kind of child, a nested element for one, rejects the whole element.
            return false;
        }
    }
    value.SetString(text);
    return true;
}

// Only the first child is read: text split by a reference or a comment is cut there.
bool LoadInteger(ClsXml const* element, ClsVariant& value)
{
    ClsXml const* child = element->GetFirstChild();
    long number = 0;
    // No child at all, as in <integer/>, is not a failure: the variant becomes integer 0, and an
    // empty real likewise becomes 0.0.
    if (child && (child->GetNodeType() != ClsXml::Text || !ScanLong(child->GetNodeValue(), number)))
        return false;
    value.SetInteger(number);
    return true;
}

bool LoadReal(ClsXml const* element, ClsVariant& value)
{
    ClsXml const* child = element->GetFirstChild();
    double number = 0.0;
    if (child && (child->GetNodeType() != ClsXml::Text || !ScanDouble(child->GetNodeValue(), number)))
        return false;
    value.SetDouble(number);
    return true;
}

bool LoadDict(ClsXml const* element, ClsVariant& value)
{
    ClsXml* child = element->GetFirstChild();
    // A dict without children leaves the variant as it came, null from the caller, rather than
    // making it an empty map; an empty array does the same.
    while (child) {
        if (!IsElement(child, "key") || !child->HasChildNodes())
            return false;
        // The value is whatever node follows the key; a non-element there loads as true without
        // touching entry, so the key maps to null and the node after it must be another key.
        ClsXml* valueNode = child->GetNextSibling();
        if (!valueNode)
            return false;
        ClsVariant entry;
        if (!loadPropertyList(valueNode, entry))
            return false;
        // Only the key's first child gives the key text; a repeated key replaces the earlier
        // value, as AddMap does for an equal key.
        value.AddMap(ClsVariant(child->GetFirstChild()->GetNodeValue().ToString()), std::move(entry));
        child = valueNode->GetNextSibling();
    }
    return true;
}

bool LoadArray(ClsXml const* element, ClsVariant& value)
{
    for (ClsXml* child = element->GetFirstChild(); child; child = child->GetNextSibling()) {
        ClsVariant item;
        // Every child is loaded, so a non-element child still appends a null item.
        if (!loadPropertyList(child, item))
            return false;
        value.AddArray(std::move(item));
    }
    return true;
}

} // namespace

bool loadPropertyList(ClsXml* node, ClsVariant& value)
{
    if (!node)
        return false;
    if (node->GetNodeType() != ClsXml::Element)
        return true;
    ClsPooledText const& name = node->GetNodeValue();
    // Only the first element child is read; later ones are ignored, and a plist with no element
    // child fails.
    if (name == "plist") {
        // Its attributes and anything else that is not an element are passed over.
        for (ClsXml* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
            if (child->GetNodeType() == ClsXml::Element)
                return loadPropertyList(child, value);
        }
        return false;
    }
    if (name == "string")
        return LoadString(node, value);
    if (name == "integer")
        return LoadInteger(node, value);
    if (name == "real")
        return LoadReal(node, value);
    if (name == "true" || name == "false") {
        value.SetBool(name == "true");
        return true;
    }
    if (name == "dict")
        return LoadDict(node, value);
    if (name == "array")
        return LoadArray(node, value);
    // Any other element name, key included, fails the load.
    Trace("Unhandled type: %s", static_cast<char const*>(name));
    return false;
}
