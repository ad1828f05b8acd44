#pragma once
#include <filesystem>
#include <string_view>

namespace test {

// A fresh folder under the system temp directory, removed with everything in it on destruction.
class TempDir {
public:
    explicit TempDir(std::string_view label = "plumbrook");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace test
