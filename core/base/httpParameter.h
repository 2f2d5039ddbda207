// A name and value pair: query parameters and header attributes of HTTP messages, form fields, and the
// filters that record requests take as a ClsList<ClsHttpParameter>.
#pragma once

#include "core/base/relocatable.h"
#include "core/base/string2.h"

struct ClsHttpParameter {
    ClsString name;
    ClsString value;
};

template <> struct ClsRelocatable<ClsHttpParameter> : ClsRelocatable<ClsString> {
};
