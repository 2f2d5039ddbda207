// The pairs of an application/x-www-form-urlencoded body, in order, with their text form. Used by the
// callers that post forms and, in server mode, by the handlers that read them.
#pragma once

#include "core/base/httpParameter.h"
#include "core/base/list.h"
#include "core/base/string2.h"

class ClsFormUrlEncoded : public ClsList<ClsHttpParameter> {
public:
    bool Add(ClsString const& name, ClsString const& value);
    // The first pair of exactly that name.
    bool Get(ClsString const& name, ClsString& value) const;
    bool Clear();
    // "name=value&..." with both sides form-encoded; empty without pairs.
    ClsString ToString() const;
    // Replaces the pairs with those of the text. A piece without "=" is a name with an empty value; empty
    // pieces and pieces with an empty name are skipped.
    bool FromString(ClsString const& text);
};
