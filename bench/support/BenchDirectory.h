#pragma once
// A fresh data directory for one benchmark under the system temp directory (PLUMBROOK_BENCH_DIR
// picks another disk), removed afterwards.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace bench {

class BenchDirectory {
public:
    BenchDirectory() {
        const char* configured = std::getenv("PLUMBROOK_BENCH_DIR");
        const std::filesystem::path base = configured ? configured : std::filesystem::temp_directory_path();
        std::string pattern = (base / "plumbrook-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            m_path = pattern;
    }
    ~BenchDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    BenchDirectory(const BenchDirectory&) = delete;
    BenchDirectory& operator=(const BenchDirectory&) = delete;
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace bench
