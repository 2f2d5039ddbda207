/*
 * Header, parameter and cookie accessors of the HTTP message classes over ClsList. Lookups go
 * through FindFirst, which returns a pointer into the list so the setters change the found element
 * in place. The setters keep a header to a plain value or to attributes: setting one clears the
 * other. Adds always append, so names may repeat, while sets and removes touch only the first
 * header of a name.
 */
#include "core/net/httpMessage.h"

#include "core/formats/codecs.h"

namespace {

// The first element that passes the test, or null. A const list still hands out its elements: the callers
// that change them hold the message non-const.
template <typename T, typename Test> T* FindFirst(ClsList<T> const& list, Test test)
{
    for (T& element : list) {
        if (test(element))
            return &element;
    }
    return nullptr;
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
    // Names match ignoring case, so "content-type" finds a "Content-Type" header.
    ClsHttpHeader* header = FindFirst(headers, [&](ClsHttpHeader const& h) { return h.name.Compare(name, true) == 0; });
    if (header == nullptr)
        return false;
    value = header->value;
    return true;
}

bool ClsHttpData::getHeader(ClsString const& name, ClsString const& attribute, ClsString& value) const
{
    if (attribute.IsEmpty())
        return getHeader(name, value);
    // Every header of the name is searched, not just the first: with Cookie headers "a=1" then
    // "b=2", asking for b yields 2.
    for (ClsHttpHeader const& header : headers) {
        if (header.name != name)
            continue;
        if (ClsHttpParameter* found = FindParameter(header.attributes, attribute)) {
            value = found->value;
            return true;
        }
    }
    return false;
}

bool ClsHttpData::setHeader(ClsString const& name, ClsString const& value)
{
    ClsHttpHeader* header = FindHeader(headers, name);
    if (header == nullptr)
        return addHeader(name, value);
    header->value = value;
    // Keeps the value-or-attributes rule of ClsHttpHeader: the old attributes go with the new
    // value.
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
        header->attributes.AddTail(ClsHttpParameter { attribute, value });
    return true;
}

bool ClsHttpData::addHeader(ClsString const& name, ClsString const& value)
{
    ClsHttpHeader header;
    header.name = name;
    header.value = value;
    // Appends even when the name exists, so repeated headers stay separate.
    headers.AddTail(header);
    return true;
}

bool ClsHttpData::addHeader(ClsString const& name, ClsString const& attribute, ClsString const& value)
{
    if (attribute.IsEmpty())
        return addHeader(name, value);
    ClsHttpHeader header;
    header.name = name;
    header.attributes.AddTail(ClsHttpParameter { attribute, value });
    headers.AddTail(header);
    return true;
}

bool ClsHttpData::removeHeader(ClsString const& name)
{
    for (auto* node = headers.GetHead(); node != nullptr; node = node->next) {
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
    // Reports whatever AddTail returns rather than a fixed true.
    return parameters.AddTail(ClsHttpParameter { name, value });
}

bool ClsHttpRequest::setCookie(ClsString const& name, ClsString const& value)
{
    return setHeader("Cookie", name, value);
}

ClsString ClsHttpRequest::printParameters() const
{
    ClsString text;
    for (ClsHttpParameter const& parameter : parameters) {
        // "?" opens the query and "&" joins the rest: a=1 then b=2 give "?a=1&b=2"; names are not
        // encoded.
        text += text.IsEmpty() ? "?" : "&";
        text += parameter.name;
        text += "=";
        text += encodeURIComponent(parameter.value);
    }
    return text;
}

bool ClsHttpResponse::setCookie(
    ClsString const& name, ClsString const& value, ClsString const& domain, ClsDateTime expires)
{
    ClsHttpHeader header;
    header.name = "Set-Cookie";
    header.attributes.AddTail(ClsHttpParameter { name, value });
    if (domain.HasContent())
        header.attributes.AddTail(ClsHttpParameter { "Domain", domain });
    header.attributes.AddTail(ClsHttpParameter { "Path", "/" });
    // Browsers read cookie dates in English whatever the server's locale. The null date-time formats as nothing,
    // and a cookie without a date would live on until the browser closes: it stands for its own day, long past.
    header.attributes.AddTail(ClsHttpParameter {
        "Expires", expires.IsNull() ? ClsString("Sat, 30 Dec 1899 00:00:00 +0000") : expires.InternetFormat() });
    header.attributes.AddTail(ClsHttpParameter { "SameSite", "None" });
    header.attributes.AddTail(ClsHttpParameter { "", "Secure" });
    header.attributes.AddTail(ClsHttpParameter { "", "HttpOnly" });
    // Each call adds its own Set-Cookie header, so setting one name twice yields two headers.
    headers.AddTail(header);
    return true;
}
