// The in-memory HTTP message: headers with plain values or attribute lists (cookies, content types), the
// request with its decoded target, and the response. The HTTP parser, printer, socket and request pool build
// and read these; callers that make requests fill them directly.
#pragma once

#include "core/base/httpParameter.h"
#include "core/base/list.h"
#include "core/base/string2.h"
#include "core/system/datetime.h"

// A header holds either a value (attributes empty) or attributes (value empty). An attribute with an empty
// name is printed as its value alone, as in "Secure".
struct ClsHttpHeader {
    ClsString name;
    ClsString value;
    ClsList<ClsHttpParameter> attributes;
};

// The header list of a message, in order of insertion; a name may repeat. Only the two-argument getHeader
// ignores case; every other lookup compares names exactly.
class ClsHttpData {
public:
    bool getHeader(ClsString const& name, ClsString& value) const;
    // The first attribute of that name among the headers of that name.
    bool getHeader(ClsString const& name, ClsString const& attribute, ClsString& value) const;
    // Gives the first header of that name the value and drops its attributes; adds a header when none.
    bool setHeader(ClsString const& name, ClsString const& value);
    // Sets (or appends) one attribute of the first header of that name, whose plain value is cleared.
    bool setHeader(ClsString const& name, ClsString const& attribute, ClsString const& value);
    bool addHeader(ClsString const& name, ClsString const& value);
    bool addHeader(ClsString const& name, ClsString const& attribute, ClsString const& value);
    bool removeHeader(ClsString const& name);
    // An attribute of the "Cookie" header.
    bool getCookie(ClsString const& name, ClsString& value) const;

    ClsList<ClsHttpHeader> headers;
};

// The path and the parameter values are held decoded; the printer encodes them again.
class ClsHttpRequest : public ClsHttpData {
public:
    bool getParameter(ClsString const& name, ClsString& value) const;
    bool addParameter(ClsString const& name, ClsString const& value);
    // Every cookie of a request shares the one "Cookie" header: "Cookie: a=1; b=2".
    bool setCookie(ClsString const& name, ClsString const& value);
    // "?name=value&..." with the values encoded and the names as they are; empty without parameters.
    ClsString printParameters() const;

    ClsString method;
    ClsString scheme; // empty for an origin-form target
    ClsString host;
    ClsString port;
    ClsString path;
    ClsList<ClsHttpParameter> parameters;
    ClsString fragment;
    ClsString version;
};

class ClsHttpResponse : public ClsHttpData {
public:
    // Appends a "Set-Cookie" header for the whole site: Domain (when given), Path "/", Expires, SameSite=None,
    // Secure and HttpOnly. The null date-time expires the cookie at once: it is written as 30 December 1899.
    bool setCookie(ClsString const& name, ClsString const& value, ClsString const& domain, ClsDateTime expires);

    ClsString version;
    int status = 0;
    ClsString reason;
};
