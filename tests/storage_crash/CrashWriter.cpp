// Commits a preference and a save file over and over until it is killed. It prints "start <n>" once
// it has loaded, then each counter value once both files hold it, so the test that kills it at a
// random instant knows the least that must have survived.

#include "CrashLayout.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/storage/SaveFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// Straight to the pipe: a line left in a stdio buffer when the kill comes would never be reported.
bool Report(const std::string& line) {
    std::string_view rest = line;
    while (!rest.empty()) {
        const ssize_t written = ::write(STDOUT_FILENO, rest.data(), rest.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        rest.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    const std::filesystem::path directory = argv[1];
    engine::PreferenceStore preferences(directory / crash::kPreferencesFile);
    engine::SaveFileStore saves(directory / crash::kSavesFolder);
    engine::SaveFile save = saves.Open(crash::kSavePath);

    int32_t counter = std::max(preferences.GetInt(crash::kCounterKey, 0), save.GetInt(crash::kCounterKey, 0));
    if (!Report("start " + std::to_string(counter + 1) + "\n"))
        return 1;
    for (;;) {
        ++counter;
        preferences.SetInt(crash::kCounterKey, counter);
        save.SetInt(crash::kCounterKey, counter);
        save.SetBool(crash::kEvenKey, counter % 2 == 0);
        if (!save.Commit() || !Report(std::to_string(counter) + "\n"))
            return 1;
    }
}
