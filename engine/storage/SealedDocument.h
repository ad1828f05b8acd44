#pragma once
// The envelope every storage file is written in: a format name and version, so a file from another
// program or a future build is recognised, and a checksum that catches torn or edited content.
//   {"checksum": "fnv1a64:<16 hex>", "entries": {...}, "format": "<name>", "version": <n>}
// The checksum covers the compact dump of the document without the checksum member; the dump is
// canonical because object members are kept sorted, so the layout of the text on disk does not matter.

#include "engine/core/Json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct FileFormat {
    std::string_view name;
    int32_t version;
};

// Our documents are three levels deep; anything much deeper is damage, not data.
inline constexpr int kSealedDocumentDepth = 8;

std::string SealDocument(const FileFormat& format, const Json& entries);

// The entries of a sealed document, or nullopt with a one-line problem when the text is not one.
std::optional<Json> UnsealDocument(std::string_view text, const FileFormat& format, std::string& problem);

} // namespace engine
