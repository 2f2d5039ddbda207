// Repeated: a piece of text written a number of times over, for the tests that build long or large inputs.
#pragma once

#include <cstddef>
#include <string>

inline std::string Repeated(std::string const& piece, size_t count)
{
    std::string text;
    text.reserve(piece.size() * count);
    for (size_t i = 0; i < count; i++)
        text += piece;
    return text;
}
