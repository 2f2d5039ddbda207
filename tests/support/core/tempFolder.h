// A fresh folder under the system's temporary folder for one test, removed with everything in it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

class TempFolder {
public:
    // Under parent when given (a test that needs a second file system), else under the system's temporary folder.
    explicit TempFolder(std::filesystem::path const& parent = std::filesystem::temp_directory_path())
    {
        std::string pattern = (parent / "psalmlantern-test-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_path = pattern + "/";
    }
    ~TempFolder()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(TempFolder const&) = delete;
    TempFolder& operator=(TempFolder const&) = delete;

    // The folder with a trailing "/".
    std::string const& Path() const { return m_path; }
    std::string File(std::string const& name) const { return m_path + name; }

private:
    std::string m_path;
};
