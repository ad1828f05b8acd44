/*
 * Checks which folder engine::ResolveDataDirectory picks from an optional command line path and
 * three environment variables. One table drives the test: each case installs its own environment,
 * resolves and compares, and a guard object then puts the process environment back, so the cases
 * depend neither on each other nor on the machine's own settings.
 */
#include "engine/storage/DataDirectory.h"

#include <array>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

const char* const kVariables[] = {"PLUMBROOK_DATA_DIR", "XDG_DATA_HOME", "HOME"};

// Sets the variables for one case (nullptr unsets) and restores what was there before.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(const std::array<const char*, 3>& values) {
        for (size_t i = 0; i < values.size(); ++i) {
            const char* old = std::getenv(kVariables[i]);
            // The old value is copied into a string before Apply runs, because the pointer from
            // getenv may no longer hold it once setenv or unsetenv has changed that variable.
            m_saved[i] = old ? std::optional<std::string>(old) : std::nullopt;
            Apply(kVariables[i], values[i]);
        }
    }
    ~ScopedEnvironment() {
        for (size_t i = 0; i < m_saved.size(); ++i)
            Apply(kVariables[i], m_saved[i] ? m_saved[i]->c_str() : nullptr);
    }

private:
    static void Apply(const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    std::array<std::optional<std::string>, 3> m_saved;
};

TEST(DataDirectory, FollowsTheLookupOrder) {
    struct Case {
        const char* label;
        std::optional<std::filesystem::path> commandLine;
        std::array<const char*, 3> environment; // PLUMBROOK_DATA_DIR, XDG_DATA_HOME, HOME
        std::filesystem::path expected;
    };
    // An empty string counts as unset at each level: with the override "" the XDG value "/xdg" is
    // used and gives "/xdg/plumbrook", and with both XDG and HOME empty the result is the relative
    // fallback.
    const Case cases[] = {
        {"command line wins", "/cli/data", {"/env/data", "/xdg", "/home/p"}, "/cli/data"},
        {"empty command line is unset", "", {"/env/data", "/xdg", "/home/p"}, "/env/data"},
        {"environment override", std::nullopt, {"/env/data", "/xdg", "/home/p"}, "/env/data"},
        {"XDG data home", std::nullopt, {"", "/xdg", "/home/p"}, "/xdg/plumbrook"},
        {"relative XDG ignored", std::nullopt, {nullptr, "xdg", "/home/p"}, "/home/p/.local/share/plumbrook"},
        {"home", std::nullopt, {nullptr, nullptr, "/home/p"}, "/home/p/.local/share/plumbrook"},
        {"nothing set", std::nullopt, {nullptr, nullptr, nullptr}, "./plumbrook-data"},
        {"empty home", std::nullopt, {nullptr, "", ""}, "./plumbrook-data"},
    };
    for (const Case& c : cases) {
        ScopedEnvironment environment(c.environment);
        EXPECT_EQ(engine::ResolveDataDirectory(c.commandLine), c.expected) << c.label;
    }
}

} // namespace
