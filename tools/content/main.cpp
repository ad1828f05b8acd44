// plumbrook-content: checks and maintains the authored content folder.

#include "ContentTool.h"
#include "GameTypes.h"
#include "engine/content/TypeRegistry.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Returns 2, so that a wrong command line can be told from exit status 1, which means problems or
// a failed id change.
int Usage() {
    std::fprintf(
        stderr,
        "usage:\n"
        "  plumbrook-content validate DIR [--dry-run]   check every file; assign missing asset ids\n"
        "  plumbrook-content regenerate-id DIR OBJECT    new asset id for OBJECT, the old one released\n"
        "  plumbrook-content new-id DIR OBJECT           new asset id for OBJECT, the old one kept "
        "reserved\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return Usage();
    // The registry is filled before either command loads content.
    RegisterGameTypes(engine::TypeRegistry::Global());
    std::string command = argv[1];
    content_tool::Options options;
    options.contentDirectory = argv[2];
    if (command == "validate") {
        // The flag is accepted only as the last argument and spelled exactly; anything else in its
        // place prints the usage.
        if (argc == 4 && std::strcmp(argv[3], "--dry-run") == 0)
            options.write = false;
        else if (argc != 3)
            return Usage();
        int problems = content_tool::Validate(options);
        std::fprintf(stderr, "%d problem%s\n", problems, problems == 1 ? "" : "s");
        // The count is not used as the exit status, because POSIX keeps only its low 8 bits and
        // 256 problems would look like success.
        return problems == 0 ? 0 : 1;
    }
    // These commands take exactly one object, so there is no dry run here and options.write keeps
    // its default of true.
    if ((command == "regenerate-id" || command == "new-id") && argc == 4) {
        auto action =
            command == "new-id" ? content_tool::IdAction::GenerateNew : content_tool::IdAction::Regenerate;
        return content_tool::ChangeAssetId(options, argv[3], action) == 0 ? 0 : 1;
    }
    return Usage();
}
