// Writes a node tree as one line so that tests can state whole trees in tables: each node is a short type
// name and its quoted value, followed by its children in parentheses, as in E'a'(A'x'(T'1') T'hi').
#pragma once

#include "core/formats/xml.h"

#include <string>

inline std::string DescribeXml(ClsXml const& node)
{
    static char const* const s_names[] = { "E", "A", "T", "CD", "R", "Entity", "PI", "C", "D", "DT", "DF", "N" };
    std::string text = s_names[node.GetNodeType()];
    text += "'";
    text += static_cast<char const*>(node.GetNodeValue());
    text += "'";
    if (node.HasChildNodes()) {
        text += "(";
        for (ClsXml const* child = node.GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
            if (child != node.GetFirstChild())
                text += " ";
            text += DescribeXml(*child);
        }
        text += ")";
    }
    return text;
}

// The top-level nodes of a document, without the document node itself.
inline std::string DescribeXmlChildren(ClsXml const& document)
{
    std::string text;
    for (ClsXml const* child = document.GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
        if (child != document.GetFirstChild())
            text += " ";
        text += DescribeXml(*child);
    }
    return text;
}
