// Request parameter lists for the filter and loading tests, built from their tables of name/value pairs.
#pragma once

#include "core/base/httpParameter.h"
#include "core/base/list.h"

#include <initializer_list>

// The pairs in order, as a request hands them on; any range of two-member name/value pairs will do.
template <typename Pairs> ClsList<ClsHttpParameter> Parameters(Pairs const& pairs)
{
    ClsList<ClsHttpParameter> parameters;
    for (auto const& [name, value] : pairs)
        parameters.AddTail({ name, value });
    return parameters;
}

inline ClsList<ClsHttpParameter> Parameters(std::initializer_list<ClsHttpParameter> pairs)
{
    return Parameters<std::initializer_list<ClsHttpParameter>>(pairs);
}
