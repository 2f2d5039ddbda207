// Whole files for tests: writing what the code under test reads, reading back what it wrote.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

// The file's bytes; empty when it cannot be read.
inline std::string ReadFile(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteText(std::string const& path, std::string const& text)
{
    std::ofstream(path, std::ios::binary) << text;
}
