/*
 * Header, parameter and cookie accessors of the HTTP message classes, written over ClsList's own
 * nodes. Every lookup goes through FindFirst, which walks from m_pHead along next and hands back a
 * mutable pointer, so the setters change the found element in place. Adds append at the tail and
 * never look for an existing name; sets and removes act on the first match only. Setting a plain
 * value drops the attributes, and setting an attribute clears the plain value.
 */
#include "core/httpMessage.h"

#include "core/codecs.h"

namespace {

// LIST-API: first element of a list that satisfies the test, or null.
template <typename T, typename Test>
T* FindFirst(ClsList<T> const& list, Test test)
{
    for (auto* node = list.m_pHead; node != nullptr; node = node->next) {
        if (test(node->data))
            return const_cast<T*>(&node->data);
    }
    return nullptr;
}

template <typename T>
void Append(ClsList<T>& list, T const& value)
{
    // Each value goes after the current tail, so lists keep the order of the calls.
    list.InsertAfter(list.m_pTail, value);
}

ClsHttpParameter* FindParameter(ClsList<ClsHttpParameter> const& list, ClsString const& name)
{
    return FindFirst(list, [&](ClsHttpParameter const& p) { return p.name == name; });
}

ClsHttpHeader* FindHeader(ClsList<ClsHttpHeader> const& headers, ClsString const& name)
{
    return FindFirst(headers, [&](ClsHttpHeader const& h) { return h.name == name; });
}

} // namespace

bool ClsHttpData::getHeader(ClsString const& name, ClsString& value) const
{
    ClsHttpHeader* header
        = FindFirst(headers, [&](ClsHttpHeader const& h) { return h.name.Compare(name, true) == 0; });
    if (header == nullptr)
        return false;
    value = header->value;
    return true;
}

bool ClsHttpData::getHeader(ClsString const& name, ClsString const& attribute, ClsString& value) const
{
    if (attribute.IsEmpty())
        return getHeader(name, value);
    ClsHttpParameter* found = nullptr;
    // The test also stores the matched attribute; a header of that name without the attribute
    // resets it to null and the walk goes on. With Cookie headers "a=1" then "b=2", asking for b
    // skips the first and yields 2.
    FindFirst(headers, [&](ClsHttpHeader const& h) {
        found = h.name == name ? FindParameter(h.attributes, attribute) : nullptr;
        return found != nullptr;
    });
    if (found == nullptr)
        return false;
    value = found->value;
    return true;
}

bool ClsHttpData::setHeader(ClsString const& name, ClsString const& value)
{
    ClsHttpHeader* header = FindHeader(headers, name);
    if (header == nullptr)
        return addHeader(name, value);
    header->value = value;
    // A header holds a value or attributes, not both, so the old attributes go.
    header->attributes.RemoveAll();
    return true;
}

bool ClsHttpData::setHeader(ClsString const& name, ClsString const& attribute, ClsString const& value)
{
    if (attribute.IsEmpty())
        return setHeader(name, value);
    ClsHttpHeader* header = FindHeader(headers, name);
    if (header == nullptr)
        return addHeader(name, attribute, value);
    // Same rule the other way: an attribute header keeps no plain value.
    header->value = ClsString();
    ClsHttpParameter* existing = FindParameter(header->attributes, attribute);
    // An existing attribute is overwritten where it stands, keeping its place in the printed
    // header.
    if (existing != nullptr)
        existing->value = value;
    else
        Append(header->attributes, ClsHttpParameter { attribute, value });
    return true;
}

bool ClsHttpData::addHeader(ClsString const& name, ClsString const& value)
{
    ClsHttpHeader header;
    header.name = name;
    header.value = value;
    // Appends even when the name exists, so repeated headers stay separate.
    Append(headers, header);
    return true;
}

bool ClsHttpData::addHeader(ClsString const& name, ClsString const& attribute, ClsString const& value)
{
    if (attribute.IsEmpty())
        return addHeader(name, value);
    ClsHttpHeader header;
    header.name = name;
    Append(header.attributes, ClsHttpParameter { attribute, value });
    Append(headers, header);
    return true;
}

bool ClsHttpData::removeHeader(ClsString const& name)
{
    for (auto* node = headers.m_pHead; node != nullptr; node = node->next) {
        // Only the first header of that name goes; returning at once keeps the loop from stepping
        // on from a removed node.
        if (node->data.name == name)
            return headers.Remove(node);
    }
    return false;
}

bool ClsHttpData::getCookie(ClsString const& name, ClsString& value) const
{
    return getHeader("Cookie", name, value);
}

bool ClsHttpRequest::getParameter(ClsString const& name, ClsString& value) const
{
    ClsHttpParameter* found = FindParameter(parameters, name);
    if (found == nullptr)
        return false;
    value = found->value;
    return true;
}

bool ClsHttpRequest::addParameter(ClsString const& name, ClsString const& value)
{
    Append(parameters, ClsHttpParameter { name, value });
    return true;
}

bool ClsHttpRequest::setCookie(ClsString const& name, ClsString const& value)
{
    return setHeader("Cookie", name, value);
}

ClsString ClsHttpRequest::printParameters() const
{
    ClsString text;
    // The test always answers false, so FindFirst visits every parameter in order and serves as a
    // loop. The first adds "?", the rest "&": a=1 then b=2 give "?a=1&b=2".
    FindFirst(parameters, [&](ClsHttpParameter const& p) {
        text += text.IsEmpty() ? "?" : "&";
        text += p.name;
        text += "=";
        text += encodeURIComponent(p.value);
        return false;
    });
    return text;
}

bool ClsHttpResponse::setCookie(
    ClsString const& name, ClsString const& value, ClsString const& domain, ClsDateTime expires)
{
    ClsHttpHeader header;
    header.name = "Set-Cookie";
    Append(header.attributes, ClsHttpParameter { name, value });
    if (domain.HasContent())
        Append(header.attributes, ClsHttpParameter { "Domain", domain });
    Append(header.attributes, ClsHttpParameter { "Path", "/" });
    Append(header.attributes, ClsHttpParameter { "Expires", expires.Format("%a, %d %b %Y %H:%M:%S %z") });
    Append(header.attributes, ClsHttpParameter { "SameSite", "None" });
    Append(header.attributes, ClsHttpParameter { "", "Secure" });
    Append(header.attributes, ClsHttpParameter { "", "HttpOnly" });
    // Each call adds its own Set-Cookie header, so setting one name twice yields two headers.
    Append(headers, header);
    return true;
}
