// Require: the check of a benchmark's set-up. A benchmark over a set-up that failed would time other work
// than it names, so the run stops with the reason instead of printing a figure.
#pragma once

#include <cstdio>
#include <cstdlib>

inline void Require(bool done, char const* what)
{
    if (done)
        return;
    fprintf(stderr, "Benchmark set-up failed: %s\n", what);
    abort();
}
