/*
 * Gives a test its own new directory, named from a label, the process id and a random number, and
 * deletes it with the object.
 */
#include "support/TempDir.h"

#include <random>
#include <string>
#include <system_error>
#include <unistd.h>

namespace test {

TempDir::TempDir(std::string_view label) {
    std::random_device entropy;
    for (;;) {
        std::string name =
            std::string(label) + "-" + std::to_string(getpid()) + "-" + std::to_string(entropy());
        m_path = std::filesystem::temp_directory_path() / name;
        // False means the directory already existed, so the loop draws another name.
        if (std::filesystem::create_directories(m_path))
            return;
    }
}

TempDir::~TempDir() {
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

} // namespace test
